/*
 * Exercises the find and replace run over folders and project files by checking the message lines,
 * status text and counts it produces and the bytes it leaves on disk. A test writes its files into
 * a temporary folder, fills in the options, and drives the run synchronously through a fake window
 * whose wait host answers the confirmation questions from a script. Expected hit lines are either
 * written out by hand or worked out a second way, by loading the same file into an editor and
 * searching there. Replacement tests cover encodings, line ends, undo, file modes, ownership, and
 * the failures of reading and saving. Several tests depend on the platform: they skip themselves
 * where the user's rights or mount namespaces do not allow the set-up.
 */
#include "../../shell/fake_shell_context.h"
#include "../../test_files.h"
#include "editor/control/syntax_editor.h"
#include "editor/text/edit_core.h"
#include "platform/message_dlg.h"
#include "platform/text_codec.h"
#include "shell/common/message_lists.h"
#include "shell/common/message_panel.h"
#include "shell/common/tag_commands.h"
#include "tools/find/find_in_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>

#include <cerrno>
#include <cstring>

#include <pwd.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace orv;
using namespace orv::testing;

namespace {

// The run over a folder of the test's making, on a fake window, with a real
// preview editor and a scripted asker.
struct FindInFiles : ::testing::Test {
    TFakeShellContext context;
    TSyntaxEditor se;
    QTemporaryDir dir;
    // Replies for the confirmation questions, taken from the front. Once the queue is empty a
    // further question gets waCancel, so a run that asks more than expected is told to stop
    // instead of waiting.
    std::deque<int> answers;
    // The replacement text passed with each question, in order. It grows over all runs of a test,
    // so a test that counts questions per run has to clear it first.
    QStringList asked;
    // Polled by the run through host.Aborted. A scripted waCancel sets it and nothing in run()
    // resets it, so a test that runs again after a cancel must clear it.
    bool aborted = false;
    // Copied from the finished run, because the run object lives only inside run(). It counts hits
    // in a search and replacements in a replace.
    int total = 0;
    // The files the last run took, also copied before the run object goes. The tests of file
    // selection look here, since a file without a hit leaves no message line.
    QStringList searched;
    // Runs for the file the run reaches, before it is read.
    std::function<void(const QString &)> onFile;
    // The project's file list as the run will see it; left unset, the project has no files.
    std::function<QStringList()> projectFiles;

    // Creates missing parent folders, so a name such as "sub/kept.htm" works directly. Tests reuse
    // one name for many cases and count on the new bytes taking the place of the old ones.
    QString put(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        WriteFile(path, bytes);
        return path;
    }
    // The options most tests start from: a recursive search of the whole temporary folder. The
    // default for replace makes it a plain search; giving any other text turns the same options
    // into a replacement.
    TFindInFilesOptions folder(const QString &find, const QString &replace = NoReplacement)
    {
        TFindInFilesOptions o;
        o.FindWhat = find;
        o.ReplaceWith = replace;
        o.InFolder = true;
        o.Recurse = true;
        o.SearchFolder = dir.path();
        return o;
    }
    // Runs a search or replacement to its end and returns the message lines. The list may hold
    // long lines shortened and read the rest back from the file, so the copy returned here is
    // taken at once, while the files are still as the run left them.
    QStringList run(const TFindInFilesOptions &options)
    {
        TWaitHost host;
        host.Aborted = [this] { return aborted; };
        host.CurrentFile = [this](const QString &file) {
            if (onFile)
                onFile(file);
        };
        host.Ask = [this](const QString &replacement) {
            asked << replacement;
            if (answers.empty())
                return int(waCancel);
            const int answer = answers.front();
            answers.pop_front();
            // A cancel has to show in two places: as the answer to this question and through
            // host.Aborted, which the run asks separately.
            if (answer == waCancel)
                aborted = true;
            return answer;
        };
        host.ProjectFiles = [this] { return projectFiles ? projectFiles() : QStringList(); };
        // The file types are read from the settings anew for each run, so a test can change the
        // "Filetypes" section between two runs and see the effect in the second.
        TFindInFilesRun run(context, se, options, BuildSearchTypes(context.Ini()), host);
        run.RunSearch();
        total = run.Total;
        searched = run.SearchFiles;
        return context.MessageLists().SearchResults;
    }
};

// Fixes the format of a hit line: start and end column, a tilde, the file name, the line number in
// brackets, then the text. Columns count from 1 and the end is one past the last character, so
// "aa" at the start of a line gives 1,3.
TEST_F(FindInFiles, HitLinesGiveColumnsLineAndText)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        QString find;
        bool regExp;
        // Each line holds %1 where the file name belongs, since the temporary folder's path is
        // known only when the test runs.
        QStringList lines; // after the file name
    };
    // In the CR LF case b is the third character of "xab", so the hit starts at column 3. The line
    // end counts as one character at column 4, c stands at 5, and the end is therefore 6, still
    // counted from the start of "xab".
    const Case cases[] = {
        // The search resumes one character after each match start.
        {"overlapping", "aaaa", QStringLiteral("aa"), false,
         {QStringLiteral("1,3~%1(1): aaaa"), QStringLiteral("2,4~%1(1): aaaa"), QStringLiteral("3,5~%1(1): aaaa")}},
        // One line for a hit over two lines, joined by LF; b counts from the first line.
        {"two CR LF lines", "one\r\nxab\r\ncdy\r\nend", QStringLiteral("b\\nc"), true,
         {QStringLiteral("3,6~%1(2): xab\ncdy")}},
        {"third line", "a\nb\nzz b", QStringLiteral("b"), false,
         {QStringLiteral("1,2~%1(2): b"), QStringLiteral("4,5~%1(3): zz b")}},
    };
    for (const Case &c : cases) {
        context.MessageLists().SearchResults.clear();
        const QString file = put(QStringLiteral("page.htm"), c.bytes);
        TFindInFilesOptions o = folder(c.find);
        o.RegExp = c.regExp;
        QStringList expected;
        for (const QString &line : c.lines)
            expected << line.arg(file);
        EXPECT_EQ(run(o), expected) << c.name;
        // A search without replacement must leave the file's bytes alone, whatever its line ends.
        EXPECT_EQ(ReadFile(file), c.bytes) << c.name;
    }
}

