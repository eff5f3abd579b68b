/*
 * Converts the text of pages opened in a main window and checks what comes out. The first fixture
 * calls ConvertDocument with chosen options and reads the run's counter and flags; the second
 * sends commands 331, 332 and 333 through the dialog and reads the status line and the prompts.
 * Both also look at what a conversion must not disturb: undo, style bytes, wrapped rows,
 * bookmarks, read-only pages and pictures. A page stays open until its tab is closed, so tests
 * that open several close each one before going on.
 */
#include "../../shell/main_form_fixture.h"
#include "../../shell/modal_answer.h"
#include "tools/site_tools.h"
#include "tools/textconv/convert_form.h"
#include "tools/textconv/radio_group.h"
#include "tools/textconv/text_conversion.h"
#include "tests/editor/row_styles.h"
#include "editor/control/syntax_editor.h"
#include "editor/scheme/highlight_scan.h"

#include <QPushButton>
#include <QTreeWidgetItem>
#include <QRadioButton>

using namespace orv;
using namespace orv::testing;

namespace {

class TextConversion : public MainWindowFixture {
protected:
    // The page's text after one conversion of the whole text, or of the given range.
    QString converted(const QByteArray &text, const TConversionOptions &options, qint64 anchor = 0, qint64 caret = 0)
    {
        TSyntaxEditor *editor = page(text, anchor, caret);
        // A page that did not open gives a marker text no case expects, so the comparison in the
        // test fails instead of a null editor being used.
        if (!editor)
            return QStringLiteral("<not opened>");
        TConversionRun run;
        ConvertDocument(*editor, *form, options, run);
        // Kept for the caller, which sees the text alone as the return value and reads the count
        // from here.
        lastRun = run;
        // The flag has to be down again after a conversion; left up, it would still be set when
        // the user types next.
        EXPECT_FALSE(form->IgnoreTextChanges);
        return editor->Core().Text();
    }
    // In each of the three numbers 2 means leave alone. Latin1 0 turns characters into entities
    // and 1 turns them back; TagCase 0 gives lower case and 1 upper; Slashes 0 turns backslashes
    // into slashes and 1 does the reverse. So only(0, 2, 2, true) strips tags and writes entities,
    // touching neither case nor slashes.
    static TConversionOptions only(int latin1, int tagCase, int slashes, bool strip)
    {
        TConversionOptions options;
        options.Latin1 = latin1;
        options.TagCase = tagCase;
        options.Slashes = slashes;
        options.StripTags = strip;
        return options;
    }
    TConversionRun lastRun;
};

TEST_F(TextConversion, SlashesChangeOnlyInsideOpeningTagsAndServerDirectives)
{
    struct Case {
        const char *text;
        int slashes;
        const char *result;
        int count;
    };
    // The first case counts 2: the slash in the href and the one in the include directive. The
    // slashes in the text, in the plain comment and in the closing tag stay. The second runs the
    // other way, and the third has no tag, so its count is 0.
    const Case cases[] = {
        {"<a href=\"x/y\">t/u</a><!-- c/d --><!--#include file=\"a/b.htm\" -->", 1,
         "<a href=\"x\\y\">t/u</a><!-- c/d --><!--#include file=\"a\\b.htm\" -->", 2},
        {"<a href=\"x\\y\">t\\u</a><img src=\"p\\q.gif\">", 0, "<a href=\"x/y\">t\\u</a><img src=\"p/q.gif\">", 2},
        {"a/b and c\\d", 1, "a/b and c\\d", 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(converted(c.text, only(2, 2, c.slashes, false)), QString::fromLatin1(c.result))
            << c.text;
        EXPECT_EQ(lastRun.Counter, c.count) << c.text;
        form->CloseTab(form->TabIndex(), mrNo, false, false, false);
    }
}

TEST_F(TextConversion, StrippingTakesAdjacentTagsAndStopsAtTheRange)
{
    // Four tags lie in two adjacent pairs, so removing one must not make the search step over the
    // one that moves into its place.
    EXPECT_EQ(converted("<b><i>x</i></b>", only(2, 2, 2, true)), QStringLiteral("x"));
    EXPECT_EQ(lastRun.Counter, 4);
    form->CloseTab(form->TabIndex(), mrNo, false, false, false);
    // Selected: the tag after the selection stays.
    EXPECT_EQ(converted("<b><i>x</i></b><p>y", [] {
                  TConversionOptions o = only(2, 2, 2, true);
                  o.SelectionOnly = true;
                  return o;
              }(), 0, 15),
              QStringLiteral("x<p>y"));
    form->CloseTab(form->TabIndex(), mrNo, false, false, false);
    EXPECT_EQ(converted("<html><body>t</body></html>", only(2, 2, 2, true)), QStringLiteral("t"));
}

TEST_F(TextConversion, StrippingBeforeLatin1KeepsTheRangeWhole)
{
    // The quoted ">" makes the match shorter than the tag.
    const QByteArray text = QStringLiteral("<a title=\"x>y\">\u00e9\u00fc").toUtf8();
    TConversionOptions options = only(0, 2, 2, true);
    // Without this the anchor and caret passed below would not limit the conversion, and the last
    // letter would be converted too.
    options.SelectionOnly = true;
    // The tag is 15 characters long, so the range 0 to 16 takes in the tag and the first accented
    // letter. Once the tag is gone the range has to end at 1. Taking off just the 12 characters up
    // to the quoted ">" would leave its end at 4, and the second letter would become an entity as
    // well.
    EXPECT_EQ(converted(text, options, 0, 16), QStringLiteral("&eacute;\u00fc"));
    // One for the tag and one for the letter.
    EXPECT_EQ(lastRun.Counter, 2);
}

TEST_F(TextConversion, ThePlaceholderIsAFreeCharacter)
{
    // U+007F is in the text: 128 stands in and the 127s stay.
    const QByteArray text = QStringLiteral("\u007f<b>\u00e9</b>\u007f").toUtf8();
    // Both U+007F characters belong to the page, so they must come through the stripping and not
    // be mistaken for a placeholder.
    EXPECT_EQ(converted(text, only(0, 2, 2, true)), QStringLiteral("\u007f&eacute;\u007f"));
    EXPECT_TRUE(prompts.isEmpty());
    form->CloseTab(form->TabIndex(), mrNo, false, false, false);

    // All eighteen are there: no stripping, a message, Latin-1 still done.
    QString all;
    // From 0x7f to 0x90 inclusive is eighteen characters, which leaves none free to stand in.
    for (char16_t c = 0x7f; c <= 0x90; ++c)
        all += QChar(c);
    // The b tags are still there while the letter between them is converted: failing to strip does
    // not stop the other conversion.
    EXPECT_EQ(converted((all + QStringLiteral("<b>\u00e9</b>")).toUtf8(), only(0, 2, 2, true)),
              all + QStringLiteral("<b>&eacute;</b>"));
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Text, QStringLiteral("Strip tags/convert to text could not be done. Error code: 7561"));
    EXPECT_EQ(prompts[0].Type, mtError);
}

// Every character's style byte, whatever rows it lies in.
static std::vector<quint8> TextStyles(const TSyntaxEditor &editor)
{
    std::vector<quint8> bytes;
    // Rows are joined end to end, so two editors that break the same long line at different places
    // still compare equal if each character has the same style.
    for (const std::vector<quint8> &row : StoredStyles(editor.Core()))
        bytes.insert(bytes.end(), row.begin(), row.end());
    return bytes;
}

// Characters to entities and slashes in tags on a page of one line over many
// rows, and the same conversions one a line: each pass is one batch, with one
// undo step, a recolouring that scans each changed row once rather than once
// a change, and the colours of a fresh load of its result.
TEST_F(TextConversion, EachPassIsOneBatchOnALongLine)
{
    struct Case {
        const char *name;
        QString unit;
        QString done;
        TConversionOptions options;
    };
    // Each unit holds two changes. The backslash in the link's text is outside the tag, so it
    // stays and is not counted.
    const Case cases[] = {
        {"characters to entities", QStringLiteral("<b>\u00e9t\u00e9</b> "), QStringLiteral("<b>&eacute;t&eacute;</b> "),
         only(0, 2, 2, false)},
        {"backslashes in tags", QStringLiteral("<a href=\"a\\b\\c.htm\">x\\y</a> "),
         QStringLiteral("<a href=\"a/b/c.htm\">x\\y</a> "), only(2, 2, 0, false)},
    };
    for (const Case &c : cases) {
        for (const char *eol : {"", "\n"}) {
            SCOPED_TRACE(::testing::Message() << c.name << (*eol ? " one a line" : " on one line"));
            QString text, expected;
            for (int i = 0; i < 1500; ++i) {
                text += c.unit + QString::fromLatin1(eol);
                expected += c.done + QString::fromLatin1(eol);
            }
            TSyntaxEditor *editor = page(text.toUtf8());
            ASSERT_TRUE(editor);
            // Taken before the conversion, to be compared with the styles after the undo.
            const std::vector<quint8> loaded = TextStyles(*editor);
            // The pass counter keeps running, so the cost of the conversion is the difference from
            // this value.
            const quint64 passes = editor->HighlightScan().Passes();
            TConversionRun run;
            ConvertDocument(*editor, *form, c.options, run);
            // 1500 units with two changes each.
            EXPECT_EQ(run.Counter, 3000);
            // The editor's core gives line ends as a lone carriage return, whatever the page was
            // loaded with.
            const QString stored = QString(expected).replace(u'\n', u'\r');
            ASSERT_EQ(editor->Core().Text(), stored);
            // The limit grows with the number of rows, not with the number of changes. The row
            // count is read after the conversion, when entities have made the text longer.
            EXPECT_LE(editor->HighlightScan().Passes() - passes, quint64(2 * editor->Store().RowCount() + 4));
            TSyntaxEditor *fresh = page(expected.toUtf8(), 0, 0, QStringLiteral("fresh.htm"));
            ASSERT_TRUE(fresh);
            EXPECT_TRUE(TextStyles(*editor) == TextStyles(*fresh));
            // Closes the fresh page, which was opened last; the converted one has to stay open for
            // the undo below.
            form->CloseTab(form->TabIndex(), mrNo, false, false, false);
            // A single undo must take back all 3000 changes, and the colours with them.
            editor->Core().Undo();
            EXPECT_EQ(editor->Core().Text(), QString(text).replace(u'\n', u'\r'));
            EXPECT_TRUE(TextStyles(*editor) == loaded);
            form->CloseTab(form->TabIndex(), mrNo, false, false, false);
        }
    }
}

// The row lengths of a store, and whether each row continues its line.
static std::vector<std::pair<int, bool>> RowShapes(TSyntaxEditor &editor)
{
    const TTextStore &store = editor.Store();
    std::vector<std::pair<int, bool>> rows;
    // The continuation flag is one of the row's bookmark bits, so it is masked out. The length
    // alone could not tell a wrapped row from a line that really ends there.
    for (int r = 0; r < store.RowCount(); ++r)
        rows.emplace_back(store.RowLength(r), (store.RowBookmarkBits(r) & bbContinuation) != 0);
    return rows;
}

// With word wrap on, a conversion on a page of one long line (or a few) leaves
// the rows a fresh load of its result wraps to, and one undo gives back the
// rows the page was loaded with.
TEST_F(TextConversion, WrappedLinesComeOutAsAFreshLoadWrapsThem)
{
    struct Case {
        const char *name;
        QString unit;
        QString done;
        int units;
        const char *eol; // after every 100 units
        TConversionOptions options;
        int column = 60; // 0: the window's width
    };
    // The changes alter the row count a lot: 6000 letters need at least 100 rows at column 60, and
    // as entities of 8 characters they need at least 800. Entities to characters shrinks the text
    // instead, and the backslash case keeps its length.
    const Case cases[] = {
        {"characters to entities on one line", QStringLiteral("\u00e9"), QStringLiteral("&eacute;"), 6000, "",
         only(0, 2, 2, false)},
        {"characters and blanks on one line", QStringLiteral("\u00e9t\u00e9 "), QStringLiteral("&eacute;t&eacute; "),
         2000, "", only(0, 2, 2, false)},
        {"entities to characters on one line", QStringLiteral("&eacute;"), QStringLiteral("\u00e9"), 6000, "",
         only(1, 2, 2, false)},
        {"characters to entities on a few lines", QStringLiteral("\u00e9"), QStringLiteral("&eacute;"), 3000, "\n",
         only(0, 2, 2, false)},
        {"backslashes in tags on one line", QStringLiteral("<a href=\"a\\b.htm\">x</a> "),
         QStringLiteral("<a href=\"a/b.htm\">x</a> "), 1000, "", only(2, 2, 0, false)},
        {"characters to entities at the window's width", QStringLiteral("\u00e9"), QStringLiteral("&eacute;"), 6000,
         "", only(0, 2, 2, false), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString text, expected;
        for (int i = 0; i < c.units; ++i) {
            // The line end follows units 99, 199 and so on, so 3000 units give 30 line ends.
            const QString eol = i % 100 == 99 ? QString::fromLatin1(c.eol) : QString();
            text += c.unit + eol;
            expected += c.done + eol;
        }
        TSyntaxEditor *editor = page(text.toUtf8());
        ASSERT_TRUE(editor);
        editor->SetWrapAtColumn(c.column);
        editor->SetWordWrap(true);
        const auto loaded = RowShapes(*editor);
        // Makes sure the page really wraps; with a handful of rows the comparisons below would
        // prove little.
        ASSERT_GT(loaded.size(), 10u);
        // Each line the pass changed is wrapped once, not once a change.
        const int lines = editor->Store().LineEndCount() + 1;
        // Clears what loading and switching on the wrap have added, so that the limit below covers
        // the conversion alone.
        editor->ResetWrapStats();
        TConversionRun run;
        ConvertDocument(*editor, *form, c.options, run);
        EXPECT_LE(editor->WrapStats().Lines, lines + 1);
        // Each unit holds just the kind of character its options convert, so counting the three
        // kinds gives the changes per unit. The unit with two accented letters and a blank gives
        // 2, hence 4000 for 2000 units.
        EXPECT_EQ(run.Counter, c.units * (c.unit.count(u'\u00e9') + c.unit.count(u'\\') + c.unit.count(u'&')));
        ASSERT_EQ(editor->Core().Text(), QString(expected).replace(u'\n', u'\r'));
        EXPECT_TRUE(editor->Store().CheckConsistency());
        TSyntaxEditor *fresh = page(expected.toUtf8(), 0, 0, QStringLiteral("fresh.htm"));
        ASSERT_TRUE(fresh);
        // Word wrap was switched on in the first editor alone. The new page must have taken it
        // over, or wrapped rows would be compared with unwrapped ones.
        ASSERT_TRUE(fresh->WordWrap());
        EXPECT_EQ(RowShapes(*editor), RowShapes(*fresh));
        form->CloseTab(form->TabIndex(), mrNo, false, false, false);
        editor->ResetWrapStats();
        editor->Core().Undo();
        EXPECT_LE(editor->WrapStats().Lines, lines + 1);
        EXPECT_EQ(editor->Core().Text(), QString(text).replace(u'\n', u'\r'));
        EXPECT_EQ(RowShapes(*editor), loaded);
        // New pages take the wrap setting over, so it is switched off before the next case opens
        // its page.
        editor->SetWordWrap(false);
        form->CloseTab(form->TabIndex(), mrNo, false, false, false);
    }
}

TEST_F(TextConversion, TagCaseKeepsBookmarksAndReportsOnlyAChange)
{
    TSyntaxEditor *same = page("<p class=x>A</p>");
    ASSERT_TRUE(same);
    // The tags are in lower case already, so asking for lower case must leave the modified state
    // as it was before the call.
    const bool modified = same->Modified();
    ConvertDocument(*same, *form, only(2, 0, 2, false), lastRun);
    EXPECT_EQ(same->Core().Text(), QStringLiteral("<p class=x>A</p>"));
    EXPECT_EQ(same->Modified(), modified);
    EXPECT_FALSE(lastRun.TagCaseChanged);
    EXPECT_EQ(ConversionSummary(lastRun), QStringLiteral("No text conversions made. "));
    form->CloseTab(form->TabIndex(), mrNo, false, false, false);

    TSyntaxEditor *editor = page("<p>a</p>\r\n<p>b</p>\r\n<p>c</p>");
    ASSERT_TRUE(editor);
    // A change of case keeps each line's length, so both bookmarks must be found at the same line
    // and column afterwards.
    editor->SetBookmark(1, 1, 2);
    editor->SetBookmark(3, 3, 4);
    TConversionRun run;
    ConvertDocument(*editor, *form, only(2, 1, 2, false), run);
    EXPECT_EQ(editor->Text(), QStringLiteral("<P>a</P>\r\n<P>b</P>\r\n<P>c</P>"));
    EXPECT_TRUE(run.TagCaseChanged);
    // Tag case is reported through its own flag and not counted, which is why the summary can say
    // that no conversions were made and still name the changed case.
    EXPECT_EQ(run.Counter, 0);
    EXPECT_EQ(ConversionSummary(run), QStringLiteral("No text conversions made. Changed tag case."));
    for (const auto &[index, line, column] : {std::tuple{1, 1, 2}, {3, 3, 4}}) {
        int l = 0, c = 0;
        ASSERT_TRUE(editor->GetBookmark(index, l, c)) << index;
        EXPECT_EQ(std::pair(l, c), std::pair(line, column)) << index;
    }
}

// The commands as a user gives them: the dialog's choices, one undo step, the
// status line, and the documents the run must leave alone.
class ConversionDialog : public MainWindowFixture {
protected:
    void SetUp() override
    {
        // The base class comes first because it sets up the form that the site tools are built on.
        // The commands need those tools; the other fixture calls ConvertDocument directly and does
        // without them.
        MainWindowFixture::SetUp();
        form->SetServices(nullptr, std::make_unique<TSiteTools>(*form));
    }
    // Runs the command with the choices set in the dialog, then OK.
    int run(int command, const std::function<void(Tconvertform &)> &choose)
    {
        // Set up before the command is sent, since the command does not return until its dialog
        // has been closed.
        TModalAnswer<Tconvertform> answer([&](Tconvertform &dialog) {
            choose(dialog);
            dialog.Ok->click();
        });
        form->ExecuteCommand(command);
        // The number of dialogs answered, so a command that opened none gives 0.
        return answer.Count;
    }
};

TEST_F(ConversionDialog, OneUndoRestoresTheDocument)
{
    const QByteArray text = QStringLiteral("<A HREF=\"x\\y\">\u00e9</A>").toUtf8();
    TSyntaxEditor *editor = page(text);
    ASSERT_TRUE(editor);
    EXPECT_EQ(run(331, [](Tconvertform &d) {
                  d.Latin1encoding->SetItemIndex(0);
                  d.TagCase->SetItemIndex(0);
                  d.SlashInTag->SetItemIndex(0);
              }),
              1);
    EXPECT_EQ(editor->Core().Text(), QStringLiteral("<a href=\"x/y\">&eacute;</a>"));
    // The two are the backslash and the accented letter; the case of the tags is named apart.
    EXPECT_EQ(form->StatusPanelText(5), QStringLiteral(" Made 2 conversions. Changed tag case."));
    EXPECT_TRUE(form->CurrentEntry()->Modified);
    // Three kinds of conversion ran, and one undo has to take them all back.
    editor->Core().Undo();
    EXPECT_EQ(editor->Core().Text(), QString::fromUtf8(text));
}

TEST_F(ConversionDialog, TheSelectionIsOfferedOnlyWhenThereIsOne)
{
    ASSERT_TRUE(page("<b>x</b>", 0, 3));
    bool offered = false, chosen = false;
    run(331, [&](Tconvertform &d) {
        offered = d.RadioButton9->isEnabled();
        chosen = d.RadioButton9->isChecked();
        d.Cancel->click();
    });
    EXPECT_TRUE(offered);
    EXPECT_TRUE(chosen);
    // Same page, now with nothing selected, so the second dialog must not offer what the first one
    // did.
    form->CurrentEntry()->Memo->SetSelection(0, 0);
    run(332, [&](Tconvertform &d) {
        // Joined with "or", so the check below fails if either of the two buttons is still
        // enabled.
        offered = d.RadioButton7->isEnabled() || d.RadioButton9->isEnabled();
        chosen = d.RadioButton8->isChecked();
        d.Cancel->click();
    });
    EXPECT_FALSE(offered);
    EXPECT_TRUE(chosen);
}

TEST_F(ConversionDialog, AReadOnlyDocumentIsNamedAndNotCounted)
{
    TEditorEntry *writable = open(put(QStringLiteral("a.htm"), "<b>x</b>"));
    TEditorEntry *locked = open(put(QStringLiteral("b.htm"), "<i>y</i>"));
    ASSERT_TRUE(writable && locked);
    // Set after opening, on the editor itself; the file on disk stays writable.
    locked->Memo->ReadOnly = true;
    run(332, [](Tconvertform &d) { d.striptags->SetItemIndex(0); });
    EXPECT_EQ(writable->Memo->Core().Text(), QStringLiteral("x"));
    EXPECT_EQ(locked->Memo->Core().Text(), QStringLiteral("<i>y</i>"));
    // Two tags from the writable page; the two in the locked page would have made it 4.
    EXPECT_EQ(form->StatusPanelText(5), QStringLiteral(" Made 2 conversions. "));
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].Text.contains(locked->FileName)) << prompts[0].Text.toStdString();
    EXPECT_FALSE(prompts[0].Text.contains(writable->FileName));
}

