// The wizards' shared routines on small settings files and tag texts.
#include "wizards/wizard_routines.h"

#include "wizard_harness.h"

#include "platform/ini_file.h"
#include "platform/wizard_exchange.h"
#include "tests/test_files.h"
#include "wizards/wizard_widgets.h"

#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::testing;

namespace {

// Googletest builds a new object for each test, so no settings carry over from one test to the
// next; the directory is removed along with the object.
class SettingsFile : public ::testing::Test {
protected:
    // Must stay declared before ini: members are initialised in this order, and the path of ini is
    // taken from dir.
    QTemporaryDir dir;
    // A path alone: no file lies there until settings() is called, and the language test uses that
    // for its first checks.
    QString ini = dir.filePath(QStringLiteral("ORVHTML.ini"));
    // Tests call this several times over, each time counting on the new text to stand in place of
    // the earlier one.
    void settings(const QByteArray &bytes) { WriteFile(ini, bytes); }
};

} // namespace

TEST(WizardAttributes, TakenFromTheEditedTag)
{
    // The entries left are in the list's sorted order, not the tag's: after href is taken,
    // target=_top and nowrap come back as "nowrap|target=_top". An empty value means either no
    // such attribute or one without a value; the entries left tell the two apart.
    struct Case {
        const char *tag, *name, *value;
        const char *left; // the entries that stay, joined by "|"
    } cases[] = {
        {"<a href=\"x.htm\" target=_top nowrap>", "HREF", "x.htm", "nowrap|target=_top"},
        {"<a href = \"x\">", "href", "x", ""},
        {"<a title='a b' href=x>", "title", "a b", "href=x"},
        {"<font\rsize=2>", "size", "2", ""},
        {"<font\r\nsize=2 color=red>", "size", "2", "color=red"},
        {"<td nowrap>", "nowrap", "", "nowrap"}, // a bare attribute has no value to take
        {"<a href=\"x\" HREF=\"X\">", "href", "x", ""}, // the same entry twice is one
        {"<p title=\"a'b\">", "title", "a'b", ""},
        {"<a href=x>rest", "href", "x", ""},  // cut after the last ">"
        {"<a href=x", "href", "", ""},        // no ">": no attributes
    };
    for (const Case &c : cases) {
        TAttributeList list;
        SplitTagAttributes(QString::fromUtf8(c.tag), list);
        EXPECT_EQ(TakeAttribute(list, QString::fromUtf8(c.name)), QString::fromUtf8(c.value)) << c.tag;
        EXPECT_EQ(list.Entries().join(u'|'), QString::fromUtf8(c.left)) << c.tag;
        // A list holding one empty entry joins to the same empty text as an empty list, so the
        // comparison above would let it pass.
        for (const QString &entry : list.Entries())
            EXPECT_FALSE(entry.isEmpty()) << c.tag;
    }
}

TEST(WizardAttributes, SecondTakeAndFlags)
{
    TAttributeList list;
    SplitTagAttributes(QStringLiteral("<td href=\"x.htm\" NoWrap bgcolor=red>"), list);
    // Letter case is ignored in sorting but kept in the entry, as are the quotes. Plain code order
    // would put "NoWrap" first, since capitals come before small letters.
    EXPECT_EQ(list.Entries(), QStringList({"bgcolor=red", "href=\"x.htm\"", "NoWrap"}));
    EXPECT_EQ(TakeAttribute(list, QStringLiteral("href")), "x.htm");
    // The first take removed the entry, so the same name now gives an empty text.
    EXPECT_EQ(TakeAttribute(list, QStringLiteral("href")), "");
    // An attribute with a value is no flag: the answer is false and the entry stays, as the last
    // check of this test shows.
    EXPECT_FALSE(TakeFlagAttribute(list, QStringLiteral("bgcolor")));
    EXPECT_TRUE(TakeFlagAttribute(list, QStringLiteral("nowrap")));
    EXPECT_FALSE(TakeFlagAttribute(list, QStringLiteral("nowrap")));
    EXPECT_EQ(list.Entries(), QStringList({"bgcolor=red"}));
}

