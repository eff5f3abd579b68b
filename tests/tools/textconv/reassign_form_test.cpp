#include "../../picture_files.h"
#include "../../shell/main_form_fixture.h"
#include "../../shell/modal_answer.h"
#include "shell/common/timer_list.h"
#include "tools/site_tools.h"
#include "tools/textconv/reassign_form.h"

#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidgetItem>

#include <sys/stat.h>

using namespace orv;
using namespace orv::testing;

namespace {

const QString kNoImages = QStringLiteral("No image tags found in document(s).");

class ReassignDimensions : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        form->SetServices(nullptr, std::make_unique<TSiteTools>(*form));
        put(QStringLiteral("a.gif"), test_pictures::MinimalGif(32, 16, qRgb(0, 0, 255)));
        ASSERT_TRUE(test_pictures::WritePng(doc(QStringLiteral("b.png")), 20, 10, test_pictures::TPngLayout::Rgba8,
                                            [](int, int) { return qRgb(255, 0, 0); }));
        ASSERT_TRUE(test_pictures::WriteJpeg(doc(QStringLiteral("my pic.jpg")), 8, 6, test_pictures::TJpegInk::Rgb,
                                             [](int, int) { return qRgb(0, 255, 0); }));
        put(QStringLiteral("c.bmp"), "BM not a size a reader knows");
    }

    struct TSeen {
        QStringList Located, Missing;
        bool PictureShown = false;
    };
    // Runs the command; once the scan has listed, ticks all (or the given
    // rows) and clicks Ok, or cancels.
    TSeen run(int command, bool write = true, const QList<int> &rows = {})
    {
        TSeen seen;
        TModalAnswer<TReassignForm> answer([&](TReassignForm &dialog) {
            const QPointer<TReassignForm> d(&dialog);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !d || !d->isVisible() || d->Label4->isHidden(); }, 10000));
            if (!d || !d->isVisible())
                return;
            for (int i = 0; i < d->files->count(); ++i)
                seen.Located << QFileInfo(d->files->item(i)->text()).fileName();
            for (int i = 0; i < d->filesno->count(); ++i)
                seen.Missing << QFileInfo(d->filesno->item(i)->text()).fileName();
            if (d->files->count() > 0) {
                d->files->setCurrentRow(0);
                seen.PictureShown = !d->Image1->pixmap().isNull();
            }
            if (!write) {
                d->Button4->click();
                return;
            }
            if (rows.isEmpty())
                d->Button1->click();
            for (int row : rows)
                d->files->item(row)->setCheckState(Qt::Checked);
            d->Button3->click();
        });
        form->ExecuteCommand(command);
        EXPECT_EQ(answer.Count, 1);
        return seen;
    }
};

TEST_F(ReassignDimensions, TagsGetTheRealSizesAndOneUndoTakesThemBack)
{
    const QByteArray text = "<IMG SRC=\"a.gif\" WIDTH=10>\r\n"
                            "<img src='b.png' />\r\n"
                            "<!-- <img src=\"hidden.gif\"> -->\r\n"
                            "<img src=\"my%20pic.jpg\"/>\r\n"
                            "<img src=\"gone.gif\"><img src=\"a.gif\"><img alt=x src=\"c.bmp\">";
    TSyntaxEditor *editor = page(text);
    ASSERT_TRUE(editor);
    const TSeen seen = run(341);
    EXPECT_EQ(seen.Located, (QStringList{"a.gif", "b.png", "my pic.jpg", "c.bmp"}));
    EXPECT_EQ(seen.Missing, (QStringList{"gone.gif"}));
    EXPECT_TRUE(seen.PictureShown);
    EXPECT_EQ(editor->Text(),
              QStringLiteral("<img src=\"a.gif\" width=\"32\" height=\"16\">\r\n"
                             "<img src='b.png' width=\"20\" height=\"10\" />\r\n"
                             "<!-- <img src=\"hidden.gif\"> -->\r\n"
                             "<img src=\"my%20pic.jpg\" width=\"8\" height=\"6\" />\r\n"
                             "<img src=\"gone.gif\"><img src=\"a.gif\" width=\"32\" height=\"16\"><img alt=x src=\"c.bmp\">"));
    // The picture without a size is named once, its tag left as it was.
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].Text.contains(doc(QStringLiteral("c.bmp")))) << prompts[0].Text.toStdString();
    EXPECT_FALSE(prompts[0].Text.contains(kNoImages));
    editor->Core().Undo();
    EXPECT_EQ(editor->Text(), QString::fromLatin1(text));
}

