/*
 * Compiles a regular expression into a byte program and runs it as a backtracking matcher over an
 * editor's character stream. Compile sends the text through a recursive descent of Reg, RegBranch,
 * RegPiece and RegAtom, first to count bytes and then to write them, and last derives a quick test
 * for the first character. Both passes share FParsePos, FEmitPos and FSizing, so they have to take
 * the same path through the text. Execute needs a program that Compile finished; it tries MatchAt
 * from one start after another. A match leaves its positions in FMatchList, where GetPosition
 * reads them.
 */
#include "editor/search/regexp_engine.h"

#include "editor/text/ascii_case.h"
#include "editor/text/edit_streams.h"
#include "editor/text/escape_digits.h"

#include <QStringView>

#include <algorithm>
#include <cstring>

namespace {

// Node kinds. A node is its kind, a 32-bit distance to the node that follows it
// (0: none; counted backwards for BACK) and its operand.
enum : quint8 {
    END = 0,
    BOL = 1,
    EOL = 2,
    ANY = 3,
    ANYOF = 4,
    ANYBUT = 5,
    BRANCH = 6,
    BACK = 7,
    EXACTLY = 8,
    NOTHING = 9,
    STAR = 10,
    PLUS = 11,
    // Group n is stored as OPEN + n and CLOSE + n with n from 1 to MaxDepth, so 21 to 29 and 41 to
    // 49 must stay free of other kinds.
    OPEN = 20,
    CLOSE = 40,
    SETCOUNT = 150,
    DECCOUNT = 152,
    IFCOUNT = 153,
    IFPOSITIVE = 154,
    IFNOTPOSITIVE = 155,
};

// Stands in byte 0 of a complete program, so the first node is at 1 and a distance of 0 can mean
// "no next node".
constexpr quint8 CheckByte = 0x9C;
constexpr quint8 UncompiledByte = 0x9D;
// One byte of kind and four bytes of distance.
constexpr int HeaderSize = 5;
// The counter's index, then a 16-bit value with its low byte first.
constexpr int CounterOperandSize = 3;
constexpr int MaxDepth = 9;
constexpr int MatchListSize = 256;
constexpr char16_t LineEnd = 13;

// What a parse step tells its caller.
enum : int { HasWidth = 1, Simple = 2, StartsWithRepeat = 4 };

// For BRANCH, STAR and PLUS the operand is itself a node, so this also steps into the nested node.
int operandOf(int node) { return node + HeaderSize; }

TByteSet digitSet()
{
    TByteSet s;
    s.IncludeRange('0', '9');
    return s;
}

// Backspace (8) counts as a space here, while the vertical tab (11) does not.
TByteSet spaceSet() { return TByteSet{13, 32, 10, 12, 9, 8}; }

TByteSet wordSet()
{
    TByteSet s;
    s.IncludeRange('a', 'z');
    s.IncludeRange('A', 'Z');
    s.IncludeRange('0', '9');
    s.Include('_');
    return s;
}

// "{" is left out because RegPiece parses it apart. It is also not refused after another repeat:
// in a*{2} the brace starts a new atom and stands for itself.
bool isRepeat(char16_t c) { return c == u'*' || c == u'+' || c == u'?'; }

} // namespace

// A choice point of MatchAt, holding what is needed to go back and choose otherwise. An Open frame
// offers no choice; it only takes back the entry its group added to the match list.
struct TREParser::TBacktrack {
    enum TKind : quint8 { Branch, Star, Open };
    TKind Kind;
    // Branch: the alternative being tried; Star: the node after the repetition.
    int Node;
    // Branch: where the alternatives start; Star: where the first repetition starts. An Open frame
    // leaves it 0.
    qint64 Position;
    // The value FMatchCount returns to before the next try, which drops the entries of the failed
    // one.
    int Count;
    // Star only.
    qint64 Repeats = 0;
    // The fewest repetitions allowed: 0 for STAR, 1 for PLUS.
    int Min = 0;
    // The first character of the literal after the repetition, or -1 when another kind of node
    // follows and each length must be tried.
    int NextChar = -1;
};

TREParser::TREParser() : FProgram{UncompiledByte}
{
    // -1 marks a slot without a position, as 0 is a valid one.
    FMatchList.fill(-1);
}

TREParser::~TREParser() = default;

QString TREParser::ErrorText(int code)
{
    switch (code) {
    case reNoErrors: return QStringLiteral("No errors detected");
    case reInvalidParameter: return QStringLiteral("Invalid parameter");
    case reTooManySubexpressions: return QStringLiteral("Too many sub-expressions");
    case reUnmatchedParenthesis: return QStringLiteral("Unmatched parenthesis");
    case reInvalidRepeat: return QStringLiteral("Invalid repeat");
    case reNestedRepeat: return QStringLiteral("Nested repeat");
    case reInvalidRange: return QStringLiteral("Invalid range");
    case reUnmatchedBracket: return QStringLiteral("Unmatched bracket");
    case reHexDigitExpected: return QStringLiteral("Hex digit expected");
    case reQuoteExpected: return QStringLiteral("' expected");
    case reIndexRangeError: return QStringLiteral("Index range error");
    }
    return QString();
}

// Does not return, and the parse methods rely on that: they go on after a call as if the condition
// had been ruled out. Compile turns the exception into false, while Execute lets it reach its
// caller.
void TREParser::Error(int code)
{
    FErrorCode = code;
    // Counts in FPatternText, which differs from the caller's pattern once an either-order form
    // has been rewritten.
    FErrorPosition = FParsePos;
    throw ERegExprError(code, ErrorText(code));
}

// An index from 0 to 255 is accepted even past the last match entry, and then gives -1. It throws
// directly instead of through Error, which writes the error fields and so cannot be called from a
// const method.
qint64 TREParser::GetPosition(int index) const
{
    if (index < 0 || index >= MatchListSize)
        throw ERegExprError(reIndexRangeError, ErrorText(reIndexRangeError));
    return FMatchList[size_t(index)];
}

// ---- compiling ----------------------------------------------------------------------

