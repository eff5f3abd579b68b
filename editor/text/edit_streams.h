// The two concrete character streams: TEdStream over an editor's rows, and
// TFastMemoryStream over a caller's text. Both are read-only.
#pragma once

#include "editor/text/ed_stream.h"
#include "editor/text/text_store.h"

#include <QStringView>


class TSyntaxEditorCore;
class TTextStore;

inline const char *const SReadOnlyStream = "Cannot write to a read-only stream"; // 4203

// Steps through the rows of a control's text without copying it. A new stream
// has no row: it reads nothing and ignores moves until SetLinePos places it.
// The end of the text is found with AtEnd; CurrentChar gives 0 there, but a NUL
// may also stand in the text.
class TEdStream final : public TCustomEdStream {
public:
    explicit TEdStream(TSyntaxEditorCore *control);

    // Places the stream at offset in row, whose start offset the caller knows.
    void SetLinePos(int row, int offsetInRow, qint64 rowStart);

    qint64 Read(char16_t *buffer, qint64 count) override;
    qint64 Write(const char16_t *buffer, qint64 count) override;
    // From the end the position becomes Size - offset.
    qint64 Seek(qint64 offset, TSeekOrigin origin) override;

    bool GetWindow(TTextWindow &window) override;

    char16_t CurrentChar() override
    {
        SyncRow();
        return (FOffsetInRow >= 0 && FOffsetInRow < FRowLength) ? FRowChars[FOffsetInRow] : char16_t(0);
    }
    qint64 GetCharPos() override { return FPosition; }
    void SetCharPos(qint64 position) override
    {
        // Most moves stay inside the current row, whose characters are up to date.
        if (FRow >= 0 && FRowStartKnown && FRowTextRow == FRow && FStore && FRowVersion == FStore->Version()
            && position >= FRowStart && position < FRowStart + FRowLength) {
            FPosition = position;
            FOffsetInRow = int(position - FRowStart);
            return;
        }
        SetCharPosFar(position);
    }
    bool AtEnd() override { return FSize == 0 || FPosition > FLastIndex; }
    void NextChar() override
    {
        // Inside the row: no row change to look at.
        if (FRow >= 0 && SyncRow() && FOffsetInRow >= 0 && FOffsetInRow < FRowLength - 1) {
            ++FOffsetInRow;
            ++FPosition;
            return;
        }
        StepOverRowEnd();
    }
    void PrevChar() override;

    TSyntaxEditorCore *Control() const { return FControl; }
    qint64 Size() const { return FSize; }
    qint64 LastIndex() const { return FLastIndex; }
    int Row() const { return FRow; }
    int OffsetInRow() const { return FOffsetInRow; }

private:
    const TTextStore *Store() const;
    // Brings the current row's characters up to date with the store; false
    // without a row.
    bool SyncRow()
    {
        if (FRowTextRow == FRow && FStore && FRowVersion == FStore->Version())
            return FRowLength > 0;
        return LoadRow();
    }
    bool LoadRow();
    void StepOverRowEnd();
    void SetCharPosFar(qint64 position);
    void Refresh();

    TSyntaxEditorCore *FControl;
    // The control's store; it keeps the same one for its life.
    const TTextStore *FStore = nullptr;
    qint64 FLastIndex = 0;
    qint64 FSize = 0;
    int FRow = -1;
    qint64 FPosition = 0;
    int FOffsetInRow = 0;
    // The current row's characters, for the row and store version they were taken at.
    const char16_t *FRowChars = nullptr;
    int FRowLength = 0;
    int FRowTextRow = -1;
    quint64 FRowVersion = 0;
    int FRowCount = 0;
    // Where the current row starts, while it is known to match the store: moves
    // inside the row and to its neighbours then need no lookup.
    qint64 FRowStart = 0;
    bool FRowStartKnown = false;
    // The block window last lent, for the store version it was taken at.
    TTextWindow FWindow;
    quint64 FWindowVersion = 0;
};