// A pipe, a folder or an unreadable file of a picture's name is there: it is
// listed among the located images, and the write names it with the pictures
// whose size cannot be read, its tag left as it was.
TEST_F(ReassignDimensions, APipeOrAFolderOfAPicturesNameHasASizeThatCannotBeRead)
{
    ASSERT_EQ(mkfifo(QFile::encodeName(doc(QStringLiteral("p.gif"))).constData(), 0600), 0);
    ASSERT_TRUE(QDir(docs.path()).mkdir(QStringLiteral("x.gif")));
    put(QStringLiteral("locked.png"), "\x89PNG");
    ASSERT_TRUE(QFile::setPermissions(doc(QStringLiteral("locked.png")), QFileDevice::WriteOwner));
    const QByteArray text = "<img src=\"p.gif\"><img src=\"x.gif\"><img src=\"locked.png\"><img src=\"a.gif\">";
    TSyntaxEditor *editor = page(text);
    ASSERT_TRUE(editor);
    const TSeen seen = run(341);
    EXPECT_EQ(seen.Located, (QStringList{"p.gif", "x.gif", "locked.png", "a.gif"}));
    EXPECT_TRUE(seen.Missing.isEmpty()) << seen.Missing.join(u' ').toStdString();
    EXPECT_EQ(editor->Text(), QStringLiteral("<img src=\"p.gif\"><img src=\"x.gif\"><img src=\"locked.png\">"
                                             "<img src=\"a.gif\" width=\"32\" height=\"16\">"));
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].Text.startsWith(QStringLiteral("These images have a size that cannot be read")))
        << prompts[0].Text.toStdString();
    for (const char *name : {"p.gif", "x.gif", "locked.png"})
        EXPECT_TRUE(prompts[0].Text.contains(doc(QString::fromLatin1(name)))) << name;
}

TEST_F(ReassignDimensions, OnlyTickedImagesChange)
{
    TSyntaxEditor *editor = page("<img src=\"a.gif\"><img src=\"b.png\"><img src=\"a.gif\">");
    ASSERT_TRUE(editor);
    run(341, true, {1});
    EXPECT_EQ(editor->Core().Text(),
              QStringLiteral("<img src=\"a.gif\"><img src=\"b.png\" width=\"20\" height=\"10\"><img src=\"a.gif\">"));
    run(341, true, {0});
    EXPECT_EQ(editor->Core().Text(), QStringLiteral("<img src=\"a.gif\" width=\"32\" height=\"16\"><img src=\"b.png\" "
                                                    "width=\"20\" height=\"10\"><img src=\"a.gif\" width=\"32\" "
                                                    "height=\"16\">"));
}

TEST_F(ReassignDimensions, WithoutImagesTheDialogClosesAndTheShellSaysSo)
{
    struct Case {
        const char *text;
        bool closesItself;
    };
    const Case cases[] = {
        {"<p>no pictures</p><!-- <img src=\"a.gif\"> -->", true},
        {"<img alt=\"no source\">", true},
        // Only missing pictures: listed, and still none located.
        {"<img src=\"gone.gif\">", false},
    };
    for (const Case &c : cases) {
        prompts.clear();
        ASSERT_TRUE(page(c.text));
        const TSeen seen = run(341, false);
        EXPECT_EQ(seen.Missing.isEmpty(), c.closesItself) << c.text;
        ASSERT_EQ(prompts.size(), 1) << c.text;
        EXPECT_EQ(prompts[0].Text, kNoImages) << c.text;
        // A scan changes nothing, so the document is as it was.
        EXPECT_FALSE(form->CurrentEntry()->Memo->Modified()) << c.text;
        EXPECT_FALSE(form->CurrentEntry()->Modified) << c.text;
        form->CloseTab(form->TabIndex(), mrNo, false, false, false);
    }
}

