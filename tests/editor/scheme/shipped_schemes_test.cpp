/*
 * Loads the four schemes built into the editor and checks them from two sides: what they hold, and
 * what they do to text. The tests of content compare counts, states, settings, styles and key maps
 * with tables written out here. The tests of behaviour run a loaded tokenizer over sample texts
 * and compare its output with golden runs, or compare a quicker way of reading or rescanning with
 * a plain full one. TShipped is the common entry point, and TScannedText adds an editor core whose
 * rows store the colours. A change to a shipped scheme has to be carried into the matching table,
 * list or golden case.
 */
#include "editor/scheme/shipped/shipped_schemes.h"

#include "editor/scheme/compiled_scheme.h"
#include "editor/text/edit_core.h"
#include "editor/text/edit_streams.h"
#include "editor/text/syntax_editor_error.h"
#include "editor/scheme/highlight_scan.h"
#include "editor/scheme/scheme_settings.h"
#include "editor/scheme/tokenizer.h"
#include "platform/key_table.h"
#include "platform/win_colors.h"

#include "tests/editor/edit_test_support.h"
#include "tests/editor/row_styles.h"
#include "tests/editor/string_ed_stream.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QtEndian>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <tuple>
#include <vector>

namespace {

// A shipped scheme read back from its embedded compiled form.
struct TShipped {
    // Its Tables start out empty of the scheme and are filled by the constructor's load, so the
    // tokenizer is ready for use only once that call has returned.
    TSchemeTokenizer Tokenizer;
    TSM_Settings Settings;

    // The load writes into both members, which exist by the time the body runs. An unknown name
    // throws ESyntaxEditor, so a misspelt name ends the test with an exception and not with an
    // empty scheme.
    explicit TShipped(const QString &name) { LoadShippedScheme(name, Tokenizer.Tables, Settings); }
    const TTokenizerTables &Tables() const { return Tokenizer.Tables; }
};

// Turns a byte set into a list that can be compared and printed. The values come out in ascending
// order, so the lists written in the table below have to be ascending too.
std::vector<int> membersOf(const TByteSet &set)
{
    std::vector<int> members;
    // The counter is an int because a quint8 would wrap from 255 to 0 and the loop would never
    // end.
    for (int v = 0; v < 256; ++v)
        if (set.Has(quint8(v)))
            members.push_back(v);
    return members;
}

// ---- the compiled schemes against the table of the four schemes

struct TSchemeRow {
    // The name the scheme is loaded by. Case counts: "htmlparser" is expected to find nothing.
    const char *Component;
    const char *Language;
    const char *FontName;
    int FontSize;
    // Compared as one number, so a single option bit switched on or off in the scheme fails the
    // row.
    quint32 Options;
    const char *GutterFontName;
    int GutterFontSize;
    // The number of keyword definitions over all token values, not the number of one kind of word;
    // the counts per token are checked further down.
    int Keywords;
    bool CaseSensitive;
    // The union that statesUsed collects, which takes in start states and also states that are
    // only ever removed.
    std::vector<int> States;
    // The states that have a character table of their own. JavaScript and plain text have none and
    // work from the default table alone.
    std::vector<int> StatesWithTables;
    std::vector<int> StartStates;
    // The token values after which a scan may restart. Value 0 is missing for HTML and plain text,
    // which matters where a test tries each restart value.
    std::vector<int> AnchorSet;
};

const std::vector<TSchemeRow> &schemeRows()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The order of the rows counts as well, since the list of shipped names is compared
    // with it position by position.
    static const std::vector<TSchemeRow> rows = {
        // State 8, the rest of a line comment in a script, lets the end tag end the script;
        // HTML text, a tag, a script and its line comment restart at their own tokens.
        {"HTMLParser", "HTML / JS / VBS", "Courier New", 10, 0x3FCDBF0, "Courier New", 7, 236, false,
         {0, 2, 3, 4, 5, 6, 7, 8, 10, 50, 52, 53}, {2, 3, 4, 5, 6, 7, 8, 50, 52, 53}, {0},
         {1, 2, 5, 7, 16, 30, 31, 34, 36, 37, 38, 39, 41, 43, 44}},
        {"JavascriptParser", "JavaScript", "Courier New", 8, 0x407DBF0, "MS Sans Serif", 8, 178, true,
         {0}, {}, {0}, {0}},
        {"PerlParser", "Perl", "Courier New", 10, 0x3FFDBF0, "MS Sans Serif", 8, 285, true,
         {0, 100, 101, 102}, {101, 102}, {0, 102}, {0}},
        {"PlainTextParser", "Plain text", "Courier New", 8, 0x3FEDBF0, "MS Sans Serif", 8, 1, false,
         {0}, {}, {0}, {1}},
    };
    return rows;
}

// Every state a word, a character table or a state change names.
TByteSet statesUsed(const TTokenizerTables &t)
{
    // Begins with a copy of the start states, so a state that no word or table mentions is still
    // counted when a scan begins in it.
    TByteSet states = t.StartStates;
    for (const auto &definition : t.Keywords.Definitions())
        states.Unite(definition.Style.States);
    // Adds the valid states of each filled entry in a table of 256 characters. Entries are
    // optional, and a character without a definition adds nothing.
    auto addTable = [&states](const std::array<std::optional<TTokenDefinition>, 256> &table) {
        for (const auto &entry : table)
            if (entry)
                states.Unite(entry->ValidStates);
    };
    addTable(t.DefaultTable);
    // Only some states own a table, so the pointer has to be tested before it is followed.
    for (const auto &table : t.StateTables)
        if (table)
            addTable(table->Definitions);
    for (const auto &record : t.TokenRecords)
        if (record) {
            // Both halves of a state change count. A state that is only removed would otherwise be
            // missing from the result, and a slip in a record's Remove set would go unseen.
            states.Unite(record->Add);
            states.Unite(record->Remove);
        }
    return states;
}

TEST(ShippedSchemes, NamesGiveTheirCompiledFormsAndNothingElse)
{
    // Taken from the rows in their order, so a scheme that is added, dropped or moved fails here
    // first.
    QStringList expected;
    for (const TSchemeRow &row : schemeRows())
        expected << QString::fromLatin1(row.Component);
    EXPECT_EQ(ShippedSchemeNames(), expected);
    for (const QString &name : expected) {
        const QByteArray data = ShippedSchemeData(name);
        // Checked before the read below, which takes two bytes from the start of the data and
        // would run past the end of an empty array.
        ASSERT_GE(data.size(), 6) << name.toStdString();
        // The table version leads the compiled form.
        EXPECT_EQ(qFromLittleEndian<quint16>(data.constData()), 51) << name.toStdString();
    }
    // The lookup is exact: a name in the wrong case and a null name both give empty data and no
    // exception. Loading an unknown name, a few lines on, has to throw instead.
    EXPECT_TRUE(ShippedSchemeData(QStringLiteral("htmlparser")).isEmpty());
    EXPECT_TRUE(ShippedSchemeData(QString()).isEmpty());
    TTokenizerTables tables;
    TSM_Settings settings;
    EXPECT_THROW(LoadShippedScheme(QStringLiteral("NoSuchParser"), tables, settings), ESyntaxEditor);
}

// Writes the loaded tables and settings out as a compiled form in memory, so that two schemes can
// be compared byte for byte without an equality for each type.
QByteArray writtenForm(TShipped &scheme, const QString &name)
{
    QByteArray written;
    // QBuffer writes straight into the array it is given, so the bytes are complete without
    // closing it. The array is declared first and therefore outlives the buffer.
    QBuffer out(&written);
    out.open(QIODevice::WriteOnly);
    WriteParserData(out, scheme.Tables(), scheme.Settings, name);
    return written;
}

// A shipped scheme read back and written again reads back to the same tables: its
// second writing equals its first. (The first differs from the embedded bytes only in
// the context states, which read back empty where they equalled the start states.)
TEST(ShippedSchemes, ReadingBackLosesNothing)
{
    for (const QString &name : ShippedSchemeNames()) {
        SCOPED_TRACE(name.toStdString());
        TShipped first(name);
        const QByteArray once = writtenForm(first, name);
        // This scheme already holds the embedded form when the written one is read over it, so
        // entries that were added twice would also show up as a different second writing.
        TShipped second(name);
        // QBuffer needs an array it may change, and the copy leaves the first writing untouched
        // for the comparison.
        QByteArray copy = once;
        QBuffer in(&copy);
        in.open(QIODevice::ReadOnly);
        TParserDataContext context;
        context.Name = name;
        ReadParserData(in, second.Tokenizer.Tables, second.Settings, context);
        // The bytes are compared with the first writing and not with the embedded data, because
        // the first writing may differ from the embedded form in the context states.
        EXPECT_EQ(writtenForm(second, name), once);
    }
}