// The list sorts and finds as Qt's comparison without regard to case does,
// also where its quick path for ASCII meets other letters: within the first
// eight characters and after them, letters that fold to ASCII (the Kelvin
// sign to "k") and letters that fold to other letters ("\u00C9" to "\u00E9").
TEST(WizardAttributes, SortedAndFoundAsCaseInsensitiveComparisonOrdersThem)
{
    // Few letters on purpose, so that among thousands of short entries many are equal or differ in
    // case alone. The "=" and the quote are among them so that some entries read as name and
    // value.
    const QString letters = QStringLiteral("aAbBkK=\"1 \u00E9\u00C9\u212A");
    // A fixed seed gives the same entries on each run, so a failure can be repeated.
    std::uint32_t seed = 12345;
    const auto next = [&seed](std::uint32_t range) {
        // The unsigned product wraps at 32 bits by definition. The result comes from the upper
        // half, because the low bits of such a generator repeat after short periods.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % range;
    };
    QStringList entries;
    for (int i = 0; i < 3000; ++i) {
        QString entry;
        // Lengths run from 0 to 11, so there are empty entries as well as ones that differ only
        // after the eighth character.
        for (std::uint32_t n = next(12); n > 0; --n)
            entry += letters[int(next(std::uint32_t(letters.size())))];
        entries << entry;
    }
    QStringList expected = entries;
    // The list is expected to drop empty entries; a null QString compares equal to an empty one,
    // so this removes them all.
    expected.removeAll(QString());
    // Stable, so that of entries equal but for case the one added first stays in front, and the
    // unique step below keeps that spelling. The list must make the same choice, as the entries
    // are compared exactly.
    std::stable_sort(expected.begin(), expected.end(),
                     [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    expected.erase(std::unique(expected.begin(), expected.end(),
                               [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }),
                   expected.end());
    TAttributeList list;
    list.Add(entries);
    // Fatal on failure, since everything below works out its expectation from expected and would
    // only repeat the same mismatch.
    ASSERT_EQ(list.Entries(), expected);

    // Taken: the first entry in the list's order that begins with "name=".
    for (const QString &name : {QStringLiteral("a"), QStringLiteral("K"), QStringLiteral("\u212A"),
                               QStringLiteral("\u00C9b"), QStringLiteral("ab")}) {
        const QString prefix = name + u'=';
        // A plain search from the front, as a reference for the list's own way of finding a name.
        // "K" and the Kelvin sign fold alike and so lead to the same entry.
        const auto first = std::find_if(expected.cbegin(), expected.cend(),
                                        [&](const QString &e) { return e.startsWith(prefix, Qt::CaseInsensitive); });
        // None of the names contains "=", so the first one in the entry ends the name; a later one
        // belongs to the value.
        const QString value = first == expected.cend() ? QString() : first->mid(first->indexOf(u'=') + 1);
        // Taking changes the list, so each name starts from a full copy.
        TAttributeList copy = list;
        const QString taken = TakeAttribute(copy, name);
        // Quotes go only as a pair. The length check matters for a value that is a single quote
        // mark: it is both first and last character, yet must stay.
        EXPECT_EQ(value.size() >= 2 && value.front() == u'"' && value.back() == u'"' ? value.mid(1, value.size() - 2)
                                                                                       : value,
                  taken)
            << name.toStdString();
        // One entry goes at most; others of the same name remain.
        EXPECT_EQ(copy.Count(), list.Count() - (first == expected.cend() ? 0 : 1)) << name.toStdString();
    }
    // An existing entry is found in any letter case, a missing one not at all.
    for (const QString &entry : {expected.first(), expected.last(), expected[expected.size() / 2]})
        EXPECT_EQ(list.IndexOf(entry.toUpper()), list.Entries().indexOf(entry)) << entry.toStdString();
    // No "z" is among the letters, so this entry cannot have been generated.
    EXPECT_EQ(list.IndexOf(QStringLiteral("zz")), -1);
}

TEST(WizardElementText, BetweenTheOpeningTagAndItsClosingTag)
{
    // The opening tag ends at the first ">" outside quotes, of either kind, and the closing tag is
    // matched by name in any letter case, with a space allowed before its ">". Inner tags and line
    // breaks come through unchanged, and a text without tags is returned whole.
    struct Case {
        QString element, text;
    } cases[] = {
        {"<a href=\"x>y.htm\">Text</a>", "Text"},
        {"<a title='a>b'>Go</a>", "Go"},
        {"<a href=x><b>Go</b></a>", "<b>Go</b>"},
        {"<A HREF=x>Go\rthere</a >", "Go\rthere"},
        {"<a href=x>Go</A>", "Go"},
        {"<ul><li>a</li>\r\n<li>b</li></UL>", "<li>a</li>\r\n<li>b</li>"},
        {"<a href=x>Go", "Go"},             // no closing tag: all after the opening tag
        {"<a href=x>Go</b>", "Go</b>"},     // another name closes nothing
        {"<a href=x></a>", ""},
        {"text", "text"},
        {"<a title=\"open>Go", "Go"},       // a quote never closed: its first ">"
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetElementText(c.element), c.text) << c.element.toStdString();
}

// An output reads back from the exchange file as itself, so its split holds.
TEST(WizardExchange, OutputsAsTheProgramReadsThemBack)
{
    // Line feeds directly after a carriage return are dropped, however many; others stay. In
    // "\n\r\r\n" the first follows no carriage return and is kept, while the last goes, leaving
    // "\n\r\r".
    const struct {
        const char *text, *readBack;
    } cases[] = {
        {"", ""},
        {"a\r\nb", "a\rb"},
        {"\r\n\n\n", "\r"},
        {"a\r\n\n\nb\n\r", "a\rb\n\r"},
        {"\n\r\r\n", "\n\r\r"},
        {"<A>x\ny</A>", "<A>x\ny</A>"},
    };
    for (const auto &c : cases) {
        const QString kept = AsReadBack(QString::fromLatin1(c.text));
        EXPECT_EQ(kept, QString::fromLatin1(c.readBack)) << c.text;
        // The reader takes off the one line end added here and no more: a kept text that itself
        // ends in "\r" must still come back with it.
        EXPECT_EQ(ReadExchangeText((kept + QStringLiteral("\r\n")).toUtf8()), kept) << c.text;
    }
}

TEST_F(SettingsFile, LinkPathsWithTheSettingsOfTheCall)
{
    // Pathstyle 0 gives the bare file name, 1 a path relative to the document, as with no setting,
    // and 2 the full path, for which "img/a.gif" is first resolved beside "/web/index.htm".
    // LowerAllFiles lowers file paths. Targets with a scheme, such as http or mailto, pass
    // unchanged under these settings, and an empty target stays empty in each style.
    struct Case {
        const char *general, *document, *target, *link;
    } cases[] = {
        {"", "/web/index.htm", "/web/img/a.gif", "img/a.gif"},
        {"Pathstyle=1\r\nAutoConvSlash=0\r\n", "/web/index.htm", "/web/img/a.gif", "img/a.gif"},
        {"", "/web/index.htm", "/other/b.htm", "../other/b.htm"},
        {"Pathstyle=0\r\n", "/web/index.htm", "/web/img/a.gif", "a.gif"},
        {"Pathstyle=2\r\n", "/web/index.htm", "img/a.gif", "/web/img/a.gif"},
        {"LowerAllFiles=1\r\n", "/Web/index.htm", "/Web/IMG/A.GIF", "img/a.gif"},
        {"LowerAllFiles=1\r\n", "/web/index.htm", "HTTP://Example.org/A", "HTTP://Example.org/A"},
        {"Pathstyle=0\r\n", "/web/index.htm", "https://example.org/a/b.htm", "https://example.org/a/b.htm"},
        {"", "/web/index.htm", "mailto:someone@example.org", "mailto:someone@example.org"},
        {"", "/web/index.htm", "javascript:void(0)", "javascript:void(0)"},
        {"Pathstyle=0\r\n", "/web/index.htm", "", ""},
        {"Pathstyle=1\r\n", "/web/index.htm", "", ""},
        {"Pathstyle=2\r\n", "/web/index.htm", "", ""},
        {"", "/web/sub/noname.htm", "/web/a.htm", "../a.htm"},
    };
    for (const Case &c : cases) {
        // With no keys given the file still exists with an empty section, so those cases test the
        // defaults of the keys.
        settings(QByteArray("[General]\r\n") + c.general);
        EXPECT_EQ(MakeLinkPath(ini, QString::fromUtf8(c.document), QString::fromUtf8(c.target)),
                  QString::fromUtf8(c.link))
            << c.general << c.target;
    }
}

TEST(WizardPaths, ResolvedBesideTheDocument)
{
    // A relative path is joined to the document's directory and its ".." worked out. Full paths
    // and web addresses, their scheme in either case, are returned as given; an empty path must
    // not turn into the directory itself.
    struct Case {
        QString path, document, resolved;
    } cases[] = {
        {"img/a.gif", "/web/index.htm", "/web/img/a.gif"},
        {"../b.htm", "/web/sub/index.htm", "/web/b.htm"},
        {"/srv/a.gif", "/web/index.htm", "/srv/a.gif"},
        {"http://example.org/a/b.gif", "/web/index.htm", "http://example.org/a/b.gif"},
        {"HTTPS://example.org/a.gif", "/web/index.htm", "HTTPS://example.org/a.gif"},
        {"", "/web/index.htm", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ResolveDocumentPath(c.path, c.document), c.resolved) << c.path.toStdString();
}

TEST_F(SettingsFile, LanguageAndOpenDialogFilter)
{
    // Has to come before the first settings() call, while there is no file.
    EXPECT_EQ(ReadUiLanguage(ini), 1) << "no settings file";
    EXPECT_EQ(BuildOpenDialogFilter(ini), "");
    settings("[Options]\r\nLanguage=3\r\n[Filters]\r\nnum=2\r\n1=*.htm;*.html\r\n2=*.*\r\n"
             "[FiltersDesc]\r\n1=HTML files\r\n2=All files\r\n");
    EXPECT_EQ(ReadUiLanguage(ini), 3);
    // Each filter gives two parts, the description with its patterns in brackets and the patterns
    // alone, all joined by "|".
    EXPECT_EQ(BuildOpenDialogFilter(ini), "HTML files (*.htm;*.html)|*.htm;*.html|All files (*.*)|*.*");
    settings("[Options]\r\nLanguage=two\r\n");
    EXPECT_EQ(ReadUiLanguage(ini), 1) << "a damaged value";

    TTranslationDictionary dictionary;
    // The number in the section's heading is what SetLanguage selects by; a text without an entry,
    // such as "Link" below, is returned as it is.
    dictionary.LoadFromText(QStringLiteral("[2 Deutsch]\nFont=Schrift\n"));
    dictionary.SetLanguage(2);
    EXPECT_EQ(DictTranslate(dictionary, QStringLiteral("Font")), "Schrift");
    EXPECT_EQ(DictTranslate(dictionary, QStringLiteral("Link")), "Link");
}

TEST_F(SettingsFile, ColorHistoryReadAndWritten)
{
    // The second entry shows the byte order: blue is highest, so $000080FF is #FF8000. The third
    // is left out because its colour cannot be read. The fourth repeats the first, 255 being
    // 0x0000FF and "RED" differing from "red" only in case.
    settings("[LastColors]\r\nnum=5\r\nc1=clRed\r\ncn1=red\r\nc2=$000080FF\r\ncn2=#FF8000\r\n"
             "c3=reddish\r\ncn3=skipped\r\nc4=255\r\ncn4=RED\r\nc5=clBlue\r\ncn5=blue\r\n");
    const QList<TColorListItem> read = LoadColorHistory(ini);
    EXPECT_EQ(read, (QList<TColorListItem>{{"red", 0x0000FF}, {"#FF8000", 0x0080FF}, {"blue", 0xFF0000}}));

    QList<TColorListItem> items{{"default", 0xFFFFFF}};
    // With the placeholder this makes 60 items. The names count in decimal, so "#000049" stands
    // beside the value 49; name and value are stored separately.
    for (int i = 1; i < 60; ++i)
        items.append({QStringLiteral("#%1").arg(i, 6, 10, QLatin1Char('0')), i});
    SaveColorHistory(items, ini);
    const TIniFile file(ini);
    // The placeholder takes up no number in the file, so cn1 is the first real colour; of the 59
    // that follow it, the first 49 are written.
    EXPECT_EQ(file.ReadInteger("LastColors", "num", 0), 49);
    EXPECT_EQ(file.ReadString("LastColors", "cn1", ""), "#000001");
    EXPECT_EQ(file.ReadString("LastColors", "c1", ""), "$00000001");
    EXPECT_EQ(file.ReadString("LastColors", "cn49", ""), "#000049");
    EXPECT_EQ(LoadColorHistory(ini).size(), 49);

    // The placeholders are no colours; "No" is a name like any other.
    SaveColorHistory({{"no", 0}, {"default", 0}, {"No", 0xFF}, {"white", 0xFFFFFF}}, ini);
    // The shorter history replaces the 49 colours saved before. The placeholder names are matched
    // with their letter case, which is why "No" is kept.
    EXPECT_EQ(LoadColorHistory(ini), (QList<TColorListItem>{{"No", 0xFF}, {"white", 0xFFFFFF}}));

    // A refused write says so.
    EXPECT_THROW(SaveColorHistory(items, dir.path()), EIniFileError);
}

TEST(WizardTexts, ColoursAndNumbers)
{
    // Colours hold blue in the highest byte and red in the lowest, while the text runs red, green,
    // blue: 0xABCDEF becomes "#EFCDAB". With names asked for, a colour that has none still comes
    // out as digits, as 0x0080FF does.
    struct ColourCase {
        qint32 color;
        bool names;
        const char *text;
    } colours[] = {
        {0x0000FF, true, "red"},   {0x0000FF, false, "#FF0000"}, {0x0080FF, true, "#FF8000"},
        {0xFFFFFF, true, "white"}, {0x000000, true, "black"},    {0x800080, true, "purple"},
        {0xABCDEF, false, "#EFCDAB"},
    };
    for (const ColourCase &c : colours)
        EXPECT_EQ(HtmlColorText(c.color, c.names), QString::fromLatin1(c.text)) << c.color;

    // Slots go by letter, ColorA to ColorP for 0 to 15, so ColorQ is beyond the end and ignored.
    // The digits are read straight into the value, without swapping bytes. A slot whose text is no
    // number holds -1.
    const QList<qint32> custom = ParseCustomColors(
        QStringLiteral("ColorA=0000FF,ColorB=FFFFFF,ColorC=zzzzzz,ColorP=80FF00,ColorQ=000000"));
    ASSERT_EQ(custom.size(), 16);
    EXPECT_EQ(custom[0], 0x0000FF);
    EXPECT_EQ(custom[1], 0xFFFFFF);
    EXPECT_EQ(custom[2], -1);
    EXPECT_EQ(custom[15], 0x80FF00);
    EXPECT_EQ(ParseCustomColors(CustomColorsText(custom))[15], 0x80FF00);
    // An unset slot is written as FFFFFF, so -1 does not survive a round trip: slot 2 would be
    // read back as white.
    EXPECT_TRUE(CustomColorsText(custom).startsWith("ColorA=0000FF,ColorB=FFFFFF,ColorC=FFFFFF,"));

    // The lenient reading drops a fraction, understands an exponent, keeps to the range and falls
    // back to its lower end: "12.7" gives 12, "1e1" gives 10, "500" gives 100, "abc" gives 1. The
    // strict one knows no range, so 500 and -3 pass, but it refuses fractions, exponents and
    // numbers too large for an int; both accept spaces around the digits.
    struct NumberCase {
        const char *text;
        int lenient; // within 1 .. 100
        bool whole;
        int strict;
    } numbers[] = {
        {"12", 12, true, 12},    {" 7 ", 7, true, 7},     {"12.7", 12, false, 0}, {"", 1, false, 0},
        {"abc", 1, false, 0},    {"500", 100, true, 500}, {"-3", 1, true, -3},    {"1e1", 10, false, 0},
        {"99999999999", 100, false, 0},
    };
    for (const NumberCase &c : numbers) {
        EXPECT_EQ(LenientInteger(QString::fromLatin1(c.text), 1, 100), c.lenient) << c.text;
        int value = 0;
        EXPECT_EQ(StrictInteger(QString::fromLatin1(c.text), value), c.whole) << c.text;
        // After a refusal the value is not checked, so the zeros in those rows promise nothing.
        if (c.whole) {
            EXPECT_EQ(value, c.strict) << c.text;
        }
    }
}

// A history of 50,000 colours (1.7 MB) is read only as far as a list holds:
// 50 in each colour list of the Body and Table wizards, beside their placeholder.
class LongColourHistory : public WizardHarness {};

TEST_F(LongColourHistory, EachListHoldsFifty)
{
    QByteArray bytes = "[LastColors]\r\nnum=50000\r\n";
    // Colour i is stored as a decimal number under the name "#" with i in six hexadecimal digits,
    // so the fiftieth is named "#000032".
    for (int i = 1; i <= 50000; ++i)
        bytes += "c" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\r\ncn" + QByteArray::number(i) + "=#" +
                 QByteArray::number(i, 16).rightJustified(6, '0') + "\r\n";
    WriteFile(ini, bytes);
    const QList<TColorListItem> read = LoadColorHistory(ini);
    // Fatal on failure, as front() and back() must not be called on an empty list.
    ASSERT_EQ(read.size(), 50);
    EXPECT_EQ(read.front(), (TColorListItem{"#000001", 1}));
    EXPECT_EQ(read.back(), (TColorListItem{"#000032", 50}));

    // The lists are found by the beginning of their object names, and count is how many of them
    // the dialog must have.
    struct Case {
        const char *entry, *dialog, *lists, *placeholder;
        int count;
    } cases[] = {{"BODY", "TForm2", "CCB", "default", 5}, {"TABLE", "TForm13", "FnpComboColor", "no", 8}};
    for (const Case &c : cases) {
        // Counted because the checks inside the loop would pass unnoticed if no list matched the
        // name.
        int lists = 0;
        runExpert(pelkor(c.entry), Named(QString::fromLatin1(c.dialog)), [&](QWidget &dialog) {
            for (TColorComboBox *list : dialog.findChildren<TColorComboBox *>()) {
                if (!list->objectName().startsWith(QLatin1String(c.lists)))
                    continue;
                ++lists;
                // The placeholder at index 0 and 50 colours after it, which puts the last colour
                // at index 50.
                EXPECT_EQ(list->count(), 51) << c.entry << ' ' << list->objectName().toStdString();
                EXPECT_EQ(list->itemText(0), QString::fromLatin1(c.placeholder)) << c.entry;
                EXPECT_EQ(list->itemText(50), "#000032") << c.entry;
            }
            ClickCancel(dialog);
        });
        EXPECT_EQ(lists, c.count) << c.entry;
    }
}