// The hit lines as a search in an editor gives them: the file loaded into the
// editor, searched with its silent search from one character after each match
// start, and each hit's text read from the editor's rows.
QStringList hitsInEditor(TSyntaxEditor &editor, const QString &fileName, const TFindInFilesOptions &o)
{
    const TTextStore &store = editor.Store();
    const quint16 flags = SearchFlags(o.RegExp, o.MatchCase, o.WholeWords, false);
    // The search begins at the selection, so it is put at the very start with nothing selected.
    // This changes the editor's selection, which is why callers pass a copy and not the editor of
    // an open tab.
    editor.SetSelStart(0);
    editor.SetSelLength(0);
    QStringList lines;
    for (;;) {
        int found = -1;
        if (!editor.SearchText(o.FindWhat, found, flags) || found < 0)
            return lines;
        const qint64 start = found;
        // A plain hit is as long as the pattern, but the length of a regular-expression hit is
        // known only to the engine, so its end is taken from the recorded sub-expressions. The
        // maximum keeps the end from falling before the start.
        const qint64 end = o.RegExp ? std::max<qint64>(start, editor.GetSubExpression(quint8(editor.GetSubExpressionCount())))
                                    : start + o.FindWhat.size();
        const TRowPos first = store.LocateOffset(start);
        // Rows are not lines: a long line is cut into several rows, and only a row ending in CR
        // finishes a line. With the text "ab\rcab", the hit at offset 4 lies after a row of length
        // 3 that ends in CR, so the line is 2, lineStart is 3 and the columns are 2 and 4. After a
        // mere cut the columns go on counting from the start of the long line.
        int line = 1;
        qint64 lineStart = 0, rowStart = 0;
        for (int row = 0; row < first.Row; ++row) {
            rowStart += store.RowLength(row);
            if (store.RowEndsInCR(row)) {
                ++line;
                lineStart = rowStart;
            }
        }
        // The text shown runs from the start of the hit's first row to the end of its last one, so
        // a hit over several lines shows them all. For an empty match the end equals the start and
        // both rows are the same.
        const int lastRow = std::max(first.Row, store.LocateOffset(std::max(start, end)).Row);
        // RowLength includes the CR that ends a row, so one is taken off to keep the last line end
        // out of the message.
        qint64 textEnd = store.RowStartOffset(lastRow) + store.RowLength(lastRow) - (store.RowEndsInCR(lastRow) ? 1 : 0);
        // However many rows the hit covers, no more than 2047 characters are shown, counted from
        // the start of its first row.
        textEnd = std::min<qint64>(textEnd, first.Start + 2047);
        QString text = store.Text(first.Start, std::max(first.Start, textEnd));
        // The store ends its lines with CR, while a message joins them with LF.
        text.replace(u'\r', u'\n');
        lines << QString::number(start - lineStart + 1) + u',' + QString::number(end - lineStart + 1) + u'~' + fileName +
                     u'(' + QString::number(line) + QStringLiteral("): ") + text;
        // Going on one character after the start, not after the end, finds overlapping hits: "aa"
        // in "aaaa" is found at 0, 1 and 2. It also takes the search past an empty match, where
        // start and end are the same place and the loop would otherwise find it for ever.
        editor.SetSelStart(start + 1);
        editor.SetSelLength(0);
    }
}

QByteArray utf16(const QString &text, TextEncoding encoding)
{
    return EncodeText(text, encoding, true).bytes;
}

