/*
 * Exercises the editor event handlers and menu items of a real main window against small
 * documents. Nearly every test opens a page through the fixture, calls a callback on the entry's
 * Memo or triggers an action, then compares stored text, selection, caret or recorded prompts.
 * Offsets in the cases count characters from 0, with a line end as one, since the store keeps
 * "\r"; selected text gives it back as "\r\n". The word class test calls static functions and
 * needs no window.
 */
#include "fake_services.h"
#include "main_form_fixture.h"

#include "shell/common/editor_clicks.h"

#include <QAction>
#include <QMenu>

using namespace orv;
using namespace orv::testing;

// GoogleTest finds this overload by argument-dependent lookup. QString lives in the global
// namespace, so the function has to stand here, outside the unnamed one, for a failed comparison
// to print readable text.
static void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

class EditorHandlers : public MainWindowFixture {
protected:
    // Opens the page and waits until its scheme has coloured it.
    TEditorEntry *page(const QByteArray &bytes, const QString &name = QStringLiteral("page.htm"))
    {
        TEditorEntry *entry = open(put(name, bytes));
        EXPECT_NE(entry, nullptr);
        if (!entry)
            return nullptr;
        const TTextStore &store = entry->Memo->Store();
        // qWaitFor keeps the event loop running while it polls, so colouring that depends on
        // events can go on. The last row stands for the whole page, and a timeout is recorded as a
        // failure without stopping the test.
        EXPECT_TRUE(QTest::qWaitFor([&] { return store.RowStyles(store.RowCount() - 1) != nullptr; }, 10000));
        return entry;
    }
    QString picture(const QString &name)
    {
        const QString target = doc(name);
        // QFile::copy neither overwrites a file nor creates folders, so each name works once per
        // test and a subfolder has to exist beforehand.
        EXPECT_TRUE(QFile::copy(QStringLiteral(ORV_TEST_DATA "/pictures/extensions.gif"), target));
        return target;
    }
    // Just right of the boundary before the offset, in the middle of its row.
    static QPoint pointOf(TSyntaxEditor &editor, qint64 offset)
    {
        // The one pixel to the right puts the point inside the character that follows the offset
        // instead of on the edge between two characters.
        return editor.OffsetToPoint(offset) + QPoint(1, editor.LineHeight() / 2);
    }
    static QString stored(const TEditorEntry &entry) { return entry.Memo->Store().Text(); }
    QAction *item(QMenu *menu, int data) const
    {
        // The first action whose data converts to the number wins. An action without data converts
        // to 0, so looking for 0 would match it too.
        for (QAction *a : menu->actions())
            if (a->data().toInt() == data)
                return a;
        ADD_FAILURE() << "no item " << data;
        return nullptr;
    }
};

// The document's own handler writes each file's markup where it was dropped, as
// one step of the undo log, and the document counts as changed.
TEST_F(EditorHandlers, FilesDroppedOnADocumentBecomeMarkupAtTheDropPoint)
{
    TEditorEntry *entry = page("<p>Some text</p>\r\n");
    ASSERT_TRUE(entry);
    const QString pic = picture(QStringLiteral("pic.gif"));
    const QString other = put(QStringLiteral("other.htm"), "x");
    TSyntaxEditor &editor = *entry->Memo;
    ASSERT_TRUE(editor.OnFilesDropped);
    // Offset 8 is the "t" of "text": three characters of tag, then "Some" and a space. The picture
    // becomes an image tag with the size read from the file, the page a link with no text, and a
    // line end separates the two.
    editor.OnFilesDropped(editor, {pic, other}, pointOf(editor, 8));
    EXPECT_EQ(stored(*entry), QStringLiteral("<p>Some <img src=\"pic.gif\" width=\"37\" height=\"23\" "
                                             "alt=\"pic.gif 37x23\" border=\"0\">\r<a href=\"other.htm\"></a>text</p>\r"));
    EXPECT_TRUE(entry->Modified);
    // A single Undo has to remove the markup of both files, which shows that the drop was logged
    // as one step.
    editor.Core().Undo();
    EXPECT_EQ(stored(*entry), QStringLiteral("<p>Some text</p>\r"));

    // Without a point inside the editor the files go in at the caret.
    editor.SetSelStart(3);
    editor.OnFilesDropped(editor, {other}, QPoint(-1, -1));
    EXPECT_EQ(stored(*entry), QStringLiteral("<p><a href=\"other.htm\"></a>Some text</p>\r"));
}

