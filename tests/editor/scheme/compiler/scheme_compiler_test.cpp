/*
 * Checks the scheme compiler from script text through to a working tokenizer. A script string is
 * compiled into a TSchemeTarget, and the tests read the result back from its Settings and Tables.
 * The helpers at the top split the work: compile returns a fresh target, errorOf turns a thrown
 * error into a value, and compileInto fills a target the caller keeps, which the failed-compile
 * test needs. The run tests hand the compiled tables to a TSchemeTokenizer and compare its tokens.
 * The file tests work in temporary folders, through CompileScriptFile and through the command line
 * tool as a separate process.
 */
#include "editor/scheme/compiled_scheme.h"
#include "editor/scheme/compiler/scheme_compiler.h"

#include "editor/scheme/editor_commands.h"
#include "editor/scheme/compiler/scheme_lexer.h"
#include "editor/scheme/tokenizer.h"
#include "tests/editor/string_ed_stream.h"
#include "tests/hostile_files.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>

// Lets GoogleTest show a QString as quoted text when a comparison fails. It must stay outside the
// unnamed namespace: GoogleTest finds it by argument-dependent lookup, which searches the
// namespace of QString and not an unnamed one inside it.
static void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Line ends as scripts have them: CR.
QString lines(std::initializer_list<const char *> parts)
{
    QStringList list;
    for (const char *part : parts)
        list << QString::fromUtf8(part);
    // The CR goes between the parts and not after the last, so {"%%keys", "caDOCEND"} gives
    // "%%keys\rcaDOCEND". A test that wants a final line end has to write it.
    return list.join(u'\r');
}

// Feeds the script to the compiler as a UTF-8 stream. Errors pass through to the caller, and the
// target may already hold an earlier scheme.
void compileInto(TSchemeTarget &target, const QString &script)
{
    // QBuffer works on this array through the pointer and makes no copy, so the array must be
    // declared first and outlive the buffer.
    QByteArray bytes = script.toUtf8();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TSchemeCompiler(target).Compile(buffer);
}

// For scripts that should compile. An error is not caught here and so fails the calling test;
// scripts meant to fail go through errorOf.
std::unique_ptr<TSchemeTarget> compile(const QString &script)
{
    auto target = std::make_unique<TSchemeTarget>();
    compileInto(*target, script);
    return target;
}

std::unique_ptr<TSchemeTarget> compile(const char *script)
{
    return compile(QString::fromUtf8(script));
}

// What errorOf keeps of an exception. With positioned true, line and column come from the error;
// with false both stay 0 and detail repeats message.
struct CaughtError {
    QString message;
    QString detail;
    bool positioned = false;
    int line = 0;
    int column = 0;
};

// The error the script raises; none when it compiles.
std::optional<CaughtError> errorOf(const QString &script)
{
    // The target is local and dropped at the end, so only the error reaches the caller, not what
    // was compiled.
    TSchemeTarget target;
    try {
        // The handler for the positioned error has to come first. Handlers are tried in order, so
        // one for a base type placed above it would take the error and lose its line and column.
        compileInto(target, script);
    } catch (const ESYM_COMP_ERROR &e) {
        return CaughtError{e.Message(), e.Detail(), true, e.Line(), e.Column()};
    } catch (const ESyntaxEditor &e) {
        // This kind is read for its message alone, which fills both fields so that tests can
        // compare detail whichever kind was raised.
        return CaughtError{e.Message(), e.Message(), false, 0, 0};
    }
    return std::nullopt;
}

// Takes a snapshot of the settings in their saved form, so that two states can be compared in one
// step. It covers what SaveToStream writes and nothing of the tables.
QByteArray settingsBytes(const TSM_Settings &settings)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    settings.SaveToStream(buffer);
    return bytes;
}

TByteSet set(std::initializer_list<int> values)
{
    return TByteSet(values);
}

// ---- %%language ----

TEST(SchemeCompilerLanguage, KeysFillTheSettings)
{
    auto t = compile(lines({
        "%%language",
        "name = '1234567890123456789012345678901234567890'",
        "options = __OPT_LINE_NUMBERS or __OPT_WORDWRAP + 2",
        "exampletext = 'a\\nb'",
        "wordwrapcolumn = 72 gutter = 40 indentstep = 20 rightmargin = 100",
        "wrapoverride = '>|'",
        "seltextcolor = [*] clRed  seltextback = [] clBlue",
        "guttercolor = clSilver  margincolor = [*] (clWhite - 1)  marginwidth = 5",
        "fontname = 'Mono' fontsize = 12 fontcharset = RUSSIAN_CHARSET",
        "tabcolumns = '5 9' tabdefault = 8",
        "GutterFontName = 'Sans' GutterFontSize = 9 GutterFontColor = clNavy",
        "GutterFontStyle = [fsBold, fsUnderline, 256]",
    }));
    const TSM_Settings &s = t->Settings;
    // The name has 40 characters in the script and is cut to 35.
    EXPECT_EQ(s.LanguageName, QStringLiteral("12345678901234567890123456789012345"));
    // The sum is 1027 whichever operator binds first: (1 or 1024) + 2 equals 1 or (1024 + 2). This
    // line therefore says nothing about precedence.
    EXPECT_EQ(s.Options, 1u | 1024u | 2u);
    // The script holds a backslash and an n, since the C++ literal doubles the backslash. The
    // compiler turns the pair into CR, the line end used in scripts.
    EXPECT_EQ(s.ExampleText, QStringLiteral("a\rb"));
    EXPECT_EQ(s.WrapColumn, 72);
    EXPECT_EQ(s.GutterWidth, 40);
    EXPECT_EQ(s.IndentStep, 20);
    EXPECT_EQ(s.RightMargin, 100);
    EXPECT_EQ(s.WrapOverride, QStringLiteral(">|"));
    // "[*]" before a colour sets the default flag, and the colour after it is still stored. "[]"
    // leaves the flag at 0, as does a colour without brackets, like guttercolor.
    EXPECT_EQ(s.SelTextDefault, 1);
    EXPECT_EQ(s.SelTextColor, 255);
    EXPECT_EQ(s.SelBackDefault, 0);
    // Colours keep red in the lowest byte and blue in the third, so clRed is 255 and clBlue is 255
    // * 65536 = 16711680.
    EXPECT_EQ(s.SelTextBack, 16711680);
    EXPECT_EQ(s.GutterDefault, 0);
    EXPECT_EQ(s.GutterColor, 12632256);
    EXPECT_EQ(s.MarginDefault, 1);
    // A colour is an ordinary number in expressions: clWhite is 16777215, less 1.
    EXPECT_EQ(s.MarginColor, 16777214);
    EXPECT_EQ(s.MarginWidth, 5);
    EXPECT_EQ(s.FontName, QStringLiteral("Mono"));
    EXPECT_EQ(s.FontSize, 12);
    EXPECT_EQ(s.FontCharSet, 204);
    // Columns count from 1 in the script and from 0 in the settings, so '5 9' is kept as 4 and 8.
    // An index past the last column gives -1.
    EXPECT_EQ(s.GetTabColumn(0), 4);
    EXPECT_EQ(s.GetTabColumn(1), 8);
    EXPECT_EQ(s.GetTabColumn(2), -1);
    EXPECT_EQ(s.TabDefault, 8);
    EXPECT_EQ(s.GutterFont().Name(), QStringLiteral("Sans"));
    EXPECT_EQ(s.GutterFont().Size(), 9);
    EXPECT_EQ(s.GutterFont().Color(), 8388608);
    // 256 has the low byte 0: bold.
    EXPECT_EQ(s.GutterFont().Style(), 1 | 4);
    // What the script leaves out keeps its default.
    EXPECT_EQ(s.KeyMap().Bindings().size(), DefaultKeyMap().Bindings().size());
}

