#include "shell/common/site_tools_services.h"
#include "tools/todo/todo_item.h"
#include "../../kept_file.h"
#include "../../test_files.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orv;

namespace {

// The fields after listed are compared only when listed is true; in the other rows they are
// fillers.
struct ParseCase {
    const char *comment;
    bool listed;
    bool done;
    int priority;
    const char *owner, *category, *text;
};

TEST(ParseTodoComment, ReadsTheFieldsOrDropsTheComment)
{
    // The end is cut by length, four characters for " -->": "fix it-->" therefore leaves "fix i",
    // and "x-->" leaves nothing.
    const ParseCase cases[] = {
        {"<!-- TODO 3 -oann -cweb : fix menu -->", true, false, 3, "ann", "web", "fix menu"},
        {"<!-- TODO : fix menu -->", true, false, 0, "", "", "fix menu"},
        // Without " : " there is no text, yet the item is listed.
        {"<!-- TODO fix menu -->", true, false, 0, "", "", ""},
        {"<!-- TODO -x : a -->", true, false, 0, "", "", ""},
        // One digit of priority; the rest of the number is skipped.
        {"<!-- TODO 12 : x -->", true, false, 1, "", "", "x"},
        // Without a blank before "-->" the text loses its last character.
        {"<!-- TODO : x-->", true, false, 0, "", "", ""},
        {"<!-- TODO : fix it-->", true, false, 0, "", "", "fix i"},
        {"<!-- TODO -oAnn Lee : call back -->", true, false, 0, "Ann Lee", "", "call back"},
        {"<!-- TODO -cweb -oann : both -->", true, false, 0, "ann", "web", "both"},
        {"<!-- done 2 : shipped -->", true, true, 2, "", "", "shipped"},
        {"<!-- DONE : x -->", true, true, 0, "", "", "x"},
        // The text runs out before the colon: nothing to list.
        {"<!-- TODO 5 -->", false, false, 0, "", "", ""},
        {"<!-- TODO -oann -->", false, false, 0, "", "", ""},
        {"<!--", false, false, 0, "", "", ""},
        {"", false, false, 0, "", "", ""},
    };
    for (const ParseCase &c : cases) {
        // Track and position get different numbers, 7 and 42, so that swapping them would fail.
        const std::optional<Item> item = ParseTodoComment(QString::fromLatin1(c.comment), false, 7, 42,
                                                          QStringLiteral("/site/a.htm"));
        // This must come before the skip below, or an item wrongly dropped would pass unnoticed.
        ASSERT_EQ(item.has_value(), c.listed) << c.comment;
        if (!item)
            continue;
        EXPECT_EQ(item->Done, c.done) << c.comment;
        EXPECT_EQ(item->Priority, c.priority) << c.comment;
        EXPECT_EQ(item->Owner, QLatin1StringView(c.owner)) << c.comment;
        EXPECT_EQ(item->Category, QLatin1StringView(c.category)) << c.comment;
        EXPECT_EQ(item->Text, QLatin1StringView(c.text)) << c.comment;
        // Raw keeps the comment as given, even where the keyword is in small letters.
        EXPECT_EQ(item->Raw, QLatin1StringView(c.comment));
        EXPECT_EQ(item->Track, 7);
        EXPECT_EQ(item->Position, 42);
        EXPECT_EQ(item->Origin, QStringLiteral("/site/a.htm"));
        EXPECT_FALSE(item->FromTdo);
    }
}

TEST(ParseTodoComment, AWrittenItemReadsBackTheSame)
{
    // These rows already have the form the writer produces: keyword in capitals, then priority,
    // owner, category and text. Priority 0 is written as no digit at all.
    const char *comments[] = {"<!-- TODO 3 -oann -cweb : fix menu -->", "<!-- TODO : fix menu -->",
                              "<!-- DONE 9 -cweb : done -->"};
    for (const char *comment : comments) {
        const std::optional<Item> item = ParseTodoComment(QString::fromLatin1(comment), true, -1, -1, {});
        // An empty optional must stop the test here, since the next line dereferences it.
        ASSERT_TRUE(item) << comment;
        EXPECT_EQ(TodoCommentOf(*item), QLatin1StringView(comment));
    }
    Item none;
    none.Text = QStringLiteral("x");
    EXPECT_EQ(TodoCommentOf(none), QStringLiteral("<!-- TODO : x -->"));
}

TEST(ScanTodoComments, FindsCommentsClosedOnTheirOwnLine)
{
    struct Case {
        const char *text;
        std::vector<std::pair<qsizetype, const char *>> hits;
    };
    const Case cases[] = {
        {"a\r\r<!-- Todo : x -->b", {{3, "<!-- Todo : x -->"}}},
        {"a\n<!-- TODO : x\n-->", {}},
        {"<!-- TODOx : y -->", {}},
        {"<!-- TODO : open", {}},
        // The TODO comments first, then the DONE ones.
        {"<!-- DONE : a --><!-- TODO : b -->", {{17, "<!-- TODO : b -->"}, {0, "<!-- DONE : a -->"}}},
        // The end is the first "-->" after the start.
        {"<!-- TODO : a --> -->", {{0, "<!-- TODO : a -->"}}},
        {"<!-- TODO <!-- TODO : b -->", {{0, "<!-- TODO <!-- TODO : b -->"}, {10, "<!-- TODO : b -->"}}},
    };
    for (const Case &c : cases) {
        const std::vector<TTodoHit> hits = ScanTodoComments(QString::fromLatin1(c.text));
        // The loop indexes the expected hits by the number found, so a differing count has to end
        // the test first.
        ASSERT_EQ(hits.size(), c.hits.size()) << c.text;
        for (size_t i = 0; i < hits.size(); ++i) {
            EXPECT_EQ(hits[i].Position, c.hits[i].first) << c.text;
            EXPECT_EQ(hits[i].Raw, QLatin1StringView(c.hits[i].second)) << c.text;
        }
    }
    // True is only a hint: this comment is never closed, so a scan would list nothing.
    EXPECT_TRUE(MayHoldTodoComments(u"x<!-- done "));
    EXPECT_TRUE(MayHoldTodoComments(u"<!-- ToDo : at the start -->"));
    // Each piece just misses: no "<", no blank after "<!--", and a keyword cut short.
    EXPECT_FALSE(MayHoldTodoComments(u"!-- TODO <!--TODO <!-- TOD"));
    EXPECT_FALSE(MayHoldTodoComments(u"<!-- TODOx <!-- note -->"));
}

TEST(ReplaceTdoLine, ReplacesAppendsOrDeletesOneLine)
{
    // The second line differs from the searched text in case and trailing blanks, yet it is the
    // one replaced, because the first match wins and the exact one at the end stays. An empty raw
    // appends and does not match the blank line.
    const QStringList lines{"<!-- TODO : a -->", "<!-- todo : B -->   ", "", "<!-- TODO : b -->"};
    struct Case {
        const char *raw, *newText;
        // No value means that raw matched no line.
        std::optional<QStringList> expect;
    };
    const Case cases[] = {
        {"<!-- TODO : b -->", "<!-- DONE : b -->",
         QStringList{"<!-- TODO : a -->", "<!-- DONE : b -->", "", "<!-- TODO : b -->"}},
        {"<!-- TODO : a -->", "", QStringList{"<!-- todo : B -->   ", "", "<!-- TODO : b -->"}},
        {"", "<!-- TODO : c -->", QStringList{lines.begin(), lines.end()} << "<!-- TODO : c -->"},
        {"<!-- TODO : z -->", "<!-- DONE : z -->", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReplaceTdoLine(lines, QLatin1StringView(c.raw), QLatin1StringView(c.newText)), c.expect) << c.raw;
}

TEST(CommentAt, OnlyTheCommentThatStartsAtTheTrack)
{
    // The comments start at 2 and 21: two letters, 17 characters, two more letters.
    const QString text = QStringLiteral("ab<!-- todo : x -->cd<!-- TODO : x -->");
    const QString raw = QStringLiteral("<!-- TODO : x -->");
    EXPECT_TRUE(CommentAt(text, 2, raw));
    EXPECT_TRUE(CommentAt(text, 21, raw));
    EXPECT_FALSE(CommentAt(text, 0, raw));
    EXPECT_FALSE(CommentAt(text, 30, raw));
    // The text at 2 does begin this way, but a match must reach the closing "-->".
    EXPECT_FALSE(CommentAt(text, 2, QStringLiteral("<!-- TODO : x")));
    EXPECT_FALSE(CommentAt(text, -1, raw));
}

TEST(TdoFile, ReadsAnyLineEndsAndWritesUtf8WithCrLf)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("site.tdo"));
    QStringList lines;
    QString error;
    // A file that does not exist reads as an empty list, not as a failure.
    ASSERT_TRUE(ReadTdoFile(name, lines, error));
    EXPECT_TRUE(lines.isEmpty());

    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // One line end of each kind. The byte e9 before a blank is not valid UTF-8, so that line is
    // read as 8-bit, and the final CR adds no empty line.
    f.write("<!-- TODO : caf\xe9 -->\n\r\n<!-- TODO : b -->\r");
    // Closing flushes the buffered bytes; before that the reader might not see them.
    f.close();
    ASSERT_TRUE(ReadTdoFile(name, lines, error));
    EXPECT_EQ(lines, (QStringList{QStringLiteral("<!-- TODO : caf\u00e9 -->"), QString(), QStringLiteral("<!-- TODO : b -->")}));

