/*
 * Checks the message lists kept per kind, the parsing of their lines and the bookmarks that tie a
 * line to a place in an open editor. A line travels as one string: a head up to "~", often with a
 * hit's range, then a file name, a line number as "(n): " and the text. The tests first treat the
 * list as plain storage, then take lines apart for parsing and drawing, and then use a fake
 * document host to follow marks through edits, removals, reruns and jumps. Lists and editor marks
 * are separate state under the same kind number, so many tests set up one without the other to see
 * which of them a call touches. Expected offsets count a line break as one unit, whether the text
 * was given with "\r\n" or "\n".
 */
#include "shell/common/message_lists.h"

#include "fake_document_host.h"
#include "shell/common/named_marks.h"

#include "platform/grep.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <cstring>

using namespace orv;
using namespace orv::testing;

// gtest finds this printer by argument-dependent lookup, and QString is declared in the global
// namespace. Moved into the unnamed namespace below, it would no longer be found, and failures
// would print QStrings in gtest's generic form.
static void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

void setText(TCustomSyntaxEditor &editor, const QString &text)
{
    editor.SetTextMessage(&text);
}

QStringList marksOf(TCustomSyntaxEditor &editor)
{
    return NamedMarks(editor).GetBookmarkNames();
}

} // namespace

// Addresses are compared, so GetMessageList has to hand out the member list itself and not a copy.
// The numbers on both sides of 2 to 6 have to give null.
TEST(MessageLists, ListsByKind)
{
    TMessageLists lists;
    QList<int> changed;
    lists.OnListChanged = [&changed](int kind) { changed << kind; };
    EXPECT_EQ(lists.GetMessageList(2), &lists.SearchResults);
    EXPECT_EQ(lists.GetMessageList(3), &lists.LinkCheckResults);
    EXPECT_EQ(lists.GetMessageList(4), &lists.ValidateResults);
    EXPECT_EQ(lists.GetMessageList(5), &lists.EsiMessages);
    EXPECT_EQ(lists.GetMessageList(6), &lists.PerlMessages);
    for (int other : {-1, 0, 1, 7})
        EXPECT_EQ(lists.GetMessageList(other), nullptr);

    // Kind 9 has no list, so both ways of adding must drop the line and leave MarkersChanged
    // unset. This has to run before the first valid addition, which sets the flag.
    lists.AddMarker("3~x", 9);
    lists.AddMarkers({"3~x"}, 9);
    EXPECT_FALSE(lists.MarkersChanged);
    lists.AddMarker("3~a(1): x", 3);
    lists.AddMarker("3~a(1): x", 3); // duplicates stay, in order of arrival
    lists.AddMarkers({"3~b(2): y", "3~c(3): z"}, 3);
    lists.AddMarkers({}, 4);
    EXPECT_TRUE(lists.MarkersChanged);
    EXPECT_EQ(lists.LinkCheckResults, (QStringList{"3~a(1): x", "3~a(1): x", "3~b(2): y", "3~c(3): z"}));
    EXPECT_TRUE(lists.ValidateResults.isEmpty());
}