// The code templates of each scheme, in the list's order.
QStringList shippedTemplates(const char *component)
{
    // The comparison is made on lists, so the order of the names counts. A component without
    // templates, here the plain text one, falls through to the empty list at the end.
    const QString name = QString::fromLatin1(component);
    if (name == QLatin1String("HTMLParser"))
        return {"a", "form", "html5", "img", "link", "meta", "ol", "script", "table", "ul"};
    if (name == QLatin1String("JavascriptParser"))
        return {"arrow", "class", "for", "forof", "function", "if", "ifelse", "listener", "switch", "try"};
    if (name == QLatin1String("PerlParser"))
        return {"cgi", "foreach", "if", "open", "sub", "while"};
    return {};
}

TEST(ShippedSchemes, EachSchemeHoldsItsRowOfTheTable)
{
    for (const TSchemeRow &row : schemeRows()) {
        SCOPED_TRACE(row.Component);
        // Loaded afresh for each row, so nothing carries over from one scheme to the next.
        TShipped scheme(QString::fromLatin1(row.Component));
        const TSM_Settings &s = scheme.Settings;
        const TTokenizerTables &t = scheme.Tables();
        EXPECT_EQ(s.LanguageName, QString::fromLatin1(row.Language));
        EXPECT_EQ(s.FontName, QString::fromLatin1(row.FontName));
        EXPECT_EQ(s.FontSize, row.FontSize);
        EXPECT_EQ(s.Options, row.Options);
        EXPECT_EQ(s.GutterFont().Name(), QString::fromLatin1(row.GutterFontName));
        EXPECT_EQ(s.GutterFont().Size(), row.GutterFontSize);
        EXPECT_EQ(s.GutterFont().Color(), orv::clWindowText);
        EXPECT_EQ(s.GutterFont().Style(), 0);
        // Cast to int because the table holds plain ints, which avoids comparing signed with
        // unsigned values.
        EXPECT_EQ(int(t.Keywords.Definitions().size()), row.Keywords);
        EXPECT_EQ(t.Keywords.CaseSensitive(), row.CaseSensitive);
        // Compares the states the tables really mention with the written list. For Perl that gives
        // 0, 100, 101 and 102, of which only 101 and 102 have tables of their own and only 0 and
        // 102 are start states.
        EXPECT_EQ(membersOf(statesUsed(t)), row.States);
        EXPECT_EQ(membersOf(t.StatesWithTables), row.StatesWithTables);
        EXPECT_EQ(membersOf(t.StartStates), row.StartStates);
        EXPECT_EQ(membersOf(t.AnchorSet), row.AnchorSet);
    }
}

// Holds what does not differ between the schemes, so these values are written once here and not
// repeated in each row of the table.
TEST(ShippedSchemes, AllFourShareTheCommonSettings)
{
    for (const TSchemeRow &row : schemeRows()) {
        SCOPED_TRACE(row.Component);
        TShipped scheme(QString::fromLatin1(row.Component));
        TSM_Settings &s = scheme.Settings;
        const TTokenizerTables &t = scheme.Tables();
        EXPECT_EQ(s.WrapOverride, QStringLiteral(">|:"));
        EXPECT_EQ(s.MarginWidth, 2);
        EXPECT_EQ(s.RightMargin, 80);
        EXPECT_EQ(s.WrapColumn, 0);
        EXPECT_EQ(s.GutterWidth, 34);
        EXPECT_EQ(s.IndentStep, 1);
        EXPECT_EQ(s.TabDefault, 4);
        // The value -1 is expected in each of the TabColumnCount places, so a single tab column
        // set in a scheme is enough to fail. The column number is added to the message.
        for (int n = 0; n < TSM_Settings::TabColumnCount; ++n)
            EXPECT_EQ(s.GetTabColumn(n), -1) << n;
        EXPECT_EQ(s.MarginColor, orv::TColor(0xFFFFFF));
        EXPECT_EQ(s.GutterColor, orv::clBtnFace);
        EXPECT_EQ(s.SelTextColor, orv::TColor(0xFFFFFF));
        EXPECT_EQ(s.SelTextBack, orv::TColor(0x800000));
        // The four values are added up so that one check covers them together; a sum other than
        // zero means that at least one is set.
        EXPECT_EQ(s.MarginDefault + s.SelTextDefault + s.SelBackDefault + s.GutterDefault, 0);
        EXPECT_TRUE(s.KeywordTables().empty());
        QStringList templates;
        // Collects the names in the order the list holds them, and that order is part of what is
        // compared.
        for (const auto &word : s.CodeTemplates().HotWords())
            templates << word->Name;
        EXPECT_EQ(templates, shippedTemplates(row.Component));
        EXPECT_TRUE(s.AutoReplace().HotWords().empty());
        EXPECT_EQ(s.CodeTemplates().HotKey, orv::TShortCut(orv::scCtrl | 'J'));
        // The doubled backslashes are C++ escapes. The text itself holds \{Return}, \{Tab} and
        // \{Space}, which follow the punctuation characters.
        EXPECT_EQ(s.AutoReplace().TriggerText(), QStringLiteral(";,:.=()[]\\{Return}\\{Tab}\\{Space}"));
        // The records are optional, one place for each possible token value. Empty places are
        // skipped before the record is followed.
        for (int token = 0; token < 256; ++token) {
            if (!t.TokenRecords[size_t(token)])
                continue;
            EXPECT_EQ(t.TokenRecords[size_t(token)]->Container, 0) << token;
        }
        EXPECT_TRUE(t.BoundStates.IsEmpty());
        EXPECT_EQ(t.NeedsCustomParse, 0);
        EXPECT_FALSE(s.HasHotspots());
    }
}

TEST(ShippedSchemes, OnlyThePerlEscapeUsesTheStateStack)
{
    for (const TSchemeRow &row : schemeRows()) {
        SCOPED_TRACE(row.Component);
        TShipped scheme(QString::fromLatin1(row.Component));
        // Gathers only the tokens whose flags are not zero, so a record without flags leaves no
        // entry and the whole map can be compared at once.
        std::map<int, int> flags;
        for (int token = 0; token < 256; ++token)
            if (const auto &record = scheme.Tables().TokenRecords[size_t(token)]; record && record->StackFlags)
                flags[token] = record->StackFlags;
        // Perl is expected to have exactly one pair: token 19 pushes the states and token 20 pops
        // them. The other schemes give an empty map. Comparing whole maps also catches a third
        // token that gains a flag, or one half of the pair going missing.
        const std::map<int, int> expected = QLatin1String(row.Component) == QLatin1String("PerlParser")
                                                ? std::map<int, int>{{19, TTokenRecord::PushBefore},
                                                                     {20, TTokenRecord::PopBefore}}
                                                : std::map<int, int>{};
        EXPECT_EQ(flags, expected);
    }
}

// The words of each token value, counted.
std::map<int, int> wordsPerToken(const TTokenizerTables &t)
{
    // A token value without words gets no entry here, because a counter is only created by its
    // first word.
    std::map<int, int> counts;
    for (const auto &definition : t.Keywords.Definitions())
        ++counts[int(definition.Style.Token)];
    return counts;
}

TEST(ShippedSchemes, WordListsHoldTheirCounts)
{
    struct Case {
        const char *Component;
        int Token;
        int Words;
    };
    // Script words are counted twice over: 53, 42 and 80 belong to tokens 30, 38 and 39 in HTML
    // and to tokens 1, 9 and 10 in JavaScript. The lists need not cover a whole scheme. For
    // JavaScript they add up to 175 of the 178 words in its row, and for Perl to 259 of 285.
    const Case cases[] = {
        // script in the HTML scheme: keywords, operators, methods and properties
        {"HTMLParser", 30, 53}, {"HTMLParser", 38, 42}, {"HTMLParser", 39, 80},
        // the 20 table tags
        {"HTMLParser", 61, 20},
        {"JavascriptParser", 1, 53}, {"JavascriptParser", 9, 42}, {"JavascriptParser", 10, 80},
        // reserved words and functions, operators, separators
        {"PerlParser", 12, 209}, {"PerlParser", 7, 43}, {"PerlParser", 11, 7},
        {"PlainTextParser", 3, 1},
    };
    for (const Case &c : cases) {
        TShipped scheme(QString::fromLatin1(c.Component));
        // Indexing with [] gives 0 for a token that has no words, so a vanished list shows up as a
        // count that differs and not as a crash.
        EXPECT_EQ(wordsPerToken(scheme.Tables())[c.Token], c.Words) << c.Component << " token " << c.Token;
    }
}