TEST(SchemeCompilerLanguage, StateSets)
{
    struct Case {
        const char *script;
        TByteSet start, anchor, bound;
    };
    // A single startstate joins the default state 0, so 3 gives {0, 3}, while a list replaces the
    // default, so [3] gives {3}. For anchor a single value replaces state 0 too, and an empty list
    // leaves it in place. Commas inside a list are optional.
    const Case cases[] = {
        {"%%language name = 'x'", set({0}), set({0}), TByteSet()},
        {"%%language startstate = 3", set({0, 3}), set({0}), TByteSet()},
        {"%%language startstate = [3]", set({3}), set({0}), TByteSet()},
        {"%%language startstate = [1, 2 4]", set({1, 2, 4}), set({0}), TByteSet()},
        {"%%language anchor = []", set({0}), set({0}), TByteSet()},
        {"%%language anchor = 7", set({0}), set({7}), TByteSet()},
        {"%%language anchor = [1,2,3]", set({0}), set({1, 2, 3}), TByteSet()},
        {"%%language boundstates = 5", set({0}), set({0}), set({5})},
        {"%%language boundstates = [5 6]", set({0}), set({0}), set({5, 6})},
    };
    for (const Case &c : cases) {
        auto t = compile(c.script);
        EXPECT_EQ(t->Tables.StartStates, c.start) << c.script;
        EXPECT_EQ(t->Tables.AnchorSet, c.anchor) << c.script;
        EXPECT_EQ(t->Tables.BoundStates, c.bound) << c.script;
    }
}

TEST(SchemeCompilerLanguage, ContextStatesAndTheFinishingStep)
{
    // Each group names tokens and then, in brackets, the states in which scanning resumes after
    // them. Tokens 2 and 3 share the list [4 5].
    auto t = compile("%%language startstate = [1] contextstates (2, 3 [4 5]), (6) %%tokens 9 'a' 'b' 'c' 0");
    EXPECT_EQ(t->Tables.ContextState[2], set({4, 5}));
    EXPECT_EQ(t->Tables.ContextState[3], set({4, 5}));
    // A group without a list leaves its tokens to the start states.
    EXPECT_EQ(t->Tables.ContextState[6], set({1}));
    // Token 200 is in no group at all and gets the start states in the same way.
    EXPECT_EQ(t->Tables.ContextState[200], set({1}));

    // The key is written with "=" too.
    auto e = compile("%%language contextstates = (7 [8])");
    EXPECT_EQ(e->Tables.ContextState[7], set({8}));
    // Token 6 is not named here, and without a startstate key the start states are just {0}.
    EXPECT_EQ(e->Tables.ContextState[6], set({0}));

    // Without any contextstates key, every token resumes in the final start states.
    auto u = compile("%%language startstate = 2");
    // Tokens 0 and 255 are the two ends of the token range, and both receive {0, 2}, the default
    // state joined with 2.
    EXPECT_EQ(u->Tables.ContextState[0], set({0, 2}));
    EXPECT_EQ(u->Tables.ContextState[255], set({0, 2}));
}

TEST(SchemeCompilerLanguage, EditableStyles)
{
    // Two editablestyles keys stand in one section to show that the second adds to the list of the
    // first.
    auto t = compile("%%language editablestyles ('Comment', 3), ('1234567890123456789012345678', 255)"
                     " editablestyles ('Third', 1)");
    // Entries are numbered from 1, in script order.
    EXPECT_EQ(t->Settings.GetEditableStyle(1), (TEditableStyle{QStringLiteral("Comment"), 3}));
    // The name has 28 characters in the script and is cut to 25.
    EXPECT_EQ(t->Settings.GetEditableStyle(2).Name, QStringLiteral("1234567890123456789012345"));
    EXPECT_EQ(t->Settings.GetEditableStyle(2).StyleIndex, 255);
    // Numbering runs on across the two keys, so the first entry of the second key is number 3.
    EXPECT_EQ(t->Settings.GetEditableStyle(3), (TEditableStyle{QStringLiteral("Third"), 1}));
    // Asking for an entry after the last yields one with an empty name.
    EXPECT_TRUE(t->Settings.GetEditableStyle(4).Name.isEmpty());

    // Builds 51 entries: 's0' to 's49', each with the comma that announces another entry, and then
    // one more.
    QString many = QStringLiteral("%%language editablestyles ");
    for (int i = 0; i < 50; ++i)
        many += QStringLiteral("('s%1', 1),").arg(i);
    many += QStringLiteral("('one too many', 1)");
    auto error = errorOf(many);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->detail, QStringLiteral("Too many editable styles"));
}

// ---- %%map, %%effects ----

TEST(SchemeCompilerStyles, MapAndEffects)
{
    // %%map holds pairs of a token and its style, and either may be an expression, as (2+2) shows.
    // In %%effects a "*" after a colour marks that colour as default.
    auto t = compile(lines({
        "%%map 1 2  3 (2+2)  255 0",
        "%%effects",
        "0 [] clBlack clWhite",
        "0 [fsItalic] clBlack * clWhite *",
        "2 [fsBold, 256, 9, fsStrikeout] clRed clYellow 'HotSpot'",
        "4 [] clGreen * clBlack",
    }));
    const TSM_Settings &s = t->Settings;
    EXPECT_EQ(s.GetTokenStyle(1), 2);
    EXPECT_EQ(s.GetTokenStyle(3), 4);
    EXPECT_EQ(s.GetTokenStyle(255), 0);

    // Style 0 is given twice and the later entry holds: italic is bit 1, hence 2, and both stars
    // are set. A repeated style 1 is an error instead, as the error table further down shows.
    TStyleRecord zero = s.GetStyle(0);
    EXPECT_EQ(zero.FontStyle, 2);
    EXPECT_EQ(zero.DefaultForeground, 1);
    EXPECT_EQ(zero.DefaultBackground, 1);

    TStyleRecord two = s.GetStyle(2);
    // 256 counts as bit 0; 9 names no style bit.
    EXPECT_EQ(two.FontStyle, 1 | 8);
    // clRed is 255, and clYellow adds a full green byte: 255 + 255 * 256 = 65535.
    EXPECT_EQ(two.Foreground, 255);
    EXPECT_EQ(two.Background, 65535);
    EXPECT_EQ(two.Hotspot, 1);
    EXPECT_EQ(two.Defined, 1);

    TStyleRecord four = s.GetStyle(4);
    // Only the foreground has a star in entry 4, so the two flags are read separately.
    EXPECT_EQ(four.DefaultForeground, 1);
    EXPECT_EQ(four.DefaultBackground, 0);
    EXPECT_EQ(four.Hotspot, 0);
    // A style that no entry names can still be asked for and reports itself as not defined.
    EXPECT_EQ(s.GetStyle(5).Defined, 0);
}