// Every file's hits, offsets and hit lines are those of the file loaded into an
// editor and searched there: whatever its encoding and line ends, on rows cut in
// a long line, for plain and regular-expression searches; and for a file open in
// a tab, those of its tab's text.
TEST_F(FindInFiles, HitLinesAreThoseOfTheFileSearchedInAnEditor)
{
    // Rows are cut after 2047 characters, and the hits are placed around those cuts. The one at
    // 2045 fills the last two places of the first row, the one at 2047 opens the second, the one
    // at 4093 is split between the second and third, and 5998 is the very end of the line. Each
    // replacement is as long as what it covers, so the length stays 6000.
    const QByteArray longLine = [] {
        QByteArray line(6000, 'x');
        for (int at : {0, 2045, 2047, 4093, 5998})
            line.replace(at, 2, "ab");
        return line;
    }();
    // A case holds no expected lines, because they come from searching the same bytes in an
    // editor. A new case therefore needs only its bytes, pattern and flags.
    struct Case {
        const char *name;
        QByteArray bytes;
        QString find;
        bool regExp = false, matchCase = false, wholeWords = false;
    };
    const QString ab = QStringLiteral("ab");
    const Case cases[] = {
        {"LF", "ab\ncab\nab", ab},
        {"CR LF", "x ab\r\nab\r\n\r\nzab", ab},
        {"CR alone", "ab\rcd ab\rab\r", ab},
        {"LF CR", "ab\n\rab\n\rx", ab},
        {"mixed line ends", "ab\r\nab\nab\rab\n\rab", ab},
        {"tabs", "\tab\t\tab\t", ab},
        {"Windows-1252", "\xe9""ab \x81 ab\r\n\x9d""ab", ab},
        {"UTF-8 with BOM", "\xef\xbb\xbf\xc3\xa9""ab\nab", ab},
        {"UTF-16LE", utf16(QStringLiteral("ab\r\nx\u00e9ab"), TextEncoding::Utf16LE), ab},
        {"UTF-16BE", utf16(QStringLiteral("ab\nxab\r"), TextEncoding::Utf16BE), ab},
        {"odd-sized UTF-16 is 8-bit", QByteArray("\xff\xfe""ab\0", 5), ab},
        {"binary", QByteArray("\0ab\x01\xff\xfe\0\nab\0", 12), ab},
        {"last row without a line end", "x\nyab", ab},
        {"hits at a row's start and end", "ab\nxxab\nab\n", ab},
        {"letter case", "Ab aB AB ab \xc3\xa9", ab},
        {"match case", "Ab aB AB ab", ab, false, true},
        {"match case in a longer line",
         QByteArray(63, 'x') + "AbabaB" + QByteArray(64, 'y') + "ab" + QByteArray(70, 'z') + "aB ab", ab, false, true},
        {"whole words", "ab cab ab_ ab-x ab'x ab9 ab", ab, false, false, true},
        {"overlapping", "aaaaa", QStringLiteral("aa")},
        {"long line", longLine + "\nab\r\n" + QByteArray(2047, 'y') + "\nab", ab},
        {"a regular expression over lines", "one\r\nxab\r\ncdy\r\nend\r\n", QStringLiteral("b\\nc"), true},
        {"a regular expression to the last line end", "xab\nab\n", QStringLiteral("b\\n"), true},
        {"a regular expression over rows of a long line", longLine, QStringLiteral("abx+ab"), true},
        {"a regular expression over many lines", "a1\na2\r\na3\ra4\n", QStringLiteral("a[^4]*4"), true},
        {"empty matches", "axxb\n", QStringLiteral("x*"), true},
        {"an empty match after the last line end", "ab\nab\r\n", QStringLiteral("^"), true},
        {"a class above \xff", "\xc3\xbf\xe2\x82\xac \xc3\xa9", QStringLiteral("[\xff]+"), true},
        {"no hit", "nothing here", ab},
        {"empty file", "", ab},
        // Found in the bytes of UTF-8 files: columns count characters, a
        // surrogate pair two, and rows are cut after 2047 of them.
        {"non-ASCII before hits", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80" "ab\nx\xc3\xa9 ab \xf0\x9f\x98\x80" "ab", ab},
        {"a non-ASCII pattern", "caf\xc3\xa9 CAF\xc3\x89 caf\xc3\xa9s\r\n\xc3\xa9", QStringLiteral("caf\u00e9")},
        {"a pattern beyond U+FFFF", "a\xf0\x9f\x98\x80\xf0\x9f\x98\x80 b\n\xf0\x9f\x98\x80", QStringLiteral("\U0001F600")},
        {"only A to Z fold", "\xc3\xa9" "ab \xc3\x89" "AB \xc3\xa9" "AB", QStringLiteral("\u00e9ab")},
        {"whole words at non-ASCII neighbours", "\xc3\xa9" "ab ab\xe2\x82\xac \xc3\xa9" "ab\xc3\xa9 xab ab", ab, false, false, true},
        {"whole words at line ends and the BOM", "\xef\xbb\xbf" "ab\r\nab\rab\n\rab_\nab", ab, false, true, true},
        {"line ends of every form before hits",
         "x\n\r\n\r\r\n\n\nab\r\r\n\r" + QByteArray(40, '\n') + "ab" + QByteArray(33, 'y') + "\r\n\rab\n\r\n", ab},
        {"a surrogate pair across a row cut",
         QByteArray(2046, 'x') + "\xf0\x9f\x98\x80" "ab" + QByteArray(3000, 'z') + "\xc3\xa9" + QByteArray(2000, 'z') + "ab\nab", ab},
        {"many hits in a long line of non-ASCII text", [] {
             // Each round adds 5 characters in 8 bytes, so 900 rounds make 4500 characters, enough
             // for three rows, and 7200 bytes. An offset counted in bytes drifts from the right
             // column by 3 with each round.
             QByteArray line;
             for (int i = 0; i < 900; ++i)
                 line += "\xc3\xa9\xe2\x82\xac ab";
             return line + "\n\xc3\xa9" "ab";
         }(), ab},
        {"a plain pattern over a line end", "xab\r\ncd\nab\ncd\rab\n\rcd", QStringLiteral("b\rc")},
        {"a BOM, then bytes that are no UTF-8", "\xef\xbb\xbf" "ab \xe9 ab", ab},
        {"a non-ASCII pattern in Windows-1252", "caf\xe9 ab\r\ncaf\xe9", QStringLiteral("caf\u00e9")},
        {"an ASCII pattern in UTF-16", utf16(QStringLiteral("x\u00e9ab\r\nab"), TextEncoding::Utf16LE), ab},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        context.MessageLists().SearchResults.clear();
        const QString file = put(QStringLiteral("page.htm"), c.bytes);
        TFindInFilesOptions o = folder(c.find);
        o.RegExp = c.regExp;
        o.MatchCase = c.matchCase;
        o.WholeWords = c.wholeWords;
        // A new editor for each case, separate from the fixture's se that the run works with, so
        // neither side can pick up selection or text left by the other.
        TSyntaxEditor loaded;
        loaded.LoadFromFile(file);
        const QStringList expected = hitsInEditor(loaded, file, o);
        // Comparing two empty lists would pass without testing anything, so except for the two
        // cases meant to find nothing, the editor must find at least one hit.
        if (QByteArray(c.name) != "no hit" && QByteArray(c.name) != "empty file") {
            EXPECT_FALSE(expected.isEmpty());
        }
        const QStringList got = run(o);
        EXPECT_EQ(got, expected) << got.join(u'|').toStdString() << " against " << expected.join(u'|').toStdString();
        EXPECT_EQ(total, expected.size());
        EXPECT_EQ(ReadFile(file), c.bytes);
    }

    // Open in a tab and changed there: the tab's text is searched, not the file.
    const QString file = put(QStringLiteral("page.htm"), longLine + "\r\nab");
    TEditorEntry *entry = context.CreateDocumentTab(file, QString(), 1, false, false);
    ASSERT_TRUE(entry);
    entry->Memo->SetSelStart(3000);
    // The file holds six hits, five in the long line and one after it. The text inserted among the
    // x's at 3000 brings two more, so the size of 8 checked at the end can only come from the
    // tab's text and not from the disk.
    entry->Memo->SetSelText(QStringLiteral("ab\r\nab"));
    // The tab's text is copied because hitsInEditor moves the selection, and the run that follows
    // should find the open document's editor as it was.
    TSyntaxEditor copy;
    CopyDocumentText(*entry->Memo, copy);
    const QStringList expected = hitsInEditor(copy, file, folder(ab));
    context.MessageLists().SearchResults.clear();
    EXPECT_EQ(run(folder(ab)), expected);
    EXPECT_EQ(expected.size(), 8);
}

// On a page of real generated documentation with lines of thousands of
// characters, the list holds only the start of each long hit's text, and yet
// gives back every hit line whole, as the file loaded into an editor gives it:
// read from the file, from its tab when it is open there, and kept short when
// the file has changed since.
TEST_F(FindInFiles, LongHitsAreHeldShortAndReadBackWhole)
{
    QFile source(QStringLiteral(ORV_TEST_DATA "/long_line_page.html"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QString file = put(QStringLiteral("page.htm"), source.readAll());
    // A reference to the live list, not a copy, so that storedAt and isCut show what is really
    // held after each run, while run() returns the whole lines.
    const TMessageList &list = context.MessageLists().SearchResults;
    for (const char *word : {"class", "i8", "href"}) {
        SCOPED_TRACE(word);
        context.MessageLists().SearchResults.clear();
        const TFindInFilesOptions o = folder(QString::fromLatin1(word));
        TSyntaxEditor loaded;
        loaded.LoadFromFile(file);
        const QStringList expected = hitsInEditor(loaded, file, o);
        // Guards the test data: a page with only a few hits would make the comparisons below pass
        // without saying much.
        ASSERT_GT(expected.size(), 20);
        EXPECT_EQ(run(o), expected);
        int cut = 0;
        for (qsizetype i = 0; i < list.size(); ++i) {
            const QString held = list.storedAt(i);
            // MessageText drops the columns before the tilde, which leaves file name, location and
            // text. Of the 12 extra characters, the brackets, colon and space take 4, leaving room
            // for a line number of 8 digits.
            EXPECT_LE(MessageText(held).size(), file.size() + 12 + TMessageList::ExcerptLength);
            // What is held must be a true beginning of the whole line, because it is also what the
            // list shows when the text can no longer be read back.
            EXPECT_TRUE(expected[i].startsWith(held));
            cut += list.isCut(i);
        }
        // Without a fair number of cut lines the read-back would not have been tested by the
        // comparison above.
        EXPECT_GT(cut, 10);
    }

    // Changed since: a line whose text is no longer there stays as held.
    const QByteArray bytes = ReadFile(file);
    // The list still holds the hits of the last word, but none of their text is in the new file,
    // so at() has to fall back to the held text. The old bytes are put back afterwards because the
    // tab opened below loads this file.
    put(QStringLiteral("page.htm"), "nothing\n");
    for (qsizetype i = 0; i < list.size(); ++i)
        EXPECT_EQ(list.at(i), list.storedAt(i));
    put(QStringLiteral("page.htm"), bytes);

    // Open in a tab: read back from the tab.
    TEditorEntry *entry = context.CreateDocumentTab(file, QString(), 1, false, false);
    ASSERT_TRUE(entry);
    context.MessageLists().SearchResults.clear();
    const QStringList inTab = run(folder(QStringLiteral("class")));
    TSyntaxEditor copy;
    CopyDocumentText(*entry->Memo, copy);
    EXPECT_EQ(inTab, hitsInEditor(copy, file, folder(QStringLiteral("class"))));
}

// A reply per question, for two files: the answers and what each file holds after.
TEST_F(FindInFiles, AnswersActOnOneMatchTheFileOrTheRun)
{
    struct Case {
        const char *name;
        std::vector<int> answers;
        QByteArray a, b;
        // asked is the number of questions over both files, and total the number of replacements
        // made, whether confirmed one by one or covered by an "all" answer.
        int asked, total;
        bool abortedLine;
    };
    // In the second case the first x of a.htm is refused and "all in file" then takes the other
    // two without asking. The answer does not carry over, so b.htm asks twice, for one yes and one
    // no: 4 questions and 3 replacements.
    const Case cases[] = {
        {"yes, no, skip this file", {waYes, waNo, waSkipFile, waYes, waYes}, "y x x", "y y", 5, 3, false},
        {"all in this file asks again in the next", {waNo, waAllInFile, waYes, waNo}, "x y y", "y x", 4, 3, false},
        {"all asks no more", {waYes, waAll}, "y y y", "y y", 2, 5, false},
        // Cancel keeps and saves what was replaced.
        {"cancel at the third", {waYes, waYes, waCancel}, "y y x", "x x", 3, 2, true},
    };
    for (const Case &c : cases) {
        // A cancel in an earlier case would still be set and would end this run at once, and asked
        // would still hold the earlier questions.
        aborted = false;
        asked.clear();
        answers.assign(c.answers.begin(), c.answers.end());
        const QString a = put(QStringLiteral("a.htm"), "x x x");
        const QString b = put(QStringLiteral("b.htm"), "x x");
        TFindInFilesOptions o = folder(QStringLiteral("x"), QStringLiteral("y"));
        o.ConfirmReplace = true;
        const QStringList lines = run(o);
        EXPECT_EQ(ReadFile(a), c.a) << c.name;
        EXPECT_EQ(ReadFile(b), c.b) << c.name;
        EXPECT_EQ(asked.size(), c.asked) << c.name;
        EXPECT_EQ(total, c.total) << c.name;
        EXPECT_EQ(lines.filter(QStringLiteral("aborted on user request")).size(), c.abortedLine ? 1 : 0) << c.name;
        EXPECT_EQ(context.Status.last(), QStringLiteral("Made %1 replacement(s)").arg(c.total)) << c.name;
    }
}

// Saving a closed file must write the line ends and encoding it was read with, although the text
// is held with a single form of line end in between. Bytes with no character in Windows-1252, such
// as 0x81, must come back unchanged too.
TEST_F(FindInFiles, ClosedFilesKeepTheirEncodingAndLineEnds)
{
    struct Case {
        const char *name;
        QByteArray before, after;
    };
    const Case cases[] = {
        {"LF", "a x\nb x\n", "a y\nb y\n"},
        {"CR LF", "a x\r\nb x\r\n", "a y\r\nb y\r\n"},
        {"CR alone", "a x\rb x\r", "a y\rb y\r"},
        {"LF CR", "a x\n\rb x\n\r", "a y\n\rb y\n\r"},
        {"no line end", "a x", "a y"},
        // Mixed forms: the most frequent one for every line.
        {"mixed, LF most", "a x\nb x\r\nc x\n", "a y\nb y\nc y\n"},
        {"mixed, CR LF most", "a x\r\nb x\nc x\r\n", "a y\r\nb y\r\nc y\r\n"},
        {"mixed, CR most", "a x\rb x\nc x\r", "a y\rb y\rc y\r"},
        {"Windows-1252", "\xe9 x \x81\r\n", "\xe9 y \x81\r\n"},
        {"UTF-8 with BOM", "\xef\xbb\xbf\xc3\xa9 x\n", "\xef\xbb\xbf\xc3\xa9 y\n"},
    };
    for (const Case &c : cases) {
        const QString file = put(QStringLiteral("page.htm"), c.before);
        context.MessageLists().SearchResults.clear();
        const QStringList lines = run(folder(QStringLiteral("x"), QStringLiteral("y")));
        EXPECT_EQ(ReadFile(file), c.after) << c.name;
        // A replacement reports one line for the file, with line number 0 and no column pair. No
        // case has a y before the run, so counting them afterwards gives the number of
        // replacements.
        EXPECT_EQ(lines.last(), QStringLiteral("2~%1(0): %2 replacement(s) done").arg(file).arg(c.after.count('y')))
            << c.name;
    }
}

// A replacement with line ends moves on by what it takes in the store, where a
// CR LF or LF CR pair is one line end, so no match is skipped. A file with no
// line end to follow gets LF, as the editor saves it.
TEST_F(FindInFiles, AReplacementHoldingLineEndsReplacesEveryMatch)
{
    struct Case {
        const char *name;
        QString replace;
        QByteArray after;
    };
    // In the CR LF case, replacing the first a of "xaaay" puts one line end at offset 1, so the
    // next a stands at offset 2. Moving on by the two characters of the replacement as written
    // would start at 3 and leave that a in place.
    const Case cases[] = {
        {"LF CR", QStringLiteral("\\n\\r"), "x\n\n\ny"},
        {"CR LF", QStringLiteral("\\r\\n"), "x\n\n\ny"},
        {"LF", QStringLiteral("\\n-"), "x\n-\n-\n-y"},
    };
    for (const Case &c : cases) {
        const QString file = put(QStringLiteral("page.htm"), "xaaay");
        context.MessageLists().SearchResults.clear();
        TFindInFilesOptions o = folder(QStringLiteral("a"), c.replace);
        // Needed for the replacement as well as the pattern: only here do \n and \r in it stand
        // for line ends.
        o.RegExp = true;
        const QStringList lines = run(o);
        EXPECT_EQ(ReadFile(file), c.after) << c.name;
        EXPECT_EQ(total, 3) << c.name;
        EXPECT_EQ(lines.last(), QStringLiteral("2~%1(0): 3 replacement(s) done").arg(file)) << c.name;
    }
}

// A document open in a tab is changed in its editor and left for the user to save: the tab becomes
// modified, the file on disk keeps its old bytes, and the message line is the same as for a closed
// file.
TEST_F(FindInFiles, AnOpenDocumentChangesInItsEditorUnsaved)
{
    const QString file = put(QStringLiteral("page.htm"), "a x\r\nb x\r\n");
    TEditorEntry *entry = context.CreateDocumentTab(file, QString(), 1, false, false);
    ASSERT_TRUE(entry);
    TFindInFilesOptions o = folder(QStringLiteral("x"), QStringLiteral("yy"));
    EXPECT_EQ(run(o), QStringList{QStringLiteral("2~%1(0): 2 replacement(s) done").arg(file)});
    EXPECT_EQ(entry->Memo->Store().Text(), QStringLiteral("a yy\rb yy\r"));
    EXPECT_TRUE(entry->Memo->Modified());
    EXPECT_EQ(ReadFile(file), QByteArray("a x\r\nb x\r\n"));
    // Each replacement its own step.
    entry->Memo->Core().Undo();
    EXPECT_EQ(entry->Memo->Store().Text(), QStringLiteral("a yy\rb x\r"));

    // A search lays the hit's line mark in the document.
    context.MessageLists().SearchResults.clear();
    const QStringList hits = run(folder(QStringLiteral("yy")));
    // After the undo only the first line holds "yy", and the file on disk holds none, so this
    // single hit shows that the tab's text was searched.
    ASSERT_EQ(hits.size(), 1);
    EXPECT_EQ(hits[0], QStringLiteral("3,5~%1(1): a yy").arg(file));
}

// Covers two ways a change can fail, with a good file after them to show that the run goes on. The
// read-only document is turned down before anything is asked, so the first question already
// belongs to kept.htm.
TEST_F(FindInFiles, FilesThatCannotChangeAreNamedAndLeaveTheTotal)
{
    const QString open = put(QStringLiteral("open.htm"), "x");
    TEditorEntry *entry = context.CreateDocumentTab(open, QString(), 1, false, false);
    ASSERT_TRUE(entry);
    entry->Memo->ReadOnly = true;
    const QString kept = put(QStringLiteral("sub/kept.htm"), "x x");
    const QString fine = put(QStringLiteral("z.htm"), "x");
    TFindInFilesOptions o = folder(QStringLiteral("x"), QStringLiteral("y"));
    o.ConfirmReplace = true;
    // The first question is asked over kept.htm; its folder goes then, so its save cannot write.
    int calls = 0;
    // The host is built by hand because the folder has to vanish during a question, after kept.htm
    // has been read and before it is saved. The other callbacks are left as the host has them by
    // default.
    TWaitHost host;
    host.Ask = [&](const QString &) {
        if (calls++ == 0)
            QDir(QFileInfo(kept).path()).removeRecursively();
        return int(waAll);
    };
    TFindInFilesRun run(context, se, o, BuildSearchTypes(context.Ini()), host);
    run.RunSearch();
    EXPECT_EQ(context.MessageLists().SearchResults,
              (QStringList{QStringLiteral("2~%1: read-only document, not changed").arg(open),
                           QStringLiteral("2~%1: I/O Error while opening file: no such file or directory").arg(kept),
                           QStringLiteral("2~%1(0): 1 replacement(s) done").arg(fine)}));
    EXPECT_EQ(entry->Memo->Store().Text(), QStringLiteral("x"));
    // The two replacements made in kept.htm were never saved, so they are taken out again and only
    // the one in z.htm counts.
    EXPECT_EQ(run.Total, 1);
    EXPECT_EQ(context.Status.last(), QStringLiteral("Made 1 replacement(s)"));
}

// Files are written while the run goes on: their lines keep the files' order,
// and a file reached again by another name is read as its first save left it.
TEST_F(FindInFiles, SavesEndInTheFilesOrderAndBeforeTheirFileIsReadAgain)
{
    // Files of 4 MiB alternate with tiny ones, so that if lines were added as saves finish, a
    // small file could overtake the large one before it.
    const QByteArray big(4 << 20, 'x');
    const QString first = put(QStringLiteral("p00.htm"), big + "a");
    // The link's name sorts directly after its target, so the run comes to the same file again
    // while its first save may still be under way. Read after that save, "ab" becomes "abb"; read
    // too early, the second save would overwrite the first and leave "ab".
    const QString link = dir.filePath(QStringLiteral("p00a.htm"));
    ASSERT_TRUE(QFile::link(first, link));
    QStringList expected{QStringLiteral("2~%1(0): 1 replacement(s) done").arg(first),
                         QStringLiteral("2~%1(0): 1 replacement(s) done").arg(link)};
    for (int i = 1; i < 40; ++i) {
        // The number is padded to two digits so that the order by name is also the order by
        // number, as the expected lines need.
        const QString file = put(QStringLiteral("p%1.htm").arg(i, 2, 10, QChar(u'0')),
                                 (i % 2 ? big : QByteArray("x")) + QByteArray(i, 'a'));
        expected << QStringLiteral("2~%1(0): %2 replacement(s) done").arg(file).arg(i);
    }
    EXPECT_EQ(run(folder(QStringLiteral("a"), QStringLiteral("ab"))), expected);
    // One replacement each for the file and its link, and i replacements in file i for 1 to 39,
    // which is 780, so 782 in all.
    EXPECT_EQ(total, 1 + 1 + 39 * 40 / 2);
    EXPECT_EQ(ReadFile(first), big + "abb");
    EXPECT_EQ(ReadFile(dir.filePath(QStringLiteral("p03.htm"))), big + "ababab");
}

TEST_F(FindInFiles, FolderWithoutWritePermission)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "folder permissions do not bind the superuser";
    const QString file = put(QStringLiteral("ro/page.htm"), "x");
    // The folder can still be listed and the file read, and the file's own mode is not touched;
    // the folder alone is what refuses the save. Write permission comes back before the checks, so
    // that the temporary folder can be removed.
    QFile::setPermissions(QFileInfo(file).path(), QFile::ReadOwner | QFile::ExeOwner);
    const QStringList lines = run(folder(QStringLiteral("x"), QStringLiteral("y")));
    QFile::setPermissions(QFileInfo(file).path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(lines, QStringList{QStringLiteral("2~%1: I/O Error while opening file: permission denied").arg(file)});
    EXPECT_EQ(total, 0);
    EXPECT_EQ(ReadFile(file), QByteArray("x"));
}

// A replacement keeps a file's mode exactly and writes a file of two names in
// place, so that its other name shows the replacement too.
TEST_F(FindInFiles, ReplacementsKeepTheModeAndHardLinks)
{
    const QString readOnly = put(QStringLiteral("a.htm"), "x\n");
    const QString linked = put(QStringLiteral("b.htm"), "x\n");
    const QString other = dir.filePath(QStringLiteral("other name.txt"));
    // With mode 0444 the replacement is refused for an ordinary user but goes through for the
    // superuser, whom the mode does not stop. The access call below finds out which of the two
    // results to expect.
    ASSERT_EQ(::chmod(QFile::encodeName(readOnly).constData(), 0444), 0);
    ASSERT_EQ(::link(QFile::encodeName(linked).constData(), QFile::encodeName(other).constData()), 0);
    const bool writable = ::access(QFile::encodeName(readOnly).constData(), W_OK) == 0;
    const QStringList lines = run(folder(QStringLiteral("x"), QStringLiteral("y")));
    EXPECT_EQ(lines, (QStringList{writable ? QStringLiteral("2~%1(0): 1 replacement(s) done").arg(readOnly)
                                           : QStringLiteral("2~%1: I/O Error while opening file: permission denied")
                                                 .arg(readOnly),
                                  QStringLiteral("2~%1(0): 1 replacement(s) done").arg(linked)}));
    EXPECT_EQ(ReadFile(readOnly), writable ? QByteArray("y\n") : QByteArray("x\n"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(readOnly).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode_t(0444));
    // The .txt name is not among the searched types, so the run never opens it. It can show the
    // new text only if b.htm was written in place, since putting a new file under that name would
    // have parted the two.
    EXPECT_EQ(ReadFile(other), QByteArray("y\n"));
    // Also shows that no temporary file stays behind, hidden ones included, after either a refused
    // or a finished save.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("a.htm"), QStringLiteral("b.htm"), QStringLiteral("other name.txt")}));
}

// The superuser's replacement in another user's files leaves them that user's:
// owner, group and mode, set-user-id bit included, are what they were.
TEST_F(FindInFiles, ReplacementsKeepTheOwnerAndGroup)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving files to another user takes the superuser";
    const struct passwd *nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    const struct {
        const char *name;
        mode_t mode;
    } files[] = {{"private.htm", 0640}, {"setuid.htm", 04755}};
    for (const auto &f : files) {
        const QByteArray path = QFile::encodeName(put(QString::fromUtf8(f.name), "x\n"));
        // The owner is changed before the mode because chown can clear the set-user-id bit; in the
        // other order setuid.htm might lose it before the run even starts.
        ASSERT_EQ(::chown(path.constData(), nobody->pw_uid, nobody->pw_gid), 0);
        ASSERT_EQ(::chmod(path.constData(), f.mode), 0);
    }
    const QStringList lines = run(folder(QStringLiteral("x"), QStringLiteral("y")));
    EXPECT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
    for (const auto &f : files) {
        SCOPED_TRACE(f.name);
        const QString name = dir.filePath(QString::fromUtf8(f.name));
        EXPECT_EQ(ReadFile(name), QByteArray("y\n"));
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(name).constData(), &st), 0);
        EXPECT_EQ(st.st_uid, nobody->pw_uid);
        EXPECT_EQ(st.st_gid, nobody->pw_gid);
        EXPECT_EQ(st.st_mode & 07777, f.mode);
    }
}

// Each failed read or write names its cause after the sentence: a file past the
// read limit, and a disk that fills up (a small tmpfs of its own, mounted in a
// mount namespace that this test program enters by running itself again).
TEST_F(FindInFiles, AFailedReadOrWriteNamesItsCause)
{
    // This variable tells the two roles of the test apart. Without it, the test checks the size
    // limit and then starts itself again; with it, the process is the child inside its own mount
    // namespace and goes straight to the full disk.
    const char *inside = "ORV_FIND_IN_FULL_TMPFS";
    if (!qEnvironmentVariableIsSet(inside)) {
        const QString big = dir.filePath(QStringLiteral("big.htm"));
        {
            QFile f(big);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // One byte more than 2 GiB, the smallest size that is refused.
            ASSERT_TRUE(f.resize((qint64(2) << 30) + 1)); // sparse: nothing is written
        }
        EXPECT_EQ(run(folder(QStringLiteral("x"))),
                  QStringList{QStringLiteral("2~%1: I/O Error while opening file: the file is larger than 2 GiB, "
                                             "the most that is read")
                                  .arg(big)});
        QFile::remove(big);

        const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
        if (unshare.isEmpty())
            GTEST_SKIP() << "no unshare to mount a tmpfs with";
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(inside), QStringLiteral("1"));
        // Under a sharded test run the child would inherit these variables, and its single test
        // could be assigned to another shard and not run at all.
        env.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
        env.remove(QStringLiteral("GTEST_SHARD_INDEX"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // The option r maps the user to root in a new user namespace and m gives the process its
        // own mounts, so the tmpfs can be mounted without real superuser rights and is not seen
        // outside.
        child.start(unshare, {QStringLiteral("-rm"), QCoreApplication::applicationFilePath(),
                              QStringLiteral("--gtest_filter=FindInFiles.AFailedReadOrWriteNamesItsCause")});
        ASSERT_TRUE(child.waitForFinished(120000));
        const QString output = QString::fromLocal8Bit(child.readAll());
        if (output.contains(QStringLiteral("unshare failed")))
            GTEST_SKIP() << "no mount namespace here: " << output.toStdString();
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        // The exit code alone is not enough: a filter that matches no test, or a test that skips
        // itself, also ends with 0.
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
        return;
    }
    const QString disk = dir.filePath(QStringLiteral("disk"));
    ASSERT_TRUE(QDir().mkpath(disk));
    // Replacing each a by three makes page.htm grow from 100 KiB to 300 KiB, more than the whole
    // 256 KiB disk, so its save must fail. The three bytes of small.htm still fit, provided the
    // failed save has given its space back.
    ASSERT_EQ(::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", 0, "size=256k"), 0) << std::strerror(errno);
    const QString page = disk + QStringLiteral("/page.htm");
    const QString small = disk + QStringLiteral("/small.htm");
    const QByteArray text(100 * 1024, 'a');
    WriteFile(page, text);
    WriteFile(small, "a");
    TFindInFilesOptions o = folder(QStringLiteral("a"), QStringLiteral("aaa"));
    o.SearchFolder = disk;
    EXPECT_EQ(run(o), (QStringList{QStringLiteral("2~%1: I/O Error while opening file: no space left on the device").arg(page),
                                   QStringLiteral("2~%1(0): 1 replacement(s) done").arg(small)}));
    EXPECT_EQ(ReadFile(page), text);
    EXPECT_EQ(ReadFile(small), QByteArray("aaa"));
    // The failed file's 102400 replacements are left out, and its old text is still whole on the
    // disk.
    EXPECT_EQ(total, 1);
    EXPECT_EQ(QDir(disk).entryList(QDir::Files | QDir::Hidden), (QStringList{QStringLiteral("page.htm"), QStringLiteral("small.htm")}));
    ::umount(QFile::encodeName(disk).constData());
}

TEST_F(FindInFiles, WhichFilesAFolderSearchTakes)
{
    put(QStringLiteral("a.htm"), "x");
    put(QStringLiteral("b.html"), "x");
    put(QStringLiteral("c.css"), "x");
    put(QStringLiteral("d.pl"), "x");
    put(QStringLiteral("e.txt"), "x");
    put(QStringLiteral(".hidden/f.js"), "x");
    put(QStringLiteral("noext"), "x");
    // Turns the files of the latest run into paths relative to the test folder. It reads searched
    // when called, so it has to follow the run it is meant to describe.
    const auto names = [this] {
        QStringList list;
        for (const QString &f : searched)
            list << QDir(dir.path()).relativeFilePath(f);
        return list;
    };
    run(folder(QStringLiteral("x")));
    // Style sheets stay in: nothing takes them elsewhere here.
    EXPECT_EQ(names(), (QStringList{QStringLiteral(".hidden/f.js"), QStringLiteral("a.htm"), QStringLiteral("b.html"),
                                    QStringLiteral("c.css"), QStringLiteral("d.pl")}));
    // Narrowing the HTML type drops b.html and c.css but not d.pl, so that one comes from another
    // setting. With Recurse off, .hidden/f.js goes as well, and it returns in the recursive run
    // further down.
    context.Ini().WriteString(QStringLiteral("Filetypes"), QStringLiteral("HTML"), QStringLiteral("*.htm;"));
    TFindInFilesOptions flat = folder(QStringLiteral("x"));
    flat.Recurse = false;
    run(flat);
    EXPECT_EQ(names(), (QStringList{QStringLiteral("a.htm"), QStringLiteral("d.pl")}));

    // A link back to the parent: each file once, and the walk ends.
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("sub"))));
    // Following this link leads back to the folder the walk started from, so a walk that did not
    // notice would go round for ever or list the same files again under longer names.
    ASSERT_TRUE(QFile::link(dir.path(), dir.filePath(QStringLiteral("sub/up"))));
    run(folder(QStringLiteral("x")));
    EXPECT_EQ(names(), (QStringList{QStringLiteral(".hidden/f.js"), QStringLiteral("a.htm"), QStringLiteral("d.pl")}));

    const TFindInFilesOptions missing = [&] {
        TFindInFilesOptions o = folder(QStringLiteral("x"));
        o.SearchFolder = dir.filePath(QStringLiteral("nowhere"));
        return o;
    }();
    EXPECT_EQ(run(missing), QStringList{QStringLiteral("2~%1: Directory not found").arg(missing.SearchFolder)});
    // A missing folder still ends as a finished search with a count of zero, unlike a pattern that
    // does not compile, which ends with "No hits".
    EXPECT_EQ(context.Status.last(), QStringLiteral("0 hit(s)"));
}

