// The editor's own regular-expression engine: a pattern compiled into a node
// program, matched forward or backward from a stream's position, leaving the list
// of the positions where the matched atoms began.
#pragma once

#include "editor/scheme/byte_set.h"
#include "editor/text/syntax_editor_error.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <vector>

class TCustomEdStream;
class TStreamCursor;

// The engine's string-table ids.
enum TREError : int {
    reNoErrors = 4246,
    reInvalidParameter = 4248,
    reTooManySubexpressions = 4251,
    reUnmatchedParenthesis = 4252,
    reInvalidRepeat = 4253,
    reNestedRepeat = 4254,
    reInvalidRange = 4255,
    reUnmatchedBracket = 4256,
    reHexDigitExpected = 4258,
    reQuoteExpected = 4260,
    reIndexRangeError = 4261,
};

// Raised for a pattern the engine cannot compile and for a match it cannot record.
class ERegExprError : public ESyntaxEditor {
public:
    ERegExprError(int code, const QString &message) : ESyntaxEditor(message), FCode(code) {}
    int Code() const { return FCode; }

private:
    int FCode;
};

class TREParser {
public:
    TREParser();
    ~TREParser();
    TREParser(const TREParser &) = delete;
    TREParser &operator=(const TREParser &) = delete;

    // False when the pattern has an error; ErrorCode and ErrorPosition say which
    // and where. The same pattern as last time is not compiled again.
    bool Compile(const QString &pattern);
    // Looks for the first place from the stream's position, going forward or
    // backward, where the program matches; on a match the stream stands where it
    // ended. Raises ERegExprError with nothing compiled, or for a match that would
    // record more than 255 positions.
    bool Execute(TCustomEdStream &stream, bool forward);
    // Entry index of the match list, -1 where nothing was recorded.
    qint64 GetPosition(int index) const;

    int MatchCount() const { return FMatchCount; }
    int ErrorCode() const { return FErrorCode; }
    int ErrorPosition() const { return FErrorPosition; }
    // The pattern as compiled: "A||B" is rewritten into groups.
    const QString &PatternText() const { return FPatternText; }

    static QString ErrorText(int code);

private:
    struct TBacktrack;

    [[noreturn]] void Error(int code);

    // Compiling: the first pass only counts the program's size.
    int Reg(bool paren, int &flags);
    int RegBranch(int &flags);
    int RegPiece(int &flags);
    int RegAtom(int &flags);
    void RegCounted(int atom);
    void RegClass();
    int RegLiteral(const std::u16string &text);
    int ReadEscape();
    bool ReadNumber(int &value);
    void RewriteEitherOrder(int startA, int endA, int startB, int endB);
    int RegNode(quint8 kind);
    int RegNodeWithCounter(quint8 kind, quint8 counter, quint16 value);
    void RegByte(quint8 b);
    void RegInsert(quint8 kind, int at, int operandBytes = 0, const quint8 *operand = nullptr);
    void RegTail(int node, int target);
    void RegOpTail(int node, int target);
    void RegSetNode(quint8 kind, const TByteSet &set);
    quint8 NewCounter() { return quint8(FCounterCount++ & 0xFF); }
    void FindStartTest();

    // Matching.
    quint8 Kind(int node) const { return FProgram[size_t(node)]; }
    int Next(int node) const;
    bool MatchAt(int node);
    qint64 Repeat(int node);
    bool RetryStar(TBacktrack &frame, int &node);
    void Append(qint64 position);
    bool MayStartAt(char16_t c) const;
    void ClearMatchList();

    int FParsePos = 0;
    QString FPatternText;
    QString FLastPattern;
    bool FSizing = false;
    bool FRewrote = false;
    std::vector<quint8> FProgram;
    std::array<qint64, 256> FMatchList;
    std::array<int, 256> FCounters{};
    int FCounterCount = 0;
    int FFirstGroup = -1;
    int FGroupDepth = 1;
    int FProgramSize = 0;
    int FEmitPos = 0;
    int FMatchCount = 0;
    int FErrorCode = reNoErrors;
    int FErrorPosition = 0;

    // What a start position must hold for the first node to match there.
    enum TStartTest : quint8 { stAny, stChar, stSet };
    TStartTest FStartTest = stAny;
    char16_t FStartChar = 0;
    TByteSet FStartSet;

    TStreamCursor *FCursor = nullptr;
    std::vector<TBacktrack> FStack;
    // Entries below this index were written in the last attempt.
    int FWritten = 0;
};
