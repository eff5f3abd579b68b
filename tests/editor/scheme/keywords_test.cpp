/*
 * Checks the keyword trie, which finds the longest word at a stream position that is valid in the
 * active states and whose end group accepts the next character, and the keyword list built on it,
 * which also keeps its definitions and has a stream form. Most tests run a table of cases and
 * compare three results together: the record found, the reported length and where the stream is
 * left. A randomized test at the end holds the trie to a plain search and sends the same text
 * through the different ways of calling the forward match.
 */
#include "editor/scheme/keywords.h"
#include "editor/text/edit_streams.h"
#include "editor/scheme/scheme_stream.h"

#include "tests/editor/string_ed_stream.h"

#include "tests/editor/scheme_object_streams.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <algorithm>
#include <vector>

namespace {

// Empty text skips the parser and gives a default group, which as an end group sets no condition
// on the next character.
TSM_CharGroup groupOf(const QString &groupText)
{
    TSM_CharGroup group;
    int position = 1;
    if (!groupText.isEmpty())
        ParseCharGroup(groupText, position, group);
    return group;
}

// An empty group that is negated, so it holds whatever character it is asked about. Unlike the
// default group it is not an absent condition but one that is met.
TSM_CharGroup anyCharacter()
{
    TSM_CharGroup group;
    group.Negate = 1;
    return group;
}

// One AddKeyword call in table form. The tests read a data value of 0 as no match, so words in
// these tables use other numbers.
struct Word {
    const char *text;
    qintptr data;
    TByteSet states;
    const char *endGroup;
};

// Adds the words in the order given, all with the same case flag. Text is read as UTF-8, so the
// two bytes C3 BF become one character.
void fill(TKeywords &trie, std::initializer_list<Word> words, bool caseSensitive = false)
{
    for (const Word &w : words)
        trie.AddKeyword(QString::fromUtf8(w.text), caseSensitive, w.data, w.states,
                        groupOf(QString::fromUtf8(w.endGroup)));
}

// Lends its characters two at a time, so that a match walks over the ends of
// the windows as a scan does over the text store's blocks.
class PairWindowStream : public TFastMemoryStream {
public:
    explicit PairWindowStream(const QString &text) : TFastMemoryStream(text), FText(text) {}
    bool GetWindow(TTextWindow &window) override
    {
        // Rounds down to an even index: position 3 lends characters 2 and 3. In a text of five
        // characters, position 4 lends a window of one.
        const qint64 start = GetCharPos() / 2 * 2;
        if (start >= FText.size())
            return false;
        window = TTextWindow{reinterpret_cast<const char16_t *>(FText.utf16()) + start, start, std::min<qint64>(2, FText.size() - start)};
        return true;
    }

private:
    // The windows point into this string, so they hold no longer than the stream does.
    QString FText;
};

} // namespace