bool TREParser::Compile(const QString &pattern)
{
    // A repeated search with the same pattern keeps its program. A failed compile clears
    // FLastPattern, so a bad pattern is parsed and reported again, and an empty one always goes on
    // to its error.
    if (!pattern.isEmpty() && pattern == FLastPattern)
        return true;
    FProgramSize = 0;
    FEmitPos = 0;
    FLastPattern = pattern;
    // The working copy: RewriteEitherOrder edits it, while FLastPattern keeps the text as given
    // for the comparison above.
    FPatternText = pattern;
    FParsePos = 0;
    FErrorCode = reNoErrors;
    FErrorPosition = 0;
    // Until the program is complete it cannot be searched.
    FProgram.assign(1, UncompiledByte);
    FStartTest = stAny;
    try {
        if (pattern.isEmpty())
            Error(reInvalidParameter);
        int flags = 0;
        // Sizing; after an either-order rewrite once more over the new text, so
        // that the size is that of what the second pass compiles.
        for (int run = 0; run < 4; ++run) {
            FSizing = true;
            FRewrote = false;
            FGroupDepth = 1;
            FCounterCount = 0;
            FParsePos = 0;
            // Byte 0 is left for the check byte, also while only counting.
            FEmitPos = 1;
            Reg(false, flags);
            if (!FRewrote)
                break;
        }
        FProgramSize = FEmitPos;

        FSizing = false;
        FProgram.assign(size_t(FProgramSize) + 256, 0);
        FEmitPos = 1;
        FParsePos = 0;
        FGroupDepth = 1;
        // Counters and group numbers start afresh, so that the writing pass hands out the same
        // ones as the sizing pass.
        FCounterCount = 0;
        Reg(false, flags);
        FProgram.resize(size_t(FEmitPos));
        // Set after the last node is written: an exception on the way leaves a program that
        // Execute refuses.
        FProgram[0] = CheckByte;
        FProgramSize = FEmitPos;
        // Reads the finished nodes and their distances, so it must come after the writing pass.
        FindStartTest();
        return true;
    } catch (const ERegExprError &) {
        FLastPattern.clear();
        FProgram.assign(1, UncompiledByte);
        FProgramSize = 0;
        FSizing = false;
        return false;
    }
}

// Gives -1 at the end of a chain. The distance is copied out with memcpy because nodes follow each
// other without alignment. It reads FProgram, so it has no meaning during the sizing pass.
int TREParser::Next(int node) const
{
    quint32 offset;
    std::memcpy(&offset, &FProgram[size_t(node) + 1], 4);
    if (offset == 0)
        return -1;
    return Kind(node) == BACK ? node - int(offset) : node + int(offset);
}

int TREParser::RegNode(quint8 kind)
{
    const int node = FEmitPos;
    if (!FSizing) {
        if (FProgram.size() < size_t(FEmitPos + HeaderSize))
            FProgram.resize(size_t(FEmitPos + HeaderSize) * 2);
        FProgram[size_t(node)] = kind;
        std::memset(&FProgram[size_t(node) + 1], 0, 4);
    }
    // Moves on in both passes, so a node has the same number whether it is counted or written.
    FEmitPos += HeaderSize;
    return node;
}

void TREParser::RegByte(quint8 b)
{
    if (!FSizing) {
        if (FProgram.size() <= size_t(FEmitPos))
            FProgram.resize(size_t(FEmitPos + 1) * 2);
        FProgram[size_t(FEmitPos)] = b;
    }
    ++FEmitPos;
}

// The value matters for SETCOUNT alone. DECCOUNT and the tests read just the counter byte, and
// their callers pass 0.
int TREParser::RegNodeWithCounter(quint8 kind, quint8 counter, quint16 value)
{
    const int node = RegNode(kind);
    RegByte(counter);
    RegByte(quint8(value & 0xFF));
    RegByte(quint8(value >> 8));
    return node;
}

// Puts a node in front of code already written by moving that code up. Distances are relative, so
// links inside the moved part stay right, but a link from before "at" into it would not. Callers
// therefore insert before anything earlier is tied to the atom. Afterwards "at" names the new node
// and the old one starts "size" bytes later.
void TREParser::RegInsert(quint8 kind, int at, int operandBytes, const quint8 *operand)
{
    const int size = HeaderSize + operandBytes;
    if (!FSizing) {
        if (FProgram.size() < size_t(FEmitPos + size))
            FProgram.resize(size_t(FEmitPos + size) * 2);
        std::memmove(&FProgram[size_t(at + size)], &FProgram[size_t(at)], size_t(FEmitPos - at));
        FProgram[size_t(at)] = kind;
        std::memset(&FProgram[size_t(at) + 1], 0, 4);
        if (operandBytes > 0)
            std::memcpy(&FProgram[size_t(at + HeaderSize)], operand, size_t(operandBytes));
    }
    FEmitPos += size;
}

// Ties the last node of the chain that starts at node to target. From a node at 10 to a target at
// 24 it stores 14; a BACK at 24 that returns to 10 also stores 14, which Next subtracts.
void TREParser::RegTail(int node, int target)
{
    // While sizing there are no stored distances to follow.
    if (FSizing)
        return;
    int scan = node;
    for (int next = Next(scan); next >= 0; next = Next(scan))
        scan = next;
    const quint32 offset = quint32(Kind(scan) == BACK ? scan - target : target - scan);
    std::memcpy(&FProgram[size_t(scan) + 1], &offset, 4);
}

// Ties the end of a BRANCH's inner chain, not the BRANCH itself. Other kinds are passed over,
// which lets Reg call it for each node on its chain.
void TREParser::RegOpTail(int node, int target)
{
    if (FSizing || node < 0 || Kind(node) != BRANCH)
        return;
    RegTail(operandOf(node), target);
}

// ANYBUT stores the same bytes as ANYOF, those of the listed characters; the complement is taken
// when the node is tested.
void TREParser::RegSetNode(quint8 kind, const TByteSet &set)
{
    RegNode(kind);
    for (int v = 0; v < 256; ++v)
        RegByte(set.Has(quint8(v)) ? 1 : 0);
}

// Operand: a four-byte length, then two bytes a character, low byte first. "ab" gives 2 0 0 0 97 0
// 98 0.
int TREParser::RegLiteral(const std::u16string &text)
{
    const int node = RegNode(EXACTLY);
    const quint32 length = quint32(text.size());
    for (int i = 0; i < 4; ++i)
        RegByte(quint8(length >> (8 * i)));
    for (char16_t c : text) {
        RegByte(quint8(c & 0xFF));
        RegByte(quint8(c >> 8));
    }
    return node;
}