// ---- styles and key maps

struct TStyleRow {
    // Compared with the scheme only for editable styles. In the list of other styles the name
    // serves just to label a failure.
    const char *Name;
    // The index the style is stored under, from 0 to 255. It has nothing to do with the position
    // in the list of editable styles.
    int Style;
    quint8 FontStyle;
    orv::TColor Foreground;
    orv::TColor Background;
    // These two flags are checked apart from the colours, so a row gives the stored colour even
    // where the flag says the default applies.
    bool DefaultForeground;
    bool DefaultBackground;
};

// Red sits in the lowest byte and blue in the highest, the reverse of the order used in HTML. So
// clRed is 0x0000FF, clBlue is 0xFF0000, and clMaroon is half red at 0x000080.
constexpr orv::TColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080,
                      clNavy = 0x800000, clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080,
                      clRed = 0x0000FF, clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clYellow = 0x00FFFF,
                      clWhite = 0xFFFFFF;

// Checks a scheme's styles completely. The rows in editable must match the user's list by name,
// index and position, the rows in others must be defined without being in that list, and each
// index named in neither must be undefined. A style added to a scheme therefore fails until it is
// entered here.
void expectStyles(const char *component, const std::vector<TStyleRow> &editable,
                  const std::vector<TStyleRow> &others)
{
    SCOPED_TRACE(component);
    TShipped scheme(QString::fromLatin1(component));
    TSM_Settings &s = scheme.Settings;
    for (size_t n = 0; n < editable.size(); ++n) {
        // Editable styles are numbered from 1 while the vector counts from 0, so row 0 is compared
        // with entry 1.
        const TEditableStyle entry = s.GetEditableStyle(int(n) + 1);
        EXPECT_EQ(entry.Name, QString::fromLatin1(editable[n].Name)) << n + 1;
        EXPECT_EQ(entry.StyleIndex, editable[n].Style) << editable[n].Name;
    }
    // Asking for one entry past the last has to give an empty name. This pins the length of the
    // list, as the loop above would not notice an extra entry.
    EXPECT_TRUE(s.GetEditableStyle(int(editable.size()) + 1).Name.isEmpty());
    std::set<int> defined;
    // Goes through the two lists by pointer, so both get the same checks without either vector
    // being copied.
    for (const std::vector<TStyleRow> *rows : {&editable, &others})
        for (const TStyleRow &row : *rows) {
            SCOPED_TRACE(row.Name);
            const TStyleRecord style = s.GetStyle(row.Style);
            // Remembers the index for the sweep below, which expects everything that is not in
            // this set to be undefined.
            defined.insert(row.Style);
            EXPECT_EQ(style.Defined, 1);
            EXPECT_EQ(style.FontStyle, row.FontStyle);
            EXPECT_EQ(style.Foreground, row.Foreground);
            EXPECT_EQ(style.Background, row.Background);
            EXPECT_EQ(style.DefaultForeground, row.DefaultForeground ? 1 : 0);
            EXPECT_EQ(style.DefaultBackground, row.DefaultBackground ? 1 : 0);
            EXPECT_EQ(style.Hotspot, 0);
        }
    // Covers the indexes that no row names. Without this sweep a stray style left defined in a
    // scheme would go unnoticed.
    for (int index = 0; index < 256; ++index) {
        if (!defined.count(index)) {
            EXPECT_EQ(s.GetStyle(index).Defined, 0) << "style " << index;
        }
    }
}

TEST(ShippedSchemes, HtmlStylesAreTheTwentySevenOfTheTable)
{
    // Short names for the font style bits, which keep the rows below narrow enough to read as a
    // table. A style that is not emphasised has 0 in that column.
    const quint8 B = fsBold, I = fsItalic;
    expectStyles("HTMLParser",
                 {{"Default Text", 0, 0, clBlack, clWhite, false, false},
                  {"HTML Tags", 4, 0, clNavy, clWhite, false, true},
                  {"HTML Attributes", 7, 0, clBlue, clWhite, false, true},
                  {"Comments", 12, I, clGray, clWhite, false, true},
                  {"Strings", 2, 0, clBlue, clWhite, false, true},
                  {"Numbers", 1, 0, clBlue, clWhite, false, true},
                  {"HTML Anchor Tags", 50, 0, clGreen, clWhite, false, true},
                  {"HTML Image Tags", 70, 0, clPurple, clWhite, false, true},
                  {"HTML Table Tags", 60, 0, clTeal, clWhite, false, true},
                  {"Script Tags", 9, 0, clMaroon, clWhite, false, true},
                  {"HTML Style Tags", 120, 0, clPurple, clWhite, false, true},
                  {"SSI Tags", 107, 0, clOlive, clWhite, false, true},
                  {"ESI Tags", 53, 0, clOlive, clWhite, false, true},
                  {"Zope DTML Tags", 57, 0, clOlive, clWhite, false, true},
                  {"Microsoft ASP Tags", 104, 0, clBlack, clYellow, true, false},
                  {"Webplus Tags", 56, 0, clOlive, clWhite, false, true},
                  {"Allaire Cold Fusion Tags", 80, 0, clMaroon, clWhite, false, true},
                  {"Punctuation { } ; :", 150, B, clNavy, clWhite, false, true},
                  {"JavaScript Keywords", 30, B, clNavy, clWhite, false, true},
                  {"JavaScript Methods", 39, B, clBlack, clWhite, true, true},
                  {"JavaScript Symbols", 38, 0, clBlue, clWhite, false, true},
                  {"JavaScript Strings", 34, I, clBlack, clWhite, true, true},
                  {"JavaScript Identifiers", 36, 0, clBlack, clWhite, true, true},
                  {"JavaScript Numbers", 37, 0, clFuchsia, clWhite, false, true},
                  {"StyleSheet Selectors", 131, 0, clFuchsia, clWhite, false, true},
                  {"StyleSheet Properties", 133, 0, clNavy, clWhite, false, true},
                  {"StyleSheet Values", 134, 0, clRed, clWhite, false, true}},
                 {});
    // A token value that names a style is shown in that style.
    TShipped html(QStringLiteral("HTMLParser"));
    // Runs over the same 27 entries as the list above, so the bound has to follow that list. For
    // each style the token value equal to its index must lead back to it: token 60 is shown in
    // style 60.
    for (int n = 1; n <= 27; ++n) {
        const int style = html.Settings.GetEditableStyle(n).StyleIndex;
        EXPECT_EQ(html.Settings.GetTokenStyle(style), style);
    }
}

TEST(ShippedSchemes, JavascriptPerlAndPlainTextStyles)
{
    const quint8 B = fsBold, I = fsItalic, U = fsUnderline;
    // JavaScript's default style is 30, not 0, and the golden case for this scheme shows its
    // spaces in 30. Style 0 is defined as well but not offered for editing, which is why it stands
    // in the second list.
    expectStyles("JavascriptParser",
                 {{"JS Default", 30, 0, clBlack, clWhite, false, false},
                  {"JS Comments", 2, I, clGray, clWhite, false, false},
                  {"JavaScript Keywords", 1, B, clGreen, clWhite, false, false},
                  {"JavaScript Methods", 10, B, clBlack, clWhite, false, false},
                  {"JavaScript Symbols", 9, B, clBlack, clWhite, false, false},
                  {"JavaScript Strings", 5, I, clGreen, clWhite, false, false},
                  {"JavaScript Identifiers", 7, U, clBlack, clWhite, false, false},
                  {"JavaScript Numbers", 8, 0, clMaroon, clWhite, false, false}},
                 {{"style 0", 0, 0, clBlack, clWhite, false, false}});
    expectStyles("PerlParser",
                 {{"Perl reserved words", 12, B, clBlack, clWhite, false, false},
                  {"Perl operators", 7, 0, clOlive, clWhite, false, false},
                  {"Perl strings", 21, 0, clBlue, clWhite, false, false},
                  {"Perl variables", 14, 0, clNavy, clWhite, false, false},
                  {"Perl variables in DQs", 15, 0, clNavy, clWhite, false, false},
                  {"Perl comments", 10, 0, clGreen, clWhite, false, false},
                  {"Perl numbers", 5, 0, clRed, clWhite, false, false},
                  {"Perl misc", 11, 0, clMaroon, clWhite, false, false},
                  {"Perl Default", 0, 0, clBlack, clWhite, false, false}},
                 {{"style 19", 19, 0, clFuchsia, clWhite, false, false}});
    expectStyles("PlainTextParser", {{"Default", 0, 0, clBlack, clWhite, false, false}},
                 {{"style 3", 3, 0, clNavy, clWhite, false, false}});
}

