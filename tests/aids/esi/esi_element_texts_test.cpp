// The texts the elements read and write without a window: date formats and
// offsets, the lines and cells of a CSV text, cell ranges, and the arithmetic.
#include "aids/esi/esi_cells.h"
#include "aids/esi/esi_date_format.h"
#include "aids/esi/esi_math.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace orv;

// gtest finds this by argument-dependent lookup, so it has to stand in the global namespace where
// QString lives, not in the unnamed one below. With it a failed comparison prints readable quoted
// text.
static void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Both locales are passed in explicitly, so no result here depends on the default locale of the
// machine. They differ in what the tests need: names, date separator, decimal separator.
const QLocale us(QLocale::English, QLocale::UnitedStates);
const QLocale de(QLocale::German, QLocale::Germany);

TEST(EsiDateFormat, SpecifiersInEitherCaseWithTheLocalesNamesAndSeparators)
{
    // A Tuesday afternoon.
    const QDateTime when(QDate(2024, 3, 5), QTime(14, 7, 9, 45));
    struct Case {
        const char *Format;
        // A reference is enough because the table names only us and de, which outlive it.
        const QLocale &Locale;
        const char *Expected;
    };
    // A doubled quote inside a quoted text closes it and opens the next, so 'o''clock' gives
    // oclock without an apostrophe. Letters that are no specifier, as in "x-q", come out as they
    // are. One letter gives the plain number and more letters pad it: z is 45, zzz is 045.
    const Case cases[] = {
        {"yyyy-mm-dd", us, "2024-03-05"},
        {"YYYY-MM-DD", us, "2024-03-05"},
        {"hh:mm", us, "14:07"},          // minutes after the hour
        {"hh'h'mm", us, "14h07"},        // a quoted text between keeps it so
        {"m mm", us, "3 03"},            // months anywhere else
        {"hh:nn:ss.zzz", us, "14:07:09.045"},
        {"h:n:s z", us, "14:7:9 45"},
        {"d/m/yy", us, "5/3/24"},
        {"d/m/yy", de, "5.3.24"},        // the user's date separator
        {"ddd dddd", us, "Tue Tuesday"},
        {"mmm mmmm", us, "Mar March"},
        {"mmmm", de, "März"},
        {"h:nn am/pm", us, "2:07 pm"},
        {"h:nn AM/PM", us, "2:07 PM"},
        {"h a/p", us, "2 p"},
        {"\"at\" hh 'o''clock'", us, "at 14 oclock"},
        {"ddddd", us, "3/5/24"},
        {"dddddd", us, "Tuesday, March 5, 2024"},
        {"c", de, "05.03.24 14:07"},
        {"t", de, "14:07"},
        {"tt", de, "14:07:09"},
        {"", us, ""},
        {"x-q", us, "x-q"},
    };
    for (const Case &c : cases) {
        QString out;
        ASSERT_TRUE(FormatEsiDateTime(QString::fromUtf8(c.Format), when, c.Locale, out)) << c.Format;
        EXPECT_EQ(out, QString::fromUtf8(c.Expected)) << c.Format;
    }
}

TEST(EsiDateFormat, AnUnclosedQuoteFails)
{
    // The first format has a valid part before its open quote. The output must still be "kept", so
    // a failing call may not hand back the part it had already formatted.
    for (const char *format : {"yyyy 'x", "\"", "dd \"mm"}) {
        QString out = QStringLiteral("kept");
        EXPECT_FALSE(FormatEsiDateTime(QString::fromLatin1(format), QDateTime::currentDateTime(), us, out)) << format;
        EXPECT_EQ(out, QStringLiteral("kept"));
        EXPECT_FALSE(CheckDateFormat(QString::fromLatin1(format), us)) << format;
    }
    // Inside a closed quote specifier letters are plain text, and a format without a specifier is
    // valid.
    EXPECT_TRUE(CheckDateFormat(QStringLiteral("'yyyy'"), us));
}

