// TGrep: successive matches of one regular expression in one text, with the
// whole match and nine groups of the last one.
//
// Positions are 1-based and count UTF-16 units. Each search runs on the rest of
// the text from the current position, so "^" matches at every search start and
// "$" only at the end of the text. An empty match moves the next search one
// character past its own start, so no empty match is reported twice.
//
// Bracket classes keep their meaning for the Latin-1 range; a class that lists
// U+00FF (as a character, an escape, or inside a range) takes every character
// above it as well, as the byte-wide tables of the rest of the program do. A
// literal character above U+00FF matches only itself.
#pragma once

#include <QString>

#include <functional>
#include <stdexcept>

namespace orv {

struct regexp;

// A pattern error, a match limit reached, or a group index outside 0..9.
class ERegErr : public std::runtime_error {
public:
    explicit ERegErr(const QString &message)
        : std::runtime_error(message.toStdString()), text(message) {}
    QString text;
};

// One group of the last match: StartPos of its first character, EndPos just
// after its last (both from 1), and its characters. 0, 0, "" when unset.
class TSubRegExp {
public:
    qsizetype StartPos = 0;
    qsizetype EndPos = 0;
    QString Text;
};

class TGrep {
public:
    TGrep();
    ~TGrep();
    TGrep(const TGrep &) = delete;
    TGrep &operator=(const TGrep &) = delete;

    const QString &RegExp() const { return FRegExp; }
    // Compiles the pattern and resets the search. An invalid pattern raises
    // ERegErr "ERegErr: " + the library's message; the component then holds no
    // program and Find returns false.
    void SetRegExp(const QString &pattern);
    const QString &Text() const { return FText; }
    // Keeps its own copy and resets the search.
    void SetText(const QString &text);

    // Fired after every Find that did not raise.
    std::function<void(TGrep &sender)> OnGrep;
    bool Found() const { return FFound; }

    // The next Find starts at the beginning of Text.
    void Reset();
    // The next match from the current position. False without a program, for an
    // empty text and once the matches are used up. A match limit reached raises
    // ERegErr and ends the search.
    bool Find();
    // 0 the whole match, 1..9 the groups of the last Find; all unset after a Find
    // that found nothing. The record changes with the next Find. Another index
    // raises ERegErr.
    const TSubRegExp &GetSub(int index);

private:
    void freeProgram();

    regexp *FProgram = nullptr;
    QString FRegExp;
    QString FText;
    // What the library searches: Text with each lone surrogate as U+FFFD, so the
    // offsets are those of Text.
    QString FSubject;
    qsizetype FPosition = -1; // -1: no text, or the matches are used up
    bool FFound = false;
    // Bit i: record i is up to date with the last Find. Records are filled when
    // asked for, so a caller that reads one group copies only that group's text.
    quint16 FSubsValid = 0;
    TSubRegExp FSubs[10];
};

// The pattern as the library gets it: each bracket class that lists U+00FF also
// lists \x{ff}-\x{10ffff}.
QString WidenLatin1Classes(const QString &pattern);

} // namespace orv