TEST_F(EditorHandlers, AnUntitledDocumentLinksFromItsVirtualFolder)
{
    ASSERT_TRUE(QDir(docs.path()).mkpath(QStringLiteral("img")));
    const QString pic = picture(QStringLiteral("img/a.gif"));
    form->ExecuteCommand(1);
    TEditorEntry *entry = form->CurrentEntry();
    ASSERT_TRUE(entry);
    // The document has no file of its own to link from, so this folder is the base: the picture in
    // its img subfolder is written as "img/a.gif", while the alt text takes the bare file name.
    entry->VirtualFolder = docs.path();
    entry->Memo->OnFilesDropped(*entry->Memo, {pic}, QPoint(-1, -1));
    // Comparing just the start leaves open what text a new document already holds after the caret.
    EXPECT_TRUE(stored(*entry).startsWith(
        QStringLiteral("<img src=\"img/a.gif\" width=\"37\" height=\"23\" alt=\"a.gif 37x23\" border=\"0\">")))
        << stored(*entry).toStdString();
}

TEST_F(EditorHandlers, ADropOntoAReadOnlyDocumentChangesNothing)
{
    TEditorEntry *entry = page("<p>Some text</p>\r\n");
    ASSERT_TRUE(entry);
    const QString other = put(QStringLiteral("other.htm"), "x");
    entry->Memo->ReadOnly = true;
    entry->Memo->OnFilesDropped(*entry->Memo, {other}, pointOf(*entry->Memo, 3));
    EXPECT_EQ(stored(*entry), QStringLiteral("<p>Some text</p>\r"));
    EXPECT_FALSE(entry->Modified);
}

// Files offered by a drop go in as markup only, not as their names as well.
TEST_F(EditorHandlers, ADropOfFilesTakesBackTheNamesAsText)
{
    TEditorEntry *entry = page("x");
    ASSERT_TRUE(entry && entry->Memo->OnDataDrop);
    // Bit 0x400 is taken out when 0x1 is offered along with it: 0xC01 becomes 0x801. Without 0x1
    // the set stays whole, as 0xC06 and 0x500 show, and a set lacking 0x400 passes unchanged.
    const std::pair<int, int> cases[] = {
        {0x1 | 0x400 | 0x800, 0x1 | 0x800},
        {0x1 | 0x800, 0x1 | 0x800},
        {0x2 | 0x4 | 0x400 | 0x800, 0x2 | 0x4 | 0x400 | 0x800},
        {0x100 | 0x400, 0x100 | 0x400},
    };
    for (auto [offered, left] : cases) {
        int types = offered;
        // The handler edits the set in place through its second argument, so each case needs a
        // fresh copy of the offered value.
        entry->Memo->OnDataDrop(*entry->Memo, types);
        EXPECT_EQ(types, left) << offered;
    }
}

TEST(EditorWordClasses, EntitiesAreWordsAndDigitsStartNone)
{
    // The two classes differ for ";" and the digits, which continue a word but cannot begin one.
    // The pair 0xBF and 0xC0 marks the edge where accented letters start, and "#" lies outside
    // both classes, so a numeric entity is not one word.
    const struct {
        char16_t C;
        bool InWord, StartsWord;
    } cases[] = {
        {u'&', true, true},    {u';', true, false},   {u'0', true, false},    {u'9', true, false},
        {u'a', true, true},    {u'Z', true, true},    {u'_', true, true},     {u'-', false, false},
        {u'\'', false, false}, {u' ', false, false},  {u'<', false, false},   {u'#', false, false},
        {0xBF, false, false},  {0xC0, true, true},    {0xE9, true, true},     {0xFF, true, true},
        {0x416, true, true},   {0x20AC, true, true},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(TMainForm::Editorfn_CharIsInWord(QChar(c.C)), c.InWord) << int(c.C);
        EXPECT_EQ(TMainForm::Editorfn_CharStartsWord(QChar(c.C)), c.StartsWord) << int(c.C);
    }
}