TEST(EsiDateFormat, DayOffsets)
{
    struct Case {
        const char *Value;
        bool Ok;
        double Days;
    };
    // A sign is required, and so are digits on both sides of a decimal separator, which may be a
    // point or a comma. A number of days as large as 99999999 is refused too.
    const Case cases[] = {
        {"+1", true, 1},        {"-2", true, -2},     {"+1.5", true, 1.5}, {"-0,25", true, -0.25},
        {"+0.125", true, 0.125}, {"+", false, 0},     {"1", false, 0},     {"+1.", false, 0},
        {"+.5", false, 0},      {"+1.2.3", false, 0}, {"+a", false, 0},    {"+99999999", false, 0},
    };
    for (const Case &c : cases) {
        // No accepted row has this value, so a call that reports success without setting days is
        // caught.
        double days = -99;
        EXPECT_EQ(ParseEsiDayOffset(QString::fromLatin1(c.Value), days), c.Ok) << c.Value;
        if (c.Ok) {
            EXPECT_DOUBLE_EQ(days, c.Days) << c.Value;
        }
    }
}

TEST(EsiDateFormat, LocalDatesWithOptionalTime)
{
    QDateTime when;
    ASSERT_TRUE(ParseEsiLocalDate(QStringLiteral("05.03.24 14:07"), de, when));
    EXPECT_EQ(when.time(), QTime(14, 7));
    // Month 3 shows that the day was read first; read in the American order the same text would
    // give month 5.
    EXPECT_EQ(when.date().month(), 3);
    ASSERT_TRUE(ParseEsiLocalDate(QStringLiteral("05.03.24"), de, when));
    // A date without a time means midnight.
    EXPECT_EQ(when.time(), QTime(0, 0));
    EXPECT_FALSE(ParseEsiLocalDate(QStringLiteral("someday"), de, when));
}