// One level of alternatives: the whole pattern, or a group whose "(" was read.
int TREParser::Reg(bool paren, int &flags)
{
    // Assumes width until a branch without it is found: one alternative that can be empty makes
    // the whole level possibly empty.
    flags = HasWidth;
    int ret = -1;
    int depth = 0;
    if (paren) {
        if (FGroupDepth > MaxDepth)
            Error(reTooManySubexpressions);
        // The number is the nesting depth, not a running count, since it is given back at the ")".
        // In (a)(b) both groups are group 1, and the limit of nine holds for nesting.
        depth = FGroupDepth++;
        ret = RegNode(quint8(OPEN + depth));
    }
    int branchStart = FParsePos;
    int branchFlags = 0;
    int br = RegBranch(branchFlags);
    if (ret >= 0)
        RegTail(ret, br);
    else
        ret = br;
    if (!(branchFlags & HasWidth))
        flags &= ~HasWidth;
    flags |= branchFlags & StartsWithRepeat;

    const qsizetype length = FPatternText.size();
    while (FParsePos < length && FPatternText[FParsePos] == u'|') {
        if (FSizing && FParsePos + 1 < length && FPatternText[FParsePos + 1] == u'|') {
            const int endA = FParsePos;
            FParsePos += 2;
            const int startB = FParsePos;
            // Parsed to find where the right side ends. The bytes counted here do not matter, as
            // the rewrite makes Compile size again. For a||b the rewrite gets 0, 1, 3 and 4.
            RegBranch(branchFlags);
            if (!(branchFlags & HasWidth))
                flags &= ~HasWidth;
            // The rewritten text is the branch before a further "||".
            RewriteEitherOrder(branchStart, endA, startB, FParsePos);
            continue;
        }
        ++FParsePos;
        branchStart = FParsePos;
        br = RegBranch(branchFlags);
        // Alternatives form a chain BRANCH, BRANCH, and so on to the closing node; MatchAt walks
        // it with Next to find the next one to try.
        RegTail(ret, br);
        if (!(branchFlags & HasWidth))
            flags &= ~HasWidth;
        flags |= branchFlags & StartsWithRepeat;
    }

    const int ender = RegNode(paren ? quint8(CLOSE + depth) : quint8(END));
    RegTail(ret, ender);
    if (!FSizing) {
        // Each alternative's own chain must also lead to the closing node, or a match inside it
        // would end at a node without a successor, which counts as a failure.
        for (int b = ret; b >= 0; b = Next(b))
            RegOpTail(b, ender);
    }
    if (paren) {
        if (FParsePos >= length || FPatternText[FParsePos] != u')')
            Error(reUnmatchedParenthesis);
        ++FParsePos;
        --FGroupDepth;
    } else if (FParsePos < length) {
        // Only a ")" stops a branch at the top level.
        Error(reUnmatchedParenthesis);
    }
    return ret;
}

// A||B becomes ((A'B'?)|(B'A'?)), where X' is X in a group unless it is empty or
// already starts with one.
void TREParser::RewriteEitherOrder(int startA, int endA, int startB, int endB)
{
    // The group makes the "?" that is added later cover the whole side and not just its last atom.
    const auto wrap = [](QStringView text) {
        if (text.isEmpty() || text.front() == u'(')
            return text.toString();
        return QLatin1Char('(') + text.toString() + QLatin1Char(')');
    };
    const QStringView all(FPatternText);
    const QString a = wrap(all.mid(startA, endA - startA));
    const QString b = wrap(all.mid(startB, endB - startB));
    // a||b becomes (((a)(b)?)|((b)(a)?)): either side first, the other one optional after it.
    const QString replacement = QStringLiteral("((") + a + b + QStringLiteral("?)|(") + b + a + QStringLiteral("?))");
    FPatternText.replace(startA, endB - startA, replacement);
    FParsePos = startA + int(replacement.size());
    FRewrote = true;
}

// A sequence of pieces. The first follows the BRANCH header directly and so is its operand; each
// later piece is tied to the end of the chain before it.
int TREParser::RegBranch(int &flags)
{
    flags = 0;
    const int ret = RegNode(BRANCH);
    int chain = -1;
    const qsizetype length = FPatternText.size();
    while (FParsePos < length && FPatternText[FParsePos] != u'|' && FPatternText[FParsePos] != u')') {
        int pieceFlags = 0;
        const int latest = RegPiece(pieceFlags);
        // One piece that takes a character is enough to give the sequence width.
        flags |= pieceFlags & HasWidth;
        if (chain < 0)
            flags |= pieceFlags & StartsWithRepeat;
        else
            RegTail(chain, latest);
        chain = latest;
    }
    // A BRANCH always needs a node as its operand, so an empty alternative, as in (a|), gets a
    // NOTHING.
    if (chain < 0)
        RegNode(NOTHING);
    return ret;
}