TEST_F(FindInFiles, ProjectFilesAreTheHtmlNodesThatExist)
{
    const QString page = put(QStringLiteral("a.htm"), "x");
    const QString picture = put(QStringLiteral("p.gif"), "x");
    const QString missing = dir.filePath(QStringLiteral("gone.htm"));
    // The page is listed twice but searched once, and the picture is passed over without a
    // message. The missing file is named before the hit even though the page comes first in the
    // list, so missing files are reported ahead of the search.
    projectFiles = [&] { return QStringList{page, picture, missing, page}; };
    TFindInFilesOptions o;
    o.FindWhat = QStringLiteral("x");
    o.InProjectFiles = true;
    EXPECT_EQ(run(o), (QStringList{QStringLiteral("2~%1: FILE NOT FOUND").arg(missing),
                                   QStringLiteral("1,2~%1(1): x").arg(page)}));
    EXPECT_EQ(searched, QStringList{page});
    EXPECT_EQ(context.Status.last(), QStringLiteral("1 hit(s)"));
}

TEST_F(FindInFiles, AFileThatVanishesIsNamedAndTheRunGoesOn)
{
    const QString a = put(QStringLiteral("a.htm"), "x");
    const QString b = put(QStringLiteral("b.htm"), "x");
    // The file is removed when the run reaches it, after the folder has been listed, so the
    // failure comes from opening it and not from the listing.
    onFile = [&](const QString &file) {
        if (file == a)
            QFile::remove(a);
    };
    EXPECT_EQ(run(folder(QStringLiteral("x"))), (QStringList{QStringLiteral("2~%1: I/O Error while opening file: "
                                                                            "no such file or directory").arg(a),
                                                             QStringLiteral("1,2~%1(1): x").arg(b)}));
}

