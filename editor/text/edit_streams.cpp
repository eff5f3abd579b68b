/*
 * Gives sequential, read-only access to UTF-16 text, either spread over the rows of a store or
 * lying in one view. The row stream keeps a global position together with a row and an offset, and
 * compares the store's version to notice when its cached row is out of date; SetLinePos must place
 * it before it can read or move. A cursor steps through a window lent by a stream without moving
 * that stream. Outside the window it goes back to the stream, which answers and lends a new one.
 */
#include "editor/text/edit_streams.h"

#include "editor/text/edit_core.h"

#include <algorithm>
#include <cstring>

// ---- TEdStream -----------------------------------------------------------------

TEdStream::TEdStream(TSyntaxEditorCore *control)
    : FControl(control), FStore(control ? &control->Store() : nullptr)
{
    FLendsWindows = true;
    FSize = FStore ? FStore->CharCount() : 0;
    // The last index is 0 for an empty text as well as for a single character, which is why AtEnd
    // tests the size too.
    FLastIndex = FSize > 0 ? FSize - 1 : 0;
}

const TTextStore *TEdStream::Store() const
{
    return FStore;
}

// The size is a snapshot: after an edit, AtEnd, Read, GetWindow and a seek from the end go by the
// old one until SetLinePos calls this.
void TEdStream::Refresh()
{
    FSize = FStore ? FStore->CharCount() : 0;
    FLastIndex = FSize > 0 ? FSize - 1 : 0;
}

bool TEdStream::LoadRow()
{
    FRowChars = nullptr;
    FRowLength = 0;
    FRowTextRow = FRow;
    if (!FStore) {
        FRowStartKnown = false;
        return false;
    }
    // After an edit the remembered row start may be wrong.
    if (FRowVersion != FStore->Version())
        FRowStartKnown = false;
    // Has to come after the comparison: once the new version is stored, an outdated row start can
    // no longer be recognised.
    FRowVersion = FStore->Version();
    FRowCount = FStore->RowCount();
    if (FRow < 0 || FRow >= FRowCount)
        return false;
    const QStringView text = FStore->RowText(FRow);
    FRowChars = text.utf16();
    FRowLength = int(text.size());
    return FRowLength > 0;
}

void TEdStream::SetLinePos(int row, int offsetInRow, qint64 rowStart)
{
    Refresh();
    if (!FStore || FStore->RowCount() == 0) {
        FRow = -1;
        FOffsetInRow = 0;
        FPosition = 0;
        FRowStartKnown = false;
        return;
    }
    FRow = std::clamp(row, 0, FStore->RowCount() - 1);
    SyncRow();
    FOffsetInRow = std::clamp(offsetInRow, 0, FRowLength);
    FPosition = rowStart + offsetInRow;
    // The start is taken from the store, while the position above rests on the caller's rowStart;
    // GetWindow lends nothing as long as the two disagree.
    FRowStart = FStore->RowStartOffset(FRow);
    FRowStartKnown = true;
}

void TEdStream::SetCharPosFar(qint64 position)
{
    if (FRow < 0 || !FStore)
        return;
    SyncRow();
    FPosition = position;
    // Most moves stay inside the current row.
    if (FRowStartKnown && position >= FRowStart && position < FRowStart + FRowLength) {
        FOffsetInRow = int(position - FRowStart);
        return;
    }
    // Where a walk from here would stop: the row holding the position, the first
    // character for a position before the text, one past the last after it.
    const TTextStore &store = *FStore;
    if (position <= 0) {
        FRow = 0;
        FOffsetInRow = 0;
        FRowStart = 0;
        FRowStartKnown = true;
    } else if (position >= store.CharCount()) {
        FRow = store.RowCount() - 1;
        FOffsetInRow = store.RowLength(FRow);
        FRowStartKnown = false;
    } else {
        const TRowPos p = store.LocateOffset(position);
        FRow = p.Row;
        FOffsetInRow = int(position - p.Start);
        FRowStart = p.Start;
        FRowStartKnown = true;
    }
}