int TREParser::RegPiece(int &flags)
{
    int atomFlags = 0;
    const int ret = RegAtom(atomFlags);
    const qsizetype length = FPatternText.size();
    if (FParsePos >= length) {
        flags = atomFlags;
        return ret;
    }
    const char16_t op = FPatternText[FParsePos].unicode();
    if (!isRepeat(op) && op != u'{') {
        flags = atomFlags;
        return ret;
    }
    // An atom that can match the empty text could loop without moving on. "?" is allowed because
    // it tries its atom once at most.
    if (!(atomFlags & HasWidth) && op != u'?')
        Error(reInvalidRepeat);
    // Of the repeats only "+" keeps the width. A counted one loses it too, even a{2}, so (a{2})*
    // is refused by the check above.
    flags = op == u'+' ? HasWidth : StartsWithRepeat;

    // A one-character node is counted in a tight loop by Repeat, with one backtrack frame for the
    // whole run. Other atoms need the BRANCH and BACK form, which pushes a frame each time round.
    if (op == u'*' && (atomFlags & Simple)) {
        RegInsert(STAR, ret);
    } else if (op == u'*') {
        // (x&|): either x and back, or nothing.
        RegInsert(BRANCH, ret);
        // The end of x goes to the BACK, and the next call ties that BACK to the BRANCH now
        // standing at ret. The order matters, as each call extends the end of the same chain.
        RegOpTail(ret, RegNode(BACK));
        RegOpTail(ret, ret);
        // Tried after the loop branch has failed, so the repeat takes as much as it can first. Its
        // operand is the NOTHING written right behind it.
        RegTail(ret, RegNode(BRANCH));
        RegTail(ret, RegNode(NOTHING));
    } else if (op == u'+' && (atomFlags & Simple)) {
        RegInsert(PLUS, ret);
    } else if (op == u'+') {
        // x(&|): x, then either back to x or nothing.
        const int next = RegNode(BRANCH);
        RegTail(ret, next);
        // This BACK must directly follow the BRANCH at next, because that place is its operand.
        RegTail(RegNode(BACK), ret);
        RegTail(next, RegNode(BRANCH));
        RegTail(ret, RegNode(NOTHING));
    } else if (op == u'?') {
        RegInsert(BRANCH, ret);
        RegTail(ret, RegNode(BRANCH));
        const int next = RegNode(NOTHING);
        RegTail(ret, next);
        // Joins the end of x to the same NOTHING that the empty alternative leads to, so both go
        // on alike.
        RegOpTail(ret, next);
    }
    if (op == u'{')
        RegCounted(ret);
    else
        ++FParsePos;
    // Catches a** and a{2}+ here, where the next atom would otherwise report a plain invalid
    // repeat.
    if (FParsePos < length && isRepeat(FPatternText[FParsePos].unicode()))
        Error(reNestedRepeat);
    return ret;
}

// False when no digit stands here; the value is then 0. Large numbers stop at 65535, the most a
// counter operand holds, and the limit at each digit also keeps the product from overflowing.
bool TREParser::ReadNumber(int &value)
{
    value = 0;
    bool any = false;
    const qsizetype length = FPatternText.size();
    while (FParsePos < length && FPatternText[FParsePos] >= u'0' && FPatternText[FParsePos] <= u'9') {
        value = std::min(value * 10 + (FPatternText[FParsePos].unicode() - u'0'), 0xFFFF);
        any = true;
        ++FParsePos;
    }
    return any;
}

// "{" min "," max "}" after the atom at node; the parse position is at "{".
void TREParser::RegCounted(int atom)
{
    ++FParsePos;
    int min = 0;
    int max = 0;
    const bool hasMin = ReadNumber(min);
    bool comma = false;
    bool hasMax = false;
    if (FParsePos < FPatternText.size() && FPatternText[FParsePos] == u',') {
        comma = true;
        ++FParsePos;
        hasMax = ReadNumber(max);
    }
    // Refuses {} and {,}; one bound is enough.
    if (!hasMin && !hasMax)
        Error(reInvalidRange);
    if (FParsePos >= FPatternText.size() || FPatternText[FParsePos] != u'}')
        Error(reInvalidRange);
    if (hasMin && hasMax && min > max)
        Error(reInvalidRange);
    ++FParsePos;

    // A lower bound of 0 with an upper one is the form without a lower bound.
    const bool upperOnly = comma && hasMax && min == 0;
    if (upperOnly && max == 0) {
        // Never the atom: the empty text.
        FEmitPos = atom;
        // Goes back over the atom's nodes, so that the NOTHING is written in their place.
        RegNode(NOTHING);
        return;
    }
    const auto counterOperand = [](quint8 counter, int value) {
        return std::array<quint8, 3>{counter, quint8(value & 0xFF), quint8((value >> 8) & 0xFF)};
    };
    // SETCOUNT atom DECCOUNT test[BACK to atom]: the atom repeated while the test
    // of the counter holds; gives where the atom now starts.
    const auto countedLoop = [&](quint8 c, quint8 test) {
        const auto operand = counterOperand(c, min);
        RegInsert(SETCOUNT, atom, CounterOperandSize, operand.data());
        // The insertion moved the atom up by the eight bytes of the SETCOUNT node, and the loop
        // must return behind it or the counter would be set anew each time.
        const int body = atom + HeaderSize + CounterOperandSize;
        RegTail(atom, body);
        RegTail(atom, RegNodeWithCounter(DECCOUNT, c, 0));
        RegTail(atom, RegNodeWithCounter(test, c, 0));
        // Written directly behind the test's operand, where MatchAt goes when the atom must run
        // again. With {3} the counter is 2, 1 and 0 after the three runs, and at 0 IFCOUNT leaves
        // the loop.
        RegTail(RegNode(BACK), body);
        return body;
    };
    if (!comma) {
        const quint8 c = NewCounter();
        if (min <= 1)
            return; // once, also for {0}
        // The loop, then NOTHING.
        countedLoop(c, IFCOUNT);
        RegTail(atom, RegNode(NOTHING));
    } else if (!hasMax) {
        // The loop while the counter is above 0, then BRANCH[BACK to atom] BRANCH NOTHING.
        const int body = countedLoop(NewCounter(), IFNOTPOSITIVE);
        const int again = RegNode(BRANCH);
        RegTail(atom, again);
        RegTail(RegNode(BACK), body);
        RegTail(again, RegNode(BRANCH));
        RegTail(atom, RegNode(NOTHING));
    } else if (upperOnly) {
        // BRANCH[SETCOUNT loop: BRANCH[atom DECCOUNT IFCOUNT[BACK to loop]] BRANCH NOTHING] BRANCH NOTHING
        const quint8 c = NewCounter();
        const auto operand = counterOperand(c, max);
        // Each insertion goes in front of the one before, so the three are made in reverse of the
        // order in which they stand in the program.
        RegInsert(BRANCH, atom);
        RegInsert(SETCOUNT, atom, CounterOperandSize, operand.data());
        RegInsert(BRANCH, atom);
        const int outer = atom;
        const int set = outer + HeaderSize;
        const int loop = set + HeaderSize + CounterOperandSize;
        const int body = loop + HeaderSize;
        RegTail(set, loop);
        // With {,2} the counter is 1 after the first atom, so the test goes back to the loop
        // branch, and 0 after the second, so it goes on to the end. When the atom fails earlier,
        // the loop branch takes its empty alternative.
        RegTail(body, RegNodeWithCounter(DECCOUNT, c, 0));
        const int test = RegNodeWithCounter(IFCOUNT, c, 0);
        RegTail(body, test);
        RegTail(RegNode(BACK), loop);
        const int leaveLoop = RegNode(BRANCH);
        RegTail(loop, leaveLoop);
        const int loopDone = RegNode(NOTHING);
        RegTail(leaveLoop, loopDone);
        const int skip = RegNode(BRANCH);
        RegTail(outer, skip);
        const int done = RegNode(NOTHING);
        RegTail(skip, done);
        RegTail(loopDone, done);
        RegTail(test, done);
    } else {
        // SETCOUNT(c) SETCOUNT(c+1) atom DECCOUNT(c+1) DECCOUNT(c) IFCOUNT(c)[BACK to atom]
        // SETCOUNT(c, 1) BRANCH[IFCOUNT(c+1)[BACK to atom]] BRANCH NOTHING
        const quint8 c = NewCounter();
        const quint8 c1 = NewCounter();
        const auto upper = counterOperand(c1, max);
        const auto lower = counterOperand(c, min);
        // The upper count is inserted first and so ends up behind the lower one, next to the atom.
        RegInsert(SETCOUNT, atom, CounterOperandSize, upper.data());
        RegInsert(SETCOUNT, atom, CounterOperandSize, lower.data());
        const int setUpper = atom + HeaderSize + CounterOperandSize;
        const int body = setUpper + HeaderSize + CounterOperandSize;
        RegTail(atom, setUpper);
        RegTail(atom, body);
        RegTail(atom, RegNodeWithCounter(DECCOUNT, c1, 0));
        RegTail(atom, RegNodeWithCounter(DECCOUNT, c, 0));
        RegTail(atom, RegNodeWithCounter(IFCOUNT, c, 0));
        RegTail(RegNode(BACK), body);
        // The lower count is used up here, yet each further run passes its DECCOUNT and IFCOUNT
        // again. Set to 1, it drops to 0 and lets the run through. With {2,4}: two forced runs
        // leave the upper counter at 2, two optional ones bring it to 0, and the test then ends
        // the loop.
        RegTail(atom, RegNodeWithCounter(SETCOUNT, c, 1));
        const int more = RegNode(BRANCH);
        RegTail(atom, more);
        const int test = RegNodeWithCounter(IFCOUNT, c1, 0);
        // The operand of the upper test: taken while runs are left. At 0 the test goes to done
        // instead.
        RegTail(RegNode(BACK), body);
        const int leave = RegNode(BRANCH);
        RegTail(more, leave);
        const int done = RegNode(NOTHING);
        RegTail(leave, done);
        RegTail(test, done);
    }
}

