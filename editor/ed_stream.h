// Read-only character streams over editor text: the abstract stepping interface
// that tokenizers, keyword matchers and searches read through.
#pragma once

#include "editor/syntax_editor_error.h"

#include <QtGlobal>

// Raised for a write to a read-only stream.
class EStreamError : public ESyntaxEditor {
public:
    using ESyntaxEditor::ESyntaxEditor;
};

class TEdStream;

enum TSeekOrigin { soBeginning = 0, soCurrent = 1, soEnd = 2 };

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

    // This stream as an editor row stream, or null: lets a scan read it without a
    // virtual call. A copy does not point at itself, so a reader checks the address.
    TEdStream *RowStream() const { return FRowStream; }

protected:
    TEdStream *FRowStream = nullptr;
};
