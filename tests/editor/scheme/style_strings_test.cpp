/*
 * Checks that StylesToString and StylesFromString carry a TSM_Settings through its text form, and
 * what is left in the settings when the text is bad. The round-trip test fills settings with
 * Randomise, writes them, reads the text into a second object and compares the two through
 * Carried. The other tests mostly feed hand-made strings, tagged ones such as Kavrin6 and
 * positional ones from Kavrin1 to Kavrin4, and RaisedBy turns the outcome of a bad one into text.
 * New settings are made for each string read, because reading can leave earlier values in place.
 */
#include "editor/scheme/style_strings.h"

#include "editor/scheme/scheme_settings.h"
#include "editor/text/syntax_editor_error.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <limits>

#include <random>
#include <string>

namespace {

// The carried fields, as one comparable text.
std::string Carried(TSM_Settings &s)
{
    QStringList out;
    const auto n = [&out](qint64 v) { out << QString::number(v); };
    n(s.Options);
    n(s.GutterWidth);
    n(s.GutterColor);
    n(s.WrapColumn);
    n(s.IndentStep);
    // The brackets keep an empty string or one with spaces at its ends visible, since the parts
    // are joined with spaces.
    out << u'[' + s.WrapOverride + u']' << u'[' + s.FontName + u']';
    n(s.FontSize);
    n(s.SelTextColor);
    n(s.SelTextBack);
    out << QStringLiteral("tabs");
    for (int k = 0; k < TSM_Settings::TabColumnCount; ++k)
        n(s.GetTabColumn(k));
    for (qint64 v : {qint64(s.TabDefault), qint64(s.GutterDefault), qint64(s.MarginDefault), qint64(s.SelTextDefault),
                     qint64(s.SelBackDefault), qint64(s.FontCharSet), qint64(s.RightMargin)})
        n(v);
    out << u'[' + s.GutterFont().Name() + u']';
    for (qint64 v : {qint64(s.GutterFont().Size()), qint64(s.GutterFont().Color()), qint64(s.GutterFont().CharSet()),
                     qint64(s.GutterFont().Style())})
        n(v);
    // Only defined styles enter the text, each with its index. Colours of an undefined style may
    // therefore differ, while a style read back at the wrong index shows up.
    for (int k = 0; k < TSM_Settings::StyleCount; ++k) {
        const TStyleRecord r = s.GetStyle(k);
        if (r.Defined)
            out << QStringLiteral("%1:%2,%3,%4%5%6").arg(k).arg(r.Foreground).arg(r.Background).arg(r.FontStyle)
                       .arg(r.DefaultForeground).arg(r.DefaultBackground);
    }
    return out.join(u' ').toStdString();
}

// Returns the message of the ESyntaxEditor that reading raised, or "nothing" when none was. The
// settings are changed in place, so a caller can still check what was stored before the error.
std::string RaisedBy(TSM_Settings &s, const QString &text)
{
    try {
        StylesFromString(s, text);
    } catch (const ESyntaxEditor &e) {
        return e.Message().toStdString();
    }
    return "nothing";
}

// Sets the fields that Carried compares, so the two must be kept in step: a field set here but
// missing there is not compared directly.
void Randomise(TSM_Settings &s, std::mt19937 &random, bool allStyles)
{
    std::uniform_int_distribution<qint32> any(std::numeric_limits<qint32>::min(),
                                              std::numeric_limits<qint32>::max());
    std::uniform_int_distribution<int> small(0, 255);
    // About a third of the colours are system colours: the top bit with an index from 0 to 30, so
    // 0x8000000D comes out as -2147483635. The others are cut to 24 bits and so are never
    // negative.
    const auto colour = [&] {
        // System colours are negative and stay as they are.
        return small(random) % 3 == 0 ? orv::TColor(0x80000000u | quint32(small(random) % 31)) : any(random) & 0xFFFFFF;
    };
    s.Options = quint32(any(random));
    s.GutterWidth = any(random);
    s.GutterColor = colour();
    s.WrapColumn = small(random);
    s.IndentStep = small(random);
    // The characters #, comma and semicolon also separate parts of a style string, so the reader
    // must take this value by its stated length and not by looking for a separator. The accented
    // letter shows whether that length counts characters or bytes.
    s.WrapOverride = QStringLiteral("#é,;") + QString::number(small(random));
    s.FontName = QStringLiteral("Dé#jà Vu ") + QString::number(small(random));
    s.FontSize = small(random);
    s.SelTextColor = colour();
    s.SelTextBack = colour();
    int column = 1;
    for (int k = 0; k < TSM_Settings::TabColumnCount; ++k) {
        // Steps of 1 to 20 keep the columns strictly rising, which the reader demands. The limit
        // from 0 to 32 is drawn again for each k, so an unset column can land between set ones
        // until the next loop clears all that follow it.
        column += 1 + small(random) % 20;
        s.SetTabColumn(k, k < small(random) % 33 ? column : -1);
    }
    // A list stops at its first unset column.
    for (int k = 1; k < TSM_Settings::TabColumnCount; ++k)
        if (s.GetTabColumn(k - 1) < 0)
            s.SetTabColumn(k, -1);
    s.TabDefault = small(random);
    s.GutterDefault = quint8(small(random) & 1);
    s.MarginDefault = quint8(small(random) & 1);
    s.SelTextDefault = quint8(small(random) & 1);
    s.SelBackDefault = quint8(small(random) & 1);
    s.FontCharSet = quint8(small(random));
    s.RightMargin = any(random);
    s.GutterFont().Set(QStringLiteral("Çourier ") + QString::number(small(random)), small(random), quint8(small(random)), colour(),
                       quint8(small(random) & 15));
    for (int k = 0; k < TSM_Settings::StyleCount; ++k) {
        TStyleRecord r;
        // The whole || expression is the condition, so allStyles defines every style and otherwise
        // about half are defined. Undefined ones get random colours too, which must not matter.
        r.Defined = allStyles || small(random) % 2 ? 1 : 0;
        r.Foreground = colour();
        r.Background = colour();
        r.FontStyle = quint8(small(random) & 7);
        r.DefaultForeground = quint8(small(random) & 1);
        r.DefaultBackground = quint8(small(random) & 1);
        s.SetStyle(k, r);
    }
}

} // namespace