TEST(ShippedSchemes, ExampleTexts)
{
    TShipped html(QStringLiteral("HTMLParser"));
    // Lines in the example text end with a carriage return alone, as they do in the sample texts
    // of the later tests.
    const QStringList lines = html.Settings.ExampleText.split(u'\r');
    ASSERT_EQ(lines.size(), 9);
    const char *const starts[] = {"<!--", "<td>", "<cf", "<img", "<%", "<script", "function", "</script", "<style"};
    for (int n = 0; n < 9; ++n)
        EXPECT_TRUE(lines[n].startsWith(QLatin1String(starts[n]))) << lines[n].toStdString();
    EXPECT_TRUE(lines[1].contains(QLatin1String("<a ")) && lines[1].contains(u'&'));
    EXPECT_TRUE(lines[3].contains(QLatin1String("=120")));
    EXPECT_TRUE(lines[6].contains(u'"'));
    // The temporary scheme lives until the end of the whole statement, so its example text can be
    // read directly without a named variable.
    EXPECT_TRUE(TShipped(QStringLiteral("JavascriptParser")).Settings.ExampleText.isEmpty());
    EXPECT_TRUE(TShipped(QStringLiteral("PerlParser")).Settings.ExampleText.isEmpty());
    EXPECT_EQ(TShipped(QStringLiteral("PlainTextParser")).Settings.ExampleText, QStringLiteral("Plain text"));
}

using TBindingKey = std::tuple<int, int, int>;

// Reduces a key map to a set of first key, second key and command. The order in which a scheme
// lists its bindings then makes no difference, and a binding listed twice counts once. The second
// key is 0 for a binding that takes a single stroke.
std::set<TBindingKey> bindingsOf(const TSM_Settings &settings)
{
    std::set<TBindingKey> bindings;
    for (const auto &b : settings.KeyMap().Bindings())
        bindings.insert({b.First, b.Second, b.Command});
    return bindings;
}

// Commands 0 to 11 on the caret keys, alone and with Ctrl.
std::set<TBindingKey> caretBindings()
{
    enum { BACK = 8, PGUP = 33, PGDN = 34, END = 35, HOME = 36, LEFT = 37, UP = 38, RIGHT = 39, DOWN = 40 };
    // The modifier is a bit joined to the key code with an or, so Ctrl+Home is one value in the
    // first place of the triple.
    const int ctrl = orv::scCtrl;
    // Moving with Ctrl uses a second block of commands: the plain Left key gives command 0 and
    // Ctrl+Left command 8.
    return {{LEFT, 0, 0},         {RIGHT, 0, 1},         {HOME, 0, 2},         {END, 0, 3},
            {UP, 0, 4},           {DOWN, 0, 5},          {PGUP, 0, 6},         {PGDN, 0, 7},
            {ctrl | LEFT, 0, 8},  {ctrl | RIGHT, 0, 9},  {ctrl | HOME, 0, 10}, {ctrl | END, 0, 11}};
}

TEST(ShippedSchemes, KeyMaps)
{
    enum { BACK = 8, INS = 45, DEL = 46 };
    const int ctrl = orv::scCtrl, shift = orv::scShift;
    std::set<TBindingKey> main = caretBindings();
    // The three keys that main adds to the caret keys without a modifier. Plain text binds the
    // same three to the same commands.
    main.insert({{DEL, 0, 15}, {BACK, 0, 16}, {INS, 0, 19}});
    // Digits with Ctrl and Shift give commands 20 to 29, and digits with Ctrl alone 30 to 39. For
    // n = 3 that is Ctrl+Shift+3 for 23 and Ctrl+3 for 33.
    for (int n = 0; n <= 9; ++n) {
        main.insert({ctrl | shift | ('0' + n), 0, 20 + n});
        main.insert({ctrl | ('0' + n), 0, 30 + n});
    }
    // The 12 caret keys, 3 editing keys and 20 digit bindings make 35. A set swallows a repeated
    // entry silently, so the count guards the expected list itself against a slip in typing.
    ASSERT_EQ(main.size(), 35u);
    for (const char *component : {"HTMLParser", "JavascriptParser", "PerlParser"})
        EXPECT_EQ(bindingsOf(TShipped(QString::fromLatin1(component)).Settings), main) << component;

    std::set<TBindingKey> plain = caretBindings();
    plain.insert({{ctrl | 'X', 0, 12}, {ctrl | 'C', 0, 13}, {ctrl | 'V', 0, 14}, {ctrl | INS, 0, 14},
                  {DEL, 0, 15}, {BACK, 0, 16}, {INS, 0, 19}, {ctrl | 'Z', 0, 41}, {ctrl | shift | 'Z', 0, 42},
                  {ctrl | 'K', 'I', 17}, {ctrl | 'K', 'U', 18}});
    // The 12 caret keys and the 11 bindings added here.
    ASSERT_EQ(plain.size(), 23u);
    EXPECT_EQ(bindingsOf(TShipped(QStringLiteral("PlainTextParser")).Settings), plain);
}


// ---- golden style sequences

// A run of characters shown in one style.
struct TRun {
    QString Text;
    int Style;
    // The defaulted comparison takes in both the text and the style, and it is what lets two
    // vectors of runs be compared directly.
    bool operator==(const TRun &) const = default;
};

// GoogleTest finds this by its name and the type's namespace when a comparison fails, and prints a
// readable run where it would otherwise show raw bytes. The call comes from template code, so the
// attribute keeps a compiler from warning that the function is unused.
[[maybe_unused]] void PrintTo(const TRun &run, std::ostream *os)
{
    *os << '{' << run.Text.toStdString() << '|' << run.Style << '}';
}

// Tokenizes the whole text from the scheme's start and merges neighbouring tokens
// of the same style.
std::vector<TRun> styleRuns(const TShipped &scheme, const QString &text)
{
    StringEdStream stream(text);
    TTokenScan scan = scheme.Tokenizer.StartFromToken(0);
    std::vector<TRun> runs;
    while (!stream.AtEnd()) {
        // Has to be taken before NextToken moves the stream on, since it marks where the token's
        // characters begin.
        const qint64 start = stream.GetCharPos();
        qint64 length = 0;
        // Gives the token value and sets length to the number of characters read. The loop relies
        // on each call moving the stream forward, or it would not end.
        const int token = scheme.Tokenizer.NextToken(scan, nullptr, stream, length);
        const int style = scheme.Settings.GetTokenStyle(token);
        // The characters are taken from the text by position, so the stream is not read a second
        // time.
        const QString piece = text.mid(start, length);
        // Joins a token to the run before it if both show in one style, even where their token
        // values differ. Expected lists must be joined in the same way: two neighbouring golden
        // runs with the same style could never match.
        if (!runs.empty() && runs.back().Style == style)
            runs.back().Text += piece;
        else
            runs.push_back({piece, style});
    }
    return runs;
}


// Holds plain UTF-16 literals so that the long table can be written compactly. The text becomes a
// QString only when a case is run.
struct TGoldenRun {
    const char16_t *Text;
    int Style;
};

struct TGoldenCase {
    const char *Component;
    // Used only to label a failure, together with the component's name.
    const char *Construct;
    const char16_t *Text;
    std::vector<TGoldenRun> Runs;
};

