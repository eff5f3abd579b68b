// TStringScanner: steps through a string one character at a time with a 1-based
// position, giving character 0 at the end.
#pragma once

#include <QString>

class TStringScanner {
public:
    explicit TStringScanner(const QString &text = QString()) { SetText(text); }

    // The position is 1, or 0 for an empty string.
    void SetText(const QString &text)
    {
        FText = text;
        FPosition = FText.isEmpty() ? 0 : 1;
    }
    void SetPosition(qsizetype n) { FPosition = n; }
    qsizetype Position() const { return FPosition; }
    const QString &Text() const { return FText; }

    bool AtEnd() const { return FText.isEmpty() || FPosition > FText.size(); }
    char16_t CurrentChar() const
    {
        return (FPosition >= 1 && FPosition <= FText.size()) ? FText[FPosition - 1].unicode()
                                                             : char16_t(0);
    }
    // Never beyond one past the end.
    void NextChar()
    {
        if (FPosition <= FText.size())
            ++FPosition;
    }

private:
    QString FText;
    qsizetype FPosition = 0;
};