TEST_F(FindInFiles, EmptyMatchesEnd)
{
    const QString file = put(QStringLiteral("page.htm"), "abc");
    // On "abc" the pattern matches empty before a, then the b, then empty before c. Each is
    // replaced by a dash, giving "-a", "-" and "-c" in turn.
    TFindInFilesOptions o = folder(QStringLiteral("b*"), QStringLiteral("-"));
    o.RegExp = true;
    run(o);
    // Each place once: before a, the b, before c; the end of the text is no place to search.
    EXPECT_EQ(ReadFile(file), QByteArray("-a--c"));

    // Refused empty matches move on too.
    put(QStringLiteral("page.htm"), "ab");
    o.ConfirmReplace = true;
    // One reply more than the bound on questions below. A run stuck on a refused empty match would
    // use up all four and break that bound, and the cancel from the empty queue would then keep
    // the test from hanging.
    answers = {waNo, waNo, waNo, waNo};
    run(o);
    EXPECT_EQ(ReadFile(file), QByteArray("ab"));
    EXPECT_LE(asked.size(), 3);
}

// A file name may hold "(3): " and a hit's text "(5): ": the line keeps the
// name it was written for, so the hit is bolded and the jump opens that file.
TEST_F(FindInFiles, AFileNameHoldingALocationEndsWhereItWasWritten)
{
    const QString file = put(QStringLiteral("c(3): x.htm"), "f(5): needle\n");
    run(folder(QStringLiteral("needle")));
    const TMessageList &list = context.MessageLists().SearchResults;
    ASSERT_EQ(list.size(), 1);
    // The text before the needle, "f(5): ", is 6 characters long, so the hit runs from column 7 to
    // 13, and the jump below must select from offset 6.
    EXPECT_EQ(list.at(0), "7,13~" + file + "(1): f(5): needle");
    EXPECT_EQ(list.fileNameLength(0), file.size());
    // The name's length is handed on with the line, because the text alone offers three places
    // that look like the end of a file name. Splitting, bold runs and the jump all need it to
    // agree on the right one.
    const TMessageLineParts parts = SplitMessageLine(list.storedAt(0), mkSearchResults, list.fileNameLength(0));
    EXPECT_EQ(parts.Location, file + "(1): ");
    EXPECT_EQ(parts.Message.mid(parts.BoldStart, parts.BoldLength), QStringLiteral("needle"));
    QStringList bold;
    for (const TMessageRun &run : MessageRuns(list.storedAt(0), mkSearchResults, false, list.fileNameLength(0)))
        if (run.Bold)
            bold << run.Text;
    EXPECT_EQ(bold, QStringList{QStringLiteral("needle")});
    ASSERT_TRUE(JumpToMessageLine(context, list.storedAt(0), mkSearchResults, list.fileNameLength(0)));
    ASSERT_TRUE(context.CurrentEntry());
    EXPECT_EQ(context.CurrentEntry()->FileName, file);
    TSyntaxEditor *editor = context.CurrentEditor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->SelStart(), 6);
    EXPECT_EQ(editor->GetSelText(), QStringLiteral("needle"));
}