// ---- %%keys, %%autoreplace, %%templates ----

TEST(SchemeCompilerKeys, BindingsReplaceTheDefaultMap)
{
    // "|" separates alternative shortcuts of one command, while a comma inside the parentheses
    // joins two keys pressed one after the other. caDOCEND has no parentheses and adds no binding,
    // so the total is three.
    auto t = compile(lines({
        "%%keys",
        "caUNDO ([ctrl] 'z' | [alt, shift] BACKSPACE) 'Undo it'",
        "caCOPY ([ctrl] 'K', 'c')",
        "caDOCEND",
    }));
    const TKeyboardActionContoller &keys = t->Settings.KeyMap();
    const auto bindings = keys.Bindings();
    ASSERT_EQ(bindings.size(), 3u);
    // Looks for one exact binding, because the order of the list is not part of what is tested.
    auto has = [&bindings](orv::TShortCut first, orv::TShortCut second, int command) {
        for (const auto &b : bindings)
            if (b.First == first && b.Second == second && b.Command == command)
                return true;
        return false;
    };
    // Ctrl is 0x4000, shift 0x2000 and alt 0x8000, added to the key code. Letters are stored as
    // capitals, so 'z' becomes 'Z'. A second key of 0 means a single-key shortcut.
    EXPECT_TRUE(has(0x4000 | 'Z', 0, 41));
    EXPECT_TRUE(has(0x8000 | 0x2000 | 8, 0, 41));
    // The modifier belongs to the first key only: the second key of the sequence is a plain 'C'.
    EXPECT_TRUE(has(0x4000 | 'K', 'C', 13));
    // The string after the shortcuts becomes the name shown for command 41, caUNDO.
    EXPECT_EQ(keys.GetCommandName(41), QStringLiteral("Undo it"));

    // An empty section still drops the defaults, and a second one drops the first.
    EXPECT_TRUE(compile("%%keys")->Settings.KeyMap().Bindings().empty());
    // Only caREDO is left, since the second section starts from an empty map.
    EXPECT_EQ(compile("%%keys caUNDO ('A') %%keys caREDO ('B')")->Settings.KeyMap().Bindings().size(), 1u);
}

TEST(SchemeCompilerKeys, AutoReplaceAndTemplates)
{
    // Each section appears twice, so that what the first one set must be gone: 'teh' for the
    // replacements and 'old' for the templates.
    auto t = compile(lines({
        "%%autoreplace 'teh' = 'the'",
        "%%autoreplace actionkeys = '\\s.' 'adn' = 'and' 'recieve' = 'receive'",
        "%%templates 'old' = 'gone'",
        "%%templates hotkey = ([ctrl, shift] 'q')",
        "'for' ('for loop') = 'for (;;)\\n{\\n}'",
        "'if' = 'if ()'",
        "'IF' = 'if again'",
    }));
    const TAutoReplace &ar = t->Settings.AutoReplace();
    // The second section starts again from an empty list.
    EXPECT_EQ(ar.HotWords().size(), 2u);
    QString text;
    EXPECT_TRUE(ar.GetTemplate(QStringLiteral("adn"), text));
    EXPECT_EQ(text, QStringLiteral("and"));
    EXPECT_FALSE(ar.GetTemplate(QStringLiteral("teh"), text));
    // Unlike "\n" in a template text, "\s" is kept as written: the trigger text still holds the
    // backslash and the s.
    EXPECT_EQ(ar.TriggerText(), QStringLiteral("\\s."));

    const TCodeTemplates &ct = t->Settings.CodeTemplates();
    EXPECT_EQ(ct.HotKey, orv::TShortCut(0x4000 | 0x2000 | 'Q'));
    // Four templates are written but two remain: 'old' goes with its section, and 'IF' takes the
    // place of 'if'.
    ASSERT_EQ(ct.HotWords().size(), 2u);
    const THotWord *loop = ct.FindHotWord(QStringLiteral("for"));
    ASSERT_TRUE(loop);
    EXPECT_EQ(loop->Description, QStringLiteral("for loop"));
    EXPECT_EQ(loop->Text, QStringLiteral("for (;;)\r{\r}"));
    EXPECT_TRUE(ct.GetTemplate(QStringLiteral("if"), text));
    // Template names match without regard to letter case and the later entry wins, so looking up
    // "if" finds the text given for 'IF'.
    EXPECT_EQ(text, QStringLiteral("if again"));

    // Without the sections the defaults stand.
    auto d = compile("%%language name = 'x'");
    EXPECT_EQ(d->Settings.AutoReplace().TriggerText(), TAutoReplace::DefaultTriggerText());
    EXPECT_TRUE(d->Settings.CodeTemplates().HotWords().empty());
}

// ---- token sections ----

