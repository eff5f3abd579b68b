/*
 * Pins down the small text functions behind a file list: size, date and attribute columns,
 * type-ahead search, copied result lines, the choice of a thumbnail filter and the parsing of a
 * typed width. Each test feeds fixed values and compares the exact result, with the locale passed
 * in where it affects the text. Lists are handed over as a count and a callback that returns the
 * text at an index.
 */
#include "shell/common/file_item_texts.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace orv;

TEST(FileItemTexts, SizesCountStartedKilobytesWithSeparators)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // The size is divided by 1024, rounded down, and one is added, so an exact multiple still
    // gains a kilobyte: 1048576 / 1024 = 1024 gives 1,025, and 5,000,000,000 gives 4,882,812 + 1.
    const struct {
        qint64 size;
        const char *text;
    } cases[] = {
        {0, "1 KB"}, {1023, "1 KB"}, {1024, "2 KB"}, {1048576, "1,025 KB"}, {5'000'000'000LL, "4,882,813 KB"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FileSizeText(c.size, english), QString::fromLatin1(c.text)) << c.size;
}

TEST(FileItemTexts, TheDateAlwaysShowsATimeWithSeconds)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // Built in local time and passed as UTC, so the expected text holds in whatever time zone the
    // test runs, provided the function converts back.
    const QDateTime midnight(QDate(2024, 3, 5), QTime(0, 0), Qt::LocalTime);
    EXPECT_EQ(FileDateText(midnight.toUTC(), english), QStringLiteral("3/5/24 00:00:00"));
    const QDateTime afternoon(QDate(2024, 12, 31), QTime(15, 4, 59), Qt::LocalTime);
    EXPECT_EQ(FileDateText(afternoon.toUTC(), english), QStringLiteral("12/31/24 15:04:59"));
}

TEST(FileItemTexts, AttributesAndTypeAhead)
{
    EXPECT_EQ(FileAttributeText(QStringLiteral("a.htm"), true), QStringLiteral("----"));
    EXPECT_EQ(FileAttributeText(QStringLiteral("a.htm"), false), QStringLiteral("r---"));
    // The flag says whether the file is writable: false sets "r". The leading dot alone sets "h".
    EXPECT_EQ(FileAttributeText(QStringLiteral(".htaccess"), false), QStringLiteral("rh--"));

    const QStringList names{QStringLiteral("about.htm"), QStringLiteral("Index.htm"), QStringLiteral("info.htm")};
    const auto at = [&](int i) { return names[i]; };
    EXPECT_EQ(TypeAheadMatch(QStringLiteral("i"), 3, at), 1);
    EXPECT_EQ(TypeAheadMatch(QStringLiteral("IN"), 3, at), 1);
    // "in" fits both Index.htm and info.htm and yields the first, row 1; the third letter rules
    // out Index.htm and leaves row 2.
    EXPECT_EQ(TypeAheadMatch(QStringLiteral("inf"), 3, at), 2);
    EXPECT_EQ(TypeAheadMatch(QStringLiteral("x"), 3, at), -1);
}

TEST(FileItemTexts, CopiedResultsLoseTheirHeadsAndStartWithALineBreak)
{
    EXPECT_EQ(CopyResultText({}), QString());
    // The head ends at the first "~", so "2~x~y" keeps its second one, and a line without "~"
    // stays whole.
    EXPECT_EQ(CopyResultText({QStringLiteral("1~/a.htm(3): found"), QStringLiteral("no head"),
                              QStringLiteral("2~x~y")}),
              QStringLiteral("\r\n/a.htm(3): found\r\nno head\r\nx~y"));
}

TEST(FileItemTexts, ThumbnailsTakeTheLastFilterThatShowsEveryPicture)
{
    // The default filter table: 5, 7 and 8 qualify, and 8 "All files" is the last.
    const QStringList filters{QString(),
                              QStringLiteral("*.htm;*.html;*.shtm;*.shtml;*.asp;*.css;*.pl;*.cgi;*.js;"),
                              QStringLiteral("*.htm;*.html;*.shtm;*.shtml;*.asp;*.css;"),
                              QStringLiteral("*.pl;*.cgi;"),
                              QStringLiteral("*.js;"),
                              QStringLiteral("*.jpg;*.jpeg;*.gif;*.png;"),
                              QStringLiteral("*.mid;*.wav;"),
                              QStringLiteral("*.htm;*.jpg;*.jpeg;*.gif;*.png;*.mid;*.wav;"),
                              QStringLiteral("*.*")};
    EXPECT_EQ(ThumbnailFilterIndex(8, [&](int i) { return filters[i]; }), 8);
    // The first argument is the highest index looked at: up to 6 only filter 5 qualifies, and up
    // to 2 none does, which gives 0. Filters count from 1, so entry 0 is a filler.
    EXPECT_EQ(ThumbnailFilterIndex(6, [&](int i) { return filters[i]; }), 5);
    EXPECT_EQ(ThumbnailFilterIndex(2, [&](int i) { return filters[i]; }), 0);
}

TEST(FileItemTexts, AWidthIsDigitsThatFitAnInt)
{
    const struct {
        const char *answer;
        bool ok;
        int width;
    } cases[] = {
        {"1200", true, 1200}, {"0", true, 0}, {"2147483647", true, 2147483647}, {"2147483648", false, 0},
        {"99999999999999999999", false, 0}, {"1200px", false, 0}, {" 1200", false, 0}, {"-5", false, 0},
        {"", false, 0},
    };
    for (const auto &c : cases) {
        int width = 0;
        EXPECT_EQ(ParseWidthAnswer(QString::fromLatin1(c.answer), width), c.ok) << c.answer;
        // The width is compared only after success; a refused answer makes no promise about the
        // variable.
        if (c.ok) {
            EXPECT_EQ(width, c.width) << c.answer;
        }
    }
}