TEST_F(FindInFiles, ALongLineGivesEachHitItsRowAndTheJumpSelectsIt)
{
    QByteArray text;
    const QByteArray needle = "zqhit";
    // One line of a million characters: each round is 95 a's and the 5 letters of the needle, so
    // hit i starts at offset i * 100 + 95, which is column i * 100 + 96.
    for (int i = 0; i < 10000; ++i)
        text += QByteArray(95, 'a') + needle;
    const QString file = put(QStringLiteral("long.htm"), text);
    const QStringList lines = run(folder(QString::fromLatin1(needle)));
    ASSERT_EQ(lines.size(), 10000);
    const QString location = file + QStringLiteral("(1): ");
    // Hits 0 and 1 lie in the first row, hit 20 at offset 2095 is already past the cut at 2047,
    // and 9999 ends the text. Their columns count from the start of the line, while the message
    // shows no more than a row's length around the hit.
    for (int i : {0, 1, 20, 9999}) {
        const QString line = lines[i];
        const QString message = MessageText(line);
        ASSERT_TRUE(message.startsWith(location)) << i;
        EXPECT_LE(message.size() - location.size(), 2047) << i;
        EXPECT_TRUE(message.mid(location.size()).contains(QString::fromLatin1(needle))) << i;
        EXPECT_EQ(MessageHead(line), QStringLiteral("%1,%2").arg(i * 100 + 96).arg(i * 100 + 101)) << i;
    }
    ASSERT_TRUE(JumpToMessageLine(context, lines[9999], mkSearchResults));
    TSyntaxEditor *editor = context.CurrentEditor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->SelStart(), 9999 * 100 + 95);
    EXPECT_EQ(editor->GetSelText(), QString::fromLatin1(needle));
}