TEST(SchemeCompilerTokens, WordsAndKeywordTables)
{
    // A word entry is the word, the character that must follow it, its token and an optional state
    // list. 'begin' may stand twice because its state lists, {0} by default and {1}, do not
    // overlap.
    auto t = compile(lines({
        "%%language case = 0",
        "%%words 'begin' '[^a-z]' 5  'begin' '' 5 [1]  'end' '' 6 [2 3]",
        "%%kwTables forstate [] endswith '[^a-z]' (7 is 'div', 'span', 8 is 'a')",
        "forstate [4, 5] endswith '' (9 is 'x')",
    }));
    const auto &definitions = t->Tables.Keywords.Definitions();
    ASSERT_EQ(definitions.size(), 3u);
    EXPECT_EQ(definitions[0].Style.States, set({0}));
    EXPECT_EQ(definitions[1].Style.States, set({1}));
    EXPECT_EQ(definitions[2].Style.States, set({2, 3}));
    ASSERT_TRUE(t->Tables.TokenRecords[5]);
    // Both 'begin' entries carry token 5 and share one record, so their states unite: {0} and {1}
    // give {0, 1}.
    EXPECT_EQ(t->Tables.TokenRecords[5]->ValidIn, set({0, 1}));
    // A new record of a word is valid in state 0 as well.
    EXPECT_EQ(t->Tables.TokenRecords[6]->ValidIn, set({0, 2, 3}));
    // No %%states entry names token 6, so its record stays marked as changing no state.
    EXPECT_EQ(t->Tables.TokenRecords[6]->NoStateChange, 1);

    const auto &tables = t->Settings.KeywordTables();
    ASSERT_EQ(tables.size(), 2u);
    // An empty forstate list stands for state 0.
    EXPECT_EQ(tables[0].States, set({0}));
    EXPECT_EQ(tables[0].EndsWith, QStringLiteral("[^a-z]"));
    ASSERT_EQ(tables[0].Words.size(), 3u);
    // A token number applies to the words after it until the next "is", so 'span' is token 7 like
    // 'div', and 'a' starts token 8.
    EXPECT_EQ(tables[0].Words[1], (TKeywordEntry{QStringLiteral("span"), 7}));
    EXPECT_EQ(tables[0].Words[2], (TKeywordEntry{QStringLiteral("a"), 8}));
    EXPECT_EQ(tables[1].States, set({4, 5}));
    // The case setting made in %%language earlier in the script reaches the keyword tables too.
    EXPECT_EQ(tables[1].CaseSensitive, 0);

    // "case" holds for the entries that follow it.
    auto c = compile("%%language case = 1 %%kwTables forstate [] endswith '' (1 is 'A') %%words 'B' '' 2");
    EXPECT_EQ(c->Settings.KeywordTables()[0].CaseSensitive, 1);
    EXPECT_TRUE(c->Tables.Keywords.CaseSensitive());
    EXPECT_EQ(c->Tables.LanguageCase, 1);
}

TEST(SchemeCompilerTokens, HandlerTable)
{
    // A handler is a token, a start part, an optional "?", and an end part followed by its include
    // flag. A part is a string of characters, the number of a built-in routine, or match (n) for a
    // custom one.
    auto t = compile(lines({
        "%%handler",
        "1 'a'",
        "2 __STD_C_STRING ? '\\n' 1",
        "3 match (77) ?",
        "4 5 match (8) 0",
        "5 '[0-9]' 'x[yz]' 0",
    }));
    const auto &h = t->Tables.HandlerTable;
    // The checks below read through these records, so a missing one has to stop the test here.
    ASSERT_TRUE(h[1] && h[2] && h[3] && h[4] && h[5]);
    EXPECT_EQ(h[1]->StartPart.Kind, 0);
    EXPECT_TRUE(h[1]->EndPart.IsEmpty());

    // Kind tells a routine from a character string, which is 0 for handler 1. __STD_C_STRING
    // stands for routine 13.
    EXPECT_EQ(h[2]->StartPart.Kind, 1);
    EXPECT_EQ(h[2]->StartPart.Number, 13);
    EXPECT_EQ(h[2]->StartPart.EndFirst, 1);
    EXPECT_EQ(h[2]->EndPart.Count, 1);
    EXPECT_EQ(h[2]->EndPart.Include, 1);

    EXPECT_EQ(h[3]->StartPart.Custom, 1);
    EXPECT_EQ(h[3]->StartPart.Number, 77);
    EXPECT_EQ(h[3]->StartPart.EndFirst, 1);
    // One custom part is enough to raise this flag for the tables as a whole.
    EXPECT_EQ(t->Tables.NeedsCustomParse, 1);

    // In "4 5 match (8) 0" the 4 is the token and the 5 is the routine of its start part; the 5
    // does not open an entry of its own.
    EXPECT_EQ(h[4]->StartPart.Number, 5);
    EXPECT_EQ(h[4]->EndPart.Kind, 1);
    EXPECT_EQ(h[4]->EndPart.Custom, 1);
    EXPECT_EQ(h[4]->EndPart.Number, 8);

    // 'x[yz]' is a sequence of two positions, an x and then y or z. Each position is a character
    // group of its own, stored by id, so index 1 holds [yz] and no x.
    EXPECT_EQ(h[5]->EndPart.Count, 2);
    const TSM_CharGroup &second = t->Tables.Keywords.Groups().GetGroup(h[5]->EndPart.Groups[1]);
    EXPECT_TRUE(second.Contains(u'y'));
    EXPECT_FALSE(second.Contains(u'x'));
}

TEST(SchemeCompilerTokens, CharacterTables)
{
    // A full token entry has a start, a body and an end part, the include flag and an optional
    // state list. __STD_NUMBER stands alone and needs no further parts. InState puts the entries
    // in its parentheses into the table of that state.
    auto t = compile(lines({
        "%%tokens",
        "1 '[a-c]' '[a-z]' ? '[^a-z]' 0 [3]",
        "2 __STD_NUMBER",
        "InState 4 ( 5 'a' match (9) )",
        "InState 6 ( )",
    }));
    const TTokenizerTables &tt = t->Tables;
    // The start set '[a-c]' is spread over the table, one slot for each character that can begin
    // the token.
    for (char16_t c : {u'a', u'b', u'c'}) {
        ASSERT_TRUE(tt.DefaultTable[c]);
        EXPECT_EQ(tt.DefaultTable[c]->Token, 1);
        // The list [3] is added to state 0 and does not replace it.
        EXPECT_EQ(tt.DefaultTable[c]->ValidStates, set({0, 3}));
        // The "?" stands after the body part and so marks that part, not the start part.
        EXPECT_EQ(tt.DefaultTable[c]->BodyPart.EndFirst, 1);
        EXPECT_EQ(tt.DefaultTable[c]->StartPart.EndFirst, 0);
    }
    // d belongs to the body set '[a-z]' but not to the start set, so it cannot begin token 1.
    EXPECT_FALSE(tt.DefaultTable[u'd']);
    for (char16_t c = u'0'; c <= u'9'; ++c) {
        ASSERT_TRUE(tt.DefaultTable[c]);
        EXPECT_EQ(tt.DefaultTable[c]->StartPart.Kind, 1);
        EXPECT_EQ(tt.DefaultTable[c]->StartPart.Number, 16);
    }
    // State 6 counts as having a table although its parentheses are empty.
    EXPECT_EQ(tt.StatesWithTables, set({4, 6}));
    ASSERT_TRUE(tt.StateTables[4]);
    ASSERT_TRUE(tt.StateTables[4]->Definitions[u'a']);
    // Inside InState the entry is valid in that state alone; state 0 is not added as it is in the
    // default table.
    EXPECT_EQ(tt.StateTables[4]->Definitions[u'a']->ValidStates, set({4}));
    EXPECT_EQ(tt.StateTables[4]->Definitions[u'a']->BodyPart.Custom, 1);
    ASSERT_TRUE(tt.StateTables[6]);
    ASSERT_TRUE(tt.TokenRecords[1]);
    EXPECT_EQ(tt.TokenRecords[1]->ValidIn, set({0, 3}));
    EXPECT_EQ(tt.TokenRecords[5]->ValidIn, set({4}));

    // The same character may start a token of the default table and of a state table.
    EXPECT_FALSE(errorOf(QStringLiteral("%%tokens 1 'a' 'b' 'c' 0 InState 1 (2 'a' 'b' 'c' 0)")));
}