// Word selection in a document follows the classes of HTML text.
TEST_F(EditorHandlers, WordSelectionTakesEntitiesWholeAndSkipsLeadingDigits)
{
    TEditorEntry *entry = page("<p>&nbsp; 2nd \xC3\xA9lan 1999</p>");
    ASSERT_TRUE(entry);
    TSyntaxEditor &editor = *entry->Memo;
    // Offset 10 is the "2" of "2nd", and the selection still starts at "n". Offset 20 lies in
    // "1999", where no character can start a word, so the whole run of digits is taken. The
    // accented letter is two bytes in the literal but one offset in the document.
    const std::pair<qint64, const char *> cases[] = {
        {3, "&nbsp;"}, {5, "&nbsp;"}, {10, "nd"}, {11, "nd"}, {14, "\xC3\xA9lan"}, {16, "\xC3\xA9lan"},
        {20, "1999"},
    };
    for (const auto &[at, word] : cases) {
        // As the platform delivers a double click: press, release, double click, release.
        const QPoint point = pointOf(editor, at);
        QTest::mouseClick(editor.viewport(), Qt::LeftButton, {}, point);
        QTest::mouseDClick(editor.viewport(), Qt::LeftButton, {}, point);
        QTest::mouseRelease(editor.viewport(), Qt::LeftButton, {}, point);
        EXPECT_EQ(editor.GetSelText(), QString::fromUtf8(word)) << at;
    }
}

TEST_F(EditorHandlers, ATripleClickSelectsTheTagOrElseTheLine)
{
    TEditorEntry *entry = page("<p class=\"a\">Some text</p>\r\n<b>x</b>\r\nlast");
    ASSERT_TRUE(entry && entry->Memo->OnTripleClick);
    TSyntaxEditor &editor = *entry->Memo;
    // Offsets 4 and 33 fall inside an opening and a closing tag, which are selected alone. Offset
    // 15 is in plain text, so its whole line is taken with the line end; the last line has none to
    // add.
    const std::pair<qint64, const char *> cases[] = {
        {4, "<p class=\"a\">"},
        {15, "<p class=\"a\">Some text</p>\r\n"},
        {33, "</b>"},
        {38, "last"},
    };
    for (const auto &[at, selected] : cases) {
        editor.SetSelStart(at);
        editor.OnTripleClick(editor, pointOf(editor, at), at);
        EXPECT_EQ(editor.GetSelText(), QString::fromUtf8(selected)) << at;
    }
}

TEST_F(EditorHandlers, AGutterClickSelectsTheLineWithItsEnd)
{
    TEditorEntry *entry = page("<p>one</p>\r\ntwo\r\nlast");
    ASSERT_TRUE(entry && entry->Memo->OnGutterClick);
    TSyntaxEditor &editor = *entry->Memo;
    // Lines count from 1, and a number past the end, such as 99, falls back to the last line.
    const std::pair<int, const char *> cases[] = {
        {1, "<p>one</p>\r\n"}, {2, "two\r\n"}, {3, "last"}, {99, "last"},
    };
    for (const auto &[line, selected] : cases) {
        editor.OnGutterClick(editor, line);
        EXPECT_EQ(editor.GetSelText(), QString::fromUtf8(selected)) << line;
    }

    // A wrapped line counts whole.
    editor.SetSelStart(0);
    editor.SetSelText(QStringLiteral("%1\r\n").arg(QString(300, u'w')));
    editor.SetWrapAtColumn(40);
    editor.SetWordWrap(true);
    // Unwrapped, the document now has four lines, so more than five rows proves that wrapping took
    // effect before the click is tested.
    ASSERT_GT(editor.Store().RowCount(), 5);
    editor.OnGutterClick(editor, 1);
    EXPECT_EQ(editor.GetSelText(), QString(300, u'w') + QStringLiteral("\r\n"));
}