// The lines come back as the same UTF-16 units, whatever they hold and however
// the list shares their file names and rows.
TEST(MessageLists, LinesComeBackAsTheyWentIn)
{
    const QString wide = QString::fromUtf8("\xe2\x82\xac \xe4\xb8\xad\xe6\x96\x87");        // € and CJK
    const QString pair = QString::fromUtf8("\xf0\x9f\x98\x80");                           // one surrogate pair
    // A high and a low surrogate kept apart by a letter are not valid UTF-16. A list that stored
    // its text through a checked conversion to UTF-8 would lose them.
    const QString lone = QString(QChar(0xD800)) + u'x' + QChar(0xDC00);                   // unpaired halves
    const QString longRow = QString(1 << 20, u'r') + wide;                                // past one chunk
    // The lines mix repeated rows, rows that fit in Latin-1 with rows that do not, and lines
    // lacking a head, a location or any text. Later steps use positions in this list: index 4 is
    // the line with the wide file name and index 1 is a repeated hit.
    const QStringList lines = {
        "5,11~/site/a.htm(3):   return x;",
        "19,25~/site/a.htm(3):   return x; return y;",
        "19,25~/site/a.htm(3):   return x; return y;", // the same hit twice
        "1,2~/site/a.htm(4): " + QString::fromLatin1("caf\xe9 \xff\xa0"),
        "1,2~/site/" + wide + ".htm(1): " + wide,
        "1,2~/site/b.htm(1): " + pair + pair,
        "1,2~/site/b.htm(2): " + lone,
        "1,2~/site/b.htm(5): ",
        "",
        "~",
        "no head at all",
        "2~",
        "2~/d (old)/c.htm(7): in (brackets): here",
        "2~/site/c.htm: I/O Error while opening file",
        "2~/site/c.htm(0): 2 replacement(s) done",
        "1,3~/site/c.htm(9): a\r\nb\rc\n",
        "1,2~/site/a.htm(3):   return x;",
        "3~" + QString(QChar(0x100)) + "(1): " + QString(QChar(0xFF)),
        "1,2~/site/d.htm(1): " + longRow,
        "1,2~/site/d.htm(2): short after long",
    };
    TMessageList list;
    for (const QString &line : lines)
        list << line;
    // This must stop the test on failure, since the loop below indexes the list by the positions
    // of the expected lines.
    ASSERT_EQ(list.size(), lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString back = list.at(i);
        // An assertion and not an expectation, because the memcmp that follows reads as many units
        // as the returned line has and would run past the end of a shorter expected line.
        ASSERT_EQ(back.size(), lines[i].size()) << i;
        // The size is doubled because memcmp counts bytes and a UTF-16 unit has two. Comparing raw
        // units leaves no room for a comparison that treats different units as equal.
        EXPECT_EQ(std::memcmp(back.constData(), lines[i].constData(), size_t(back.size()) * 2), 0) << i;
    }
    EXPECT_TRUE(list == lines);
    EXPECT_EQ(list.toStringList(), lines);
    // The start of a line as held, cut in its head, its file name or its text.
    for (qsizetype i = 0; i < lines.size(); ++i)
        for (const qsizetype n : {qsizetype(0), qsizetype(1), qsizetype(3), qsizetype(12), lines[i].size() - 1,
                                  lines[i].size(), lines[i].size() + 4})
            if (n >= 0) {
                // For the empty line size() - 1 is -1, which the guard above skips. The largest
                // count asks for 4 units more than the line has, and then the whole line is
                // expected, as from QString::left.
                EXPECT_EQ(list.storedAt(i, n), lines[i].left(n)) << i << " " << n;
            }
    QStringList iterated;
    for (const QString &line : list)
        iterated << line;
    EXPECT_EQ(iterated, lines);

    // Taking lines keeps the others whole, in order.
    QStringList rest = lines;
    // The same removal is made on the plain QStringList, which serves as the model for each
    // following step. Both must be changed in step, or the later comparisons mean nothing.
    EXPECT_EQ(list.takeAt(4), rest.takeAt(4));
    list.removeAt(0);
    rest.removeAt(0);
    // takeIf returns the removed lines in their order. The model is only filtered here and loses
    // the same lines in the next statement, since filter must still find them.
    EXPECT_EQ(list.takeIf([](const QString &line) { return line.contains(u"b.htm"); }),
              rest.filter(QStringLiteral("b.htm")));
    rest.removeIf([](const QString &line) { return line.contains(u"b.htm"); });
    EXPECT_EQ(list.toStringList(), rest);
    // Adding a line whose file name and row are still in the list checks that sharing goes on
    // working after removals.
    list << lines[1];
    rest << lines[1];
    EXPECT_EQ(list.toStringList(), rest);

    // Appending after clear shows that nothing from the earlier content shifts or alters the new
    // lines.
    list.clear();
    EXPECT_TRUE(list.isEmpty());
    list.append(lines);
    EXPECT_EQ(list.toStringList(), lines);
    EXPECT_EQ(TMessageList(list).toStringList(), lines);
}