// The character of an escape; the parse position is after the backslash.
int TREParser::ReadEscape()
{
    const qsizetype length = FPatternText.size();
    // The caller has checked that a character follows the backslash.
    const char16_t c = FPatternText[FParsePos++].unicode();
    // Letters are taken in either case, so \N is the same as \n.
    switch (LowerCaseAZ(c)) {
    // A backspace, not a word boundary.
    case u'b': return 8;
    case u'f': return 12;
    // \n is the LineEnd character, 13, and \r is 10: the other way round from C.
    case u'n': return 13;
    case u'r': return 10;
    case u't': return 9;
    case u' ': return 32;
    case u'x': {
        if (FParsePos >= length || HexDigitValue(FPatternText[FParsePos].unicode()) < 0)
            Error(reHexDigitExpected);
        // One or two digits: \x41 gives 4 * 16 + 1 = 65, and in \x4g the g is left as the next
        // character.
        int value = HexDigitValue(FPatternText[FParsePos++].unicode());
        if (FParsePos < length && HexDigitValue(FPatternText[FParsePos].unicode()) >= 0)
            value = value * 16 + HexDigitValue(FPatternText[FParsePos++].unicode());
        return value;
    }
    default:
        break;
    }
    if (IsOctalDigit(c)) {
        // Up to three octal digits: \101 goes 1, 8, 65. The largest, \777, gives 511, which is
        // more than one byte.
        int value = c - u'0';
        for (int i = 0; i < 2 && FParsePos < length && IsOctalDigit(FPatternText[FParsePos].unicode()); ++i)
            value = value * 8 + (FPatternText[FParsePos++].unicode() - u'0');
        return value;
    }
    return c;
}

// The members after "[", as 256 membership bytes.
void TREParser::RegClass()
{
    const qsizetype length = FPatternText.size();
    bool negate = false;
    if (FParsePos < length && FPatternText[FParsePos] == u'^') {
        negate = true;
        ++FParsePos;
    }
    TByteSet set;
    // Counted so that [] and [^] are errors. A "]" is therefore not a member in first place and
    // has to be written \].
    int members = 0;
    // One member, read with the escapes; a class letter is only a letter here.
    const auto readMember = [&]() {
        const char16_t c = FPatternText[FParsePos++].unicode();
        if (c != u'\\')
            return int(c);
        if (FParsePos >= length)
            Error(reUnmatchedBracket);
        return ReadEscape();
    };
    for (;;) {
        if (FParsePos >= length)
            Error(reUnmatchedBracket);
        if (FPatternText[FParsePos] == u']') {
            if (members == 0)
                Error(reUnmatchedBracket);
            ++FParsePos;
            break;
        }
        const int from = readMember();
        // A "-" makes a range only after a member. In [-a] it is a plain member, while [a-] is an
        // invalid range.
        if (FParsePos < length && FPatternText[FParsePos] == u'-') {
            ++FParsePos;
            if (FParsePos >= length || FPatternText[FParsePos] == u']')
                Error(reInvalidRange);
            const int to = readMember();
            // Compared as whole characters, before CharByte reduces both ends to one byte.
            if (to < from)
                Error(reInvalidRange);
            set.IncludeRange(CharByte(char16_t(from)), CharByte(char16_t(to)));
        } else {
            set.Include(CharByte(char16_t(from)));
        }
        ++members;
    }
    RegSetNode(negate ? ANYBUT : ANYOF, set);
}