TEST(StyleStrings, RandomSettingsSurviveARoundTrip)
{
    // A fixed seed gives the same settings on each run with the same standard library, so a
    // failing round can be found again by its number.
    std::mt19937 random(20261215);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        TSM_Settings written;
        Randomise(written, random, round % 4 == 0);
        const QString text = StylesToString(written);
        // Styles the string leaves out stay as they were: none defined, as written.
        TSM_Settings read;
        for (int k = 0; k < TSM_Settings::StyleCount; ++k)
            read.SetStyle(k, TStyleRecord());
        StylesFromString(read, text);
        EXPECT_TRUE(Carried(read) == Carried(written));
        // Writing the settings again also catches a difference in the text that Carried does not
        // look at.
        EXPECT_TRUE(StylesToString(read) == text);
    }
}

TEST(StyleStrings, AllStylesDefinedAreCountedAs256AndOldStringsOf255ReadTheLast)
{
    TSM_Settings written;
    // The foreground equals the index, so each entry can be told apart after reading: style 255
    // must come back with foreground 255.
    for (int k = 0; k < TSM_Settings::StyleCount; ++k)
        written.SetStyle(k, {0, k, 0xFFFFFF, 0, 0, 0, 1});
    const QString text = StylesToString(written);
    EXPECT_TRUE(text.contains(QStringLiteral("EFF#")));
    EXPECT_TRUE(text.contains(QStringLiteral("#256,0,0,16777215,;")));

    // An older writer said 255 and wrote all 256 entries.
    QString old = text;
    // Both counts have three digits, so the length stated before the value still fits and only the
    // count is wrong.
    old.replace(QStringLiteral("#256,0,0,"), QStringLiteral("#255,0,0,"));
    TSM_Settings read;
    StylesFromString(read, old);
    EXPECT_EQ(read.GetStyle(255).Foreground, 255);
    EXPECT_EQ(read.GetStyle(255).Defined, 1);
}