TEST(SchemeCompilerTokens, StatesAndContainers)
{
    struct Case {
        const char *script;
        TByteSet add, remove;
        int noStateChange, stackFlags, container;
    };
    // Stack flags are 1 for a push before the parentheses, 4 for pop then push and 8 for push then
    // pop. In the last form the states listed are dropped and the record counts as changing none.
    // When a token is given twice, the added states unite but the later entry sets the flags: push
    // (+ 2) and then (+ 3) leaves {2, 3} with flags 0.
    const Case cases[] = {
        {"%%states 1 (+ [2 3] - 4)", set({2, 3}), set({4}), 0, 0, 0},
        {"%%states 1 push (+ 2)", set({2}), TByteSet(), 0, 1, 0},
        {"%%states 1 pop (+ 2) push", set({2}), TByteSet(), 0, 4, 0},
        {"%%states 1 push (+ [2] - [3]) pop", TByteSet(), TByteSet(), 1, 8, 0},
        // A single value is an expression, so a "-" after it subtracts.
        {"%%states 1 (+ 5 - 3)", set({2}), TByteSet(), 0, 0, 0},
        {"%%states 1 push ()", TByteSet(), TByteSet(), 1, 1, 0},
        {"%%states 1 push (+ 2) 1 (+ 3)", set({2, 3}), TByteSet(), 0, 0, 0},
        {"%%containers 1 (+ 5)", set({5}), TByteSet(), 0, 0, 1},
    };
    for (const Case &c : cases) {
        auto t = compile(c.script);
        const auto &r = t->Tables.TokenRecords[1];
        ASSERT_TRUE(r) << c.script;
        EXPECT_EQ(r->Add, c.add) << c.script;
        EXPECT_EQ(r->Remove, c.remove) << c.script;
        EXPECT_EQ(r->NoStateChange, c.noStateChange) << c.script;
        EXPECT_EQ(r->StackFlags, c.stackFlags) << c.script;
        EXPECT_EQ(r->Container, c.container) << c.script;
    }
}

TEST(SchemeCompilerTokens, TokensAndWordsUniteTheirStates)
{
    auto t = compile("%%tokens 3 'x' 'y' 'z' 0 [2] %%words 'if' '' 3 [5]");
    // The token entry gives {0, 2}, and the word entry with the same token adds 5.
    EXPECT_EQ(t->Tables.TokenRecords[3]->ValidIn, set({0, 2, 5}));
}

// ---- errors ----

TEST(SchemeCompilerErrors, MessagesAndPositions)
{
    // detail has three meanings: a text must match exactly, an empty string means the script must
    // compile, and nullptr means that an error must come but its text is not compared.
    struct Case {
        const char *script;
        const char *detail;
        bool positioned;
        int line = 0; // 0: not checked
        int column = 0;
    };
    // The position reported is the one just after the last token read. In "%%language name 'x'"
    // the string fills columns 17 to 19, so the missing "=" is reported at column 20.
    const Case cases[] = {
        {"", "Script syntax error", true, 1, 1},
        {"/* only a comment */ #define X 1\r", "Script syntax error", true, 2, 1},
        {"name = 'x'", "Script syntax error", true, 1, 5},
        {"%%language name 'x'", "'=' expected", true, 1, 20},
        {"%%language\r  options = (1 + 2", "Expression expected", true, 2, 19},
        {"%%language options = 'x'", "Expression expected", true},
        {"%%language editablestyles 'a'", "'(' expected", true},
        {"%%language editablestyles ('a' 1)", "',' expected", true},
        {"%%language editablestyles ('a', 1", "')' expected", true},
        {"%%language editablestyles (1, 1)", "String value expected", true},
        {"%%language editablestyles ('a', 256)", "Value must be 0..255", true},
        {"%%language startstate = [1 2", "']' expected", true},
        {"%%language GutterFontStyle = 1", "'[' expected", true},
        {"%%language GutterFontStyle = [1 +]", "Bad font style specifier", true},
        {"%%effects 1 [] 0 0 1 [] 0 0", "Duplicate %%effect entry", true},
        {"%%effects 1 [fsBold, 'x'] 0 0", "Bad font style specifier", true},
        {"%%keys caUNDO ([ctrl])", "Key specification required", true},
        {"%%keys caUNDO ('ab')", "Single character specifier expected", true},
        {"%%keys caUNDO ('a') ''", "Key function name cannot be blank", true},
        {"%%words 'if' 'ab' 1", "Single character specifier expected", true},
        {"%%words 'if' 1", "String value expected", true},
        {"%%words 'if' '' 1 'if' '' 2", "Duplicate entry in %%word table", true},
        {"%%words 'if' '' 1 [1 2] 'if' '' 2 [2]", "Duplicate entry in %%word table", true},
        {"%%handler 1 'a' 'abcde' 0", "Maximum of 4 character specifier allowed", true},
        {"%%handler 1 'a' 1 'b'", "Duplicate entry in %%handler table", true},
        // After a custom start part a string is no end part: it ends the section.
        {"%%handler 1 match (1) 'x' 0", "Script syntax error", true},
        {"%%tokens 1 'a' 'b' 'c' 0 2 '[a-c]' 'b' 'c' 0", "Ambigious start set in %%token table", true},
        {"%%tokens 1 9", "Script syntax error", true},
        {"%%tokens 1 21", "Script syntax error", true},
        {"%%tokens InState 1 'a'", "'(' expected", true},
        {"%%states 1 + 2", "'(' expected", true},
        {"%%containers 1 (+ 2", "')' expected", true},
        {"%%kwTables forstate 1", "'[' expected", true},
        {"%%kwTables forstate [] ('a')", "Script syntax error", true},
        {"%%kwTables forstate [] endswith '' (1 'a')", "Script syntax error", true},
        {"%%kwTables forstate [] endswith '' 1", "'(' expected", true},
        // Range errors carry no position.
        {"%%language fontcharset = 256", "Range error, value outwith 0 .. 255", false},
        {"%%language indentstep = 21", "Range error, value outwith 0 .. 20", false},
        {"%%language indentstep = (0 - 1)", "Range error, value outwith 0 .. 20", false},
        {"%%map 256 1", "Range error, value outwith 0 .. 255", false},
        {"%%map 1 256", "Range error, value outwith 0 .. 255", false},
        {"%%language startstate = [300]", "Range error, value outwith 0 .. 255", false},
        {"%%keys caUNDO (256)", "Range error, value outwith 0 .. 255", false},
        // Handler positions outside the handler table.
        {"%%handler 1 21", "Range error, value outwith 0 .. 20", false},
        {"%%handler 1 (0 - 1)", "Range error, value outwith 0 .. 20", false},
        {"%%handler 1 'a' match (1) 1", "", false}, // custom numbers are free: compiles
        {"%%tokens 1 'a' 14 'c' 0", "Range error, value outwith 0 .. 13", false},
        {"%%tokens 1 'a' 'b' 14 0", "Range error, value outwith 0 .. 13", false},
        {"%%tokens 1 'a' (0 - 1) 'c' 0", "Range error, value outwith 0 .. 13", false},
        {"%%tokens 1 'a' match (1000)", "", false},
        {"%%handler 1 'a' match (99999) 0", "", false},
        // Errors of the objects filled pass with their own text.
        {"%%language contextstates (1) contextstates (2)", "Token value 2 re-specified in ContextState", false},
        {"%%language contextstates (1 1 [2])", "Token value 1 re-specified in ContextState", false},
        {"%%language tabcolumns = '9 5'", "Tab columns must be in order and unique", false},
        {"%%keys caUNDO ('A') caREDO ('A')", nullptr, false},
        {"%%kwTables forstate [1] endswith '' (1 is 'a') forstate [1 2] endswith '' (1 is 'b')",
         "Ambigious key table state definition", false},
        {"%%tokens 1 'z-a' 'b' 'c' 0", nullptr, false},
    };
    for (const Case &c : cases) {
        const auto error = errorOf(QString::fromUtf8(c.script));
        // The empty detail marks a script that has to compile. The pointer is tested first because
        // detail may be null.
        if (c.detail && !*c.detail) {
            EXPECT_FALSE(error) << c.script << ": " << (error ? error->message.toStdString() : "");
            continue;
        }
        ASSERT_TRUE(error) << c.script;
        // A null detail leaves the text open; the checks of the position below still apply.
        if (c.detail) {
            EXPECT_EQ(error->detail, QString::fromUtf8(c.detail)) << c.script;
        }
        EXPECT_EQ(error->positioned, c.positioned) << c.script << ": " << error->message.toStdString();
        if (c.positioned) {
            // Rebuilds the full message from its parts, so the line and column inside the text
            // must agree with those the error carries.
            EXPECT_EQ(error->message, QStringLiteral("** ERROR near line %1, Column %2: %3")
                                          .arg(error->line)
                                          .arg(error->column)
                                          .arg(error->detail))
                << c.script;
        } else {
            EXPECT_FALSE(error->message.contains(QStringLiteral("ERROR near line"))) << c.script;
        }
        if (c.line) {
            EXPECT_EQ(error->line, c.line) << c.script;
            EXPECT_EQ(error->column, c.column) << c.script;
        }
    }
}

