/*
 * Steps through text and copies from it, over two sources: the rows of an editor's store and a
 * single run of text. The row stream holds its place both as a row with an offset and as a
 * character position, and its moves keep the two in step. SetLinePos places it and takes a fresh
 * size from the store, which AtEnd and Read then go by. The run stream needs one index, kept
 * between 0 and the text's length. Both raise EStreamError on a write.
 */
#include "editor/edit_streams.h"

#include "editor/edit_core.h"

#include <algorithm>
#include <cstring>

// ---- TEdStream -----------------------------------------------------------------

TEdStream::TEdStream(TSyntaxEditorCore *control) : FControl(control)
{
    FSize = control ? control->Store().CharCount() : 0;
    FLastIndex = FSize > 0 ? FSize - 1 : 0;
}

const TTextStore *TEdStream::Store() const
{
    return FControl ? &FControl->Store() : nullptr;
}

// The size is a snapshot: an edit after this call changes the store, but not FSize or FLastIndex
// until the next Refresh.
void TEdStream::Refresh()
{
    FSize = Store() ? Store()->CharCount() : 0;
    FLastIndex = FSize > 0 ? FSize - 1 : 0;
}

QStringView TEdStream::RowView()
{
    const TTextStore *store = Store();
    if (!store || FRow < 0 || FRow >= store->RowCount())
        return {};
    // The version is compared as well as the row, since an edit can change a row's text while its
    // number stays the same.
    if (FRowTextRow != FRow || FRowVersion != store->Version()) {
        FRowText = store->RowText(FRow);
        FRowTextRow = FRow;
        FRowVersion = store->Version();
    }
    return FRowText;
}

void TEdStream::SetLinePos(int row, int offsetInRow, qint64 rowStart)
{
    Refresh();
    const TTextStore *store = Store();
    if (!store || store->RowCount() == 0) {
        FRow = -1;
        FOffsetInRow = 0;
        FPosition = 0;
        return;
    }
    FRow = std::clamp(row, 0, store->RowCount() - 1);
    FOffsetInRow = std::clamp(offsetInRow, 0, store->RowLength(FRow));
    FPosition = rowStart + offsetInRow;
}

char16_t TEdStream::CurrentChar()
{
    const QStringView text = RowView();
    return FOffsetInRow < text.size() ? text[FOffsetInRow].unicode() : 0;
}

void TEdStream::SetCharPos(qint64 position)
{
    // With row -1, which SetLinePos sets for an empty store, the call changes nothing.
    if (FRow < 0 || !Store())
        return;
    // Where a walk from here would stop: the row holding the position, the first
    // character for a position before the text, one past the last after it.
    const TTextStore &store = *Store();
    if (position <= 0) {
        FRow = 0;
        FOffsetInRow = 0;
    } else if (position >= store.CharCount()) {
        FRow = store.RowCount() - 1;
        FOffsetInRow = store.RowLength(FRow);
    } else {
        const TRowPos p = store.LocateOffset(position);
        FRow = p.Row;
        FOffsetInRow = int(position - p.Start);
    }
    FPosition = position;
}

bool TEdStream::AtEnd()
{
    // An empty text needs its own test, as FLastIndex is 0 there just as for a text of one
    // character.
    return FSize == 0 || FPosition > FLastIndex;
}

void TEdStream::NextChar()
{
    const QStringView text = RowView();
    if (FRow < 0 || text.isEmpty())
        return;
    // On a row's last character the step goes to index 0 of the next row; on the last row it goes
    // one past the end, where CurrentChar gives 0, and stays there.
    if (FOffsetInRow >= text.size() - 1) {
        if (FRow + 1 < Store()->RowCount()) {
            ++FRow;
            FOffsetInRow = 0;
            ++FPosition;
        } else if (FOffsetInRow == text.size() - 1) {
            ++FOffsetInRow;
            ++FPosition;
        }
        return;
    }
    ++FOffsetInRow;
    ++FPosition;
}