TEST(Keywords, ForwardMatchTakesTheLongestValidWord)
{
    TKeywords trie;
    // The words are picked to interfere: "if" is a prefix of "ifdef", "else" is valid in state 1
    // alone, and "lower" and "end" carry opposite end groups.
    fill(trie, {{"if", 1, {0}, ""},
                {"ifdef", 2, {0}, ""},
                {"else", 3, {1}, ""},
                {"lower", 4, {0}, "[a-z]"},
                {"Begin", 5, {0}, ""},
                {"\xC3\xBF", 6, {0}, ""}, // ÿ
                {"end", 7, {0}, "[^a-z]"}});
    struct Case {
        const char *name;
        QString text;
        TByteSet active;
        bool caseSensitive;
        qintptr data; // 0: no match
        qint64 length;
        qint64 position; // after the match
    };
    // For "ifde(" the walk gets as far as "ifde", finds no word there and falls back to "if", so
    // length and position are both 2. Without a match the length is 1 and the stream moves on one
    // character, which keeps a scanning caller going; on empty text it has nowhere to move and
    // stays at 0. "end" at the end of the text passes because its negated group accepts the
    // missing character.
    const Case cases[] = {
        {"longer word", "ifdef(", {0}, false, 2, 5, 5},
        {"shorter word when the longer breaks off", "ifde(", {0}, false, 1, 2, 2},
        {"no word", "xyz", {0}, false, 0, 1, 1},
        {"word not valid in the active states", "else", {0}, false, 0, 1, 1},
        {"word valid in another active state", "else", {0, 1}, false, 3, 4, 4},
        {"end group refuses a blank", "lower x", {0}, false, 0, 1, 1},
        {"end group takes a letter", "lowerx", {0}, false, 4, 5, 5},
        {"case folded on both sides", "BEGIN", {0}, false, 5, 5, 5},
        {"case-sensitive match of a folded word", "BEGIN", {0}, true, 0, 1, 1},
        {"wide character counts as 0xFF", QString(QChar(0x4E2D)), {0}, false, 6, 1, 1},
        {"word at the end of the text", "end", {0}, false, 7, 3, 3},
        {"negated end group refuses a letter", "ends", {0}, false, 0, 1, 1},
        {"empty text", "", {0}, false, 0, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StringEdStream stream(c.text);
        // The values of -1 show that Match fills in both results even when it finds nothing.
        qint64 length = -1, start = -1;
        const TKeywordRecord *record = trie.Match(stream, c.caseSensitive, c.active, length, start, true);
        EXPECT_EQ(record ? record->Data : 0, c.data);
        EXPECT_EQ(length, c.length);
        EXPECT_EQ(start, 0);
        EXPECT_EQ(stream.GetCharPos(), c.position);
    }
}

TEST(Keywords, BackwardMatchReportsTheBestWordNotTheWalk)
{
    // Hot words are stored reversed and matched from the character before the caret.
    TKeywords trie;
    trie.AddKeyword("b", false, 1, {0}, anyCharacter());
    trie.AddKeyword("bat", false, 2, {0}, anyCharacter());
    trie.AddKeyword("ab", false, 3, {0}, groupOf("[^a-z]"));
    struct Case {
        const char *name;
        QString text;
        qintptr data;
        qint64 length;
        qint64 position; // the word's first character
    };
    // In "xab" the walk reads b, then a on the way to "bat", and stops at x; the best word is
    // still "b", so the length is 1 and the position 2. A word found ends at the start place, so
    // its first character is at from - length + 1: for "xtab", 3 - 3 + 1 = 1. Without a match the
    // stream ends one past the start place, as in a forward match.
    const Case cases[] = {
        {"short word inside a longer path", "xab", 1, 1, 2},
        {"whole word inside the text", "xtab", 2, 3, 1},
        {"word at the start of the text", "tab", 2, 3, 0},
        {"end group tests the character before the word", " ba", 3, 2, 1},
        {"end group refusing that character", "xba", 0, 1, 3},
        {"nothing matches", "xyz", 0, 1, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The search begins on the last character, which stands for the one before the caret.
        const qint64 from = c.text.size() - 1;
        StringEdStream stream(c.text, from);
        qint64 length = -1, start = -1;
        const TKeywordRecord *record = trie.Match(stream, false, {0}, length, start, false);
        EXPECT_EQ(record ? record->Data : 0, c.data);
        EXPECT_EQ(length, c.length);
        EXPECT_EQ(start, from);
        EXPECT_EQ(stream.GetCharPos(), c.position);
    }
}

TEST(Keywords, SameWordOncePerDisjointStateSet)
{
    TKeywords trie;
    trie.AddKeyword("Var", false, 1, {0}, TSM_CharGroup());
    trie.AddKeyword("var", false, 2, {1, 2}, TSM_CharGroup());
    // {0} meets the first record's states and {2, 3} shares state 2 with the second. One common
    // state is enough for a refusal, and the message quotes the word in its folded form, not as
    // passed.
    for (const TByteSet &states : {TByteSet{0}, TByteSet{2, 3}}) {
        try {
            trie.AddKeyword("VAR", false, 3, states, TSM_CharGroup());
            FAIL() << "duplicate accepted";
        } catch (const EKeywords &e) {
            EXPECT_EQ(e.Message(), "Duplicate keyword - 'var'");
        }
    }
    // Accepted because state 3 is free, and stored with its capitals since this call asks for case
    // sensitivity.
    trie.AddKeyword("VAR", true, 4, {3}, TSM_CharGroup());
    struct Case {
        TByteSet active;
        bool caseSensitive;
        QString text;
        qintptr data;
    };
    const Case cases[] = {
        {{0}, false, "var", 1}, {{2}, false, "vAr", 2}, {{3}, true, "VAR", 4}, {{4}, false, "var", 0},
    };
    for (const Case &c : cases) {
        StringEdStream stream(c.text);
        qint64 length, start;
        const TKeywordRecord *record = trie.Match(stream, c.caseSensitive, c.active, length, start, true);
        EXPECT_EQ(record ? record->Data : 0, c.data) << c.text.toStdString();
    }
    // A single case-sensitive word sets the flag for the whole trie.
    EXPECT_TRUE(trie.CaseSensitive());
}

TEST(Keywords, StartColumnIsTheOffsetWithinTheLine)
{
    TKeywords trie;
    trie.AddKeyword("if", false, 1, {0}, TSM_CharGroup());
    // A lone carriage return ends a line: the second line begins at index 3, so a match at 5 has
    // column 5 - 3 = 2.
    StringEdStream stream("ab\rxyif", 5);
    qint64 length, start, column = -1;
    ASSERT_NE(trie.Match(stream, false, {0}, length, start, true, &column), nullptr);
    EXPECT_EQ(start, 5);
    EXPECT_EQ(column, 2);
    EXPECT_EQ(stream.GetCharPos(), 7);
}

TEST(Keywords, FindNodeGivesTheLongestHeldPrefix)
{
    TKeywords trie;
    trie.AddKeyword("if", false, 1, {0}, TSM_CharGroup());
    trie.AddKeyword("ifdef", false, 2, {0}, TSM_CharGroup());
    struct Case {
        const char *word;
        char lastChar; // 0: no node
        size_t records;
    };
    // The node for "ifd" exists because "ifdef" passes through it, but no word ends there, so it
    // has no records. "ifdefine" runs past the held words and gives the node of "ifdef".
    const Case cases[] = {{"if", 'f', 1}, {"IFX", 'f', 1}, {"ifd", 'd', 0}, {"ifdefine", 'f', 1},
                          {"x", 0, 0}, {"", 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.word);
        const TKeywordNode *node = trie.FindNode(c.word, false);
        if (!c.lastChar) {
            EXPECT_EQ(node, nullptr);
            continue;
        }
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->Char, quint8(c.lastChar));
        EXPECT_EQ(node->Records.size(), c.records);
    }
    // The words were added folded to lower case, so an exact search for capitals finds not even
    // the first letter.
    EXPECT_EQ(trie.FindNode("IF", true), nullptr);
}

TEST(Keywords, FirstHeldUpToFindsWhereAMatchWouldReadTheEnd)
{
    // A match from a place reads one character past the longest start of a
    // word it holds: the first place before `before` whose characters up to
    // the end are all held reads the end, in any state and letter case.
    TKeywords trie;
    trie.AddKeyword("</script", false, 1, {2}, TSM_CharGroup());
    trie.AddKeyword("return", false, 2, {5}, TSM_CharGroup());
    trie.AddKeyword("=", false, 3, {5}, TSM_CharGroup());
    // The bar in Text marks End and is taken out before the call, so the indices count without it.
    // First is -1 when no place qualifies.
    struct Case {
        const char *Text;
        int From, Before, End;
        int First;
    };
    // In "x=retu" the "=" at 1 is a whole word, but it reads just one character further, to index
    // 2, and so stays short of the end at 6. The place at 2 holds "retu" right up to 6 and is the
    // answer. With the end at 2 instead, that same "=" does read it and 1 is returned.
    const Case cases[] = {
        {"a</scr|ipt>", 0, 3, 6, 1},  // "</scr" starts a word: read from "<"
        {"a</scr|ipt>", 2, 3, 6, -1}, // "/scr" does not
        {"x=retu|rn", 0, 6, 6, 2},    // "retu" starts "return"
        {"x=RETU|RN", 0, 6, 6, 2},    // whatever the letter case
        {"x=rexu|rn", 0, 6, 6, -1},
        {"x=|y", 0, 2, 2, 1},         // a word of one character reads the next
        {"ab|cd", 0, 2, 2, -1},
        {"return|", 0, 6, 6, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Text);
        const QString text = QString::fromLatin1(c.Text).remove(u'|');
        EXPECT_EQ(trie.FirstHeldUpTo(reinterpret_cast<const char16_t *>(text.utf16()), c.From, c.Before, c.End, false),
                  c.First);
    }
    // A word longer than the characters up to the end is no reason to look further back.
    const QString far = QStringLiteral("return xxxxxxxx");
    // "return" reads no further than the blank at index 6, far short of 14, and x starts no word.
    EXPECT_EQ(trie.FirstHeldUpTo(reinterpret_cast<const char16_t *>(far.utf16()), 0, 14, 14, false), -1);
}

TEST(Keywords, ClearHandsEveryRecordsDataBack)
{
    std::vector<qintptr> freed;
    TKeywords trie;
    // The trie treats data as an opaque number; this callback is the owner's chance to release
    // what it stands for.
    trie.OnFreeData = [&](qintptr data) { freed.push_back(data); };
    trie.AddKeyword("a", false, 10, {0}, groupOf("x"));
    // A second record on the same node, which Clear has to report as well as the first.
    trie.AddKeyword("a", false, 11, {1}, TSM_CharGroup());
    trie.AddKeyword("ab", false, 12, {0}, TSM_CharGroup());
    trie.Clear();
    // Sorted so that the test does not depend on the order in which Clear visits the nodes.
    std::sort(freed.begin(), freed.end());
    EXPECT_EQ(freed, (std::vector<qintptr>{10, 11, 12}));
    EXPECT_TRUE(trie.IsEmpty());
    EXPECT_FALSE(trie.CaseSensitive());
    // The group table is cut back to its starting state, with the empty group at index 0.
    EXPECT_EQ(trie.Groups().Count(), 1);
    EXPECT_TRUE(trie.Groups().GetGroup(0).Equals(TSM_CharGroup()));
    trie.OnFreeData = nullptr;
}

TEST(SyntaxKeywords, StreamFormIsExact)
{
    TSyntaxKeywords words;
    words.AddKeyword("If", false, 7, {0}, TSM_CharGroup());
    // Eight header bytes, then the entry: a length byte, the word, 37 bytes of end group, 32 bytes
    // of states with one bit per state, and a four-byte token. The word is written as "If", so the
    // list keeps the given spelling although matching folds it.
    QByteArray expected = QByteArray("\0\0\0\0" "\x01\0\0\0" "\x02" "If", 11);
    expected += QByteArray(32, '\0') + QByteArray(5, '\0'); // empty end group
    expected += QByteArray("\x01") + QByteArray(31, '\0');  // states {0}
    // The last zero stands where the next entry's length byte would be and closes the list.
    expected += QByteArray("\x07\0\0\0" "\0", 5);             // token, terminator
    EXPECT_EQ(streamOf(words).toHex(' '), expected.toHex(' '));

    TSyntaxKeywords empty;
    // Just the eight header bytes and the closing zero.
    EXPECT_EQ(streamOf(empty).toHex(' '), QByteArray(9, '\0').toHex(' '));
}

TEST(SyntaxKeywords, RoundTripsByteForByte)
{
    TSyntaxKeywords words;
    // Covers what the form could lose: one word twice with disjoint states, letters outside ASCII,
    // a state as high as 200 and end groups with and without negation.
    fill(words, {{"function", 10, {0}, "[^a-zA-Z0-9_]"},
                 {"var", 11, {0, 3}, ""},
                 {"var", 12, {1}, "[ \\t]"},
                 {"Größe", 13, {0}, ""},
                 {"<!--", 14, {2, 200}, ""}},
         true);
    const QByteArray bytes = streamOf(words);
    TSyntaxKeywords copy;
    // Must be gone after loading, or the bytes written back would differ.
    copy.AddKeyword("stale", false, 1, {0}, TSM_CharGroup());
    loadInto(copy, bytes);
    EXPECT_EQ(streamOf(copy), bytes);
    EXPECT_TRUE(copy.CaseSensitive());
    ASSERT_EQ(copy.Definitions().size(), 5u);
    EXPECT_EQ(copy.Definitions()[3].Word, QString::fromUtf8("Größe"));

    // In state 1 the second "var" applies, and its end group accepts the tab. This shows that
    // loading rebuilds the trie, not just the list of definitions.
    StringEdStream stream("var\t");
    qint64 length, start;
    const TKeywordRecord *record = copy.Match(stream, true, {1}, length, start, true);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->Data, 12);

    // A case flag with no words survives as well.
    TSyntaxKeywords flagOnly;
    // The empty word itself is not kept as a definition; the call is made for its case flag.
    flagOnly.AddKeyword(QString(), true, 0, {0}, TSM_CharGroup());
    TSyntaxKeywords flagCopy;
    loadInto(flagCopy, streamOf(flagOnly));
    EXPECT_EQ(streamOf(flagCopy), streamOf(flagOnly));
}