TEST_F(FindInFiles, AReplacementTheEncodingCannotHoldAsksOncePerRun)
{
    // The lone 0xE9 byte is not valid UTF-8, so the files are read as Windows-1252, which has no
    // place for the arrow U+2192.
    const QString a = put(QStringLiteral("a.htm"), "\xe9 x");
    const QString b = put(QStringLiteral("b.htm"), "\xe9 x");
    // A single reply is scripted for two files, since the first answer holds for the rest of the
    // run. With No, both files are named, keep their bytes and add nothing to the total.
    context.Answers = {mrNo};
    const QStringList lines = run(folder(QStringLiteral("x"), QStringLiteral("\u2192")));
    EXPECT_EQ(context.Dialogs.size(), 1);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("2~%1: not saved: its encoding cannot hold the replacement").arg(a),
                                  QStringLiteral("2~%1: not saved: its encoding cannot hold the replacement").arg(b)}));
    EXPECT_EQ(total, 0);
    EXPECT_EQ(ReadFile(a), QByteArray("\xe9 x"));

    context.Answers = {mrYes};
    run(folder(QStringLiteral("x"), QStringLiteral("\u2192")));
    // Dialogs adds up over both runs, so 2 means one question in each. With Yes both files are
    // saved as UTF-8 without a BOM, and the é already there is converted along with the new arrow.
    EXPECT_EQ(context.Dialogs.size(), 2);
    for (const QString &file : {a, b})
        EXPECT_EQ(ReadFile(file), QByteArray("\xc3\xa9 \xe2\x86\x92"));
    EXPECT_EQ(total, 2);
}