// Parses one atom; the caller has checked that a character is left. Simple is set for a node that
// tests a single character, the form Repeat can count.
int TREParser::RegAtom(int &flags)
{
    flags = 0;
    const qsizetype length = FPatternText.size();
    const char16_t c = FPatternText[FParsePos++].unicode();
    switch (c) {
    case u'^':
        return RegNode(BOL);
    case u'$':
        return RegNode(EOL);
    case u'.':
        flags = HasWidth | Simple;
        return RegNode(ANY);
    case u'[': {
        // RegClass returns nothing, but its node will start at the current emit position.
        const int node = FEmitPos;
        RegClass();
        flags = HasWidth | Simple;
        return node;
    }
    case u'(': {
        int groupFlags = 0;
        const int node = Reg(true, groupFlags);
        // Simple is not passed on: a group is a chain of several nodes, so its repeats take the
        // branching form.
        flags = groupFlags & HasWidth;
        return node;
    }
    case u'*':
    case u'+':
    case u'?':
        // Throws, so control does not run on into the quote case.
        Error(reInvalidRepeat);
    case u'"': {
        // Operators lose their meaning between quotes, and a repeat after the closing quote
        // applies to the whole text.
        std::u16string text;
        for (;;) {
            if (FParsePos >= length)
                Error(reQuoteExpected);
            const char16_t q = FPatternText[FParsePos++].unicode();
            if (q == u'"')
                break;
            if (q == u'\\' && FParsePos < length)
                text += char16_t(ReadEscape());
            else
                text += q;
        }
        // Repeat compares just the first character of a literal, so a longer text must not count
        // as Simple.
        flags = HasWidth | (text.size() == 1 ? Simple : 0);
        return RegLiteral(text);
    }
    case u'\\': {
        flags = HasWidth | Simple;
        // A backslash that ends the pattern stands for itself.
        if (FParsePos >= length)
            return RegLiteral(std::u16string(1, u'\\'));
        const char16_t e = FPatternText[FParsePos].unicode();
        const int node = FEmitPos;
        // These letters are matched by case, unlike the escapes in ReadEscape, since a capital
        // means the complement. They must be tested first, or \d would become a plain d.
        switch (e) {
        case u'd': ++FParsePos; RegSetNode(ANYOF, digitSet()); return node;
        case u'D': ++FParsePos; RegSetNode(ANYBUT, digitSet()); return node;
        case u's': ++FParsePos; RegSetNode(ANYOF, spaceSet()); return node;
        case u'S': ++FParsePos; RegSetNode(ANYBUT, spaceSet()); return node;
        case u'w': ++FParsePos; RegSetNode(ANYOF, wordSet()); return node;
        case u'W': ++FParsePos; RegSetNode(ANYBUT, wordSet()); return node;
        default: break;
        }
        return RegLiteral(std::u16string(1, char16_t(ReadEscape())));
    }
    default:
        flags = HasWidth | Simple;
        return RegLiteral(std::u16string(1, c));
    }
}

// A first node that tests one character lets the search pass over the places
// where it cannot match without an attempt.
void TREParser::FindStartTest()
{
    FStartTest = stAny;
    const int first = 1;
    if (Kind(first) != BRANCH)
        return;
    // With a second alternative the match may begin with another character, so no single test will
    // do.
    const int next = Next(first);
    if (next >= 0 && Kind(next) == BRANCH)
        return;
    int node = operandOf(first);
    // PLUS needs its character at least once, so its operand can be tested. STAR may match nothing
    // and ends in the default case without a test.
    if (Kind(node) == PLUS)
        node = operandOf(node);
    switch (Kind(node)) {
    case BOL:
        // BOL reads the line end in front of a line, so a match can begin only at such a
        // character.
        FStartTest = stChar;
        FStartChar = LineEnd;
        break;
    case EXACTLY: {
        quint32 length;
        std::memcpy(&length, &FProgram[size_t(operandOf(node))], 4);
        if (length == 0)
            return;
        FStartTest = stChar;
        FStartChar = char16_t(FProgram[size_t(operandOf(node)) + 4] | (FProgram[size_t(operandOf(node)) + 5] << 8));
        break;
    }
    case ANY:
        FStartTest = stSet;
        FStartSet = TByteSet::Full();
        FStartSet.Exclude(LineEnd);
        break;
    case ANYOF:
    case ANYBUT: {
        const bool member = Kind(node) == ANYOF;
        FStartSet.Clear();
        for (int v = 0; v < 256; ++v) {
            // For ANYBUT the comparison turns the stored bytes round, so FStartSet holds the
            // characters that do match.
            if ((FProgram[size_t(operandOf(node) + v)] != 0) == member)
                FStartSet.Include(quint8(v));
        }
        FStartTest = stSet;
        break;
    }
    default:
        break;
    }
}

// ---- matching -------------------------------------------------------------------------

bool TREParser::MayStartAt(char16_t c) const
{
    switch (FStartTest) {
    case stChar: return c == FStartChar;
    case stSet: return FStartSet.Has(CharByte(c));
    case stAny: break;
    }
    return true;
}

// Adds a position for the node being matched. The list takes 255 this way; the next one is still
// stored in the last slot and then ends the search with an exception.
void TREParser::Append(qint64 position)
{
    if (FMatchCount >= MatchListSize - 1) {
        if (FMatchCount == MatchListSize - 1)
            FMatchList[MatchListSize - 1] = position;
        FWritten = MatchListSize;
        Error(reIndexRangeError);
    }
    FMatchList[size_t(FMatchCount)] = position;
    ++FMatchCount;
    // The highest slot ever used. FMatchCount falls again on backtracking, but the slots above it
    // keep old values that ClearMatchList must reach.
    FWritten = std::max(FWritten, FMatchCount);
}

void TREParser::ClearMatchList()
{
    // Runs before each attempt, so it resets the slots written since the last time and not all
    // 256.
    std::fill(FMatchList.begin(), FMatchList.begin() + FWritten, -1);
    FWritten = 0;
    FMatchCount = 0;
}