TEST(StyleStrings, TaggedReadingStopsWhereAnItemDoesNotFit)
{
    struct Case {
        const char *name;
        const char *text;
        const char *raised;
        qint32 gutterWidth;
        quint32 options;
    };
    const quint32 defaults = TSM_Settings::DefaultOptions;
    // An item is a three-letter tag, a length and a value, with the next tag following directly:
    // in GWD#2#40OPT the length 2 takes "40" and OPT starts the next item. Items read before a
    // stop or an error keep their effect, hence 40 in many rows, while 34 is the width of
    // untouched settings. The length 4294967297 is 2^32 + 1; cut to 32 bits it would become 1 and
    // wrongly set the options to 1.
    const Case cases[] = {
        {"one item, then the end", "Kavrin6:GWD#2#40", "nothing", 40, defaults},
        {"an unknown tag stops", "Kavrin6:XYZ#1#5OPT#1#0", "nothing", 34, defaults},
        {"only four tag characters count", "Kavrin6:GWDX#2#40", "nothing", 34, defaults},
        {"version 7 reads as 6", "Kavrin7:GWD#2#41OPT#1#5", "nothing", 41, 5},
        {"version 9 too", "Kavrin9:OPT#1#3", "nothing", 34, 3},
        {"a missing # stops", "Kavrin6:GWD#2#40OPT1#2", "nothing", 40, defaults},
        {"a cut-off value stops", "Kavrin6:GWD#2#40OPT#9#12", "nothing", 40, defaults},
        {"a length beyond the string stops", "Kavrin6:OPT#99999999999999999999#1", "nothing", 34, defaults},
        {"a huge length stops", "Kavrin6:GWD#2#40OPT#4294967297#1", "nothing", 40, defaults},
        {"END ends", "Kavrin6:GWD#2#40#END#OPT#1#7", "nothing", 40, defaults},
        {"a non-number raises naming the tag", "Kavrin6:GWD#2#40OPT#2#x1", "'x1' is not a valid integer value for OPT", 40,
         defaults},
        {"beyond 32 bits raises", "Kavrin6:GWD#2#40OPT#10#4294967296",
         "'4294967296' is not a valid integer value for OPT", 40, defaults},
        {"negative numbers", "Kavrin6:GWD#2#-5", "nothing", -5, defaults},
        {"version 0", "Kavrin0:GWD#2#40", "Invalid data in style string", 34, defaults},
        {"version A", "KavrinA:GWD#2#40", "Invalid data in style string", 34, defaults},
        {"wrong header", "kavrin6:GWD#2#40", "Invalid data in style string", 34, defaults},
        {"too short", "Kavrin", "Invalid data in style string", 34, defaults},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TSM_Settings s;
        EXPECT_EQ(RaisedBy(s, QString::fromUtf8(c.text)), c.raised);
        EXPECT_EQ(s.GutterWidth, c.gutterWidth);
        EXPECT_EQ(s.Options, c.options);
    }
}

TEST(StyleStrings, TabColumnsEffectsAndGutterFontStyle)
{
    TSM_Settings s;
    // Column 30 is set beforehand to show that reading a shorter list also clears the columns
    // beyond it.
    s.SetTabColumn(30, 99);
    // Tab columns are written counting from 1 and kept counting from 0, so "9 17 25" gives 8, 16
    // and 24. The effects value holds one entry, for style 3, whose empty colours become 0 and
    // 0xFFFFFF.
    StylesFromString(s, QStringLiteral("Kavrin6:TBC#7#9 17 25EFF#9#1,3,,,BU;LNE#4#xSBI"));
    EXPECT_EQ(s.GetTabColumn(0), 8);
    EXPECT_EQ(s.GetTabColumn(1), 16);
    EXPECT_EQ(s.GetTabColumn(2), 24);
    EXPECT_EQ(s.GetTabColumn(3), -1);
    EXPECT_EQ(s.GetTabColumn(30), -1);
    const TStyleRecord three = s.GetStyle(3);
    EXPECT_EQ(three.Foreground, 0);
    EXPECT_EQ(three.Background, 0xFFFFFF);
    EXPECT_EQ(three.FontStyle, fsBold | fsUnderline);
    EXPECT_EQ(three.Defined, 1);
    // Upper-case letters only, anywhere in the value.
    EXPECT_EQ(s.GutterFont().Style(), fsBold | fsItalic | fsStrikeOut);

    TSM_Settings t;
    EXPECT_EQ(RaisedBy(t, QStringLiteral("Kavrin6:GWD#2#40TBC#3#9 5")), "Tab columns must be in order and unique");
    EXPECT_EQ(t.GutterWidth, 40);

    // An effects error resets the settings to their defaults.
    TSM_Settings u;
    // Index 256 is one past the last style. Unlike the tab error above, which keeps the width 40
    // already read, this one puts it back to 34.
    EXPECT_EQ(RaisedBy(u, QStringLiteral("Kavrin6:GWD#2#40EFF#7#1,256,;")), "Invalid data in style string");
    EXPECT_EQ(u.GutterWidth, 34);

    // Nothing defined writes "0".
    TSM_Settings none;
    // In new settings, clearing style 0 is enough to leave no style defined.
    none.SetStyle(0, TStyleRecord());
    EXPECT_TRUE(StylesToString(none).contains(QStringLiteral("EFF#1#0GDF")));
}

