// A character stream over a QString, stepping like the editor's own stream: the
// character past the end is 0, and stepping stops at either end.
#pragma once

#include "editor/text/ed_stream.h"

#include <QString>

// Serves characters from its own copy of the text at a single position that reading, seeking and
// stepping share. Setting the position does not clamp it, so it may lie outside the text, where
// reading yields nothing and the current character is 0.
class StringEdStream : public TCustomEdStream {
public:
    explicit StringEdStream(const QString &text, qint64 position = 0)
        : FText(text), FPosition(position) {}

    qint64 Read(char16_t *buffer, qint64 count) override
    {
        qint64 n = 0;
        // Stops short at the end of the text, so the result may be less than count.
        while (n < count && FPosition >= 0 && FPosition < FText.size())
            buffer[n++] = FText.at(FPosition++).unicode();
        return n;
    }
    qint64 Write(const char16_t *, qint64) override
    {
        throw EStreamError(QStringLiteral("Cannot write to a read-only stream"));
    }
    qint64 Seek(qint64 offset, TSeekOrigin origin) override
    {
        switch (origin) {
        case soBeginning: SetCharPos(offset); break;
        case soCurrent: SetCharPos(FPosition + offset); break;
        // The offset counts back from the end: 2 in a text of 5 gives position 3.
        case soEnd: SetCharPos(FText.size() - offset); break;
        }
        return FPosition;
    }
    char16_t CurrentChar() override
    {
        // A NUL in the text reads the same as the end; AtEnd tells them apart.
        return (FPosition >= 0 && FPosition < FText.size()) ? FText.at(FPosition).unicode() : char16_t(0);
    }
    qint64 GetCharPos() override { return FPosition; }
    void SetCharPos(qint64 position) override { FPosition = position; }
    bool AtEnd() override { return FPosition >= FText.size(); }
    void NextChar() override
    {
        if (FPosition < FText.size())
            ++FPosition;
    }
    void PrevChar() override
    {
        if (FPosition > 0)
            --FPosition;
    }

private:
    QString FText;
    qint64 FPosition;
};