// How often the simple node repeats from the position on; the cursor ends after
// the repetitions.
qint64 TREParser::Repeat(int node)
{
    TStreamCursor &cursor = *FCursor;
    const quint8 kind = Kind(node);
    const quint8 *set = &FProgram[size_t(operandOf(node))];
    char16_t literal = 0;
    // The literal's one character comes after its four-byte length.
    if (kind == EXACTLY)
        literal = char16_t(set[4] | (set[5] << 8));
    const auto repeats = [&](char16_t c) {
        switch (kind) {
        case ANY: return c != LineEnd;
        case ANYOF: return set[CharByte(c)] != 0;
        case ANYBUT: return set[CharByte(c)] == 0;
        default: return c == literal;
        }
    };
    qint64 count = 0;
    for (;;) {
        qint64 available = 0;
        const char16_t *chars = cursor.WindowChars(available);
        if (chars) {
            qint64 i = 0;
            while (i < available && repeats(chars[i]))
                ++i;
            cursor.Skip(i);
            count += i;
            // Stopped inside the window, so the run is over. Otherwise the whole window matched
            // and the run may go on in the next one.
            if (i < available)
                return count;
            continue;
        }
        char16_t c;
        if (!cursor.ReadCurrent(c) || !repeats(c))
            return count;
        cursor.NextChar();
        ++count;
    }
}

// The next try of a repetition that gave back one more; false when none is left.
bool TREParser::RetryStar(TBacktrack &frame, int &node)
{
    TStreamCursor &cursor = *FCursor;
    for (;;) {
        // Works on the frame itself, so a later failure goes on from this length with one fewer.
        --frame.Repeats;
        if (frame.Repeats < 0 || frame.Repeats < frame.Min)
            return false;
        // Each repetition is one character, so the length gives the place directly.
        cursor.SetCharPos(frame.Position + frame.Repeats);
        FMatchCount = frame.Count;
        char16_t c;
        // Passes over lengths after which the next literal cannot begin. For .*b on "xbxx" the
        // lengths 4, 3 and 2 are skipped, and the match goes on after length 1.
        if (frame.NextChar < 0 || (cursor.ReadCurrent(c) && c == frame.NextChar)) {
            node = frame.Node;
            return true;
        }
    }
}

// One attempt from the cursor's position. What would be a recursion into the rest
// of the program at a choice is a frame on a heap stack, so that a long pattern
// cannot exhaust the call stack; on a failure the latest frame takes its next
// choice, in the order the recursion would.
bool TREParser::MatchAt(int node)
{
    TStreamCursor &cursor = *FCursor;
    FStack.clear();
    for (;;) {
        bool failed = false;
        while (!failed) {
            // The chain ended without reaching END, which counts as a failure.
            if (node < 0) {
                failed = true;
                break;
            }
            const quint8 kind = Kind(node);
            const int next = Next(node);
            const int operand = operandOf(node);
            char16_t c = 0;
            switch (kind) {
            case END: {
                const qint64 position = cursor.GetCharPos();
                // Stores the end of the match in up to three slots behind the last entry, without
                // raising FMatchCount.
                for (int i = FMatchCount; i < std::min(FMatchCount + 3, MatchListSize); ++i)
                    FMatchList[size_t(i)] = position;
                FWritten = std::max(FWritten, std::min(FMatchCount + 3, MatchListSize));
                return true;
            }
            case BOL:
                if (!cursor.ReadCurrent(c) || c != LineEnd) {
                    failed = true;
                    break;
                }
                // The line end is consumed, so the rest of the pattern starts on the line's first
                // character. EOL, in contrast, leaves the cursor in front of it.
                cursor.NextChar();
                node = next;
                break;
            case EOL:
                if (!cursor.ReadCurrent(c) || c != LineEnd) {
                    failed = true;
                    break;
                }
                Append(cursor.GetCharPos());
                node = next;
                break;
            case ANY:
            case ANYOF:
            case ANYBUT: {
                if (!cursor.ReadCurrent(c)) {
                    failed = true;
                    break;
                }
                const bool ok = kind == ANY ? c != LineEnd
                                            : (FProgram[size_t(operand + CharByte(c))] != 0) == (kind == ANYOF);
                if (!ok) {
                    failed = true;
                    break;
                }
                Append(cursor.GetCharPos());
                cursor.NextChar();
                node = next;
                break;
            }
            case EXACTLY: {
                quint32 length;
                std::memcpy(&length, &FProgram[size_t(operand)], 4);
                const quint8 *chars = &FProgram[size_t(operand) + 4];
                const qint64 start = cursor.GetCharPos();
                for (quint32 i = 0; i < length; ++i) {
                    const char16_t want = char16_t(chars[2 * i] | (chars[2 * i + 1] << 8));
                    if (!cursor.ReadCurrent(c) || c != want) {
                        cursor.SetCharPos(start);
                        failed = true;
                        break;
                    }
                    cursor.NextChar();
                }
                // The break above leaves only the character loop, so the failure is checked again
                // before the literal is recorded.
                if (failed)
                    break;
                // One entry for the whole literal, however long it is.
                Append(start);
                node = next;
                break;
            }
            case NOTHING:
            case BACK:
                node = next;
                break;
            case BRANCH:
                // Without another alternative there is nothing to come back to, so no frame is
                // pushed.
                if (next < 0 || Kind(next) != BRANCH) {
                    node = operand;
                    break;
                }
                FStack.push_back({TBacktrack::Branch, node, cursor.GetCharPos(), FMatchCount});
                node = operand;
                break;
            case STAR:
            case PLUS: {
                TBacktrack frame{TBacktrack::Star, next, cursor.GetCharPos(), 0};
                frame.Min = kind == STAR ? 0 : 1;
                if (next >= 0 && Kind(next) == EXACTLY) {
                    quint32 length;
                    std::memcpy(&length, &FProgram[size_t(operandOf(next))], 4);
                    // An empty literal has no first character, so every length stays open.
                    if (length > 0) {
                        const quint8 *chars = &FProgram[size_t(operandOf(next)) + 4];
                        frame.NextChar = chars[0] | (chars[1] << 8);
                    }
                }
                Append(frame.Position);
                // Taken after Append, so a retry drops what the rest of the pattern added but
                // keeps the repetition's own entry.
                frame.Count = FMatchCount;
                frame.Repeats = Repeat(operand);
                if (frame.Repeats < frame.Min) {
                    failed = true;
                    break;
                }
                // Repeat left the cursor behind the longest run, so this tests that length first.
                // If it does not fit, RetryStar looks for a shorter one, and a frame is pushed
                // only when one is found.
                if (frame.NextChar < 0 || (cursor.ReadCurrent(c) && c == frame.NextChar)) {
                    FStack.push_back(frame);
                    node = next;
                    break;
                }
                if (!RetryStar(frame, node)) {
                    failed = true;
                    break;
                }
                FStack.push_back(frame);
                break;
            }
            case SETCOUNT:
                FCounters[FProgram[size_t(operand)]] = FProgram[size_t(operand) + 1] | (FProgram[size_t(operand) + 2] << 8);
                node = next;
                break;
            case DECCOUNT:
                // May go below zero in the {n,} form, whose test allows for it.
                --FCounters[FProgram[size_t(operand)]];
                node = next;
                break;
            case IFCOUNT:
                // Behind the counter operand stands the BACK that repeats the atom. IFCOUNT goes
                // there while the counter is not 0, whereas IFNOTPOSITIVE goes there while its own
                // condition is false.
                node = FCounters[FProgram[size_t(operand)]] != 0 ? operand + CounterOperandSize : next;
                break;
            case IFPOSITIVE:
                node = FCounters[FProgram[size_t(operand)]] > 0 ? next : operand + CounterOperandSize;
                break;
            case IFNOTPOSITIVE:
                node = FCounters[FProgram[size_t(operand)]] <= 0 ? next : operand + CounterOperandSize;
                break;
            default:
                if (kind > OPEN && kind <= OPEN + MaxDepth) {
                    Append(cursor.GetCharPos());
                    // Remembers the list's length just behind the opening entry, for the matching
                    // CLOSE.
                    if (kind == OPEN + 1)
                        FFirstGroup = FMatchCount;
                    FStack.push_back({TBacktrack::Open, node, 0, 0});
                    node = next;
                } else if (kind > CLOSE && kind <= CLOSE + MaxDepth) {
                    if (kind == CLOSE + 1) {
                        // Cuts the outermost group down to its opening entry and one more. For
                        // x(ab)y on "xaby" the list holds 0, 1, 1, 2 at the ")" and goes back to
                        // 0, 1, 1, so that y is entered in slot 3.
                        FMatchCount = FFirstGroup + 1;
                        FFirstGroup = -1;
                    }
                    node = next;
                } else {
                    Error(reInvalidParameter);
                }
                break;
            }
        }

        // Failed: the latest choice tries its next alternative.
        bool resumed = false;
        while (!resumed && !FStack.empty()) {
            TBacktrack &frame = FStack.back();
            switch (frame.Kind) {
            case TBacktrack::Branch: {
                cursor.SetCharPos(frame.Position);
                FMatchCount = frame.Count;
                const int alternative = Next(frame.Node);
                if (alternative >= 0 && Kind(alternative) == BRANCH) {
                    // The frame stays on the stack and moves to the new alternative, so a further
                    // failure goes on from there.
                    frame.Node = alternative;
                    node = operandOf(alternative);
                    resumed = true;
                } else {
                    FStack.pop_back();
                }
                break;
            }
            case TBacktrack::Star:
                if (RetryStar(frame, node))
                    resumed = true;
                else
                    FStack.pop_back();
                break;
            case TBacktrack::Open:
                // The cursor is not moved here: an older frame sets its own place, or Execute does
                // when none is left.
                FStack.pop_back();
                if (FMatchCount > 0) {
                    --FMatchCount;
                    FMatchList[size_t(FMatchCount)] = -1;
                }
                break;
            }
        }
        if (!resumed)
            return false;
    }
}