// A stream laid over a caller's text without copying it; the text must outlive
// it. Its size is the text's length: a NUL inside is a character like any other.
class TFastMemoryStream : public TCustomEdStream {
public:
    explicit TFastMemoryStream(QStringView text = {}) : FText(text) { FLendsWindows = true; }
    void SetText(QStringView text);

    qint64 Read(char16_t *buffer, qint64 count) override;
    qint64 Write(const char16_t *buffer, qint64 count) override;
    qint64 Seek(qint64 offset, TSeekOrigin origin) override;
    bool GetWindow(TTextWindow &window) override;

    char16_t CurrentChar() override;
    qint64 GetCharPos() override { return FPosition; }
    void SetCharPos(qint64 position) override;
    bool AtEnd() override { return FPosition >= FText.size(); }
    void NextChar() override;
    void PrevChar() override;

    qint64 Size() const { return FText.size(); }

private:
    QStringView FText;
    qint64 FPosition = 0;
};

// Reads a stream for a scan: inside the characters the stream lends, every step
// is a plain array access; anywhere else, and for a stream that lends none, the
// stream's own calls do the work, so the stream's rules for the text's ends hold.
// While the cursor reads its window the stream is not moved: Sync hands the
// position over before the stream is used directly or the cursor is done, and
// Reload takes the stream's position and characters again after that.
class TStreamCursor {
public:
    explicit TStreamCursor(TCustomEdStream &stream) : FStream(stream) { Reload(); }
    TStreamCursor(const TStreamCursor &) = delete;
    TStreamCursor &operator=(const TStreamCursor &) = delete;

    TCustomEdStream &Stream() const { return FStream; }
    void Sync()
    {
        if (FStreamPos != FPos) {
            FStream.SetCharPos(FPos);
            FStreamPos = FPos;
        }
    }
    void Reload();

    char16_t CurrentChar()
    {
        const qint64 i = FPos - FWindow.Start;
        return quint64(i) < quint64(FWindow.Length) ? FWindow.Chars[i] : SlowCurrentChar();
    }
    qint64 GetCharPos() const { return FPos; }
    bool AtEnd() { return InWindow(FPos) ? false : SlowAtEnd(); }
    // CurrentChar and !AtEnd in one.
    bool ReadCurrent(char16_t &c)
    {
        const qint64 i = FPos - FWindow.Start;
        if (quint64(i) < quint64(FWindow.Length)) {
            c = FWindow.Chars[i];
            return true;
        }
        return SlowReadCurrent(c);
    }
    void NextChar()
    {
        if (InWindow(FPos))
            ++FPos;
        else
            SlowNextChar();
    }
    void PrevChar()
    {
        if (InWindow(FPos - 1))
            --FPos;
        else
            SlowPrevChar();
    }
    void SetCharPos(qint64 position)
    {
        if (InWindow(position))
            FPos = position;
        else
            SlowSetCharPos(position);
    }
    // The window's characters from the position on, none outside it: lets a
    // reader run through a stretch of text by pointer.
    const char16_t *WindowChars(qint64 &count) const
    {
        if (!InWindow(FPos)) {
            count = 0;
            return nullptr;
        }
        count = FWindow.Start + FWindow.Length - FPos;
        return FWindow.Chars + (FPos - FWindow.Start);
    }
    // Moves on by count characters that WindowChars gave.
    void Skip(qint64 count) { FPos += count; }

private:
    bool InWindow(qint64 position) const { return quint64(position - FWindow.Start) < quint64(FWindow.Length); }
    char16_t SlowCurrentChar();
    bool SlowAtEnd();
    bool SlowReadCurrent(char16_t &c);
    void SlowNextChar();
    void SlowPrevChar();
    void SlowSetCharPos(qint64 position);

    TCustomEdStream &FStream;
    TTextWindow FWindow;
    qint64 FPos = 0;
    // Where the stream itself stands.
    qint64 FStreamPos = 0;
};

// A cursor that hands its place back to its stream when it goes, on every way out:
// for a reader that was given the stream itself.
class TSyncedCursor : public TStreamCursor {
public:
    using TStreamCursor::TStreamCursor;
    ~TSyncedCursor() { Sync(); }
};