// Small real-world snippets and the styles they show in, run by run.
TEST(ShippedSchemes, GoldenStyleSequences)
{
    // The runs of a case, put end to end, must give back its whole text, spaces and line ends
    // included, because each character read falls into some run. A tag such as <p> gives three
    // runs, with the brackets in style 4 and the name in 7, while <td> stays in style 60
    // throughout.
    const std::vector<TGoldenCase> cases = {
        {"HTMLParser", "a comment",
         u"<!-- a comment --> text",
         {{u"<!-- a comment -->", 12}, {u" text", 0}}},
        {"HTMLParser", "a tag with a string and a number",
         u"<p class=\"intro\" width=20>Hi &amp; bye</p>",
         {{u"<", 4}, {u"p", 7}, {u" ", 0}, {u"class", 7}, {u"=", 0}, {u"\"intro\"", 2}, {u" ", 0}, {u"width", 7}, {u"=", 0}, {u"20", 1}, {u">", 4}, {u"Hi &amp; bye", 0}, {u"</", 4}, {u"p", 7}, {u">", 4}}},
        {"HTMLParser", "table tags",
         u"<table border=1><tr><td align=\"left\">Cell</td></tr></table>",
         {{u"<table", 60}, {u" ", 0}, {u"border", 60}, {u"=", 0}, {u"1><tr><td", 60}, {u" ", 0}, {u"align", 60}, {u"=", 0}, {u"\"left\">", 60}, {u"Cell", 0}, {u"</td></tr></table>", 60}}},
        {"HTMLParser", "an anchor and an image tag",
         u"<a href=\"page.html\">link</a> <img src=\"x.gif\" width=120>",
         {{u"<a", 50}, {u" ", 0}, {u"href", 50}, {u"=", 0}, {u"\"page.html\">", 50}, {u"link", 0}, {u"</a>", 50}, {u" ", 0}, {u"<img", 70}, {u" ", 0}, {u"src", 70}, {u"=", 0}, {u"\"x.gif\"", 70}, {u" ", 0}, {u"width", 70}, {u"=", 0}, {u"120>", 70}}},
        {"HTMLParser", "Cold Fusion, its comment, SSI and ASP",
         u"<cfset x = \"y\"> <!--- cf note ---> <!--#include file=\"a.inc\" --> <% Response.Write(\"x\") %>",
         {{u"<cfset", 80}, {u" ", 0}, {u"x", 80}, {u" = ", 0}, {u"\"y\">", 80}, {u" ", 0}, {u"<!--- cf note --->", 12}, {u" ", 0}, {u"<!--#include file=\"a.inc\" -->", 107}, {u" ", 0}, {u"<% Response.Write(\"x\") %>", 104}}},
        {"HTMLParser", "ESI, DTML, WebPlus and a declaration",
         u"<esi:include src=\"a\"/> <dtml-var name> <webdate> <!DOCTYPE html>",
         {{u"<esi:include src=\"a\"/>", 53}, {u" ", 0}, {u"<dtml-var name>", 57}, {u" ", 0}, {u"<webdate>", 56}, {u" ", 0}, {u"<!", 4}, {u"DOCTYPE", 7}, {u" ", 0}, {u"html", 7}, {u">", 4}}},
        {"HTMLParser", "a script element",
         u"<script language=\"JavaScript\">\r<!--\rfunction hello(name) { var n = 0x1F + 2.5; alert(\"Hi \" + name); /* c */ document.write(n); // done\r//-->\r</script>\r<p>",
         {{u"<script language=\"JavaScript\">", 9}, {u"\r", 0}, {u"<!--", 12}, {u"\r", 0}, {u"function", 30}, {u" ", 0}, {u"hello", 36}, {u"(", 38}, {u"name", 36}, {u")", 38}, {u" ", 0}, {u"{", 38}, {u" ", 0}, {u"var", 30}, {u" ", 0}, {u"n", 36}, {u" ", 0}, {u"=", 38}, {u" ", 0}, {u"0x1F", 37}, {u" ", 0}, {u"+", 38}, {u" ", 0}, {u"2.5", 37}, {u";", 38}, {u" ", 0}, {u"alert", 39}, {u"(", 38}, {u"\"Hi \"", 34}, {u" ", 0}, {u"+", 38}, {u" ", 0}, {u"name", 36}, {u");", 38}, {u" ", 0}, {u"/* c */", 12}, {u" ", 0}, {u"document", 39}, {u".", 38}, {u"write", 39}, {u"(", 38}, {u"n", 36}, {u");", 38}, {u" ", 0}, {u"// done", 12}, {u"\r", 0}, {u"//-->", 12}, {u"\r", 0}, {u"</script>", 9}, {u"\r", 0}, {u"<", 4}, {u"p", 7}, {u">", 4}}},
        {"HTMLParser", "a short script",
         u"<script>if (a < b) x = 'q';</script>after",
         {{u"<script>", 9}, {u"if", 30}, {u" ", 0}, {u"(", 38}, {u"a", 36}, {u" ", 0}, {u"<", 38}, {u" ", 0}, {u"b", 36}, {u")", 38}, {u" ", 0}, {u"x", 36}, {u" ", 0}, {u"=", 38}, {u" '", 0}, {u"q", 36}, {u"'", 0}, {u";", 38}, {u"</script>", 9}, {u"after", 0}}},
        {"HTMLParser", "a style element",
         u"<style type=\"text/css\">\r<!--\rh1.title, p { color: #FF0000; font-family: Arial, sans-serif; } /* note */\r-->\r</style>\r<p>",
         {{u"<style", 120}, {u" ", 0}, {u"type", 131}, {u"=\"", 0}, {u"text", 131}, {u"/", 0}, {u"css", 131}, {u"\"", 0}, {u">", 120}, {u"\r", 0}, {u"<!--", 12}, {u"\r", 0}, {u"h1.title", 131}, {u", ", 0}, {u"p", 131}, {u" ", 0}, {u"{", 150}, {u" ", 0}, {u"color", 133}, {u":", 150}, {u" ", 0}, {u"#FF0000", 1}, {u";", 150}, {u" ", 0}, {u"font-family", 133}, {u":", 150}, {u" ", 0}, {u"Arial", 134}, {u", ", 0}, {u"sans-serif", 134}, {u";", 150}, {u" ", 0}, {u"}", 150}, {u" ", 0}, {u"/* note */", 12}, {u"\r", 0}, {u"-->", 12}, {u"\r", 0}, {u"</style", 120}, {u">", 4}, {u"\r", 0}, {u"<", 4}, {u"p", 7}, {u">", 4}}},
        {"JavascriptParser", "keywords, methods, numbers, strings, comments",
         u"function f(a) { return a.length + 0x1f * 2.5e3; } // end\rvar s = \"a\\\"b\" + 'c'; /* block\rcomment */ alert(s);",
         {{u"function", 1}, {u" ", 30}, {u"f", 7}, {u"(", 9}, {u"a", 7}, {u")", 9}, {u" ", 30}, {u"{", 9}, {u" ", 30}, {u"return", 1}, {u" ", 30}, {u"a", 7}, {u".", 9}, {u"length", 10}, {u" ", 30}, {u"+", 9}, {u" ", 30}, {u"0x1f", 8}, {u" ", 30}, {u"*", 9}, {u" ", 30}, {u"2.5e3", 8}, {u";", 9}, {u" ", 30}, {u"}", 9}, {u" ", 30}, {u"// end", 2}, {u"\r", 30}, {u"var", 1}, {u" ", 30}, {u"s", 7}, {u" ", 30}, {u"=", 9}, {u" ", 30}, {u"\"a\\\"b\"", 5}, {u" ", 30}, {u"+", 9}, {u" ", 30}, {u"'c'", 5}, {u";", 9}, {u" ", 30}, {u"/* block\rcomment */", 2}, {u" ", 30}, {u"alert", 10}, {u"(", 9}, {u"s", 7}, {u");", 9}}},
        {"PerlParser", "code, strings, variables, escapes and the end",
         u"#!/usr/bin/perl\rmy $name = \"Hi $user and @list\\n\"; # greet\rprint 'it\\'s', `ls -l`, 0xFF + 3.5;\rmy %h = (a => 1); $x = $#arr % 2; $! eq $0;\r__END__\ranything $here",
         {{u"#!/usr/bin/perl", 10}, {u"\r", 0}, {u"my", 12}, {u" ", 0}, {u"$name", 14}, {u" ", 0}, {u"=", 7}, {u" ", 0}, {u"\"Hi ", 21}, {u"$user", 15}, {u" and ", 21}, {u"@list", 15}, {u"\\n", 19}, {u"\"", 21}, {u";", 11}, {u" ", 0}, {u"# greet", 10}, {u"\r", 0}, {u"print", 12}, {u" ", 0}, {u"'it\\'s'", 21}, {u",", 7}, {u" ", 0}, {u"`ls -l`", 21}, {u",", 7}, {u" ", 0}, {u"0xFF", 5}, {u" ", 0}, {u"+", 7}, {u" ", 0}, {u"3.5", 5}, {u";", 11}, {u"\r", 0}, {u"my", 12}, {u" ", 0}, {u"%h", 14}, {u" ", 0}, {u"=", 7}, {u" ", 0}, {u"(", 11}, {u"a ", 0}, {u"=>", 7}, {u" ", 0}, {u"1", 5}, {u");", 11}, {u" ", 0}, {u"$x", 14}, {u" ", 0}, {u"=", 7}, {u" ", 0}, {u"$#arr", 14}, {u" ", 0}, {u"%", 7}, {u" ", 0}, {u"2", 5}, {u";", 11}, {u" ", 0}, {u"$!", 14}, {u" ", 0}, {u"eq", 12}, {u" ", 0}, {u"$0", 14}, {u";", 11}, {u"\r", 0}, {u"__END__\ranything $here", 11}}},
        {"PlainTextParser", "a comment after a word",
         u"a note /// a comment\rnext line\r",
         {{u"a note ", 0}, {u"/// a comment", 3}, {u"\rnext line\r", 0}}},
    };
    for (const TGoldenCase &c : cases) {
        SCOPED_TRACE(std::string(c.Component) + ": " + c.Construct);
        TShipped scheme(QString::fromLatin1(c.Component));
        std::vector<TRun> expected;
        // Turns the literals into the type styleRuns returns, so that whole lists are compared and
        // a failure prints both.
        for (const TGoldenRun &run : c.Runs)
            expected.push_back({QString::fromUtf16(run.Text), run.Style});
        EXPECT_EQ(styleRuns(scheme, QString::fromUtf16(c.Text)), expected);
    }
}