TEST_F(ReassignDimensions, ADialogClosedBeforeItsScanIsNeverScanned)
{
    const QByteArray text = "<img src=\"a.gif\">";
    TSyntaxEditor *editor = page(text);
    ASSERT_TRUE(editor);
    int located = -1;
    {
        // The close box: no button disarms the timer.
        TModalAnswer<TReassignForm> answer([&](TReassignForm &d) {
            located = d.files->count();
            d.reject();
        });
        form->ExecuteCommand(341);
        EXPECT_EQ(answer.Count, 1);
    }
    EXPECT_EQ(located, 0);
    // The timer fires into no dialog.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->OneTimer->Enabled(); }, 10000));
    EXPECT_EQ(form->OneTimer->Tag, 0);
    EXPECT_EQ(editor->Core().Text(), QString::fromLatin1(text));
}

TEST_F(ReassignDimensions, OpenAndClosedDocumentsOfTheScope)
{
    const QString closed = put(QStringLiteral("closed.htm"), "<img src=\"a.gif\">\n<p>x</p>\n");
    TEditorEntry *locked = open(put(QStringLiteral("locked.htm"), "<img src=\"b.png\">"));
    TEditorEntry *writable = open(put(QStringLiteral("open.htm"), "<img src=\"b.png\">"));
    ASSERT_TRUE(locked && writable);
    locked->Memo->ReadOnly = true;

    // 342: the open pages; the read-only one is named and left.
    run(342);
    EXPECT_EQ(writable->Memo->Core().Text(), QStringLiteral("<img src=\"b.png\" width=\"20\" height=\"10\">"));
    EXPECT_EQ(locked->Memo->Core().Text(), QStringLiteral("<img src=\"b.png\">"));
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].Text.contains(locked->FileName));

    // 343: a closed page is saved with its own line ends.
    auto *root = new QTreeWidgetItem(form->projecttree, {QStringLiteral("site")});
    auto *group = new QTreeWidgetItem(root, {QStringLiteral("pages")});
    new QTreeWidgetItem(group, {closed});
    new QTreeWidgetItem(group, {doc(QStringLiteral("a.gif"))});
    form->projecttree->setCurrentItem(group);
    const TSeen seen = run(343);
    EXPECT_EQ(seen.Located, (QStringList{"a.gif"}));
    EXPECT_EQ(ReadFile(closed), QByteArray("<img src=\"a.gif\" width=\"32\" height=\"16\">\n<p>x</p>\n"));
}

// A closed page of the project changes only in its size attributes: text stuck
// to a closing quote stays, and a tag whose quote runs past its end (a missing
// quote) is left as it is and named with its line. The tag after it is read as
// a browser reads it: the stray quote opens no value, so that tag ends at its
// own ">" and the image after it is a tag of its own.
TEST_F(ReassignDimensions, AClosedPageChangesOnlyInItsSizes)
{
    const QString closed = put(QStringLiteral("quotes.htm"),
                               "<p>x</p>\r\n"
                               "<img src=a.gif alt=\"a\"b>\r\n"
                               "<img src=\"a.gif\" alt=\"logo>\r\n"
                               "<p class=\"intro\">text</p>\r\n"
                               "<img src='a.gif' title='t'x WIDTH=\"1\"px>\r\n");
    auto *root = new QTreeWidgetItem(form->projecttree, {QStringLiteral("site")});
    auto *group = new QTreeWidgetItem(root, {QStringLiteral("pages")});
    new QTreeWidgetItem(group, {closed});
    form->projecttree->setCurrentItem(group);
    const TSeen seen = run(343);
    EXPECT_EQ(seen.Located, (QStringList{"a.gif"}));
    EXPECT_EQ(ReadFile(closed), QByteArray("<p>x</p>\r\n"
                                           "<img src=a.gif alt=\"a\"b width=\"32\" height=\"16\">\r\n"
                                           "<img src=\"a.gif\" alt=\"logo>\r\n"
                                           "<p class=\"intro\">text</p>\r\n"
                                           "<img src='a.gif' title='t'x width=\"32\" height=\"16\">\r\n"));
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].Text.contains(closed + QStringLiteral(", line 3"))) << prompts[0].Text.toStdString();
}

} // namespace