bool TREParser::Execute(TCustomEdStream &stream, bool forward)
{
    FErrorCode = 0;
    if (FProgramSize == 0 || FProgram.empty() || FProgram[0] != CheckByte)
        Error(reInvalidParameter);
    TStreamCursor cursor(stream);
    FCursor = &cursor;
    // FCursor points to a local, so it has to be cleared on each way out, including an exception
    // from MatchAt.
    struct TRelease {
        TREParser *Parser;
        ~TRelease() { Parser->FCursor = nullptr; }
    } release{this};

    if (!forward && cursor.AtEnd()) {
        // Past the end: the search starts at the last character.
        cursor.Sync();
        // The stream is moved directly here, so the cursor is synced before and reloaded after to
        // keep the two in step.
        const qint64 end = stream.Seek(0, soEnd);
        cursor.Reload();
        if (end <= 0)
            return false;
        cursor.SetCharPos(end - 1);
    }
    // One character on; false where the stream does not move (one that was never
    // placed in its text), so that a stray search ends.
    const auto stepped = [&cursor](bool ahead) {
        const qint64 before = cursor.GetCharPos();
        if (ahead)
            cursor.NextChar();
        else
            cursor.PrevChar();
        return cursor.GetCharPos() != before;
    };
    for (;;) {
        // Pass over the places where the first node cannot match.
        if (FStartTest != stAny) {
            if (forward) {
                for (;;) {
                    qint64 available = 0;
                    const char16_t *chars = cursor.WindowChars(available);
                    if (chars) {
                        qint64 i = 0;
                        if (FStartTest == stChar) {
                            const qsizetype at = QStringView(chars, available).indexOf(QChar(FStartChar));
                            i = at < 0 ? available : at;
                        } else {
                            while (i < available && !FStartSet.Has(CharByte(chars[i])))
                                ++i;
                        }
                        cursor.Skip(i);
                        // Inside the window a candidate was found and is tried below; otherwise
                        // the scan goes on with the next window.
                        if (i < available)
                            break;
                        continue;
                    }
                    char16_t c;
                    if (!cursor.ReadCurrent(c))
                        return false;
                    if (MayStartAt(c))
                        break;
                    if (!stepped(true))
                        return false;
                }
            } else {
                // Backward, only the starting places move towards 0. The match itself still reads
                // forward from each of them.
                for (;;) {
                    char16_t c;
                    if (cursor.ReadCurrent(c) && MayStartAt(c))
                        break;
                    if (cursor.GetCharPos() <= 0 || !stepped(false))
                        return false;
                }
            }
        }
        // MatchAt leaves the cursor wherever it failed, so the next start is counted from this
        // place.
        const qint64 p = cursor.GetCharPos();
        FFirstGroup = -1;
        ClearMatchList();
        if (MatchAt(1)) {
            cursor.Sync();
            return true;
        }
        cursor.SetCharPos(p);
        // Forward, the end of the text is the last place tried; backward, position 0 is.
        if (forward ? cursor.AtEnd() : p <= 0)
            return false;
        if (!stepped(forward))
            return false;
    }
}