// ---- the highlighting scan with the shipped schemes

// A core highlighted by a scan with one shipped scheme.
struct TScannedText {
    // The order of the members matters: the scan is built on the core and the hooks on the scan.
    // Members are destroyed in reverse, so each one goes before the one it refers to.
    TSyntaxEditorCore Core;
    THighlightScan Scan{Core};
    THighlightHooks Hooks{Scan};

    TScannedText(const TShipped &scheme, const QString &text)
    {
        // Only the address of the tokenizer is kept, so the scheme has to outlive this object. It
        // must be in place before the rescan below, which colours the rows with it.
        Scan.Parsers[0] = &scheme.Tokenizer;
        Core.SetHooks(&Hooks);
        LoadText(Core, text);
        // Colours the whole text once from its start, which gives the state that later edits are
        // measured against.
        Scan.RescanAll();
    }
    // Takes the hooks off while they still exist. The core is the first member and so is destroyed
    // last, and would otherwise be left pointing at hooks that are already gone.
    ~TScannedText() { Core.SetHooks(nullptr); }

    // With start equal to end this only inserts, and with an empty text it only deletes. No rescan
    // is asked for here: the edit reaches the scan through the hooks, and that path is what the
    // tests of editing exercise.
    void Replace(qint64 start, qint64 end, QStringView text)
    {
        Core.SetSelection(start, end, true);
        Core.InsertText(text);
    }

    // Every row's style bytes.
    std::vector<std::vector<quint8>> Styles() const { return StoredStyles(Core); }
};

QString textOf(const TSyntaxEditorCore &core)
{
    // Reads the text back from the rows the core really holds, so a comparison scan works on the
    // result of the edit and not on what the test believes it to be.
    const TTextStore &store = core.Store();
    QString text;
    // A row holds its line end.
    for (int r = 0; r < store.RowCount(); ++r)
        text += store.RowText(r);
    return text;
}

// Typing a character anywhere and taking it out again leaves every row as a scan of
// the whole new text from nothing colours it: the anchors are true restart points.
TEST(ShippedSchemes, RescansAfterTypingAgreeWithAFullScan)
{
    struct Case {
        const char *Component;
        const char16_t *Text;
    };
    const Case cases[] = {
        {"HTMLParser", u"<p class=\"a\">Text &amp; <a href=\"x.html\">link</a></p>\r"
                       u"<table width=100><tr><td>1</td></tr></table>\r"
                       u"<script>\r<!--\rvar s = \"<b>\"; // note\r//-->\r</script>\r"
                       u"<style>\rh1 { color: #0F0; } /* c */\r</style>\r"
                       u"<!-- end --> <% x %> <img src=\"y.gif\">"},
        {"JavascriptParser", u"function f(a) {\r  return a + 0x1F; // add\r}\r"
                             u"/* block\r comment */ var s = \"x\" + 'y';"},
        {"PerlParser", u"my $x = \"a $b\\n\";\rprint 'c', `d`; # e\r"
                       u"my @l = (1, 0x2);\r$h{k} = \"q\\\"r\";\r__END__\rdata"},
        {"PlainTextParser", u"one /// two\rthree\r/// four"},
    };
    // A plain letter, and five characters that can open, close or escape something in these
    // languages. One typed quote may recolour the rows after it, so a rescan that stops too early
    // shows up as a difference.
    const char16_t typed[] = {u'x', u'"', u'<', u'\\', u'/', u'\''};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Component);
        const TShipped scheme(QString::fromLatin1(c.Component));
        const QString text = QString::fromUtf16(c.Text);
        TScannedText scanned(scheme, text);
        // A copy of the bytes, not a view of them, so the edits below cannot change what the end
        // state is compared with.
        const auto original = scanned.Styles();
        // Goes up to and including the size of the text, so typing after the last character is
        // tried too.
        for (qint64 at = 0; at <= text.size(); ++at) {
            for (char16_t ch : typed) {
                SCOPED_TRACE(testing::Message() << "at " << at << " typed " << char(ch));
                scanned.Replace(at, at, QStringView(&ch, 1));
                // The right side is built anew from the edited text and scanned from nothing, so
                // it owes nothing to the edits. The left side has been kept up to date only by the
                // hooks.
                EXPECT_EQ(scanned.Styles(), TScannedText(scheme, textOf(scanned.Core)).Styles());
                scanned.Replace(at, at + 1, u"");
                // Stops the test if the text did not come back. The positions tried after this
                // would otherwise refer to a different text and each would report a failure of its
                // own.
                ASSERT_EQ(textOf(scanned.Core), text);
                // Taking the character out is an edit with a rescan of its own, so this checks
                // that colours which spread down the rows are also withdrawn.
                EXPECT_EQ(scanned.Styles(), original);
            }
        }
    }
}

// Edits that open or close what runs over many rows (comments, script and style
// elements, strings, line ends, indentation), made anywhere in a page and undone
// by the reverse edit: the rows come out as a scan of the whole new text from
// nothing colours them, and as they were once the edit is taken back.
TEST(ShippedSchemes, RunOnEditsAgreeWithAFullScan)
{
    // Packs a head with a script and a style element, a comment, an anchor and a table into one
    // page, with several depths of indentation. An edit in one construct can thus reach into the
    // next.
    const QString page = QStringLiteral(
        "<html>\r  <head><title>T</title>\r  <script type=\"text/javascript\">\r  <!--\r"
        "    var s = \"a\"; // c\r    /* b */ f(1);\r  //-->\r  </script>\r"
        "  <style>\r    p.x { color: #336; } /* s */\r  </style>\r</head>\r"
        "<body>\r  <!-- note -->\r    <p class=\"i\">one &amp; <a href=\"x\">two</a></p>\r"
        "\t<table><tr><td>3</td></tr></table>\r</body>\r");
    // Openers without their closers, and closers without their openers. One holds a line end, so
    // it adds a row as well and the rows below move down.
    const QString edits[] = {QStringLiteral("<!--"), QStringLiteral("-->"), QStringLiteral("</script>"),
                             QStringLiteral("<script>"), QStringLiteral("/*"), QStringLiteral("\""),
                             QStringLiteral("\r    "), QStringLiteral("<style>")};
    const TShipped scheme(QStringLiteral("HTMLParser"));
    TScannedText scanned(scheme, page);
    const auto original = scanned.Styles();
    for (const QString &edit : edits) {
        // Tries every third position; the end of the page is among them only when its length
        // divides by 3.
        for (qint64 at = 0; at <= page.size(); at += 3) {
            SCOPED_TRACE(testing::Message() << "at " << at << " typed " << edit.toStdString());
            scanned.Replace(at, at, edit);
            // Stops at the first difference, unlike the test above, since one wrong colour here
            // tends to run on through the rows and through the steps that follow.
            ASSERT_EQ(scanned.Styles(), TScannedText(scheme, textOf(scanned.Core)).Styles());
            // The end is the start plus the length of the edit, which takes out exactly what was
            // put in, whatever the edit contains.
            scanned.Replace(at, at + edit.size(), u"");
            ASSERT_EQ(textOf(scanned.Core), page);
            ASSERT_EQ(scanned.Styles(), original);
        }
    }
}