TEST(SchemeCompilerErrors, DeepParenthesesAreAnErrorNotACrash)
{
    // A parser that recursed once for each of the 100000 parentheses could run out of stack. The
    // compiler has to give up earlier, with an ordinary error that carries a position.
    const QString deep = QStringLiteral("%%map ") + QString(100000, u'(') + u'1' + QString(100000, u')') +
                         QStringLiteral(" 1");
    const auto error = errorOf(deep);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->detail, QStringLiteral("Expression expected"));
    EXPECT_TRUE(error->positioned);

    // Ordinary nesting compiles.
    auto t = compile(QStringLiteral("%%map ") + QString(50, u'(') + u'3' + QString(50, u')') +
                     QStringLiteral(" 4"));
    // With 50 levels the expression still has the value 3 and works as the token of the map pair.
    EXPECT_EQ(t->Settings.GetTokenStyle(3), 4);
}

// ---- a compiled script at work ----

TEST(SchemeCompilerRun, CompiledScriptTokenizesASample)
{
    TSchemeTarget target;
    // The #define names are replaced by their numbers throughout the script. The word '//' yields
    // COMMENT, and the handler for that token then carries it on up to the line end.
    compileInto(target, lines({
        "#define IDENT 1",
        "#define NUM 2",
        "#define KW 3",
        "#define STR 4",
        "#define COMMENT 5",
        "%%language case = 0",
        "%%words 'if' '[^a-z0-9_]' KW  'else' '[^a-z0-9_]' KW",
        "%%handler COMMENT '[^\\n]' '\\n' 0",
        "%%words '//' '' COMMENT",
        "%%tokens",
        "IDENT __STD_IDENTIFIER",
        "NUM __STD_NUMBER",
        "STR '\"' '[^\"]' ? '\"' 1",
        "%%map KW 2 STR 3",
    }));
    TSchemeTokenizer tokenizer;
    // The tokenizer works on its own copy of the tables.
    tokenizer.Tables.Assign(target.Tables);
    // The keyword tables belong to the settings and not to the tables, so the tokenizer gets at
    // them through this callback. It holds target by reference, so target must outlive the
    // tokenizer.
    tokenizer.KeywordTableTrie = [&target] { return target.Settings.KeywordTrie(); };

    const QString sample = QStringLiteral("IF x1 \"a b\" 42 // note\rElse");
    struct Expected {
        int token;
        const char *text;
    };
    // A blank starts no token and comes back as token 0. The string keeps its closing quote
    // because its include flag is 1; the comment stops before the CR because its flag is 0. "IF"
    // and "Else" are keywords since case is 0.
    const Expected expected[] = {
        {3, "IF"}, {0, " "}, {1, "x1"}, {0, " "}, {4, "\"a b\""}, {0, " "}, {2, "42"},
        {0, " "}, {5, "// note"}, {0, "\r"}, {3, "Else"},
    };
    StringEdStream stream(sample);
    TTokenScan scan = tokenizer.StartFromToken(0);
    qint64 position = 0;
    for (const Expected &e : expected) {
        qint64 length = 0;
        const int token = tokenizer.NextToken(scan, nullptr, stream, length);
        EXPECT_EQ(sample.mid(position, length), QString::fromUtf8(e.text));
        EXPECT_EQ(token, e.token) << e.text;
        position += length;
        // The lengths must add up to the stream position, which shows that the tokens follow one
        // another without gap or overlap. Once they differ, later comparisons would mean nothing,
        // so the test stops.
        ASSERT_EQ(stream.GetCharPos(), position);
    }
    EXPECT_TRUE(stream.AtEnd());
    EXPECT_EQ(target.Settings.GetTokenStyle(3), 2);
}

