#include "editor/scheme/tokenizer.h"

#include "editor/scheme/char_group.h"
#include "editor/text/edit_streams.h"
#include "editor/text/syntax_editor_error.h"
#include "editor/scheme/token_handlers.h"

#include "tests/editor/string_ed_stream.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>

static void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

TSM_CharGroup groupOf(const char *groupText)
{
    TSM_CharGroup group;
    int position = 1;
    ParseCharGroup(QString::fromUtf8(groupText), position, group);
    return group;
}

TParserPart handlerPart(int number, bool custom = false)
{
    TParserPart part;
    part.Kind = 1;
    part.Custom = custom ? 1 : 0;
    part.Number = number;
    return part;
}

// A body whose end check comes first: with an empty end part, the token is its
// first character.
TParserPart endAtOnce()
{
    TParserPart part;
    part.EndFirst = 1;
    return part;
}

TParserEndPart endHandler(int number, bool custom = false)
{
    TParserEndPart end;
    end.Kind = 1;
    end.Custom = custom ? 1 : 0;
    end.Number = number;
    return end;
}

// Builds a scheme's tables in code, the way the script compiler fills them.
class Scheme {
public:
    TSchemeTokenizer &tokenizer() { return *FTokenizer; }
    TTokenizerTables &tables() { return FTokenizer->Tables; }

    quint16 group(const char *groupText) { return tables().AddGroup(groupOf(groupText)); }

    TParserPart chars(const char *groupText, bool endFirst = false)
    {
        TParserPart part;
        part.Group = group(groupText);
        part.EndFirst = endFirst ? 1 : 0;
        return part;
    }

    TParserEndPart ends(std::initializer_list<const char *> groupTexts, bool include)
    {
        TParserEndPart end;
        end.Include = include ? 1 : 0;
        for (const char *groupText : groupTexts)
            end.Groups[end.Count++] = group(groupText);
        return end;
    }

    // state -1 is the default table.
    std::array<std::optional<TTokenDefinition>, 256> &table(int state)
    {
        return state < 0 ? tables().DefaultTable : tables().MakeStateTable(quint8(state)).Definitions;
    }

    // A token whose first character is one of startChars.
    void token(int state, const char *startChars, quint8 value, const TByteSet &valid,
               const TParserPart &body = endAtOnce(), const TParserEndPart &end = {})
    {
        TTokenDefinition definition;
        definition.StartPart = chars(startChars);
        definition.ValidStates = valid;
        definition.BodyPart = body;
        definition.EndPart = end;
        definition.Token = value;
        enter(state, startChars, definition);
    }

    // A token read whole by a start handler.
    void handlerToken(int state, const char *firstChars, int number, quint8 value, const TByteSet &valid)
    {
        TTokenDefinition definition;
        definition.StartPart = handlerPart(number);
        definition.ValidStates = valid;
        definition.Token = value;
        enter(state, firstChars, definition);
    }

    void word(const char *text, quint8 value, const TByteSet &states, const char *endChars = "")
    {
        tables().Keywords.AddKeyword(QString::fromUtf8(text), false, value, states, groupOf(endChars));
    }

    void handler(quint8 value, const TParserPart &start, const TParserEndPart &end = {})
    {
        tables().HandlerTable[value] = THandlerEntry{start, end};
    }

    TTokenRecord &record(quint8 value)
    {
        std::optional<TTokenRecord> &r = tables().TokenRecords[value];
        if (!r)
            r.emplace();
        return *r;
    }

    // A token that changes the states: valid in validIn, then (states + add) - remove.
    void stateChange(quint8 value, const TByteSet &validIn, const TByteSet &add, const TByteSet &remove)
    {
        TTokenRecord &r = record(value);
        r.ValidIn = validIn;
        r.Add = add;
        r.Remove = remove;
        r.NoStateChange = 0;
    }

private:
    void enter(int state, const char *startChars, const TTokenDefinition &definition)
    {
        const TSM_CharGroup start = groupOf(startChars);
        auto &target = table(state);
        for (int b = 0; b < 256; ++b)
            if (start.Contains(char16_t(b)))
                target[size_t(b)] = definition;
    }

    std::unique_ptr<TSchemeTokenizer> FTokenizer = std::make_unique<TSchemeTokenizer>();
};