TEST(EsiCells, LinesOfATextEndInAnyForm)
{
    // "\r\n" is one line end, not two. A line end closes its line and opens no new one, so one at
    // the end of the text adds nothing, while a second one there makes an empty line.
    EXPECT_EQ(EsiTextLines(QStringLiteral("a\r\nb\nc\rd")), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(EsiTextLines(QStringLiteral("a\r\n")), QStringList{"a"});
    EXPECT_EQ(EsiTextLines(QStringLiteral("a\r\n\r\n")), (QStringList{"a", ""}));
    EXPECT_EQ(EsiTextLines(QString()), QStringList());
}

TEST(EsiCells, ARangeTakesLinesAsItsEndsSay)
{
    // Five lines: which a first and last number take.
    struct Case {
        int First, Last;
        const char *Taken;
    };
    const Case cases[] = {{1, 0, "12345"}, {2, 3, "23"}, {0, 0, "5"}, {3, 0, "345"}, {0, 2, ""}, {6, 0, ""}};
    for (const Case &c : cases) {
        QString taken;
        for (int w = 1; w <= 5; ++w)
            if (EsiLineTaken(w, 5, c.First, c.Last))
                taken += QString::number(w);
        EXPECT_EQ(taken, QString::fromLatin1(c.Taken)) << c.First << ".." << c.Last;
    }
}

TEST(EsiCells, SplitCSVLine)
{
    struct Case {
        const char *Line;
        char Separator;
        QStringList Cells;
    };
    // Inside quotes the separator is text and a doubled quote is one quote. A quote left open runs
    // to the end of the line. A line that is empty or holds only control characters has no cells,
    // not one empty cell.
    const Case cases[] = {
        {"a,\"b,c\",,d", ',', {"a", "b,c", "", "d"}},
        {"a,b,", ',', {"a", "b"}}, // the element adds the empty last cell
        {"\"say \"\"hi\"\"\",x", ',', {"say \"hi\"", "x"}},
        {"\t a , b", ',', {" a ", " b"}}, // blanks belong to cells, control characters do not
        {",a", ',', {"", "a"}},
        {"a;b,c", ';', {"a", "b,c"}},
        {"\"open", ',', {"open"}},
        {"", ',', {}},
        {"\x01\x02", ',', {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SplitCSVLine(QString::fromLatin1(c.Line), u'"', QChar(c.Separator)), c.Cells) << c.Line;
}

TEST(EsiCells, CellRanges)
{
    // Hands its text back unchanged, so the ranges are parsed as written.
    const auto same = [](const QString &s) { return s; };
    struct Case {
        const char *Text;
        bool Ok;
        TEsiCellRange Range;
    };
    // A single cell becomes a range whose ends are equal: "2,3" gives row 2, column 3 twice. Zeros
    // stay zeros in the result, since the parser has no rows or columns to count.
    const Case cases[] = {
        {"1,1..0,0", true, {1, 1, 0, 0}}, {"2,3", true, {2, 3, 2, 3}},  {" 2 , 3 ..4,5", true, {2, 3, 4, 5}},
        {"1,-1", false, {}},              {"1;1", false, {}},           {"1,1,1", false, {}},
        {"a,1", false, {}},               {"1,1..2", false, {}},        {"", false, {}},
    };
    for (const Case &c : cases) {
        TEsiCellRange range;
        EXPECT_EQ(ParseEsiCellRange(QString::fromLatin1(c.Text), range, same), c.Ok) << c.Text;
        if (c.Ok) {
            EXPECT_EQ(range.R1, c.Range.R1) << c.Text;
            EXPECT_EQ(range.C1, c.Range.C1) << c.Text;
            EXPECT_EQ(range.R2, c.Range.R2) << c.Text;
            EXPECT_EQ(range.C2, c.Range.C2) << c.Text;
        }
    }
}

// gtest builds a new fixture, and so a new parser, for each test. Within a test one parser solves
// all the texts in turn, so anything left over from an earlier one would show.
class EsiMath : public ::testing::Test {
protected:
    TEsiMathParser parser;
    bool solve(const char *op, double &value, const QLocale &locale = us,
               const QHash<QString, double> &values = {})
    {
        return parser.Solve(QString::fromLatin1(op), values, locale, value);
    }
};

TEST_F(EsiMath, EveryFunctionOperatorAndName)
{
    const double pi = std::numbers::pi;
    struct Case {
        const char *Op;
        double Value;
    };
    // MOD and DIV rank with * and go from left to right: 2+7MOD3*2 is 2+(1*2) = 4, where taking
    // 3*2 first would give 3. Powers go from the right: 2^3^2 is 2^9 = 512, not 64. INT and TRUNC
    // cut toward zero while FLOOR goes down, and RND takes halves away from zero. Single letters
    // such as A are names with the value 0.
    const Case cases[] = {
        {"ABS(-2)", 2},          {"ARCTAN(1)", pi / 4},   {"ARG(0,1)", pi / 2},     {"CEIL(1.2)", 2},
        {"COS(0)", 1},           {"COSH(0)", 1},          {"COTAN(PI/4)", 1},       {"EXP(0)", 1},
        {"FLOOR(-1.5)", -2},     {"HEAV(-1)", 0},         {"HEAV(0)", 1},           {"INT(-2.7)", -2},
        {"INTPOWER(2,3.9)", 8},  {"LN(EXP(2))", 2},       {"LOG10(1000)", 3},       {"LOG2(8)", 3},
        {"LOGN(3,81)", 4},       {"MAX(2,5,3)", 5},       {"MIN(2,5,3)", 2},        {"PH(2.5*PI)", pi / 2},
        {"PH(-PI/2)", -pi / 2},  {"POWER(2,0.5)", std::sqrt(2.0)}, {"RND(2.5)", 3}, {"RND(-2.5)", -3},
        {"SIGN(-3)", -1},        {"SIGN(0)", 0},          {"SIN(0)", 0},            {"SINH(0)", 0},
        {"SQR(3)", 9},           {"SQRT(16)", 4},         {"TAN(0)", 0},            {"TRUNC(-2.7)", -2},
        {"ZERO(0)", 1},          {"ZERO(2)", 0},          {"7MOD3", 1},             {"-7MOD3", -1},
        {"7DIV2", 3},            {"-7DIV2", -3},          {"AMOD3", 0},             {"2+7MOD3*2", 4},
        {"2+3*4", 14},           {"(2+3)*4", 20},         {"2^3^2", 512},           {"-PI", -pi},
        {"abs(-2)+Pi-pI", 2},    {"1E3+1.5e-1", 1000.15}, {"A+B+C+D+E+T+X+Y", 0},   {".5*4", 2},
    };
    for (const Case &c : cases) {
        // NaN is near nothing, so a success that leaves the value unset fails below.
        double value = std::nan("");
        ASSERT_TRUE(solve(c.Op, value)) << c.Op;
        EXPECT_NEAR(value, c.Value, 1e-12) << c.Op;
    }
    for (int k = 0; k < 20; ++k) {
        double value = -1;
        ASSERT_TRUE(solve("RANDOM(10)", value));
        // Only the range can be tested: 0 may come, 10 may not.
        EXPECT_GE(value, 0);
        EXPECT_LT(value, 10);
    }
}

TEST_F(EsiMath, TextOutsideTheLanguageFails)
{
    // Under the US locale the comma separates arguments, so "2,5" is no number, and the semicolon
    // in MAX(2;3) is no separator. "#a#" fails because no value is passed for it.
    for (const char *op : {"2+", "FOO(1)", "2&&3", "A=5", "2<3", "1?2:3", "_pi", "2,5", "MAX(2;3)", "#a#", "",
                           "2E", "PI2", "1..2"}) {
        double value = 0;
        EXPECT_FALSE(solve(op, value)) << op;
    }
}

TEST_F(EsiMath, ReferencesAreVariablesOfTheirOwn)
{
    double value = 0;
    // The keys are in lower case and the text may write #B-1#. The minus belongs to the name, so
    // this is 2+3*2 = 8.
    ASSERT_TRUE(solve("#a#+#B-1#*#a#", value, us, {{"#a#", 2}, {"#b-1#", 3}}));
    EXPECT_EQ(value, 8);
    // The next op sees only its own references.
    EXPECT_FALSE(solve("#b-1#", value, us, {}));
}

TEST_F(EsiMath, UnderACommaDecimalSeparatorArgumentsAreSeparatedBySemicolons)
{
    double value = 0;
    ASSERT_TRUE(solve("2,5*2", value, de));
    EXPECT_EQ(value, 5);
    // Taken as three arguments, 2, 5 and 3, this would give 5; as 2.5 and 3 it gives 3.
    ASSERT_TRUE(solve("MAX(2,5;3)", value, de));
    EXPECT_EQ(value, 3);
    // "," is the decimal separator there.
    ASSERT_TRUE(solve("MAX(2,3)", value, de));
    EXPECT_DOUBLE_EQ(value, 2.3);
}

TEST(EsiMathValue, ShortestFormOfFifteenDigitsWithTheUsersSeparator)
{
    // The sum is not exactly 0.3 as a double; the difference lies past the fifteenth digit and is
    // rounded away. The cases below add that no thousands separator is written and that a negative
    // zero loses its sign.
    EXPECT_EQ(EsiMathValueText(0.1 + 0.2, us), QStringLiteral("0.3"));
    EXPECT_EQ(EsiMathValueText(2.5, de), QStringLiteral("2,5"));
    EXPECT_EQ(EsiMathValueText(1234567.5, us), QStringLiteral("1234567.5"));
    EXPECT_EQ(EsiMathValueText(-0.0, us), QStringLiteral("0"));
    EXPECT_EQ(EsiMathValueText(1.0 / 3, us), QStringLiteral("0.333333333333333"));
}

} // namespace
