/*
 * Checks the text helpers for HTML tags: changing the case of tag and attribute names, building
 * case-insensitive patterns, classifying token kinds, and converting between special characters
 * and entities. Most are pure functions compared with tables of expected results; only the case
 * setting is read from an ini file. Patterns are run through two regular expression engines, since
 * both must accept them and agree. Entity conversion returns a list of replacements instead of new
 * text, so a small helper applies that list before the comparison.
 */
#include "shell/common/tag_strings.h"

#include "editor/search/regexp_engine.h"
#include "editor/text/edit_streams.h"
#include "platform/colour_text.h"
#include "platform/entity_names.h"
#include "platform/ini_file.h"
#include "platform/regexp_library.h"
#include "shell/common/html_token_kinds.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orv;

// Static, so each test source can have its own copy without a clash at link time.
static void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

// Case changes only in tag and attribute names. Attribute values, comments, script and style
// bodies and PHP blocks come back as written, even where they contain "<" or ">". The apostrophe
// in O'Brien opens no quoted value, so the Class after it is still recognised as a name.
TEST(ApplyTagCaseEx, NamesChangeAndNothingElse)
{
    struct Case {
        QString text;
        bool upper;
        QString cased;
    } cases[] = {
        {"<a href=\"Page.htm\">Link</a>", true, "<A HREF=\"Page.htm\">Link</A>"},
        {"<!-- <a href=x> --><b>", true, "<!-- <a href=x> --><B>"},
        {"<TD Width=5><B>Bold</B>", false, "<td width=5><b>Bold</b>"},
        {"<img alt='My photo' SRC=Me.GIF>", false, "<img alt='My photo' src=Me.GIF>"},
        {"<img alt='My photo'>", true, "<IMG ALT='My photo'>"},
        {"<input value = \"X\" Size=3>", false, "<input value = \"X\" size=3>"},
        {"<P Title=O'Brien Class=X>", false, "<p title=O'Brien class=X>"},
        // Page text: a stray ">", a quote, a "<" that opens nothing, an equals sign.
        {"A > B <P>", false, "A > B <p>"},
        {"He said \"Hi <B>there</B>\" = Joe's <I>", false, "He said \"Hi <b>there</b>\" = Joe's <i>"},
        {"If a < B then <Br>", false, "If a < B then <br>"},
        {"<SCRIPT>if (a<b) { X = \"Y\"; }</SCRIPT><P>", false, "<script>if (a<b) { X = \"Y\"; }</script><p>"},
        {"<Style Type=\"text/css\">P { Color: Red }</STYLE><B>", false,
         "<style type=\"text/css\">P { Color: Red }</style><b>"},
        {"<?php echo $A; if ($x > 2) ?><B>", false, "<?php echo $A; if ($x > 2) ?><b>"},
        {"<A HREF=<?php echo $U ?>>X</A>", false, "<a href=<?php echo $U ?>>X</a>"},
        {"<!DOCTYPE HTML>", false, "<!doctype html>"},
        // Cut off inside a tag: what there is comes back.
        {"<A HREF=\"x", false, "<a href=\"x"},
        {"<A HREF", false, "<a href"},
        {"<SCRIPT>Never closed", false, "<script>Never closed"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ApplyTagCaseEx(c.text, c.upper), c.cased) << c.text.toStdString();
}

TEST(ApplyTagCaseEx, LengthKeptOnAnyText)
{
    QString binary;
    for (int i = 0; i < 65536; ++i)
        binary += QChar(char16_t((i * 40503) & 0xFFFF));
    EXPECT_EQ(ApplyTagCaseEx(binary, true).size(), binary.size());
    // The last quote opens inside a tag and is never closed, so the 100000 letters behind it
    // belong to an unfinished value; none may be lost.
    const QString unbalanced = QStringLiteral("<<<a>>> <\"'> <x='") + QString(100000, QLatin1Char('A'));
    EXPECT_EQ(ApplyTagCaseEx(unbalanced, false).size(), unbalanced.size());
    EXPECT_EQ(ApplyTagCaseEx(QString(), true), QString());
}

TEST(ApplyTagCase, FollowsTheSetting)
{
    QTemporaryDir dir;
    TIniFile ini(dir.filePath("orvane.ini"));
    // Nothing has been written to the ini yet, so this shows the default, lower case.
    EXPECT_EQ(ApplyTagCase(ini, "<TD Class=X>"), "<td class=X>");
    EXPECT_EQ(CaseTagName(ini, "TD"), "td");
    ini.WriteBool("General", "UppercaseTags", true);
    // The setting is read at each call: the same ini object gives upper case as soon as the key is
    // written.
    EXPECT_EQ(ApplyTagCase(ini, "<td class=x>"), "<TD CLASS=x>");
    EXPECT_EQ(CaseTagName(ini, "td"), "TD");
    // The argument need not be a bare name; an attribute with an empty value is accepted too.
    EXPECT_EQ(CaseTagName(ini, "style=\"\""), "STYLE=\"\"");
}

namespace {

// True only if the match starts at 0 and ends at the subject's length, so a hit on part of the
// text does not count. A pattern that fails to compile is reported here as a test failure.
bool ownEngineMatchesWhole(const QString &pattern, const QString &subject)
{
    TREParser parser;
    EXPECT_TRUE(parser.Compile(pattern)) << pattern.toStdString();
    TFastMemoryStream stream(subject);
    stream.SetCharPos(0);
    if (!parser.Execute(stream, true))
        return false;
    return parser.GetPosition(0) == 0 && parser.GetPosition(parser.MatchCount()) == subject.size();
}

bool pcreMatchesWhole(const QString &pattern, const QString &subject)
{
    regexp *program = regcomp(reinterpret_cast<const char16_t *>(pattern.utf16()), pattern.size());
    EXPECT_NE(program, nullptr) << pattern.toStdString();
    if (!program)
        return false;
    const char16_t *text = reinterpret_cast<const char16_t *>(subject.utf16());
    const bool found = regexec(program, text, subject.size()) != 0;
    // startp and endp point into the subject and are set by a successful match, hence the check of
    // found first. They belong to the program, so the result is worked out before regdestroy frees
    // it.
    const bool whole = found && program->startp[0] == text && program->endp[0] == text + subject.size();
    regdestroy(program);
    return whole;
}

// Stricter than a whole match for words that must be rejected: a hit anywhere in the subject
// counts. A pattern that does not compile gives false without a report, but each pattern has
// already passed through pcreMatchesWhole, which does report it.
bool pcreFindsAny(const QString &pattern, const QString &subject)
{
    regexp *program = regcomp(reinterpret_cast<const char16_t *>(pattern.utf16()), pattern.size());
    if (!program)
        return false;
    const bool found = regexec(program, reinterpret_cast<const char16_t *>(subject.utf16()), subject.size()) != 0;
    regdestroy(program);
    return found;
}

} // namespace

TEST(CaseInsensitivePattern, MatchesTheWordInBothEngines)
{
    // Each character gets a bracket pair of its own, even a digit that has no second case.
    EXPECT_EQ(CaseInsensitivePattern("br"), "[Bb][Rr]");
    EXPECT_EQ(CaseInsensitivePattern("h1"), "[Hh][1]");
    EXPECT_EQ(CaseInsensitivePattern("ESI"), "[Ee][Ss][Ii]");
    struct Case {
        QString word;
        QStringList matches, others;
    } cases[] = {
        {"br", {"br", "BR", "bR"}, {"b", "bb", "b r"}},
        {"h1", {"h1", "H1"}, {"h2", "h"}},
        {"a]b", {"a]b", "A]B"}, {"ab", "a]", "a\\b"}},
        {"x\\", {"x\\", "X\\"}, {"x", "x/"}},
        {"^p", {"^p", "^P"}, {"p", "xp"}},
        {"a-c", {"a-c"}, {"abc", "a"}},
        {"\u00e9t\u00e9", {"\u00e9t\u00e9", "\u00e9T\u00e9"}, {"ete", "\u00c9t\u00c9"}},
        {"\u540d", {"\u540d"}, {"\u5442", "\u00ff"}},
        {"\u00ff", {"\u00ff"}, {"\u0100", "y"}},
    };
    for (const Case &c : cases) {
        const QString pattern = CaseInsensitivePattern(c.word);
        for (const QString &s : c.matches) {
            EXPECT_TRUE(ownEngineMatchesWhole(pattern, s)) << pattern.toStdString() << " on " << s.toStdString();
            EXPECT_TRUE(pcreMatchesWhole(pattern, s)) << pattern.toStdString() << " on " << s.toStdString();
        }
        for (const QString &s : c.others) {
            EXPECT_FALSE(ownEngineMatchesWhole(pattern, s)) << pattern.toStdString() << " on " << s.toStdString();
            EXPECT_FALSE(pcreFindsAny(pattern, s)) << pattern.toStdString() << " on " << s.toStdString();
        }
    }
}

TEST(TagStrings, ProperCase)
{
    // A hyphen starts a new word but a digit does not, so "wide" gets its capital and "3rd" keeps
    // its small r.
    EXPECT_EQ(ProperCase("hELLO wORLD-wide 3rd éCOLE"), "Hello World-Wide 3rd École");
    EXPECT_EQ(ProperCase(""), "");
    // The capital of U+00FF is U+0178, outside Latin-1, so a conversion limited to one byte would
    // fail here.
    EXPECT_EQ(ProperCase("ÿ x"), "Ÿ X");

}

TEST(TagStrings, SmallRoutines)
{
    EXPECT_EQ(CountChar("a,b,,c", ','), 3);
    // Empty text gives character 0, not an out-of-range read.
    EXPECT_EQ(LastChar(""), QChar(0));
    EXPECT_EQ(LastChar("ab"), QChar('b'));
    EXPECT_EQ(LowerAsciiChar('Q'), QChar('q'));
    EXPECT_EQ(LowerAsciiChar(QChar(0xC9)), QChar(0xC9));
    // Digits and accented letters count as non-letters as well, so "-", "2" and "é" each become
    // "1".
    EXPECT_EQ(NonLettersToOnes("http-equiv2é"), "http1equiv11");
    // The way back works because this name has no digits; every "1" becomes a dash, whatever it
    // stood for before.
    EXPECT_EQ(OnesToDashes(NonLettersToOnes("http-equiv")), "http-equiv");
    EXPECT_EQ(IntToBitString(0), QString(30, '0'));
    // Thirty characters, lowest bit first: 5 is bits 0 and 2, hence "101" and 27 zeros. In the
    // next line bit 1 is the second character and bit 29 the last.
    EXPECT_EQ(IntToBitString(5), "101" + QString(27, '0'));
    EXPECT_EQ(IntToBitString(1 << 29 | 2), "01" + QString(27, '0') + "1");
}

TEST(HtmlTokenKinds, TableRows)
{
    // The style row as the shipped HTML scheme writes it: "<style" 120, "</style" 121.
    const int opening[] = {5, 10, 12, 51, 53, 56, 57, 61, 71, 81, 106, 107, 120};
    // Pairs with the opening kinds by position, so a new row must go into both arrays at the same
    // place and the 13 in the loop below must grow with them.
    const int closing[] = {6, 11, 12, 52, 53, 56, 57, 62, 72, 82, 106, 107, 121};
    for (int k = 0; k < 256; ++k) {
        int row = -1;
        for (int i = 0; i < 13; ++i)
            if (opening[i] == k)
                row = i;
        EXPECT_EQ(IsOpeningTokenKind(quint8(k)), row >= 0) << k;
        // 255 is the answer for a kind that opens nothing.
        EXPECT_EQ(ClosingTokenKind(quint8(k)), row >= 0 ? closing[row] : 255) << k;
        // Kind 14 closes without having an opening partner, so it is absent from the table.
        bool closes = k == 14;
        for (int c : closing)
            closes = closes || c == k;
        EXPECT_EQ(IsClosingTokenKind(quint8(k)), closes) << k;
        // These are the rows in which opening and closing kind are equal.
        const bool whole = k == 12 || k == 53 || k == 56 || k == 57 || k == 106 || k == 107;
        EXPECT_EQ(IsSelfClosingTokenKind(quint8(k)), whole) << k;
    }
}

namespace {

QString applied(const QString &text, const std::vector<TCharReplacement> &replacements)
{
    QString result = text;
    for (auto r = replacements.rbegin(); r != replacements.rend(); ++r)
        result.replace(r->Offset, r->Length, r->Text);
    return result;
}

} // namespace

TEST(SpecialCharReplacements, AllEntitiesBothWays)
{
    QString chars, entities;
    for (int c = FirstEntityChar; c <= LastEntityChar; ++c) {
        chars += QChar(char16_t(c));
        chars += QLatin1Char(' ');
        // EntityOfChar gives the name without its semicolon, which is therefore added here.
        entities += EntityOfChar(char16_t(c)) + QLatin1String("; ");
    }
    const auto toEntities = SpecialCharReplacements(chars, true, 0, chars.size());
    EXPECT_EQ(toEntities.size(), 95u);
    EXPECT_EQ(applied(chars, toEntities), entities);
    const auto toChars = SpecialCharReplacements(entities, false, 0, entities.size());
    EXPECT_EQ(toChars.size(), 95u);
    EXPECT_EQ(applied(entities, toChars), chars);

    // The table's letter case counts; a name without ";", one outside the table, nbsp stay.
    const QString mixed = "&Eacute;&eacute;&EACUTE;&eacute &nbsp;&amp;&;&&eacute;\u00a0";
    // In "&&eacute;" the first ampersand stays and must not hide the entity that starts right
    // after it.
    EXPECT_EQ(applied(mixed, SpecialCharReplacements(mixed, false, 0, mixed.size())),
              "\u00c9\u00e9&EACUTE;&eacute &nbsp;&amp;&;&\u00e9\u00a0");
    EXPECT_TRUE(SpecialCharReplacements(QString("\u00a0 x"), true, 0, 3).empty());
}

TEST(SpecialCharReplacements, RangeAndSkipTest)
{
    const QString text = "\u00e9t\u00e9 \u00e9t\u00e9";
    // The end is exclusive: 0 to 3 covers the characters at 0 and 2, and 2 to 5 those at 2 and 4.
    // An end of 99 is cut to the text's length, and a reversed range yields nothing.
    EXPECT_EQ(applied(text, SpecialCharReplacements(text, true, 0, 3)), "&eacute;t&eacute; \u00e9t\u00e9");
    EXPECT_EQ(applied(text, SpecialCharReplacements(text, true, 2, 5)), "\u00e9t&eacute; &eacute;t\u00e9");
    EXPECT_EQ(applied(text, SpecialCharReplacements(text, true, 0, 99)), "&eacute;t&eacute; &eacute;t&eacute;");
    EXPECT_TRUE(SpecialCharReplacements(text, true, 5, 2).empty());
    EXPECT_TRUE(SpecialCharReplacements(text, true, -5, 0).empty());
    // An entity that begins before the range end is taken whole.
    const QString entities = "&eacute;&eacute;";
    EXPECT_EQ(applied(entities, SpecialCharReplacements(entities, false, 0, 1)), "\u00e9&eacute;");
    // The first entity begins at 0, before the range, and is left alone; the second begins at 8
    // and is converted.
    EXPECT_EQ(applied(entities, SpecialCharReplacements(entities, false, 1, 16)), "&eacute;\u00e9");
    // A cut-off entity at the text's end is left.
    EXPECT_TRUE(SpecialCharReplacements(u"x&eacute", false, 0, 8).empty());

    const TSkipTest keepSecond = [](qint64 offset) { return offset == 2; };
    EXPECT_EQ(applied(text, SpecialCharReplacements(text, true, 0, text.size(), keepSecond)),
              "&eacute;t\u00e9 &eacute;t&eacute;");
}