QString statesText(const TByteSet &states)
{
    QStringList values;
    for (int v = 0; v < 256; ++v)
        if (states.Has(quint8(v)))
            values << QString::number(v);
    return QLatin1Char('{') + values.join(QLatin1Char(',')) + QLatin1Char('}');
}

// "token[text]" per token, line ends shown as \r; with states, the active states
// after each token follow it.
QString tokenize(const TSchemeTokenizer &tokenizer, const QString &text, quint8 from = 0,
                 bool withStates = false)
{
    StringEdStream stream(text);
    TTokenScan scan = tokenizer.StartFromToken(from);
    QStringList tokens;
    while (!stream.AtEnd()) {
        const qint64 start = stream.GetCharPos();
        qint64 length = -1;
        const int token = tokenizer.NextToken(scan, nullptr, stream, length);
        EXPECT_EQ(stream.GetCharPos() - start, length);
        if (length < 1 || tokens.size() > text.size()) {
            ADD_FAILURE() << "no progress at " << start;
            break;
        }
        QString shown = text.mid(start, length);
        shown.replace(QLatin1Char('\r'), QLatin1String("\\r"));
        tokens << QStringLiteral("%1[%2]").arg(token).arg(shown);
        if (withStates)
            tokens.last() += statesText(scan.ActiveStates());
    }
    return tokens.join(QLatin1Char(' '));
}

// State 0 is text, state 3 inside a tag; comments are read whole by a keyword handler.
void buildHtmlLike(Scheme &s)
{
    const char *blank = "[\\001- ]";
    for (int state : {-1, 3})
        s.token(state, blank, 15, {state < 0 ? 0 : 3}, s.chars(blank, true), s.ends({"[^\\001- ]"}, false));
    s.handlerToken(-1, "[A-Za-z_]", STD_IDENTIFIER, 16, {0});
    s.handlerToken(3, "[A-Za-z_]", STD_IDENTIFIER, 7, {3});
    s.handlerToken(3, "\"", STD_HTML_STRING, 2, {3});
    s.handlerToken(3, "[0-9]", STD_NUMBER_OR_FP, 1, {3});

    s.word("<", 5, {0});
    s.word("</", 5, {0});
    s.word(">", 6, {3});
    s.word("<!--", 12, {0});
    s.handler(12, s.chars("[^]", true), s.ends({"-", "-", ">"}, true));

    s.stateChange(5, {0}, {3}, {0});
    s.stateChange(6, {3}, {0}, {3});
    s.tables().AnchorSet = TByteSet{5};
}

} // namespace