// A scan writes the tokens that end inside a row without bytes by a loop of its
// own; with a handler that sees every token it takes the general steps for each.
// Both must colour alike and read as many tokens and rows: long tokens, tokens
// that end at a row's end or run on, container regions, blank rows, the text's
// end inside a token, and a page over several of the store's blocks.
TEST(ShippedSchemes, TheScanLoopForFreshRowsAgreesWithTheGeneralSteps)
{
    QString page;
    // Appends whole pairs of rows until there are at least 24576 characters, so the page ends on a
    // complete row and not in the middle of a tag.
    while (page.size() < 3 * 8192)
        page += QStringLiteral("<tr><td align=\"left\">Garden chair</td><td>4</td></tr>\r"
                               "<script>var cell = document.getElementById(id); // c\r</script>\r");
    // These are not tied to one language: each text is read with each scheme, so the Perl sample
    // also goes through the HTML tables. Both ways of scanning must agree on text that makes no
    // sense to a scheme, too.
    const QString texts[] = {
        QStringLiteral("<p class=\"a\">Text &amp; <a href=\"x.html\">link</a></p>\r  <td>1</td>\r\r\t<tr>"),
        QStringLiteral("<script>\r<!--\rvar s = \"<b>\"; // note\r  if (a >= 0x1F) { b.c(d, 'e'); }\r//-->\r</script>"),
        QStringLiteral("<style>\r  h1.t, h2 { color: #0F0; margin: 0 } /* c */\r</style>\r<img src=y.gif width=12>"),
        QStringLiteral("<!-- end --> <% x %> <!--#include x --> <cfoutput>#a#</cfoutput> <!--- cf\r --->"),
        QStringLiteral("averyveryverylongwordofmorethansixteencharacters                     x\r\r\r"),
        QStringLiteral("<!-- a comment that runs\r over\r three rows --> \"a string\rthat runs on\" <p"),
        QStringLiteral("my $x = \"a $b\\n\";\rprint 'c', `d`; # e\r__END__\rdata"),
        QStringLiteral("one /// two\rthree\r/// four"),
        QStringLiteral("<p>   "),
        page,
    };
    for (const QString &name : ShippedSchemeNames()) {
        SCOPED_TRACE(name.toStdString());
        const TShipped scheme(name);
        for (const QString &text : texts) {
            // Every row without bytes, and rows with bytes between them, which
            // the loop leaves to the general steps.
            for (const int keepEvery : {0, 3}) {
                // Only the first 80 characters go into the message, as the long page would
                // otherwise bury the rest of it.
                SCOPED_TRACE(testing::Message() << text.left(80).toStdString() << " keeping every " << keepEvery);
                TScannedText own(scheme, text);
                // Both objects were scanned when they were built, so their rows have bytes until
                // the loop below drops them. With 3, rows 0, 3 and 6 keep theirs while 1, 2, 4 and
                // 5 lose them. With 0, every row loses them, and the test for 0 comes first so
                // that no remainder by zero is taken.
                TScannedText general(scheme, text);
                // Both again from rows without bytes, one with a handler.
                for (TScannedText *scanned : {&own, &general})
                    for (int r = 0; r < scanned->Core.Store().RowCount(); ++r)
                        if (keepEvery == 0 || r % keepEvery != 0)
                            scanned->Core.Store().DropRowStyles(r);
                int seen = 0;
                // Set on one of the two only, and only after its first scan. Having a handler is
                // what sends this scan through the general steps for each token, while the other
                // may use its own loop.
                general.Scan.OnTokenSeen = [&seen](int &, qint64, qint64) { ++seen; };
                own.Scan.RescanAll();
                general.Scan.RescanAll();
                EXPECT_EQ(own.Styles(), general.Styles());
                // Agreement between the two would not be enough if both went wrong alike, so the
                // result is also compared with a scan of fresh rows.
                EXPECT_EQ(own.Styles(), TScannedText(scheme, text).Styles());
                // Equal colours could still hide a token read twice or a row passed over, so the
                // amount of work is compared as well.
                EXPECT_EQ(own.Scan.TokensRead(), general.Scan.TokensRead());
                EXPECT_EQ(own.Scan.RowsTokenized(), general.Scan.RowsTokenized());
                // Shows that the handler was really called. If it were not, the comparison above
                // would set one way of scanning against itself and prove nothing.
                EXPECT_GT(seen, 0);
            }
        }
    }
}

// Lends the characters a few at a time, so that tokens cross the ends of the
// windows a straight read runs through by pointer.
class TNarrowWindowStream : public TFastMemoryStream {
public:
    // The text goes to the base class and is also kept here as a view, so the caller's string has
    // to live as long as the stream. The width must be at least 1, because GetWindow divides by
    // it.
    TNarrowWindowStream(QStringView text, qint64 width) : TFastMemoryStream(text), FText(text), FWidth(width) {}
    bool GetWindow(TTextWindow &window) override
    {
        // At the end of the text no window is given, and the false tells the reader that there is
        // nothing left.
        const qint64 position = GetCharPos();
        if (position >= FText.size())
            return false;
        // Windows start at multiples of the width and not at the position asked for. With width 7
        // and position 16 the window starts at 14, so the reader also has to cope with entering
        // one in the middle.
        const qint64 start = position - position % FWidth;
        // The last window is cut to what remains: in a text of 18 characters with width 7, the one
        // starting at 14 holds 4. Its pointer leads into the caller's text, and nothing is copied.
        window = TTextWindow{FText.utf16() + start, start, std::min(FWidth, FText.size() - start)};
        return true;
    }

private:
    QStringView FText;
    qint64 FWidth;
};

// Texts with every kind of construct, odd characters (NUL, characters above
// U+00FF, a lone LF) and the text's end inside a token.
std::vector<QString> StraightReadTexts()
{
    using namespace std::string_view_literals;
    // Views with a length are used because one of the texts contains NUL characters. Taken as a
    // plain pointer it would end at the first NUL, and the rest of it would never be read.
    const std::u16string_view texts[] = {
        u"<p class=\"a\">Text &amp; <a href=\"x.html\">link</a></p>\r  <td>1</td>\r\r\t<tr>"sv,
        u"<script>\r<!--\rvar s = \"<b>\"; // note\r  if (a >= 0x1F) { b.c(d, 'e'); }\r//-->\r</script>\r"sv,
        u"<style>\r  h1.t, h2 { color: #0F0; margin: 0 } /* c */\r</style>\r<img src=y.gif width=12>"sv,
        u"<!-- end --> <% x %> <!--#include x --> <cfoutput>#a#</cfoutput> <esi:x> <!--- cf --->"sv,
        u"\u00e9t\u00e9 \u0100\u4e2d <\u00ff \0<a\0> _x9 9x \n\r\n <tab\tle"sv,
        u"function f(a) {\r  return a + 0x1F; // add\r}\r/* block\r comment */ var s = \"x\" + 'y';"sv,
        u"my $x = \"a $b\\n\";\rprint 'c', `d`; # e\rmy @l = (1, 0x2);\r$h{k} = \"q\\\"r\";\r__END__\rdata"sv,
        u"one /// two\rthree\r/// four"sv,
        u"<p>   "sv,
        u"<script>var"sv,
        u"<style>h1 {"sv,
        u"<img width=1.5e+3 height=2. x=.5 y=3e z=7E- w=12.25 v=1.x>\r<a href=\"open\r<b c=\"x\">d</b>\r<i j=42"sv,
        u"<p title=\"unclosed"sv,
        u"<td>1</td><a href=\"x\"><img src=\"y\"></a><b>t</b><cfif a=1.5>"sv,
        // Words and strings longer than the blocks they are read in, with the
        // characters either side of each range of word characters.
        u"<div class=\"a_very_long_class_name_here x\" id=abcdefghijklmnopq_rstuvwxyz0123456789>"
        u"averyveryverylongwordindeed_ok and\rmore</div><a href=\"https://example.org/a/very/long/path/on.html\r"
        u"<p>abcdefghij\u0161klmnopqrstuv abcdefghijklmno@pq abcdefghijklmnop[q abcdefghijklmnopq`r "
        u"abcdefghijklmnopqr{s abcdefghijklmnopqrs/t ABCDEFGHIJKLMNOPQRSTUVWXYZ_09 x\u0041\u005a\u0061\u007a"sv,
    };
    std::vector<QString> result;
    // The length is passed on for the same reason: without it fromUtf16 reads only as far as the
    // first NUL.
    for (const std::u16string_view text : texts)
        result.push_back(QString::fromUtf16(text.data(), qsizetype(text.size())));
    return result;
}

// Calls fn with each shipped scheme and each of the texts above.
template <class Fn>
void ForEachSchemeAndText(Fn fn)
{
    const std::vector<QString> texts = StraightReadTexts();
    for (const QString &name : ShippedSchemeNames()) {
        SCOPED_TRACE(name.toStdString());
        // Loaded once and lent to each call in turn, so fn gets it as const and has to keep its
        // changing state in scans and cursors of its own.
        const TShipped scheme(name);
        for (const QString &t : texts) {
            SCOPED_TRACE(t.toStdString());
            // The callbacks return nothing, and an ASSERT inside one leaves only that call. A
            // failure therefore gives up the rest of this pair of scheme and text, and the next
            // pair still runs.
            fn(scheme, t);
        }
    }
}

// The widths of the windows the text is read through; 0 for the whole text at once.
constexpr qint64 kWindowWidths[] = {0, 1, 2, 3, 7, 19};