TEST(SyntaxKeywords, DefinitionsHoldOnlyWhatReadsBack)
{
    TSyntaxKeywords words;
    words.AddKeyword("if", false, 1, {0}, TSM_CharGroup());
    // An empty word would end the list early when read back.
    words.AddKeyword(QString(), false, 2, {0}, TSM_CharGroup());
    // A rejected duplicate must not be written, or the list would not load again.
    EXPECT_THROW(words.AddKeyword("IF", false, 3, {0}, TSM_CharGroup()), EKeywords);
    // A word beyond 255 bytes is kept as the stream form holds it.
    const QString longWord = QString(300, u'w');
    words.AddKeyword(longWord, false, 4, {0}, TSM_CharGroup());
    // "if" and the long word; the empty word and the refused duplicate left nothing behind.
    ASSERT_EQ(words.Definitions().size(), 2u);
    EXPECT_EQ(words.Definitions()[1].Word, QString(255, u'w'));

    const QByteArray bytes = streamOf(words);
    TSyntaxKeywords copy;
    loadInto(copy, bytes);
    EXPECT_EQ(streamOf(copy), bytes);
    StringEdStream stream(longWord);
    qint64 length, start;
    // The text still has 300 letters, and the reloaded word matches the first 255 of them.
    ASSERT_NE(copy.Match(stream, false, {0}, length, start, true), nullptr);
    EXPECT_EQ(length, 255);
}