// With a way to read a hit's text back, a list holds a long hit's text as its
// start alone, and gives the line back whole; only hit lines with a location and
// a text of one row are cut, and a text that reads back otherwise than it went
// in (its file changed) leaves the line as held.
TEST(MessageLists, LongHitsAreHeldAsTheirStartAndReadBackWhole)
{
    // This gives 3001 units, with the only character outside Latin-1 at the very end, so the start
    // that is held differs in kind from the whole text.
    const QString longText = QString(3000, u'r') + QString::fromUtf8("\xe2\x82\xac");
    const QString wideText = QString::fromUtf8("\xe4\xb8\xad").repeated(400);
    const struct {
        QString line;
        bool cut;
    } cases[] = {
        {"5,11~/site/a.htm(3): " + longText, true},
        {"12,18~/site/a.htm(3): " + longText, true}, // the same row again
        {"1,2~/site/" + wideText + ".htm(1): " + wideText, true},
        {"1,2~/site/b.htm(2): " + QString(TMessageList::ExcerptLength, u's'), false},
        {"1,2~/site/b.htm(3): " + QString(TMessageList::ExcerptLength + 1, u's'), true},
        {"1,3~/site/c.htm(9): " + longText + "\n" + longText, false}, // two rows
        {"2~/site/c.htm(4): " + longText, false},                      // no hit
        {"1,2~no location " + longText, false},
        {"1,2~/site/d.htm(1): changed " + longText, true},
    };
    // The key is the file name, "(" and the line number without the closing bracket, for example
    // "/site/a.htm(3". The loop that fills the table and the ReadBack function must build it
    // alike.
    QHash<QString, QString> texts; // by file and line
    int readBacks = 0;
    TMessageList list;
    // ReadBack stands in for reading the file. For d.htm it returns the stored text with an added
    // "x", which plays a file that changed after the search, and the counter shows when the list
    // asks for a text at all.
    list.ReadBack = [&](const QString &file, int line, int a, int b) {
        ++readBacks;
        EXPECT_LT(a, b);
        const QString text = texts.value(file + u'(' + QString::number(line));
        return file.endsWith(u"d.htm") ? text + u'x' : text;
    };
    for (const auto &c : cases) {
        // The text starts 3 units after this position, behind "): ". In "5,11~/site/a.htm(3): "
        // the bracket is at 18, so the text begins at 21. The case without a location gives -1 and
        // puts nothing in the table.
        const qsizetype close = c.line.indexOf(QLatin1String("): "));
        if (close > 0)
            texts.insert(MessageText(c.line).left(MessageText(c.line).indexOf(QLatin1String("): "))), c.line.mid(close + 3));
        list << c.line;
    }
    for (qsizetype i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(i);
        const auto &c = cases[i];
        EXPECT_EQ(list.isCut(i), c.cut);
        const QString held = list.storedAt(i);
        EXPECT_TRUE(c.line.startsWith(held));
        // A cut line keeps its head, name and location in full and ExcerptLength units of its
        // text. For the first case that makes 21 + ExcerptLength units.
        if (c.cut)
            EXPECT_EQ(held.size(), c.line.indexOf(QLatin1String("): ")) + 3 + TMessageList::ExcerptLength);
        else
            EXPECT_EQ(held, c.line);
        // The count is taken after isCut and storedAt, so the difference below belongs to at()
        // alone.
        const int before = readBacks;
        // The last case is d.htm, whose text reads back changed. The list then has to answer with
        // the held start and not with the altered text.
        EXPECT_EQ(list.at(i), i == qsizetype(std::size(cases)) - 1 ? held : c.line);
        // A cut line costs one read each time it is fetched, also when the result is rejected as
        // for d.htm. A line held whole costs none.
        EXPECT_EQ(readBacks - before, c.cut ? 1 : 0);
    }
    // What only reads heads and locations reads the lines as held.
    readBacks = 0;
    // Two lines name b.htm, one held whole and one cut. Neither the predicate nor the returned
    // list may cause a read.
    EXPECT_EQ(list.takeIf([](const QString &line) { return line.contains(u"b.htm"); }).size(), 2);
    EXPECT_EQ(readBacks, 0);
}

// Additions only leave a pending notice for their kind, so a thousand lines cost the view one
// update. ListChanged and FlushChanges are the two ways to get a notice out without the event
// loop.
TEST(MessageLists, AddedLinesReachTheViewOncePerTurnOfTheEventLoop)
{
    TMessageLists lists;
    QList<int> changed;
    lists.OnListChanged = [&changed](int kind) { changed << kind; };
    for (int i = 0; i < 1000; ++i)
        lists.AddMarker(QStringLiteral("6~line %1").arg(i), mkPerlMessages);
    lists.AddMarkers({"2~a", "2~b"}, mkSearchResults);
    EXPECT_TRUE(changed.isEmpty());
    QElapsedTimer clock;
    clock.start();
    // The loop ends when both kinds have reported, and the ten-second limit keeps a lost notice
    // from hanging the test.
    while (changed.size() < 2 && clock.elapsed() < 10000)
        QCoreApplication::processEvents();
    // The search results are reported first although their lines were added last, so the order of
    // notices is not the order of arrival.
    EXPECT_EQ(changed, (QList<int>{mkSearchResults, mkPerlMessages}));
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.size(), 2);

    // A removal tells the view at once, and the added lines it covers wait for nothing more.
    changed.clear();
    // The addition leaves a notice pending, and the direct ListChanged below has to use it up.
    // Otherwise the pass through the event loop would report the kind a second time.
    lists.AddMarker("3~a", mkLinkCheckResults);
    lists.LinkCheckResults.clear();
    lists.ListChanged(mkLinkCheckResults);
    EXPECT_EQ(changed, QList<int>{mkLinkCheckResults});
    QCoreApplication::processEvents();
    EXPECT_EQ(changed, QList<int>{mkLinkCheckResults});
    // The list of calls is not cleared here, so the earlier link check entry is still expected in
    // front of the new one.
    lists.AddMarker("4~a", mkValidateResults);
    lists.FlushChanges();
    EXPECT_EQ(changed, (QList<int>{mkLinkCheckResults, mkValidateResults}));
}