TEST(SchemeCompilerRun, StatesSwitchTables)
{
    TSchemeTarget target;
    // Token 1 adds state 1 to the current states and token 3 takes it away, which switches the
    // table for state 1 on and off.
    compileInto(target, lines({
        "%%tokens",
        "1 '<' 'x' ? '' 0",
        "InState 1 ( 2 '[a-z]' '[a-z]' ? '[^a-z]' 0  3 '>' 'x' ? '' 0 )",
        "%%states 1 (+ 1) 3 (- 1)",
    }));
    TSchemeTokenizer tokenizer;
    tokenizer.Tables.Assign(target.Tables);
    const QString sample = QStringLiteral("<b>c");
    StringEdStream stream(sample);
    TTokenScan scan = tokenizer.StartFromToken(0);
    std::vector<int> tokens;
    // The loop ends only if every call moves the stream forward, even where no token matches.
    while (!stream.AtEnd()) {
        qint64 length = 0;
        tokens.push_back(tokenizer.NextToken(scan, nullptr, stream, length));
    }
    // "<" enters state 1, where letters are token 2 and ">" leaves it again.
    EXPECT_EQ(tokens, (std::vector<int>{1, 2, 3, 0}));
}

// ---- a failed compile ----

class CountingEditor : public TAttachedEditor {
public:
    void Invalidate() override { ++invalidated; }
    int invalidated = 0;
};

TEST(SchemeCompilerRun, FailedCompileLeavesTheTargetUnchanged)
{
    TSchemeTarget target;
    CountingEditor editor;
    // The attached editor is there to show that neither a failed nor a successful compile drops it
    // from the settings.
    target.Settings.AttachEditor(&editor);
    const TSM_Settings *settingsObject = &target.Settings;
    // Fills settings and tables with values that differ from those in the failing scripts, so
    // anything leaking from a failed compile would show.
    compileInto(target, QStringLiteral("%%language name = 'Good' startstate = 2 %%words 'if' '' 7 "
                                       "%%tokens 1 'a' 'b' 'c' 0 %%keys caUNDO ('U')"));
    const QByteArray before = settingsBytes(target.Settings);

    // Every section before the error has filled the scratch scheme.
    const char *failing[] = {
        "%%language name = 'Bad' startstate = 5 %%words 'else' '' 8 %%keys caREDO ('R') %%map 1 1 1",
        "%%language name = 'Bad' %%tokens 2 'x' 'y' 'z' 0 %%language indentstep = 99",
        "%%language name = 'Bad' %%words 'x'",
    };
    for (const char *script : failing) {
        // errorOf uses a target of its own and confirms that the script fails; the next line runs
        // it against the target under test.
        EXPECT_TRUE(errorOf(QString::fromUtf8(script))) << script;
        EXPECT_THROW(compileInto(target, QString::fromUtf8(script)), ESyntaxEditor) << script;
        EXPECT_EQ(settingsBytes(target.Settings), before) << script;
        EXPECT_EQ(target.Settings.LanguageName, QStringLiteral("Good"));
        // The snapshot covers only the settings, so the tables are checked one by one: start
        // states, words and character table.
        EXPECT_EQ(target.Tables.StartStates, set({0, 2}));
        ASSERT_EQ(target.Tables.Keywords.Definitions().size(), 1u);
        EXPECT_EQ(target.Tables.Keywords.Definitions()[0].Word, QStringLiteral("if"));
        EXPECT_TRUE(target.Tables.DefaultTable[u'a']);
        // x would come from token 2 of the second failing script, which was read before its error.
        EXPECT_FALSE(target.Tables.DefaultTable[u'x']);
    }
    // A successful compile replaces everything, into the same settings object.
    compileInto(target, QStringLiteral("%%language name = 'Next'"));
    EXPECT_EQ(&target.Settings, settingsObject);
    EXPECT_EQ(target.Settings.LanguageName, QStringLiteral("Next"));
    EXPECT_EQ(target.Settings.AttachedCount(), 1);
    EXPECT_EQ(target.Settings.Editors().size(), 1u);
    // The new script has neither words nor tokens, so those of the earlier scheme must be gone and
    // not merged in.
    EXPECT_TRUE(target.Tables.Keywords.Definitions().empty());
    EXPECT_FALSE(target.Tables.DefaultTable[u'a']);
    // editor is declared after target and so is destroyed first. Detaching it keeps the settings
    // from holding a pointer to a dead object.
    target.Settings.DetachMemo(&editor);
}

TEST(SchemeCompilerRun, CopiedTablesTokenizeAsTheOriginal)
{
    // Words of both letter-case modes, and groups that the tables register between
    // the words' end groups: a copy must keep every group id and each word's case.
    TSchemeTokenizer original;
    TSM_Settings settings;
    // The case key changes halfway, so 'If' is registered as case-sensitive and 'Else' and 'iF'
    // are not. The token entries in between add groups of their own between those of the words.
    QByteArray bytes = QByteArrayLiteral("%%language case = 1 %%words 'If' '[^a-z]' 1 "
                                         "%%tokens 2 '[x-z]' '[0-9]' 'q' 1 4 '[A-Z]' 'x' ? '[^A-Z]' 0 "
                                         "%%language case = 0 %%words 'Else' '[a]' 3 'iF' '' 5 [1]");
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // Compiles straight into the tables of the tokenizer, with the settings as a separate object.
    TSchemeCompiler(original.Tables, settings).Compile(buffer);
    TSchemeTokenizer copy;
    copy.Tables.Assign(original.Tables);

    // No tokens are written down for these samples: what counts is that both tokenizers agree.
    // "elsea" has the a that the word's end group asks for and "elseb" does not; "x5q" reaches the
    // closing q of token 2 and "y55" never does.
    const char *samples[] = {"If", "if", "IF", "iF", "elsea", "ELSEa", "elseb", "x5q", "y55", "Ab", "z"};
    for (const char *sample : samples) {
        const QString text = QString::fromUtf8(sample);
        StringEdStream a(text);
        StringEdStream b(text);
        TTokenScan scanA = original.StartFromToken(0);
        TTokenScan scanB = copy.StartFromToken(0);
        while (!a.AtEnd()) {
            qint64 lengthA = 0;
            qint64 lengthB = 0;
            EXPECT_EQ(copy.NextToken(scanB, nullptr, b, lengthB), original.NextToken(scanA, nullptr, a, lengthA))
                << sample;
            EXPECT_EQ(lengthB, lengthA) << sample;
            // Only the first stream controls the loop, so the comparison makes sense only while
            // both stand at the same place.
            ASSERT_EQ(b.GetCharPos(), a.GetCharPos()) << sample;
        }
    }
    ASSERT_TRUE(copy.Tables.DefaultTable[u'x']);
    // Groups are referred to by id, so equal ids together with an equal group count show that the
    // copy did not renumber them.
    EXPECT_EQ(copy.Tables.DefaultTable[u'x']->BodyPart.Group, original.Tables.DefaultTable[u'x']->BodyPart.Group);
    EXPECT_EQ(copy.Tables.Keywords.Groups().Count(), original.Tables.Keywords.Groups().Count());
    // The last case key in the script was 0, and that final value is copied too.
    EXPECT_EQ(copy.Tables.LanguageCase, 0);
}