TEST_F(EditorHandlers, BookmarkItemsToggleAndVisit)
{
    TEditorEntry *entry = page("one\r\ntwo\r\nthree\r\n");
    ASSERT_TRUE(entry && form->Togglebookmarks1 && form->Gotobookmarks1);
    TSyntaxEditor &editor = *entry->Memo;
    ASSERT_EQ(form->Togglebookmarks1->actions().size(), 10);
    EXPECT_EQ(form->Gotobookmarks1->actions().at(3)->text(), QStringLiteral("Bookmark &3"));

    editor.SetSelStart(6);
    item(form->Togglebookmarks1, 3)->trigger();
    int line = 0, column = 0;
    ASSERT_TRUE(editor.GetBookmark(3, line, column));
    EXPECT_EQ(line, 2);
    EXPECT_EQ(column, 3);

    editor.SetSelStart(12);
    item(form->Gotobookmarks1, 3)->trigger();
    EXPECT_EQ(editor.Core().SelCaret(), 6);

    // An unset bookmark leaves the caret where it is.
    editor.SetSelStart(12);
    item(form->Gotobookmarks1, 4)->trigger();
    EXPECT_EQ(editor.Core().SelCaret(), 12);

    item(form->Togglebookmarks1, 3)->trigger();
    EXPECT_FALSE(editor.GetBookmark(3, line, column));
}

TEST_F(EditorHandlers, ClicksInADocumentHideCodeQuick)
{
    QStringList log;
    auto aids = std::make_unique<FakeAids>(log);
    // The form takes ownership of the aids below, so the raw pointer is fetched before the move
    // and stays usable while the form keeps them.
    FakeAids *fake = aids.get();
    form->SetServices(std::move(aids), nullptr);
    TEditorEntry *entry = page("x");
    ASSERT_TRUE(entry && entry->Memo->OnMouseUp);
    // Opening the page may already have hidden something, so the test compares against this count
    // and not against zero.
    const int before = fake->HideCount;
    entry->Memo->OnMouseUp(*entry->Memo, Qt::RightButton, {}, 5, 5);
    EXPECT_EQ(fake->HideCount, before);
    entry->Memo->OnMouseUp(*entry->Memo, Qt::LeftButton, {}, 5, 5);
    EXPECT_EQ(fake->HideCount, before + 1);
}

TEST_F(EditorHandlers, TheSecurityLevelToAllowIsConfirmedFirst)
{
    ASSERT_TRUE(form->Security1);
    QMenu &menu = *form->Security1;
    ASSERT_EQ(menu.actions().size(), 3);
    EXPECT_EQ(menu.actions().at(1)->text(), QStringLiteral("Confirm write/execution operations "));
    // Security1Click brings the check marks up to date with EsiSecurity, so it has to run before
    // they are read. The result is -1 when no item is checked.
    const auto checkedLevel = [&] {
        form->Security1Click();
        for (QAction *a : menu.actions())
            if (a->isChecked())
                return a->data().toInt();
        return -1;
    };
    form->EsiSecurity = 1;
    // A refused warning must leave both the level and its check mark at 1.
    answers = {mrNo};
    item(&menu, 2)->trigger();
    EXPECT_EQ(form->EsiSecurity, 1);
    EXPECT_EQ(checkedLevel(), 1);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Type, mtWarning);
    EXPECT_EQ(prompts[0].Buttons, mbYesNo);
    EXPECT_TRUE(prompts[0].Text.endsWith(QStringLiteral("Are you REALLY sure you want to do this?\n\n"
                                                        "Please think first...")));

    answers = {mrYes};
    item(&menu, 2)->trigger();
    EXPECT_EQ(form->EsiSecurity, 2);
    EXPECT_EQ(checkedLevel(), 2);

    item(&menu, 0)->trigger();
    EXPECT_EQ(form->EsiSecurity, 0);
    EXPECT_EQ(checkedLevel(), 0);
    // The count stays at two, one for each attempt at level 2: going down to level 0 asks nothing.
    EXPECT_EQ(prompts.size(), 2);
}

TEST_F(EditorHandlers, TheProgramsActivationChecksTheDocumentAgainstTheDisk)
{
    TEditorEntry *entry = page("one");
    ASSERT_TRUE(entry);
    form->AppEvents1Activate();
    EXPECT_TRUE(prompts.isEmpty());
    QFile file(entry->FileName);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The time is moved an hour back while the content stays the same, so an older time must count
    // as a change too. This also avoids waiting for the clock to move on. Qt needs the file open
    // to set its time.
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    file.close();
    form->AppEvents1Activate();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].Text.contains(QStringLiteral("changed on disk")));
}

} // namespace