TEST(Tokenizer, CutsTextIntoTokensByStateKeywordAndHandler)
{
    Scheme s;
    buildHtmlLike(s);
    const struct {
        const char *text;
        const char *tokens;
    } cases[] = {
        {"<p class=\"x\">Hi <!-- c --> 12\r",
         "5[<] 7[p] 15[ ] 7[class] 0[=] 2[\"x\"] 6[>] 16[Hi] 15[ ] 12[<!-- c -->] 15[ ] 0[1] 0[2] 15[\\r]"},
        {"</b>x", "5[</] 7[b] 6[>] 16[x]"},
        // the end sequence is tested before the first step
        {"<!---->a", "12[<!---->] 16[a]"},
        {"<!-- runs to the end", "12[<!-- runs to the end]"},
        // a keyword outside its states is no keyword
        {"> x", "0[>] 15[ ] 16[x]"},
        {"a<b", "16[a] 5[<] 7[b]"},
        {"<p 12.5e3 \"open\r", "5[<] 7[p] 15[ ] 1[12.5e3] 15[ ] 2[\"open\\r]"},
        // U+0101 is looked up as 0xFF
        {"<\xC4\x81>", "5[<] 0[\xC4\x81] 6[>]"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tokenize(s.tokenizer(), QString::fromUtf8(c.text)), QString::fromUtf8(c.tokens)) << c.text;
}

TEST(Tokenizer, StatesFollowTokensAndResumeFromContext)
{
    Scheme s;
    buildHtmlLike(s);
    s.tables().ContextState[5] = TByteSet{3};
    const struct {
        quint8 from;
        const char *text;
        const char *tokens;
    } cases[] = {
        {0, "<a>b", "5[<]{3} 7[a]{3} 6[>]{0} 16[b]{0}"},
        // a rejected token changes no state
        {0, "<<", "5[<]{3} 0[<]{3}"},
        {5, "p>", "7[p]{3} 6[>]{0}"},
        // an empty context set means the start states
        {9, "p>", "16[p]{0} 0[>]{0}"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tokenize(s.tokenizer(), QString::fromUtf8(c.text), c.from, true), QString::fromUtf8(c.tokens))
            << c.text;
}

TEST(Tokenizer, StartSelectsTheTableOfTheLowestActiveState)
{
    Scheme s;
    s.tables().MakeStateTable(5);
    s.tables().MakeStateTable(9);
    // a state named as having a table without one falls back to the default table
    s.tables().StatesWithTables.Include(1);
    const struct {
        TByteSet starts;
        int table;
    } cases[] = {{{0}, -1}, {{2, 5}, 5}, {{9, 5}, 5}, {{9, 200}, 9}, {{1}, -1}, {{1, 9}, 9}};
    for (const auto &c : cases) {
        s.tables().StartStates = c.starts;
        EXPECT_EQ(s.tokenizer().StartFromToken(0).CurrentTable(), c.table) << statesText(c.starts).toStdString();
    }
}

TEST(Tokenizer, KeywordHandlers)
{
    Scheme s;
    s.handlerToken(-1, "[a-z]", STD_IDENTIFIER, 16, {0});
    s.handlerToken(-1, "[0-9]", STD_NUMBER, 1, {0});
    // one character after the keyword
    s.word("\\", 40, {0});
    s.handler(40, s.chars("[^]"));
    // hex digits up to the first non-hex character, which stays out
    s.word("0x", 37, {0});
    s.handler(37, s.chars("[0-9a-f]"), s.ends({"[^0-9a-f]"}, false));
    // a built-in start ends the handler
    s.word("$", 14, {0});
    s.handler(14, handlerPart(STD_IDENTIFIER));
    // start parts that name neither a built-in nor a handler-table position
    s.word("@", 20, {0});
    s.handler(20, handlerPart(21));
    s.word("~", 21, {0});
    s.handler(21, handlerPart(-1));
    // 14 names the built-in of that number, not a position
    s.word("'", 22, {0});
    s.handler(22, handlerPart(STD_C_CHAR));
    // a word whose value is no token value is no keyword
    s.tables().Keywords.AddKeyword(QStringLiteral("bad"), false, 300, {0}, TSM_CharGroup());

    const struct {
        const char *text;
        const char *tokens;
    } cases[] = {
        {"\\nx", "40[\\n] 16[x]"},
        {"\\", "40[\\]"},
        {"0x1f;", "37[0x1f] 0[;]"},
        {"0x1f", "37[0x1f]"},
        // the handler fails: the character table reads from the keyword's first character
        {"0xg", "1[0] 16[xg]"},
        {"$abc1 ", "14[$abc1] 0[ ]"},
        {"$1", "0[$] 1[1]"},
        {"@a", "0[@] 16[a]"},
        {"~a", "0[~] 16[a]"},
        {"'x\\'y' z", "22['x\\'y'] 0[ ] 16[z]"},
        {"bad", "16[bad]"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tokenize(s.tokenizer(), QString::fromUtf8(c.text)), QString::fromUtf8(c.tokens)) << c.text;
}

TEST(Tokenizer, TokensOutsideTheirStatesBecomeToken0)
{
    Scheme s;
    s.tables().StartStates = {3};
    s.token(3, "#", 20, {3}, s.chars("[0-9]"), s.ends({"[^0-9]"}, false));
    s.record(20).ValidIn = {0};
    s.handlerToken(3, "[0-9]", STD_NUMBER, 1, {3});
    // keyword-table words are not held to their token's states
    TKeywords keywordTables;
    keywordTables.AddKeyword(QStringLiteral("TD"), false, 61, {3}, TSM_CharGroup());
    s.tokenizer().KeywordTableTrie = [&keywordTables] { return &keywordTables; };
    s.record(61).ValidIn = {0};
    // a scheme word of the same value is
    s.word("tr", 61, {3});

    EXPECT_EQ(tokenize(s.tokenizer(), QStringLiteral("#12 td tr")), QStringLiteral("0[#] 1[12] 0[ ] 61[td] 0[ ] 0[t] 0[r]"));
    s.tokenizer().KeywordTableTrie = nullptr;
    EXPECT_EQ(tokenize(s.tokenizer(), QStringLiteral("td")), QStringLiteral("0[t] 0[d]"));
}

TEST(Tokenizer, StateStackPushesPopsAndUnderflows)
{
    Scheme s;
    s.word("(", 8, {0, 4});
    s.word(")", 9, {0, 4});
    s.stateChange(8, {0, 4}, {4}, {0});
    s.record(8).StackFlags = TTokenRecord::PushBefore;
    s.record(9).ValidIn = {0, 4};
    s.record(9).NoStateChange = 1;
    s.record(9).StackFlags = TTokenRecord::PopAfter;

    EXPECT_EQ(tokenize(s.tokenizer(), QStringLiteral("(())"), 0, true),
              QStringLiteral("8[(]{4} 8[(]{4} 9[)]{4} 9[)]{0}"));

    StringEdStream stream(QStringLiteral("())"));
    TTokenScan scan = s.tokenizer().StartFromToken(0);
    qint64 length = 0;
    s.tokenizer().NextToken(scan, nullptr, stream, length);
    s.tokenizer().NextToken(scan, nullptr, stream, length);
    EXPECT_EQ(scan.StateStack().Depth(), 0);
    try {
        s.tokenizer().NextToken(scan, nullptr, stream, length);
        ADD_FAILURE() << "no underflow";
    } catch (const ESyntaxEditor &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Stack underflow"));
    }
}

TEST(Tokenizer, ContainerInnerTextReadWithInnerStates)
{
    Scheme s;
    s.handlerToken(-1, "[a-z]", STD_IDENTIFIER, 16, {0});
    s.handlerToken(7, "[a-z]", STD_IDENTIFIER, 81, {7});
    s.word("<?", 80, {0});
    s.handler(80, s.chars("[^]"), s.ends({"?", ">"}, true));
    s.word("?>", 82, {7});
    s.stateChange(80, {0}, {7}, {0});
    s.record(80).Container = 1;
    // a pop inside the region: the busy flag still follows the region
    s.word("!", 83, {7});
    s.record(83).ValidIn = {7};
    s.record(83).NoStateChange = 1;
    s.record(83).StackFlags = TTokenRecord::PopBefore;
    s.tables().BoundStates = {7};

    const QString text = QStringLiteral("<? a ?> b");
    StringEdStream stream(text);
    TTokenScan scan = s.tokenizer().StartFromToken(0);
    qint64 length = 0;
    EXPECT_EQ(s.tokenizer().NextToken(scan, nullptr, stream, length), 80);
    EXPECT_EQ(length, 7);
    EXPECT_TRUE(scan.InBound());
    EXPECT_TRUE(scan.IsBusy());
    EXPECT_TRUE(scan.InBoundState());
    EXPECT_EQ(scan.BoundEnd(), 7);
    EXPECT_EQ(scan.ActiveStates(), TByteSet{7});
    EXPECT_EQ(scan.SavedStates(), TByteSet{0});

    // The scan rewinds into the container and reads its inside.
    stream.SetCharPos(0);
    QStringList inner;
    while (scan.InBound()) {
        const qint64 start = stream.GetCharPos();
        const int token = s.tokenizer().NextToken(scan, nullptr, stream, length);
        inner << QStringLiteral("%1[%2]").arg(token).arg(text.mid(start, length));
    }
    EXPECT_EQ(inner.join(QLatin1Char(' ')), QStringLiteral("0[<] 0[?] 0[ ] 81[a] 0[ ] 82[?>]"));
    EXPECT_EQ(scan.ActiveStates(), TByteSet{0});
    EXPECT_FALSE(scan.IsBusy());
    EXPECT_FALSE(scan.InBoundState());
    EXPECT_EQ(s.tokenizer().NextToken(scan, nullptr, stream, length), 0);
    EXPECT_EQ(s.tokenizer().NextToken(scan, nullptr, stream, length), 16);

    StringEdStream popping(QStringLiteral("<? ! ?>"));
    TTokenScan popScan = s.tokenizer().StartFromToken(0);
    s.tokenizer().NextToken(popScan, nullptr, popping, length);
    popping.SetCharPos(3);
    EXPECT_THROW(s.tokenizer().NextToken(popScan, nullptr, popping, length), ESyntaxEditor);
    EXPECT_TRUE(popScan.IsBusy());
}

TEST(Tokenizer, ContainerRegionEndsAtTheEndOfTheText)
{
    Scheme s;
    s.word("<?", 80, {0});
    s.stateChange(80, {0}, {7}, {0});
    s.record(80).Container = 1;
    StringEdStream stream(QStringLiteral("<?"));
    TTokenScan scan = s.tokenizer().StartFromToken(0);
    qint64 length = 0;
    s.tokenizer().NextToken(scan, nullptr, stream, length);
    EXPECT_TRUE(scan.InBound());
    // at the end: no token, and the outer states are back
    EXPECT_EQ(s.tokenizer().NextToken(scan, nullptr, stream, length), 0);
    EXPECT_EQ(length, 0);
    EXPECT_FALSE(scan.InBound());
    EXPECT_FALSE(scan.IsBusy());
    EXPECT_EQ(scan.ActiveStates(), TByteSet{0});
}

TEST(Tokenizer, StepsThatConsumeNothingEndTheToken)
{
    Scheme s;
    s.handlerToken(-1, "[a-z]", STD_IDENTIFIER, 16, {0});
    // a comment body that stops at the line end, with an end that never comes
    s.token(-1, "/", 30, {0}, handlerPart(STD_JS_LINE_COMMENT - 7), s.ends({"x"}, true));
    // a line-start handler repeated at a line end
    s.word("@", 31, {0});
    s.handler(31, handlerPart(ORIGINAL_CHAR), s.ends({"x"}, true));
    // a custom handler that matches without reading
    s.word("%", 32, {0});
    s.handler(32, handlerPart(5, true), s.ends({"%"}, true));
    s.tokenizer().OnCustomParse = [](QObject *, int, TCustomEdStream &, qint64 &, int &) { return true; };
    s.token(-1, "[\r ]", 15, {0});

    const struct {
        const char *text;
        const char *tokens;
    } cases[] = {
        {"/ab\rcd", "0[/] 16[ab] 15[\\r] 16[cd]"},
        {"/abx", "30[/abx]"},
        {"@ab\rx", "0[@] 16[ab] 15[\\r] 16[x]"},
        {"@abx", "31[@abx]"},
        // a keyword at the end of the text stands
        {"%ab%", "0[%] 16[ab] 32[%]"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tokenize(s.tokenizer(), QString::fromUtf8(c.text)), QString::fromUtf8(c.tokens)) << c.text;
}

TEST(Tokenizer, HandlerNumbersOutsideTheTablesAreNoMatch)
{
    const struct {
        const char *name;
        int start;     // built-in of the start part; 0 for a group start
        int body;      // handler-table position of the body
        int end;       // handler-table position of the end; -2 for the empty end
        const char *tokens;
    } cases[] = {
        {"start 10 reads", STD_IDENTIFIER, 0, -2, "16[ab] 0[ ]"},
        {"start 9", 9, 0, -2, "0[a] 0[b] 0[ ]"},
        {"start 21", 21, 0, -2, "0[a] 0[b] 0[ ]"},
        {"start 2, a position", 2, 0, -2, "0[a] 0[b] 0[ ]"},
        {"body 3 reads", 0, 3, -2, "16[ab] 0[ ]"},
        {"body 14", 0, 14, -2, "0[a] 0[b] 0[ ]"},
        {"body -1", 0, -1, -2, "0[a] 0[b] 0[ ]"},
        {"body 1000", 0, 1000, -2, "0[a] 0[b] 0[ ]"},
        // an end handler that never matches leaves the body going
        {"end 14", 0, -3, 14, "16[ab ]"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Scheme s;
        TTokenDefinition definition;
        definition.ValidStates = {0};
        definition.Token = 16;
        if (c.start) {
            definition.StartPart = handlerPart(c.start);
        } else {
            definition.StartPart = s.chars("[a-z]");
            definition.BodyPart = c.body == -3 ? s.chars("[^]") : handlerPart(c.body);
            if (c.end != -2)
                definition.EndPart = endHandler(c.end);
        }
        s.tables().DefaultTable['a'] = definition;
        EXPECT_EQ(tokenize(s.tokenizer(), QStringLiteral("ab ")), QString::fromUtf8(c.tokens));
    }
}

TEST(Tokenizer, TokensAtTheEndOfTheText)
{
    Scheme s;
    s.token(-1, "[a-z]", 16, {0}, s.chars("[a-z]"), s.ends({"[^a-z]"}, false));
    s.token(-1, "[0-9]", 1, {0}, s.chars("[0-9]"), s.ends({";"}, true));
    const struct {
        const char *text;
        const char *tokens;
    } cases[] = {
        {"ab c", "16[ab] 0[ ] 16[c]"},
        {"ab", "16[ab]"},
        // the last character alone still makes its token
        {"a", "16[a]"},
        {"12;3", "1[12;] 1[3]"},
        {"12", "1[12]"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tokenize(s.tokenizer(), QString::fromUtf8(c.text)), QString::fromUtf8(c.tokens)) << c.text;

    StringEdStream stream(QStringLiteral("a"), 1);
    TTokenScan scan = s.tokenizer().StartFromToken(0);
    qint64 length = -1;
    EXPECT_EQ(s.tokenizer().NextToken(scan, nullptr, stream, length), 0);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(stream.GetCharPos(), 1);
}

TEST(Tokenizer, CustomHandlers)
{
    Scheme s;
    QObject owner;
    s.tokenizer().Owner = &owner;
    s.tables().NeedsCustomParse = 1;
    s.handlerToken(-1, "[a-z]", STD_IDENTIFIER, 16, {0});
    // "$" and a name: the handler reads the name and picks the value
    s.word("$", 14, {0});
    s.handler(14, handlerPart(7, true));
    // "#" and a custom body, which ends the token at once
    s.token(-1, "#", 21, {0}, handlerPart(8, true));
    // "&": a custom end that only looks at the next character
    s.token(-1, "&", 22, {0}, s.chars("[a-z;]"), endHandler(9, true));

    QList<int> ids;
    s.tokenizer().OnCustomParse = [&](QObject *sender, int id, TCustomEdStream &stream, qint64 &length,
                                      int &value) {
        EXPECT_EQ(sender, &owner);
        ids << id;
        switch (id) {
        case 7: {
            qint64 read = 0;
            while (!stream.AtEnd() && stream.CurrentChar() >= u'a' && stream.CurrentChar() <= u'z') {
                stream.NextChar();
                ++read;
            }
            length += read + 3; // miscounted: the distance moved is what counts
            value = stream.CurrentChar() == u'!' ? 300 : 15;
            return read > 0;
        }
        case 8:
            value = 23;
            stream.NextChar();
            ++length;
            return true;
        case 9:
            // reads a character to look at it; fails without putting it back
            if (stream.CurrentChar() == u';')
                return true;
            stream.NextChar();
            ++length;
            return false;
        }
        return false;
    };
    EXPECT_FALSE(s.tokenizer().CustomParseMissing());

    const struct {
        const char *text;
        const char *tokens;
    } cases[] = {
        {"$ab c", "15[$ab] 0[ ] 16[c]"},
        // the handler's value out of range is no match
        {"$ab!", "0[$] 16[ab] 0[!]"},
        {"$ ", "0[$] 0[ ]"},
        {"#xy", "23[#x] 16[y]"},
        // a failed end check leaves the stream where the check began
        {"&ab;", "22[&ab] 0[;]"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tokenize(s.tokenizer(), QString::fromUtf8(c.text)), QString::fromUtf8(c.tokens)) << c.text;
    EXPECT_TRUE(ids.contains(7) && ids.contains(8) && ids.contains(9));

    s.tokenizer().OnCustomParse = nullptr;
    EXPECT_TRUE(s.tokenizer().CustomParseMissing());
    EXPECT_EQ(tokenize(s.tokenizer(), QStringLiteral("$ab")), QStringLiteral("0[$] 16[ab]"));

    s.tokenizer().OnCustomParse = [](QObject *, int, TCustomEdStream &, qint64 &, int &) -> bool {
        throw ESyntaxEditor(QStringLiteral("handler failed"));
    };
    StringEdStream stream(QStringLiteral("$a"));
    TTokenScan scan = s.tokenizer().StartFromToken(0);
    qint64 length = 0;
    EXPECT_THROW(s.tokenizer().NextToken(scan, nullptr, stream, length), ESyntaxEditor);
}

TEST(Tokenizer, ScansAreIndependentAndMayNest)
{
    Scheme s;
    buildHtmlLike(s);
    const QString outer = QStringLiteral("<a b=\"1\">text<!-- x --></a>");
    const QString inner = QStringLiteral("x <i>y</i> z");
    const QString outerAlone = tokenize(s.tokenizer(), outer);
    const QString innerAlone = tokenize(s.tokenizer(), inner);

    // A custom handler that runs a whole scan of another text with the same
    // scheme, between two tokens of the outer scan.
    QStringList nested;
    s.tables().NeedsCustomParse = 1;
    s.word("text", 90, {0});
    s.handler(90, handlerPart(1, true));
    s.tokenizer().OnCustomParse = [&](QObject *, int, TCustomEdStream &, qint64 &, int &) {
        nested << tokenize(s.tokenizer(), inner);
        return false;
    };
    EXPECT_EQ(tokenize(s.tokenizer(), outer), outerAlone);
    ASSERT_EQ(nested.size(), 1);
    EXPECT_EQ(nested[0], innerAlone);

    // Two scans stepped in turn.
    StringEdStream a(outer), b(inner);
    TTokenScan scanA = s.tokenizer().StartFromToken(0);
    TTokenScan scanB = s.tokenizer().StartFromToken(0);
    QStringList tokensA, tokensB;
    qint64 length = 0;
    while (!a.AtEnd() || !b.AtEnd()) {
        if (!a.AtEnd()) {
            const qint64 start = a.GetCharPos();
            const int token = s.tokenizer().NextToken(scanA, nullptr, a, length);
            tokensA << QStringLiteral("%1[%2]").arg(token).arg(outer.mid(start, length));
        }
        if (!b.AtEnd()) {
            const qint64 start = b.GetCharPos();
            const int token = s.tokenizer().NextToken(scanB, nullptr, b, length);
            tokensB << QStringLiteral("%1[%2]").arg(token).arg(inner.mid(start, length));
        }
    }
    EXPECT_EQ(tokensA.join(QLatin1Char(' ')), outerAlone);
    EXPECT_EQ(tokensB.join(QLatin1Char(' ')), innerAlone);
}

TEST(Tokenizer, EditorsThatAskForTokensAreAttached)
{
    Scheme s;
    int attached = 0;
    TCustomSyntaxEditor *seen = nullptr;
    s.tokenizer().OnAttachEditor = [&](TCustomSyntaxEditor *editor) {
        ++attached;
        seen = editor;
    };
    int dummy = 0;
    auto *editor = reinterpret_cast<TCustomSyntaxEditor *>(&dummy);
    StringEdStream stream(QStringLiteral("ab"));
    TTokenScan scan = s.tokenizer().StartFromToken(0);
    qint64 length = 0;
    s.tokenizer().NextToken(scan, nullptr, stream, length);
    EXPECT_EQ(attached, 0);
    s.tokenizer().NextToken(scan, editor, stream, length);
    EXPECT_EQ(attached, 1);
    EXPECT_EQ(seen, editor);
}

TEST(Tokenizer, ClearedTablesMakeEveryCharacterToken0)
{
    Scheme s;
    buildHtmlLike(s);
    s.tables().BoundStates = {3};
    s.tables().ClearTables();
    EXPECT_EQ(tokenize(s.tokenizer(), QStringLiteral("<a>"), 0, true), QStringLiteral("0[<]{0} 0[a]{0} 0[>]{0}"));
    EXPECT_EQ(s.tokenizer().GetAnchorSet(), TByteSet{0});
    EXPECT_TRUE(s.tables().BoundStates.IsEmpty());
    EXPECT_TRUE(s.tables().StatesWithTables.IsEmpty());
    EXPECT_EQ(s.tables().Keywords.Groups().Count(), 1);
}

// What scans work out of the tables once is kept for the next scans only while
// the tables stay as they are: a scan started after a change reads by the
// changed tables, whichever way they changed.
TEST(Tokenizer, ScansStartedAfterTheTablesChangeReadByTheChangedTables)
{
    Scheme s;
    buildHtmlLike(s);
    const QString text = QStringLiteral("<b>x#y");
    EXPECT_EQ(tokenize(s.tokenizer(), text), QStringLiteral("5[<] 7[b] 6[>] 16[x] 0[#] 16[y]"));
    // A word added to the trie.
    s.word("#", 21, {0});
    EXPECT_EQ(tokenize(s.tokenizer(), text), QStringLiteral("5[<] 7[b] 6[>] 16[x] 21[#] 16[y]"));
    // A definition written straight into a table, then announced.
    TTokenDefinition definition;
    definition.StartPart = s.chars("[x]");
    definition.ValidStates = {0};
    definition.BodyPart = endAtOnce();
    definition.Token = 30;
    s.tables().DefaultTable[size_t('x')] = definition;
    s.tables().Changed();
    EXPECT_EQ(tokenize(s.tokenizer(), text), QStringLiteral("5[<] 7[b] 6[>] 30[x] 21[#] 16[y]"));
    // An empty state table made after the scans, and a token record that enters
    // its state: no character has a definition there.
    s.tables().MakeStateTable(2);
    s.stateChange(5, {0}, {2, 3}, {0});
    s.tables().Changed();
    EXPECT_EQ(tokenize(s.tokenizer(), text), QStringLiteral("5[<] 0[b] 6[>] 0[x] 21[#] 0[y]"));
    s.tables().ClearTables();
    EXPECT_EQ(tokenize(s.tokenizer(), text), QStringLiteral("0[<] 0[b] 0[>] 0[x] 0[#] 0[y]"));
}

// A scan works out what each set of active states means once; past the number of
// sets it keeps, it works them out on every token. Either way the tokens and
// states are those the tables give.
TEST(Tokenizer, ScansMeetingMoreStateSetsThanTheyKeepReadTheSame)
{
    Scheme s;
    // Character b is token b, which adds state b; token 1 takes states 2 to 255
    // away again. While state 200 is active its table holds only the odd tokens.
    TByteSet allButStart = TByteSet::Full();
    allButStart.Exclude(0);
    allButStart.Exclude(1);
    for (int b = 1; b < 256; ++b) {
        TTokenDefinition definition;
        definition.BodyPart = endAtOnce();
        definition.ValidStates = TByteSet::Full();
        definition.Token = quint8(b);
        s.tables().DefaultTable[size_t(b)] = definition;
        if (b % 2 == 1)
            s.table(200)[size_t(b)] = definition;
        s.stateChange(quint8(b), TByteSet::Full(), TByteSet{b}, b == 1 ? allButStart : TByteSet());
    }
    QString text;
    for (int round = 0; round < 3; ++round) {
        for (int b = 2; b < 256; ++b)
            text += QChar(char16_t(b));
        text += QChar(char16_t(1));
    }
    for (int b = 255; b >= 2; --b)
        text += QChar(char16_t(b));

    TFastMemoryStream memory(text);
    StringEdStream plain(text);
    for (TCustomEdStream *stream : {static_cast<TCustomEdStream *>(&memory), static_cast<TCustomEdStream *>(&plain)}) {
        TTokenScan scan = s.tokenizer().StartFromToken(0);
        TByteSet expected{0};
        for (qsizetype i = 0; i < text.size(); ++i) {
            const int b = text[i].unicode();
            const bool defined = !expected.Has(200) || b % 2 == 1;
            qint64 length = 0;
            const int token = s.tokenizer().NextToken(scan, nullptr, *stream, length);
            ASSERT_EQ(length, 1);
            ASSERT_EQ(token, defined ? b : 0) << "at " << i;
            if (defined) {
                expected.Unite(TByteSet{b});
                if (b == 1)
                    expected.Subtract(allButStart);
            }
            ASSERT_EQ(statesText(scan.ActiveStates()), statesText(expected)) << "at " << i;
            ASSERT_EQ(scan.CurrentTable(), expected.Has(200) ? 200 : -1) << "at " << i;
        }
    }
}