TEST(MessageLists, ParseMessageLineFindsTheFirstLocation)
{
    struct Case {
        const char *text;
        bool parsed;
        int line;
        const char *filePart;
    } cases[] = {
        {"3~/site/a.htm(12): Not found", true, 12, "3~/site/a.htm"},
        {"/site/a.htm(12): Not found", true, 12, "/site/a.htm"},
        {"2~x(1-2): y", true, -1, "2~x"},
        {"x(-5): y", true, -1, "x"},
        {"note (5): in /site/a.htm(9): text", true, 5, "note "},
        {"x(0): whole file", true, 0, "x"},
        {"x(99999999999): too big", true, -1, "x"},
        {"5~/a.htm|/inc.htm(7): esi", true, 7, "5~/a.htm|/inc.htm"},
        {"x(12) : no colon right after", false, 0, ""},
        {"x(): empty", false, 0, ""},
        {"x(1a): letters", false, 0, ""},
        {"3~/site/a.htm: FILE NOT FOUND", false, 0, ""},
        {"", false, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The odd start values show that a failed parse leaves both outputs untouched, so callers
        // can rely on what they had set before.
        int line = 4242;
        QString filePart = "untouched";
        EXPECT_EQ(ParseMessageLine(c.text, line, filePart), c.parsed);
        EXPECT_EQ(line, c.parsed ? c.line : 4242);
        EXPECT_EQ(filePart, c.parsed ? QString(c.filePart) : QString("untouched"));
    }
}

// With a TGrep passed in, the search runs through that object and leaves its pattern and match
// behind in it, where the test can read them.
TEST(MessageLists, ParseMessageLineSearchesWithTheWindowsGrep)
{
    TGrep grep;
    TMessageLists lists(&grep);
    EXPECT_EQ(lists.Grep, &grep);
    int line = 0;
    QString filePart;
    ASSERT_TRUE(ParseMessageLine("2~x(1-2): y", line, filePart, lists.Grep));
    EXPECT_EQ(line, -1);
    EXPECT_EQ(filePart, "2~x");
    EXPECT_EQ(grep.RegExp(), "\\([0-9-]+\\):");
    // Positions count from 1 and the end is one past the match. In "2~x(1-2): y" the bracket is
    // the fourth character and the match has 6, which gives 4 and 10.
    EXPECT_EQ(grep.GetSub(0).StartPos, 4);
    EXPECT_EQ(grep.GetSub(0).EndPos, 10);
    EXPECT_EQ(grep.GetSub(0).Text, "(1-2):");
}

// A range "a,b" becomes a start of a - 1 and a length of b - a within the message: "5,8" gives 4
// and 3, which is "old" in "<b>bold</b>". An end past the message is cut, and a range that is not
// numeric gives no bold part. Only kind 5 drops the name before "|".
TEST(MessageLists, LinePartsForDrawing)
{
    struct Case {
        const char *line;
        int kind;
        const char *location, *message;
        int boldStart, boldLength;
        bool alarm;
    } cases[] = {
        {"5,8~/a.htm(3): <b>bold</b>", 2, "/a.htm(3): ", "<b>bold</b>", 4, 3, false},
        {"1,99~/a.htm(3): hit", 2, "/a.htm(3): ", "hit", 0, 3, false},        // cut at the message's end
        {"3~/a.htm(3): Broken link * x.gif", 3, "/a.htm(3): ", "Broken link * x.gif", 0, 0, true},
        {"1,3~/a.htm(3): x * y", 2, "/a.htm(3): ", "x * y", 0, 0, true},      // an alarm is never bold
        {"2~/a.htm|/inc.htm(7): esi", 5, "/inc.htm(7): ", "esi", 0, 0, false},
        {"2~/a.htm|/inc.htm(7): esi", 3, "/a.htm|/inc.htm(7): ", "esi", 0, 0, false},
        {"3~/a.htm: FILE NOT FOUND", 3, "", "/a.htm: FILE NOT FOUND", 0, 0, false},
        {"no head at all", 4, "", "no head at all", 0, 0, false},
        {"x,y~/a.htm(1): z", 2, "/a.htm(1): ", "z", 0, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const TMessageLineParts parts = SplitMessageLine(c.line, c.kind);
        EXPECT_EQ(parts.Location, c.location);
        EXPECT_EQ(parts.Message, c.message);
        EXPECT_EQ(parts.BoldStart, c.boldStart);
        EXPECT_EQ(parts.BoldLength, c.boldLength);
        EXPECT_EQ(parts.Alarm, c.alarm);
    }
    // The colours are Windows values with red in the lowest byte, so 0x800000 is navy and 0x808000
    // is teal.
    EXPECT_EQ(LocationColor(2), 0x800000);
    EXPECT_EQ(LocationColor(5), 0x808000);
    EXPECT_EQ(LocationColor(6), clWindowText);
}

// A line belongs to a file when the exact name follows the head and is itself followed by "(", ":"
// or "|". A longer name, another letter case, a leading blank or a bare name with nothing after it
// does not match.
TEST(MessageLists, RemovalTakesOnlyTheFilesOwnLines)
{
    TMessageLists lists;
    const QStringList lines = {
        "3~/site/a.htm(1): one",
        "3~/site/a.html(2): other file",
        "3~/site/a.htm: FILE NOT FOUND",
        "5~/site/a.htm|/site/inc.htm(4): esi",
        "3~/site/A.htm(5): another letter case",
        "3~/site/a.htm.bak(6): longer name",
        "3~/site/a.htm",
        "3~ /site/a.htm(7): leading blank",
    };
    TMessageList list = lines;
    EXPECT_TRUE(RemoveMessagesOf(lists, "/site/a.htm", list));
    EXPECT_EQ(list, (QStringList{lines[1], lines[4], lines[5], lines[6], lines[7]}));
    // The result tells whether any line was removed, so the same call made again returns false.
    EXPECT_FALSE(RemoveMessagesOf(lists, "/site/a.htm", list));
    EXPECT_TRUE(RemoveMessagesOf(lists, "/site/a.html", list));
    // An empty name matches every line, whatever its file. On a list that is already empty the
    // answer is false again.
    EXPECT_TRUE(RemoveMessagesOf(lists, "", list));
    EXPECT_TRUE(list.isEmpty());
    EXPECT_FALSE(RemoveMessagesOf(lists, "", list));
}

TEST(MessageLists, LineMarksLandOnTheLineAcrossLongRows)
{
    TFakeDocumentHost host;
    TEditorEntry &doc = host.AddUntitled();
    const QString longLine(5000, 'x'); // several rows of the store
    setText(*doc.Memo, "one\r\n" + longLine + "\r\nthree\r\n" + longLine + longLine + "\r\nlast");
    const qint64 three = 4 + 5001;
    // "three" and its break take 6 and the double line with its break 10001, so the last line
    // starts at 15012.
    const qint64 last = three + 6 + 10001;
    // Numbers below 1 give the start of the text and numbers past the end give the start of the
    // last line, so a stale line number still leads to a valid offset.
    struct Case {
        int line;
        qint64 offset;
    } cases[] = {{-1, 0}, {0, 0}, {1, 0}, {2, 4}, {3, three}, {4, three + 6}, {5, last}, {6, last}, {99, last}};
    for (const Case &c : cases) {
        EXPECT_EQ(LineStartOffset(*doc.Memo, c.line), c.offset) << c.line;
        SetLineMarker(3, *doc.Memo, c.line);
        EXPECT_EQ(NamedMarks(*doc.Memo).FindNamedBookmark(LineMarkName(3, c.line)), c.offset) << c.line;
    }
    // A mark that exists is not laid again.
    doc.Memo->SetSelStart(0);
    doc.Memo->Core().InsertText(u"new\r");
    SetLineMarker(3, *doc.Memo, 3);
    EXPECT_EQ(NamedMarks(*doc.Memo).FindNamedBookmark("3linemark3"), three + 4);

    TEditorEntry &empty = host.AddUntitled();
    // A document without text has no line to look for, and the offset must be 0.
    EXPECT_EQ(LineStartOffset(*empty.Memo, 3), 0);
}

TEST(MessageLists, NamedMarksFollowTheText)
{
    TFakeDocumentHost host;
    TCustomSyntaxEditor &editor = *host.AddUntitled().Memo;
    setText(editor, "0123456789");
    TNamedMarks &marks = NamedMarks(editor);
    marks.SetNamedBookmark("a", 2);
    marks.SetNamedBookmark("b", 5);
    marks.SetNamedBookmark("c", 8);
    editor.SetSelStart(5);
    editor.Core().InsertText(u"++"); // at b: b moves with the text after it
    EXPECT_EQ(marks.FindNamedBookmark("a"), 2);
    EXPECT_EQ(marks.FindNamedBookmark("b"), 7);
    EXPECT_EQ(marks.FindNamedBookmark("c"), 10);
    // The arguments are a start and an end, so 7 units are deleted. Mark c therefore moves from 10
    // to 3.
    editor.SetSelection(1, 8);
    editor.Core().InsertText(u""); // a and b lay inside the deleted text and go with it
    EXPECT_EQ(marks.FindNamedBookmark("a"), -1);
    EXPECT_EQ(marks.FindNamedBookmark("b"), -1);
    EXPECT_EQ(marks.FindNamedBookmark("c"), 3);
    marks.SetNamedBookmark("d", 1);
    marks.DeleteNamedBookmark("c");
    EXPECT_EQ(marks.FindNamedBookmark("c"), -1);
    // NamedMarks has to return the same object for the same editor each time, since callers fetch
    // it anew and expect to find earlier marks.
    EXPECT_EQ(&NamedMarks(editor), &marks);
    EXPECT_EQ(marks.GetBookmarkNames(), (QStringList{"d"}));
    // They are the editor's own named bookmarks, beside its tracks.
    EXPECT_EQ(editor.FindNamedBookmark("d"), 1);
    // Setting a named bookmark must leave the editor's numbered tracks in place, as both live in
    // the same editor.
    const int track = editor.AddTrack(0, 2, 7);
    marks.SetNamedBookmark("e", 2);
    EXPECT_TRUE(editor.IsTrack(track));
}

// A line written for a file keeps that name: its location follows it, whatever
// "(n): " the name holds; a line added without one is split as before.
TEST(MessageLists, ALineKeepsTheFileNameItWasWrittenFor)
{
    const QString name = QStringLiteral("/s/c(3): x.htm");
    TMessageList list;
    // The name is passed along because the text cannot tell where it ends: both the name and the
    // message hold something that looks like a location.
    list.append("7,13~" + name + "(1): f(5): needle", name);
    list.append("2~" + name + ": I/O Error while opening file", name);
    // The name given here is not the one in the line, so it is not kept and the length is -1, as
    // for a line added without a name.
    list.append("2~/s/other.htm(4): not this name", name);
    list.append("2~" + name + "(2): added without its name");
    const struct {
        qsizetype nameLength;
        const char *location;
        bool located;
        int line;
    } cases[] = {
        {name.size(), "/s/c(3): x.htm(1): ", true, 1},
        {name.size(), "", false, 0},
        {-1, "/s/other.htm(4): ", true, 4},
        {-1, "/s/c(3): ", true, 3},
    };
    // The copy is checked beside the list because the name's length is kept next to the text and
    // could be lost when a list is copied.
    const TMessageList copy = list;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const auto &c = cases[i];
        EXPECT_EQ(list.fileNameLength(i), c.nameLength) << i;
        EXPECT_EQ(copy.fileNameLength(i), c.nameLength) << i << ": a copy keeps it";
        EXPECT_EQ(copy.at(i), list.at(i)) << i;
        EXPECT_EQ(SplitMessageLine(list.at(i), 2, c.nameLength).Location, QLatin1String(c.location)) << i;
        int line = 0;
        QString file;
        // The name's length counts from the start of the text behind the head, so the head has to
        // be taken off first here, while SplitMessageLine takes the whole line.
        EXPECT_EQ(ParseMessageLine(MessageText(list.at(i)), line, file, nullptr, c.nameLength), c.located) << i;
        if (c.located) {
            EXPECT_EQ(line, c.line) << i;
        }
    }
    // The range 7 to 13 gives start 6 and length 6 in "f(5): needle", which holds only when the
    // location ends after the full name.
    const TMessageLineParts hit = SplitMessageLine(list.at(0), 2, name.size());
    EXPECT_EQ(hit.Message.mid(hit.BoldStart, hit.BoldLength), QStringLiteral("needle"));
}

// A document whose name holds "(3): " gets its marks at its lines' own numbers.
TEST(MessageLists, RestoreReadsTheLineAfterTheDocumentsName)
{
    TFakeDocumentHost host;
    const QString a = host.Put("c(3): x.htm", "1\n2\n3\n4\n5\n");
    host.Lists.ValidateResults = {"2~" + a + "(5): a fault"};
    ASSERT_TRUE(OpenFile(host, a, false, false, false));
    EXPECT_EQ(marksOf(*host.TabEntry(0)->Memo), QStringList{"4linemark5"});
}

TEST(MessageLists, RestoreLaysMarksOfTheDocumentsLines)
{
    TFakeDocumentHost host;
    const QString a = host.Put("a.htm", "1\n2\n3\n4\n5\n");
    const QString inc = host.Put("inc.htm", "i1\ni2\ni3\n");
    // With two names joined by "|" the line number belongs to the second. The second line thus
    // marks inc.htm and the third marks a.htm, while the last names a.html and must mark neither
    // document.
    host.Lists.EsiMessages = {
        "2~" + a + "(2): own line",
        "2~" + a + "|" + inc + "(3): included file",
        "2~" + inc + "|" + a + "(4): compiled elsewhere, shown here",
        "2~" + a + "l(5): another file",
    };
    ASSERT_TRUE(OpenFile(host, a, false, false, false));
    ASSERT_TRUE(OpenFile(host, inc, false, false, false));
    EXPECT_EQ(marksOf(*host.TabEntry(0)->Memo), (QStringList{"5linemark2", "5linemark4"}));
    EXPECT_EQ(marksOf(*host.TabEntry(1)->Memo), QStringList{"5linemark3"});
}

TEST(MessageLists, ARerunReplacesStaleMarks)
{
    TFakeDocumentHost host;
    const QString a = host.Put("a.htm", "one\ntwo\nthree\n");
    const QString b = host.Put("b.htm", "b1\nb2\n");
    ASSERT_TRUE(OpenFile(host, a, false, false, false));
    ASSERT_TRUE(OpenFile(host, b, false, false, false));
    TCustomSyntaxEditor &editorA = *host.TabEntry(0)->Memo;
    TCustomSyntaxEditor &editorB = *host.TabEntry(1)->Memo;

    // First run.
    host.Lists.AddMarker("3~" + a + "(3): broken link", 3);
    SetLineMarker(3, editorA, 3);
    host.Lists.AddMarker("3~" + b + "(2): broken link", 3);
    SetLineMarker(3, editorB, 2);
    // A mark of another kind on the same line shows that the removal goes by kind and not by
    // place. It has no line in any list.
    SetLineMarker(2, editorA, 3);
    // An edit moves the mark with its line.
    editorA.SetSelStart(0);
    editorA.Core().InsertText(u"inserted\r");
    EXPECT_EQ(NamedMarks(editorA).FindNamedBookmark("3linemark3"), 17);

    // The rerun on a.htm drops its lines and their marks; b.htm and other kinds keep theirs.
    EXPECT_TRUE(RemoveMessages(host, a, 3));
    EXPECT_EQ(host.Lists.LinkCheckResults, QStringList{"3~" + b + "(2): broken link"});
    EXPECT_EQ(marksOf(editorA), QStringList{"2linemark3"});
    EXPECT_EQ(marksOf(editorB), QStringList{"3linemark2"});
    host.Lists.AddMarker("3~" + a + "(3): broken link", 3);
    SetLineMarker(3, editorA, 3);
    EXPECT_EQ(NamedMarks(editorA).FindNamedBookmark("3linemark3"), 13);

    // Kind 0 takes every list and every kind's marks.
    host.Lists.AddMarker("6~" + a + "(1): perl", 6);
    SetLineMarker(6, editorA, 1);
    // The mark of kind 2 goes too, although the search results hold no line for this file.
    EXPECT_TRUE(RemoveMessages(host, a, 0));
    EXPECT_TRUE(marksOf(editorA).isEmpty());
    EXPECT_EQ(marksOf(editorB), QStringList{"3linemark2"});
    EXPECT_FALSE(RemoveMessages(host, a, 0));
    // An empty name takes the kind's lines of every file and their marks in every editor.
    EXPECT_TRUE(RemoveMessages(host, "", 3));
    EXPECT_TRUE(host.Lists.LinkCheckResults.isEmpty());
    EXPECT_TRUE(marksOf(editorB).isEmpty());
}

TEST(MessageLists, RemovingCompiledLinesDropsTheirMarksInShownFiles)
{
    TFakeDocumentHost host;
    const QString a = host.Put("a.htm", "1\n2\n3\n");
    const QString c = host.Put("c.htm", "1\n2\n3\n");
    const QString inc = host.Put("inc.htm", "i1\ni2\ni3\n");
    host.Lists.EsiMessages = {
        "2~" + a + "|" + inc + "(2): from a",
        "2~" + a + "|" + inc + "(3): from a",
        "2~" + c + "|" + inc + "(3): from c",
    };
    ASSERT_TRUE(OpenFile(host, inc, false, false, false));
    TCustomSyntaxEditor &editorInc = *host.Current().Memo;
    ASSERT_EQ(marksOf(editorInc), (QStringList{"5linemark2", "5linemark3"}));
    EXPECT_TRUE(RemoveMessages(host, a, 5));
    // Line 3 is still named by c.htm's line.
    EXPECT_EQ(marksOf(editorInc), QStringList{"5linemark3"});
    (void)c;
}

TEST(MessageLists, ClearMessagesRemovesOneKindsMarks)
{
    TFakeDocumentHost host;
    TCustomSyntaxEditor &first = *host.AddUntitled().Memo;
    TCustomSyntaxEditor &second = *host.AddUntitled().Memo;
    setText(first, "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n");
    setText(second, "1\r\n2\r\n");
    SetLineMarker(3, first, 7);
    SetLineMarker(2, first, 9);
    SetLineMarker(2, first, 7);
    SetLineMarker(2, second, 1);
    // This bookmark starts with the digit of the cleared kind but is not a line mark, so it has to
    // survive.
    NamedMarks(first).SetNamedBookmark("2other", 0);
    host.Lists.SearchResults = {"1,2~x(7): y"};
    host.Lists.LinkCheckResults = {"3~x(7): y"};
    ClearMessages(host, 2);
    EXPECT_EQ(marksOf(first), (QStringList{"2other", "3linemark7"}));
    EXPECT_TRUE(marksOf(second).isEmpty());
    EXPECT_TRUE(host.Lists.SearchResults.isEmpty());
    EXPECT_EQ(host.Lists.LinkCheckResults.size(), 1);
}

TEST(MessageLists, MarkErrorLineOnlyInOpenDocuments)
{
    TFakeDocumentHost host;
    const QString a = host.Put("a.pl", "print 1;\nprint 2;\n");
    MarkErrorLine(host, 2, a); // not open: nothing to mark
    ASSERT_TRUE(OpenFile(host, a, false, false, false));
    MarkErrorLine(host, 2, a);
    EXPECT_EQ(NamedMarks(*host.Current().Memo).FindNamedBookmark("6linemark2"), 9);
}

TEST(MessageLists, JumpSelectsTheHitThroughItsMark)
{
    TFakeDocumentHost host;
    const QString a = host.Put("a.htm", "first\nsecond line\nthird\n");
    const QString inc = host.Put("inc.htm", "i1\ni2\n");
    ASSERT_TRUE(OpenFile(host, a, false, false, false));
    TCustomSyntaxEditor &editor = *host.Current().Memo;
    SetLineMarker(2, editor, 2);
    editor.SetSelStart(0);
    editor.Core().InsertText(u"new top\r");

    EXPECT_TRUE(JumpToMessageLine(host, "8,12~" + a + "(2): second line", 2));
    // The inserted row takes 8 units and "first" with its break 6, and the hit's range start of 8
    // adds 7, which gives 21. The length, 12 - 8, selects "line".
    EXPECT_EQ(editor.SelStart(), 8 + 6 + 7);
    EXPECT_EQ(editor.GetSelText(), "line");

    // Without a mark for the line the jump says so.
    EXPECT_FALSE(JumpToMessageLine(host, "3~" + a + "(3): x", 3));
    EXPECT_EQ(host.Status, QStringList{"Refered line not found."});
    EXPECT_EQ(host.Beeps, 1);
    // Line 0 is the whole file: activating it is the jump.
    EXPECT_TRUE(JumpToMessageLine(host, "3~" + a + "(0): x", 3));
    // Without a location there is no place to jump to, and the result is false.
    EXPECT_FALSE(JumpToMessageLine(host, "3~" + a + ": FILE NOT FOUND", 3));

    // On the ESI tab the shown file is the second name; it opens when needed.
    host.Lists.EsiMessages = {"2~" + a + "|" + inc + "(2): included"};
    // The file is not open yet and no mark was set by hand. The jump finds one because opening the
    // file lays marks from the list, which therefore has to be filled first.
    EXPECT_TRUE(JumpToMessageLine(host, host.Lists.EsiMessages[0], 5));
    EXPECT_EQ(host.Current().FileName, inc);
    EXPECT_EQ(host.Current().Memo->SelStart(), 3);
}