// A match the engine cannot record ends the search in that file, is said once
// for the whole run, and the other files are still searched.
TEST_F(FindInFiles, AMatchTheEngineCannotTakeIsSaidOnce)
{
    const QByteArray many(400, 'a');
    put(QStringLiteral("a.htm"), many);
    put(QStringLiteral("b.htm"), many);
    const QString c = put(QStringLiteral("c.htm"), "b");
    // The repeated group has 400 a's to take in each of the first two files, more than the engine
    // can record. The second branch lets the same pattern match the plain b in c.htm, which shows
    // that the run went on.
    TFindInFilesOptions o = folder(QStringLiteral("(a)*b|b"));
    o.RegExp = true;
    const QStringList lines = run(o);
    EXPECT_EQ(context.Dialogs.size(), 1);
    EXPECT_EQ(lines, QStringList{QStringLiteral("1,2~%1(1): b").arg(c)});
}

TEST_F(FindInFiles, APatternThatDoesNotCompileIsSaidOnce)
{
    put(QStringLiteral("a.htm"), "x");
    put(QStringLiteral("b.htm"), "x");
    // The group is never closed, so the pattern cannot compile for any file. Two files are there
    // to show that the message comes once for the run and not once for each file.
    TFindInFilesOptions o = folder(QStringLiteral("(x"));
    o.RegExp = true;
    EXPECT_TRUE(run(o).isEmpty());
    EXPECT_EQ(context.Dialogs.size(), 1);
    EXPECT_EQ(context.Status.last(), QStringLiteral("No hits"));
}

} // namespace