// ---- script files ----

TEST(SchemeCompilerFiles, ScriptFileWithIncludes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The file is closed when the lambda returns, so its content is on disk before a compile reads
    // it. A failed ASSERT_TRUE leaves only the lambda, not the test.
    auto write = [&dir](const char *name, const char *text) {
        QFile file(dir.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    write("colours.h", "#define KWCOLOUR clRed\r");
    write("scheme.txt", "#include <colours.h>\r%%effects 1 [] KWCOLOUR clWhite\r");

    TSchemeTarget target;
    TSchemeCompiler compiler(target);
    // No script name has been set yet. That gives false and no exception, as does the missing file
    // after it.
    EXPECT_FALSE(compiler.CompileScriptFile());
    compiler.Script = dir.filePath(QStringLiteral("missing.txt"));
    EXPECT_FALSE(compiler.CompileScriptFile());
    EXPECT_FALSE(target.Settings.GetStyle(1).Defined);

    compiler.Script = dir.filePath(QStringLiteral("scheme.txt"));
    EXPECT_TRUE(compiler.CompileScriptFile());
    // The include is found beside the script, since IncludeFolder has not been set.
    EXPECT_EQ(target.Settings.GetStyle(1).Foreground, 255);

    // Another include folder than the script's own.
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    QFile moved(other.filePath(QStringLiteral("colours.h")));
    ASSERT_TRUE(moved.open(QIODevice::WriteOnly));
    moved.write("#define KWCOLOUR clBlue\r");
    // Closing writes out what is still buffered; the compile below reads the file by its name.
    moved.close();
    compiler.IncludeFolder = other.path();
    EXPECT_TRUE(compiler.CompileScriptFile());
    // clBlue shows that IncludeFolder goes before the script's own folder, where a colours.h with
    // clRed still lies.
    EXPECT_EQ(target.Settings.GetStyle(1).Foreground, 16711680);

    // A script or an include that is no file of a script's size is refused at
    // once, never waited on or read whole.
    for (const THostileFile &file : MakeHostileFiles(dir.filePath(QStringLiteral("hostile")), QStringLiteral("s"), ".txt")) {
        SCOPED_TRACE(file.Kind);
        compiler.Script = file.Name;
        // A script that is too large raises an error, while the other kinds count as a script that
        // cannot be opened and give false.
        if (file.Large)
            EXPECT_THROW(compiler.CompileScriptFile(), ESyntaxEditor);
        else
            EXPECT_FALSE(compiler.CompileScriptFile());
        // Every round writes the same file again, so Truncate has to clear the include line of the
        // round before.
        QFile including(dir.filePath(QStringLiteral("including.txt")));
        ASSERT_TRUE(including.open(QIODevice::WriteOnly | QIODevice::Truncate));
        including.write("#include \"" + QFile::encodeName(file.Name) + "\"\r%%effects 1 [] clRed clWhite\r");
        including.close();
        compiler.Script = including.fileName();
        // As an include, each kind raises an error, because by then a script is being compiled.
        EXPECT_THROW(compiler.CompileScriptFile(), ESyntaxEditor);
    }
}

TEST(SchemeCompilerFiles, CommandLineTool)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkdir(QStringLiteral("inc"));
    auto write = [&dir](const QString &name, const QByteArray &text) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    // names.h lies only in the inc folder, so good.txt compiles only when -I points there.
    write(QStringLiteral("inc/names.h"), "#define LANG 'Included'\r");
    write(QStringLiteral("good.txt"), "#include <names.h>\r%%language name = LANG\r");
    write(QStringLiteral("bad.txt"), "%%language\r  name = 12\r");

    struct Case {
        QStringList arguments;
        int exitCode;
        const char *stderrHolds;
    };
    const Case cases[] = {
        {{QStringLiteral("-I"), dir.filePath(QStringLiteral("inc")), dir.filePath(QStringLiteral("good.txt"))}, 0, ""},
        // Without -I, includes resolve against the script's own folder.
        {{dir.filePath(QStringLiteral("good.txt"))}, 1, "Unable to open #include file <"},
        {{dir.filePath(QStringLiteral("bad.txt"))}, 1, "** ERROR near line 2, Column 12: String value expected"},
        {{dir.filePath(QStringLiteral("missing.txt"))}, 2, "no such file"},
        {{}, 2, "usage"},
    };
    for (const Case &c : cases) {
        QProcess tool;
        // ORV_SCHEMEC has to expand to a string literal, as QStringLiteral accepts nothing else.
        tool.start(QStringLiteral(ORV_SCHEMEC), c.arguments);
        // The limit of 30 seconds turns a tool that hangs or does not start into a failed test.
        ASSERT_TRUE(tool.waitForFinished(30000));
        const QString errors = QString::fromUtf8(tool.readAllStandardError());
        // Makes sure the tool ended by itself, since the exit code means nothing after a crash.
        EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(tool.exitCode(), c.exitCode) << c.arguments.join(u' ').toStdString() << errors.toStdString();
        EXPECT_TRUE(errors.contains(QString::fromUtf8(c.stderrHolds))) << errors.toStdString();
    }

    // With -o the compiled form is written, and reads back as the scheme compiled.
    const QString out = dir.filePath(QStringLiteral("good.bin"));
    QProcess tool;
    tool.start(QStringLiteral(ORV_SCHEMEC), {QStringLiteral("-I"), dir.filePath(QStringLiteral("inc")),
                                             QStringLiteral("-o"), out, dir.filePath(QStringLiteral("good.txt"))});
    ASSERT_TRUE(tool.waitForFinished(30000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    QFile compiled(out);
    ASSERT_TRUE(compiled.open(QIODevice::ReadOnly));
    TSchemeTarget read;
    ReadParserData(compiled, read.Tables, read.Settings, TParserDataContext{});
    // The name was defined in the included header, so it has come through the include, the
    // compile, the writing and the reading back.
    EXPECT_EQ(read.Settings.LanguageName, QStringLiteral("Included"));

    // An output the tool cannot write is reported with exit code 3.
    QProcess refused;
    // The output path treats the regular file good.txt as a folder, so it cannot be created
    // whatever rights the user has.
    refused.start(QStringLiteral(ORV_SCHEMEC), {QStringLiteral("-I"), dir.filePath(QStringLiteral("inc")),
                                                QStringLiteral("-o"), dir.filePath(QStringLiteral("good.txt/x.bin")),
                                                dir.filePath(QStringLiteral("good.txt"))});
    ASSERT_TRUE(refused.waitForFinished(30000));
    EXPECT_EQ(refused.exitCode(), 3);
}

} // namespace