    ASSERT_TRUE(WriteTdoFile(name, lines, error)) << error.toStdString();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("<!-- TODO : caf\xc3\xa9 -->\r\n\r\n<!-- TODO : b -->\r\n"));
    f.close();

    // The folder "gone" does not exist, and the write reports that instead of creating it.
    EXPECT_FALSE(WriteTdoFile(dir.filePath(QStringLiteral("gone/x.tdo")), lines, error));
    EXPECT_FALSE(error.isEmpty());
}

// A file that older installations appended 8-bit lines to: each line is read in
// its own encoding, so its UTF-8 lines come back as they were written.
TEST(TdoFile, AnEightBitLineLeavesTheUtf8LinesAsTheyAre)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("site.tdo"));
    WriteFile(name, "<!-- TODO : caf\xc3\xa9 -->\r\n<!-- TODO : na\xefve -->\r\n");
    QStringList lines;
    QString error;
    ASSERT_TRUE(ReadTdoFile(name, lines, error));
    EXPECT_EQ(lines, (QStringList{QStringLiteral("<!-- TODO : caf\u00e9 -->"), QStringLiteral("<!-- TODO : na\u00efve -->")}));
    ASSERT_TRUE(WriteTdoFile(name, lines, error)) << error.toStdString();
    // Only the 8-bit line changes, from ef to c3 af. Reading the whole file as 8-bit would have
    // turned the first line's c3 a9 into two characters.
    EXPECT_EQ(ReadFile(name), QByteArray("<!-- TODO : caf\xc3\xa9 -->\r\n<!-- TODO : na\xc3\xafve -->\r\n"));
}

TEST(FindNoCase, FoldsOnlyAToZ)
{
    EXPECT_EQ(FindNoCase(u"xx<!-- todo ", u"<!-- TODO ", 0), 2);
    // The search starts past the only match, at 2.
    EXPECT_EQ(FindNoCase(u"xx<!-- todo ", u"<!-- TODO ", 3), -1);
    EXPECT_EQ(FindNoCase(u"\u00e9", u"\u00c9", 0), -1);
    // An empty search text is never found, unlike with QString::indexOf.
    EXPECT_EQ(FindNoCase(u"abc", u"", 0), -1);
    EXPECT_EQ(FindNoCase(u"ab", u"abc", 0), -1);
}

} // namespace

// The to-do file is replaced as every save replaces a file: its mode stays, and
// a second name of it sees the new items.
TEST(TdoFile, AWriteKeepsTheModeAndTheOtherName)
{
    // The folder and its files are deleted when this goes out of scope, so it has to outlive the
    // check below.
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("site.tdo"));
    ExpectModeAndLinksKept(name, "old item\r\n", [&] {
        QString error;
        EXPECT_TRUE(orv::WriteTdoFile(name, {QStringLiteral("new item")}, error)) << error.toStdString();
    });
}