TEST(StyleStrings, PositionalVersions)
{
    struct Case {
        const char *name;
        const char *text;
        const char *raised;
        const char *expected; // options gutter wrap indent [override] [font] size sel back tabs... tabdefault
    };
    // Fields stand in a fixed order between commas, and a string follows its own length in
    // characters: "5,Dé Vu" takes five, though é needs two bytes in UTF-8. An empty number takes
    // its default, as the options 67099632 in the version 3 row. After the bad tab list the font,
    // size and selection colours come from the string, while the options, gutter, wrap and indent
    // still show defaults.
    const Case cases[] = {
        {"version 1", "Kavrin1:100,30,72,2,3,>|:,1,5,255,0,BI;", "nothing",
         "100 30 72 2 [>|:] [Courier New] 10 -2147483634 -2147483635 tab -1 4 style5 255,0,3"},
        {"version 2", "Kavrin2:101,31,0,3,2,ab,5,Dé Vu,12,0,", "nothing",
         "101 31 0 3 [ab] [Dé Vu] 12 -2147483634 -2147483635 tab -1 4 style5 none"},
        {"version 3", "Kavrin3:,,,,0,,4,Mono,9,255,2147483661,1,7,-5,,y;", "nothing",
         "67099632 34 0 1 [] [Mono] 9 255 -2147483635 tab -1 4 style5 none"},
        {"version 4", "Kavrin4:5,6,7,8,3,xyz,4,Mono,9,1,2,7,9 17 25,8,1,5,1,2,XU;", "nothing",
         "5 6 7 8 [xyz] [Mono] 9 1 2 tab 8 8 style5 1,2,4"},
        {"a bad tab list raises", "Kavrin4:5,6,7,8,3,xyz,4,Mono,9,1,2,3,9 5,8,0", "Tab columns must be in order and unique",
         "67099632 34 0 1 [>|:] [Mono] 9 1 2 tab -1 4 style5 none"},
        // An effects error resets the settings, and the scheme keeps its tables.
        {"a bad effects index", "Kavrin4:5,6,7,8,3,xyz,4,Mono,9,1,2,0,,4,1,300,", "Invalid data in style string",
         "67099632 34 0 1 [>|:] [Courier New] 10 *"},
        // Digits beyond 32 bits stop the reading; the rest counts as missing.
        {"too many digits", "Kavrin4:5,6,99999999999,8,3,xyz", "nothing",
         "5 6 0 1 [] [] 10 -2147483634 -2147483635 tab -1 4 style5 none"},
        {"a count beyond the string", "Kavrin2:5,6,7,8,30,xyz", "nothing",
         "5 6 7 8 [] [] 10 -2147483634 -2147483635 tab -1 4 style5 none"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TSM_Settings s;
        // With the font emptied and style 5 cleared first, "Courier New" or a defined style 5 in
        // the result must come from the reading. Version 1 has no font field, yet it sets that
        // name.
        s.FontName = QString();
        s.SetStyle(5, TStyleRecord());
        EXPECT_EQ(RaisedBy(s, QString::fromUtf8(c.text)), c.raised);
        QString got = QStringLiteral("%1 %2 %3 %4 [%5] [%6] %7 %8 %9")
                          .arg(s.Options)
                          .arg(s.GutterWidth)
                          .arg(s.WrapColumn)
                          .arg(s.IndentStep)
                          .arg(s.WrapOverride, s.FontName)
                          .arg(s.FontSize)
                          .arg(s.SelTextColor)
                          .arg(s.SelTextBack);
        const QString expected = QString::fromUtf8(c.expected);
        // A trailing star means that only the text before it is compared; the colours, tabs and
        // style 5 are left unchecked for that row.
        if (expected.endsWith(u'*')) {
            EXPECT_TRUE(got.startsWith(expected.chopped(1))) << got.toStdString();
            continue;
        }
        const TStyleRecord five = s.GetStyle(5);
        got += QStringLiteral(" tab %1 %2 style5 ").arg(s.GetTabColumn(0)).arg(s.TabDefault);
        got += five.Defined ? QStringLiteral("%1,%2,%3").arg(five.Foreground).arg(five.Background).arg(five.FontStyle)
                            : QStringLiteral("none");
        EXPECT_EQ(got.toStdString(), c.expected);
    }
}