TEST(SyntaxKeywords, DamagedStreamsFail)
{
    TSyntaxKeywords words;
    fill(words, {{"a", 1, {0}, ""}, {"b", 2, {0}, ""}});
    const QByteArray bytes = streamOf(words);
    // The cuts fall in the header, in the first entry's end group and just before the closing
    // zero. The last one shows that the terminator is required even when the entries are complete.
    for (qsizetype cut : {qsizetype(3), qsizetype(20), bytes.size() - 1}) {
        SCOPED_TRACE(cut);
        TSyntaxKeywords copy;
        QByteArray part = bytes.left(cut);
        QBuffer in(&part);
        in.open(QIODevice::ReadOnly);
        EXPECT_THROW(copy.LoadFromStream(in), EReadError);
    }
    // Two entries that clash in their states.
    QByteArray clash = bytes;
    // The whole entry for "a": length byte, one letter, end group, states and token, 75 bytes from
    // offset 8, right after the header.
    const QByteArray entry = bytes.mid(8, 1 + 1 + 37 + 32 + 4);
    // Leaves two identical entries for "a" in state 0. The layout is still readable, so the
    // failure is a keyword clash and not a read error.
    clash.insert(8, entry);
    TSyntaxKeywords copy;
    QBuffer in(&clash);
    in.open(QIODevice::ReadOnly);
    EXPECT_THROW(copy.LoadFromStream(in), EKeywords);
}