// The project's files: a closed page rewritten and saved in its own line ends,
// an open one changed in its editor, a selected picture never touched.
TEST_F(ConversionDialog, ProjectFilesAreSavedAsTheyWereFound)
{
    const QString closed = put(QStringLiteral("closed.htm"), "<b>x</b>\n<i>y</i>\n");
    const QString same = put(QStringLiteral("same.htm"), "plain\r\ntext");
    // The bytes hold a b tag, so stripping the picture as if it were text would show in the file
    // and in the count. The literal macro takes its size from the array, which keeps the zero
    // bytes.
    const QByteArray gif = QByteArrayLiteral("GIF89a<b>\x01\x00\x01\x00");
    const QString picture = put(QStringLiteral("p.gif"), gif);
    TEditorEntry *openPage = open(put(QStringLiteral("open.htm"), "<u>z</u>"));
    ASSERT_TRUE(openPage);
    auto *root = new QTreeWidgetItem(form->projecttree, {QStringLiteral("site")});
    auto *group = new QTreeWidgetItem(root, {QStringLiteral("pages")});
    // The order matters: the picture is the third child and is picked as child 2 further down.
    for (const QString &name : {closed, same, picture, openPage->FileName})
        new QTreeWidgetItem(group, {name});
    // Selecting the group stands for the files listed under it.
    form->projecttree->setCurrentItem(group);
    run(333, [](Tconvertform &d) { d.striptags->SetItemIndex(0); });
    EXPECT_EQ(ReadFile(closed), QByteArray("x\ny\n"));
    EXPECT_EQ(ReadFile(same), QByteArray("plain\r\ntext"));
    EXPECT_EQ(ReadFile(picture), gif);
    EXPECT_EQ(openPage->Memo->Core().Text(), QStringLiteral("z"));
    // Four tags in the closed page and two in the open one. The page without tags adds nothing,
    // and the picture's tag would have made it 7.
    EXPECT_EQ(form->StatusPanelText(5), QStringLiteral(" Made 6 conversions. "));

    // The picture alone selected: a lone file comes whatever its type.
    form->projecttree->setCurrentItem(group->child(2));
    run(333, [](Tconvertform &d) { d.striptags->SetItemIndex(0); });
    EXPECT_EQ(ReadFile(picture), gif);
    EXPECT_EQ(form->StatusPanelText(5), QStringLiteral(" No text conversions made. "));
}

} // namespace