void TEdStream::PrevChar()
{
    if (FRow < 0 || RowView().isEmpty())
        return;
    if (FOffsetInRow == 0) {
        if (FRow == 0)
            return;
        --FRow;
        FOffsetInRow = int(RowView().size()) - 1;
    } else {
        --FOffsetInRow;
    }
    --FPosition;
}

qint64 TEdStream::Read(char16_t *buffer, qint64 count)
{
    qint64 copied = 0;
    while (copied < count && FPosition < FSize && FRow >= 0) {
        const QStringView text = RowView();
        if (text.isEmpty())
            break;
        // SetLinePos may leave the offset at the row's length; that is the same place as the next
        // row's start, so FPosition stays.
        if (FOffsetInRow >= text.size()) {
            if (FRow + 1 >= Store()->RowCount())
                break;
            ++FRow;
            FOffsetInRow = 0;
            continue;
        }
        // Rows of 3 and 2 characters read from position 1 with count 4 give 2 characters, then 2
        // more.
        const qint64 n = std::min<qint64>({count - copied, text.size() - FOffsetInRow, FSize - FPosition});
        std::memcpy(buffer + copied, text.utf16() + FOffsetInRow, size_t(n) * sizeof(char16_t));
        copied += n;
        FOffsetInRow += int(n);
        FPosition += n;
        if (FOffsetInRow == text.size() && FRow + 1 < Store()->RowCount()) {
            ++FRow;
            FOffsetInRow = 0;
        }
    }
    return copied;
}

qint64 TEdStream::Write(const char16_t *, qint64)
{
    throw EStreamError(QString::fromLatin1(SReadOnlyStream));
}

qint64 TEdStream::Seek(qint64 offset, TSeekOrigin origin)
{
    switch (origin) {
    case soBeginning:
        SetCharPos(offset);
        break;
    case soCurrent:
        if (offset != 0)
            SetCharPos(FPosition + offset);
        break;
    case soEnd:
        if (FControl)
            SetCharPos(FSize - offset);
        break;
    }
    return FPosition;
}

// ---- TFastMemoryStream ---------------------------------------------------------

void TFastMemoryStream::SetText(QStringView text)
{
    FText = text;
    FPosition = 0;
}

qint64 TFastMemoryStream::Read(char16_t *buffer, qint64 count)
{
    // The upper bound is never below 0, as std::clamp requires, so a negative count copies
    // nothing.
    const qint64 n = std::clamp<qint64>(FText.size() - FPosition, 0, std::max<qint64>(count, 0));
    if (n > 0)
        std::memcpy(buffer, FText.utf16() + FPosition, size_t(n) * sizeof(char16_t));
    FPosition += n;
    return n;
}

qint64 TFastMemoryStream::Write(const char16_t *, qint64)
{
    throw EStreamError(QString::fromLatin1(SReadOnlyStream));
}

qint64 TFastMemoryStream::Seek(qint64 offset, TSeekOrigin origin)
{
    switch (origin) {
    case soBeginning:
        SetCharPos(offset);
        break;
    case soCurrent:
        // In a text of 5, an offset of 4 from position 3 asks for 7 and SetCharPos stops it at 5.
        SetCharPos(FPosition + offset);
        break;
    case soEnd:
        SetCharPos(FText.size() + offset);
        break;
    }
    return FPosition;
}

char16_t TFastMemoryStream::CurrentChar()
{
    return FPosition < FText.size() ? FText[FPosition].unicode() : 0;
}

void TFastMemoryStream::SetCharPos(qint64 position)
{
    FPosition = std::clamp<qint64>(position, 0, FText.size());
}

void TFastMemoryStream::NextChar()
{
    if (FPosition < FText.size())
        ++FPosition;
}

void TFastMemoryStream::PrevChar()
{
    if (FPosition > 0)
        --FPosition;
}