// A matcher holds for the trie it was made from: once the trie changes, the
// match reads the trie itself, so new words count and cleared ones do not.
TEST(Keywords, AMatcherMadeBeforeAChangeIsNotUsed)
{
    TKeywords trie;
    trie.AddKeyword("ab", false, 1, {0}, groupOf(""));
    TKeywordMatcher matcher;
    trie.BuildMatcher({0}, matcher);
    // Holds the trie and the matcher by reference, so later calls pair the changed trie with the
    // matcher built before the change.
    auto match = [&](const QString &text) {
        TFastMemoryStream stream(text);
        TStreamCursor cursor(stream);
        const TKeywordRecord *record = trie.MatchForward(cursor, false, {0}, matcher);
        return std::make_pair(record ? int(record->Data) : 0, cursor.GetCharPos());
    };
    EXPECT_EQ(match("abc"), std::make_pair(1, qint64(2)));
    trie.AddKeyword("abc", false, 2, {0}, groupOf(""));
    EXPECT_EQ(match("abc"), std::make_pair(2, qint64(3)));
    trie.Clear();
    EXPECT_EQ(match("abc"), std::make_pair(0, qint64(1)));
}

// The trie's quick tests (the first-character test, the child sets, the resolved end
// groups) against a plain search of every word, over random words and texts.
TEST(Keywords, ForwardMatchAgreesWithAPlainSearchOfEveryWord)
{
    // A fixed seed makes a failure repeatable. The unsigned arithmetic wraps by definition, and
    // the low eight bits are dropped because they repeat quickly in this kind of generator.
    quint32 seed = 12345;
    auto next = [&seed](quint32 bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % bound;
    };
    // Few characters, so that random words often share prefixes. Both letter cases test folding,
    // and the last character lies beyond a byte.
    const QString alphabet = QStringLiteral("abAB<>-/ \x00e9\x0100");
    auto randomText = [&](int length) {
        QString text;
        for (int i = 0; i < length; ++i)
            text += alphabet[qsizetype(next(quint32(alphabet.size())))];
        return text;
    };
    const char *const groups[] = {"", "[a-z]", "[^a-z]", "[ >]", "[^]"};
    for (int round = 0; round < 40; ++round) {
        const bool caseSensitive = round % 2 == 1;
        TKeywords trie;
        struct Entry {
            QString word;
            TByteSet states;
            TSM_CharGroup end;
            qintptr data;
        };
        std::vector<Entry> entries;
        for (int n = 0; n < 30; ++n) {
            // A braced list is evaluated from left to right, so the random draws come in a fixed
            // order. Data runs from 1 to 30, leaving 0 free to mean no match.
            Entry e{randomText(1 + int(next(4))), {int(next(3)), int(next(3))},
                    groupOf(QString::fromUtf8(groups[next(5)])), qintptr(n + 1)};
            try {
                trie.AddKeyword(e.word, caseSensitive, e.data, e.states, e.end);
                // Reached only when the trie took the word, so the plain search knows exactly the
                // words the trie holds. Clashing draws are simply skipped.
                entries.push_back(e);
            } catch (const EKeywords &) {
            }
        }
        // Compares characters as the trie does: A to Z folded unless case counts, then reduced to
        // one byte.
        auto key = [caseSensitive](char16_t c) { return CharByte(caseSensitive ? c : LowerCaseAZ(c)); };
        for (int t = 0; t < 60; ++t) {
            const QString text = randomText(1 + int(next(6)));
            // Two states now and then, so that a node can hold several records valid at once.
            const TByteSet active = t % 3 == 0 ? TByteSet{int(next(3)), int(next(3))} : TByteSet{int(next(3))};
            // The longest word at the start that fits; the first added of that length.
            const Entry *expected = nullptr;
            for (const Entry &e : entries) {
                if (e.word.size() > text.size() || !e.states.Meets(active))
                    continue;
                bool prefix = true;
                for (qsizetype i = 0; i < e.word.size() && prefix; ++i)
                    prefix = key(e.word[i].unicode()) == key(text[i].unicode());
                // Past the end the next character counts as 0, which "[a-z]" refuses and "[^a-z]"
                // accepts.
                const char16_t following = e.word.size() < text.size() ? text[e.word.size()].unicode() : 0;
                if (!prefix || !(e.end.IsEmpty() || e.end.Contains(following)))
                    continue;
                // A strict comparison, so that a later word of the same length does not displace
                // an earlier one.
                if (!expected || e.word.size() > expected->word.size())
                    expected = &e;
            }
            StringEdStream stream(text);
            qint64 length = 0, start = 0;
            const TKeywordRecord *record = trie.Match(stream, caseSensitive, active, length, start, true);
            const QString context = text + QStringLiteral(" round ") + QString::number(round);
            // Stops at the first disagreement; the context gives the text and round needed to
            // replay it.
            ASSERT_EQ(record ? record->Data : 0, expected ? expected->data : 0) << context.toStdString();
            EXPECT_EQ(length, expected ? expected->word.size() : 1) << context.toStdString();
            EXPECT_EQ(stream.GetCharPos(), length) << context.toStdString();
            // The tokenizer's walk, through a cursor over a stream that lends its
            // characters, over one that lends them in short windows and over one
            // that does not.
            for (const int lends : {0, 1, 2}) {
                TFastMemoryStream memory(text);
                PairWindowStream pairs(text);
                StringEdStream plain(text);
                // The casts give the branches of the conditional a common type, since the streams
                // are of different classes.
                TStreamCursor cursor(lends == 0   ? static_cast<TCustomEdStream &>(memory)
                                     : lends == 1 ? static_cast<TCustomEdStream &>(pairs)
                                                  : plain);
                // Compares record addresses, so the walk must end on the very record Match
                // returned, not on one with equal data.
                EXPECT_EQ(trie.MatchForward(cursor, caseSensitive, active), record) << context.toStdString();
                EXPECT_EQ(cursor.GetCharPos(), length) << context.toStdString();
                // And with the states' filter worked out beforehand.
                std::vector<quint8> filter;
                // The filter is computed for this set of active states, so it has to be passed
                // along with the same set.
                trie.StateFilter(active, filter);
                // The previous match left the cursor behind the word; without the reset the next
                // one would start there.
                cursor.SetCharPos(0);
                EXPECT_EQ(trie.MatchForward(cursor, caseSensitive, active, filter), record) << context.toStdString();
                EXPECT_EQ(cursor.GetCharPos(), length) << context.toStdString();
                // And with the states' matcher.
                TKeywordMatcher matcher;
                trie.BuildMatcher(active, matcher);
                cursor.SetCharPos(0);
                EXPECT_EQ(trie.MatchForward(cursor, caseSensitive, active, matcher), record) << context.toStdString();
                EXPECT_EQ(cursor.GetCharPos(), length) << context.toStdString();
            }
            // MayStart looks at one character and the states, not at the rest of the word or its
            // end group, so it can be true where no match was found. Here it must be exact both
            // ways. Texts and words have at least one character, so index 0 exists.
            EXPECT_EQ(trie.MayStart(text[0].unicode(), caseSensitive, active),
                      std::any_of(entries.begin(), entries.end(), [&](const Entry &e) {
                          return e.states.Meets(active) && key(e.word[0].unicode()) == key(text[0].unicode());
                      }))
                << context.toStdString();
        }
    }
}