// A cursor over the text through windows of the width.
struct TWindowedCursor {
    // Both streams have to be declared before the cursor, which is built on one of them.
    TFastMemoryStream Whole;
    TNarrowWindowStream Narrow;
    TStreamCursor Cursor;
    // Both streams are always built, even though the cursor uses just one. For width 0 the narrow
    // one gets width 1, which keeps a division by zero out of it. The cast gives both branches of
    // the choice a common base type. The streams read the caller's string in place, so it must
    // outlive this object.
    TWindowedCursor(const QString &text, qint64 width)
        : Whole(text), Narrow(text, std::max<qint64>(width, 1)),
          Cursor(width ? static_cast<TCustomEdStream &>(Narrow) : Whole)
    {
    }
};

// The tokenizer reads most tokens straight by the shape its state set found;
// the general walk through words and table parts must read every token alike:
// value, length, states and stack. Texts with every kind of construct, odd
// characters (NUL, characters above U+00FF, a lone LF) and the text's end inside
// a token, read through the whole text at once and through windows of a few
// characters.
TEST(ShippedSchemes, StraightReadsAgreeWithTheGeneralWalk)
{
    ForEachSchemeAndText([](const TShipped &scheme, const QString &t) {
        // From the start and from every token value a scan restarts after.
        for (int from = 0; from < 256; ++from) {
            // Value 0 stands for the start of the text and is tried even where the anchor set does
            // not hold it, as with HTML and plain text. Values that are not anchors are skipped,
            // since no scan restarts after them.
            if (from != 0 && !scheme.Tokenizer.GetAnchorSet().Has(quint8(from)))
                continue;
            for (const qint64 width : kWindowWidths) {
                SCOPED_TRACE(testing::Message() << "from " << from << " windows of " << width);
                TFastMemoryStream general(t);
                TWindowedCursor windowed(t, width);
                TStreamCursor &straightCursor = windowed.Cursor;
                TStreamCursor generalCursor(general);
                TTokenScan a = scheme.Tokenizer.StartFromToken(quint8(from));
                TTokenScan b = scheme.Tokenizer.StartFromToken(quint8(from));
                // Only the second scan loses its shortcuts, which makes it the yardstick. Both
                // start in the same states and on the same text, so any difference comes from the
                // way of reading.
                b.SetShortcuts(false);
                // Testing one cursor is enough, because the two positions are asserted equal after
                // each token.
                while (!straightCursor.AtEnd()) {
                    qint64 la = 0, lb = 0;
                    bool ta = false, tb = false;
                    int va = -1, vb = -1;
                    // Each call has a try block of its own, so that an exception in one does not
                    // keep the other from running. Text that a scheme cannot read is allowed here,
                    // as long as both ways raise at the same token.
                    try {
                        va = scheme.Tokenizer.NextToken(a, nullptr, straightCursor, la);
                    } catch (const ESyntaxEditor &) {
                        ta = true;
                    }
                    try {
                        vb = scheme.Tokenizer.NextToken(b, nullptr, generalCursor, lb);
                    } catch (const ESyntaxEditor &) {
                        tb = true;
                    }
                    const qint64 at = straightCursor.GetCharPos();
                    ASSERT_EQ(ta, tb) << at;
                    // Both have raised, so there is no token to compare and nothing to go on from.
                    // The next width starts again with fresh scans.
                    if (ta)
                        break;
                    ASSERT_EQ(va, vb) << at;
                    ASSERT_EQ(la, lb) << at;
                    // The value and length could agree while a cursor stood in the wrong place,
                    // above all after crossing the end of a window, so the position is checked
                    // separately.
                    ASSERT_EQ(at, generalCursor.GetCharPos());
                    // A difference in the states might not show until many tokens later. Comparing
                    // them after each token puts the failure where it arises.
                    ASSERT_EQ(a.ActiveStates(), b.ActiveStates()) << at;
                    ASSERT_EQ(a.StateStack().Items(), b.StateStack().Items()) << at;
                    ASSERT_EQ(a.InBound(), b.InBound()) << at;
                }
            }
        }
    });
}

// A scan colouring fresh rows reads runs of tokens straight, by pointer over the
// stream's windows, and leaves the rest to the general walk: together they
// must write each character the value the general walk gives its token, and
// leave the same states, read through the whole text at once and through
// windows of a few characters.
TEST(ShippedSchemes, RunsOfStraightReadsAgreeWithTheGeneralWalk)
{
    ForEachSchemeAndText([](const TShipped &scheme, const QString &t) {
        // The general walk's values, character by character.
        std::vector<int> expected;
        TFastMemoryStream general(t);
        TStreamCursor generalCursor(general);
        TTokenScan b = scheme.Tokenizer.StartFromToken(0);
        // This one pass over the whole text is the yardstick for each spare size and window width
        // below, so it is made only once.
        b.SetShortcuts(false);
        bool raised = false;
        try {
            while (!generalCursor.AtEnd()) {
                qint64 length = 0;
                const int value = scheme.Tokenizer.NextToken(b, nullptr, generalCursor, length);
                // Repeats the token's value once for each of its characters: a token of 4
                // characters with value 7 adds four sevens. The list can then be compared without
                // regard to where a run of straight reads was broken off.
                expected.insert(expected.end(), size_t(length), value);
            }
        } catch (const ESyntaxEditor &) {
            // Noted instead of failing, because each straight reading below is then expected to
            // raise as well.
            raised = true;
        }
        // More than the text, so that no token reaches the "row's" end: by one,
        // and by more than rows that are coloured in a buffer of their own.
        for (const size_t spare : {size_t(1), size_t(4096)})
        for (const qint64 width : kWindowWidths) {
            SCOPED_TRACE(testing::Message() << "windows of " << width << ", " << spare << " to spare");
            TWindowedCursor windowed(t, width);
            TStreamCursor &cursor = windowed.Cursor;
            TTokenScan a = scheme.Tokenizer.StartFromToken(0);
            // Filled with 0xEE, so a byte that is counted as written but never was stands out as
            // 238 in the comparison.
            std::vector<quint8> bytes(size_t(t.size()) + spare, 0xEE);
            std::vector<int> got;
            bool straightRaised = false;
            try {
                while (!cursor.AtEnd()) {
                    const qint64 at = cursor.GetCharPos();
                    // The -1 means that no token was handed over; ReadStraight sets it when it
                    // stops at a token whose bytes it did not write.
                    int token = -1, tokens = 0;
                    qint64 length = 0;
                    // Writes one byte for each character of the tokens it reads and returns how
                    // many it wrote. It is given the place for the current character and the room
                    // from there on. For 20 characters, 1 spare and position 5 the room is 16, one
                    // more than the 15 characters left.
                    const int written = scheme.Tokenizer.ReadStraight(
                        a, nullptr, cursor, bytes.data() + at, int(bytes.size() - size_t(at)), token, length,
                        tokens);
                    // The cursor must have passed the written characters and also the token handed
                    // over, if there is one. This keeps the buffer and the text in step, as the
                    // next write goes to the cursor's position.
                    ASSERT_EQ(cursor.GetCharPos(), at + written + (token >= 0 ? length : 0));
                    for (int k = 0; k < written; ++k)
                        got.push_back(bytes[size_t(at + k)]);
                    // The token handed over has been read but not written, so its value is
                    // repeated here for its length.
                    if (token >= 0) {
                        got.insert(got.end(), size_t(length), token);
                    } else if (!cursor.AtEnd()) {
                        // Nothing was handed over and text remains, so the next token is left to
                        // the general walk. Taking that one token is also what moves the loop on
                        // when the straight read wrote nothing.
                        length = 0;
                        const int value = scheme.Tokenizer.GeneralToken(a, nullptr, cursor, length);
                        got.insert(got.end(), size_t(length), value);
                    }
                }
            } catch (const ESyntaxEditor &) {
                straightRaised = true;
            }
            ASSERT_EQ(straightRaised, raised);
            // After an exception the two lists may break off at different points and the states
            // are unsettled, so only the fact that both raised is compared.
            if (raised)
                continue;
            // Compared in one piece once the text is used up, so a wrong value, a gap or a
            // character too many fails alike.
            EXPECT_EQ(got, expected);
            // Equal values do not prove that a scan could go on correctly from here, so the
            // states, the stack and the bound flag left at the end are compared too.
            EXPECT_EQ(a.ActiveStates(), b.ActiveStates());
            EXPECT_EQ(a.StateStack().Items(), b.StateStack().Items());
            EXPECT_EQ(a.InBound(), b.InBound());
        }
    });
}

} // namespace