void TEdStream::StepOverRowEnd()
{
    if (FRow < 0 || !SyncRow())
        return;
    if (FOffsetInRow >= FRowLength - 1) {
        if (FRow + 1 < FRowCount) {
            // FRowLength still describes the row being left, so adding it gives the next row's
            // start without a lookup; the next SyncRow loads the new characters.
            FRowStart += FRowLength;
            ++FRow;
            FOffsetInRow = 0;
            ++FPosition;
        } else if (FOffsetInRow == FRowLength - 1) {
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
    if (FRow < 0 || !SyncRow())
        return;
    if (FOffsetInRow == 0) {
        if (FRow == 0)
            return;
        --FRow;
        // The earlier row must be loaded first, since its own length leads back to its start: from
        // start 10 and a length of 4 the start becomes 6 and the offset 3, which is position 9.
        SyncRow();
        FRowStart -= FRowLength;
        FOffsetInRow = FRowLength - 1;
    } else {
        --FOffsetInRow;
    }
    --FPosition;
}

bool TEdStream::GetWindow(TTextWindow &window)
{
    // Lent only while the position and the row it names agree, as they do until
    // an edit; the stream's own size marks its end.
    if (FRow < 0 || !FStore || !SyncRow() || !FRowStartKnown || FOffsetInRow < 0 || FOffsetInRow >= FRowLength
        || FPosition != FRowStart + FOffsetInRow || FPosition >= FSize)
        return false;
    const quint64 version = FStore->Version();
    if (FWindowVersion != version || FPosition < FWindow.Start || FPosition >= FWindow.Start + FWindow.Length) {
        if (!FStore->Rows().TextWindow(FPosition, FWindow.Chars, FWindow.Start, FWindow.Length))
            return false;
        FWindowVersion = version;
    }
    window = FWindow;
    window.Length = std::min(window.Length, FSize - window.Start);
    return true;
}

qint64 TEdStream::Read(char16_t *buffer, qint64 count)
{
    qint64 copied = 0;
    while (copied < count && FPosition < FSize && FRow >= 0) {
        if (!SyncRow())
            break;
        if (FOffsetInRow >= FRowLength) {
            if (FRow + 1 >= FRowCount)
                break;
            FRowStart += FRowLength;
            ++FRow;
            FOffsetInRow = 0;
            continue;
        }
        // Copies no further than the end of the row, so a longer request takes several rounds: 10
        // characters asked at offset 3 of a 5-character row give 2 now and the rest from the rows
        // after it.
        const qint64 n = std::min<qint64>({count - copied, FRowLength - FOffsetInRow, FSize - FPosition});
        std::memcpy(buffer + copied, FRowChars + FOffsetInRow, size_t(n) * sizeof(char16_t));
        copied += n;
        FOffsetInRow += int(n);
        FPosition += n;
        // Moves on to the next row at once, because at an offset equal to the row's length
        // CurrentChar would give 0 in the middle of the text.
        if (FOffsetInRow == FRowLength && FRow + 1 < FRowCount) {
            FRowStart += FRowLength;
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
    // The upper bound is raised to 0 for a negative count, as std::clamp needs ordered bounds; at
    // position 8 of 10 characters, a count of 5 gives 2.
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
        SetCharPos(FPosition + offset);
        break;
    case soEnd:
        SetCharPos(FText.size() + offset);
        break;
    }
    return FPosition;
}

bool TFastMemoryStream::GetWindow(TTextWindow &window)
{
    window = TTextWindow{FText.utf16(), 0, FText.size()};
    return true;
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

// ---- TStreamCursor -------------------------------------------------------------

void TStreamCursor::Reload()
{
    FPos = FStreamPos = FStream.GetCharPos();
    if (!FStream.LendsWindows() || !FStream.GetWindow(FWindow))
        FWindow = TTextWindow();
}

// Outside a window the stream's own calls answer. Reading does not move a stream,
// so only one that lends characters is asked again, for the window there.
char16_t TStreamCursor::SlowCurrentChar()
{
    Sync();
    const char16_t c = FStream.CurrentChar();
    if (FStream.LendsWindows())
        Reload();
    return c;
}

bool TStreamCursor::SlowAtEnd()
{
    // Being outside the window need not mean the end of the text: with a window over 0 to 99 of
    // 250 characters, a cursor at 100 gets false here and a new window.
    Sync();
    const bool end = FStream.AtEnd();
    if (FStream.LendsWindows())
        Reload();
    return end;
}

bool TStreamCursor::SlowReadCurrent(char16_t &c)
{
    Sync();
    const bool end = FStream.AtEnd();
    c = FStream.CurrentChar();
    if (FStream.LendsWindows())
        Reload();
    // Lets the caller tell the end from a NUL standing in the text.
    return !end;
}

void TStreamCursor::SlowNextChar()
{
    Sync();
    FStream.NextChar();
    Reload();
}

void TStreamCursor::SlowPrevChar()
{
    Sync();
    FStream.PrevChar();
    Reload();
}

void TStreamCursor::SlowSetCharPos(qint64 position)
{
    // No Sync first, since an absolute move does not depend on the old place; Reload then takes
    // the position the stream settled on, such as 10 when 12 is asked of a 10-character
    // TFastMemoryStream.
    FStream.SetCharPos(position);
    Reload();
}
