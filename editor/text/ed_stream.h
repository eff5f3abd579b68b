// Read-only character streams over editor text: the abstract stepping interface
// that tokenizers, keyword matchers and searches read through.
#pragma once

#include "editor/text/syntax_editor_error.h"

#include <QtGlobal>

// Raised for a write to a read-only stream.
class EStreamError : public ESyntaxEditor {
public:
    using ESyntaxEditor::ESyntaxEditor;
};

enum TSeekOrigin { soBeginning = 0, soCurrent = 1, soEnd = 2 };

// Characters a stream lends a reader to read directly: Chars[i] is the character
// at position Start + i.
struct TTextWindow {
    const char16_t *Chars = nullptr;
    qint64 Start = 0;
    qint64 Length = 0;
};

// A character stream that can step both ways. Positions are character offsets;
// CR is the only line end the text holds.
class TCustomEdStream {
public:
    virtual ~TCustomEdStream() = default;

    // Copies up to count characters from the position on and advances; returns the count copied.
    virtual qint64 Read(char16_t *buffer, qint64 count) = 0;
    // Always raises EStreamError: the streams are read-only.
    virtual qint64 Write(const char16_t *buffer, qint64 count) = 0;
    virtual qint64 Seek(qint64 offset, TSeekOrigin origin) = 0;

    // The character at the position; 0 past the end of the text.
    virtual char16_t CurrentChar() = 0;
    virtual qint64 GetCharPos() = 0;
    virtual void SetCharPos(qint64 position) = 0;
    virtual bool AtEnd() = 0;
    virtual void NextChar() = 0;
    virtual void PrevChar() = 0;

    // The characters around the position, which stay valid until the text changes
    // or the stream moves: lets a scan read without a call per character. False
    // when the stream has none to lend there.
    virtual bool GetWindow(TTextWindow &window)
    {
        Q_UNUSED(window);
        return false;
    }
    // Whether GetWindow can ever succeed; readers ask only then.
    bool LendsWindows() const { return FLendsWindows; }

protected:
    bool FLendsWindows = false;
};
