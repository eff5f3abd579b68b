/*
 * Checks what dropped files turn into in an HTML editor, first as bare markup and then as edits to
 * a document. The fixture builds a temporary site folder and a settings file for the running test.
 * Its helpers write the two settings and pack file names, offset and Ctrl state into a drop made
 * from page.htm. The table test asks DroppedFileMarkup for the text before and after the caret,
 * while the later tests go through InsertDroppedFiles and compare the editor's text, caret and
 * undo state. Settings are read from the ini file passed to the call, so a test whose expected
 * markup depends on them writes them before dropping.
 */
#include "shell/common/editor_drop.h"

#include "../test_files.h"
#include "platform/ini_file.h"
#include "tests/shell/html_editor.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace orv;
using orv::testing::THtmlEditor;

// GoogleTest finds this overload through QString's own namespace, the global one, so it has to
// stand outside the anonymous namespace below. With it a failed comparison shows readable text in
// quotes.
static void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// A site folder with a page, pictures of 37 x 23 pixels in the three formats,
// a damaged one, and files of the other kinds.
class DroppedFiles : public ::testing::Test {
protected:
    // Declared before ini so that it is destroyed after it: the folder still exists while the
    // settings object goes away.
    QTemporaryDir site;
    std::unique_ptr<TIniFile> ini;

    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a
        // half-filled folder.
        ASSERT_TRUE(site.isValid());
        ini = std::make_unique<TIniFile>(site.filePath(QStringLiteral("ORVHTML.ini")));
        const QString pictures = QStringLiteral(ORV_TEST_DATA "/pictures/");
        // Source picture on the left, name in the site folder on the right. The same GIF is used
        // twice, the second time under a name with a double quote, to test quoting with a readable
        // picture.
        const std::pair<const char *, const char *> copies[] = {
            {"extensions.gif", "pic.gif"}, {"segments.jpg", "photo.jpg"}, {"picture.png", "pic.png"},
            {"cut-header.png", "damaged.png"}, {"extensions.gif", "a\"b.gif"},
        };
        for (const auto &[from, to] : copies)
            ASSERT_TRUE(QFile::copy(pictures + QLatin1String(from), file(to)));
        // These files hold the same single letter, so the differences in markup expected for them
        // can only come from their names.
        for (const char *name : {"page.htm", "other.htm", "script.pl", "code.js", "song.mid", "notes.txt",
                                 "a\"b'c.htm"})
            WriteFile(file(name), "x");
    }

    QString file(const char *name) const { return site.filePath(QString::fromUtf8(name)); }

    // Both values are written on every call, so a case in a loop does not inherit a setting from
    // the case before it.
    void settings(bool uppercase, bool sizeAsAlt)
    {
        ini->WriteBool(QStringLiteral("General"), QStringLiteral("UppercaseTags"), uppercase);
        ini->WriteBool(QStringLiteral("General"), QStringLiteral("namesizeasalttext"), sizeAsAlt);
    }

    // Drops the files (names in the site folder) on the editor at the offset,
    // as seen from page.htm.
    void drop(THtmlEditor &h, std::initializer_list<const char *> names, qint64 at, bool ctrl = false)
    {
        TFileDrop d;
        for (const char *name : names)
            d.Files << file(name);
        d.Position = at;
        d.ReferenceDocument = file("page.htm");
        d.CtrlDown = ctrl;
        // InsertDroppedFiles hands back markup through these two. They are dropped here because
        // the callers look only at the document; the last test reads them itself.
        QString lastBefore, lastAfter;
        InsertDroppedFiles(h.Editor, *ini, d, lastBefore, lastAfter);
    }
};

// What each kind of file becomes, in a tag or not, with and without Ctrl, the
// size as alternative text or not, and in either tag case.
TEST_F(DroppedFiles, MarkupByKindTagCtrlAndSettings)
{
    struct Case {
        const char *File;
        bool InsideTag, Ctrl, SizeAsAlt, Upper;
        const char *Before, *After;
    };
    // Ctrl matters for pictures only together with the alt setting: with SizeAsAlt off it removes
    // WIDTH and HEIGHT, with SizeAsAlt on both stay. A value holding a double quote is put in
    // single quotes; if it holds both kinds, double quotes stay outside and the inner one becomes
    // &quot;.
    const Case cases[] = {
        {"other.htm", false, false, true, true, "<A HREF=\"other.htm\">", "</A>"},
        {"other.htm", false, true, false, false, "<a href=\"other.htm\">", "</a>"},
        {"other.htm", true, false, true, true, "other.htm", ""},
        {"script.pl", false, false, true, true, "<A HREF=\"script.pl\">", "</A>"},
        {"notes.txt", false, false, true, false, "<a href=\"notes.txt\">", "</a>"},
        {"notes.txt", true, false, true, false, "notes.txt", ""},
        {"code.js", false, false, true, true, "code.js", ""},
        {"code.js", true, true, false, false, "code.js", ""},
        {"song.mid", false, false, true, true, "<EMBED SRC=\"song.mid\">", ""},
        {"song.mid", false, true, true, false, "<embed src=\"song.mid\">", ""},
        {"song.mid", true, false, true, true, "song.mid", ""},
        {"pic.gif", false, false, true, true,
         "<IMG SRC=\"pic.gif\" WIDTH=\"37\" HEIGHT=\"23\" ALT=\"pic.gif 37x23\" BORDER=\"0\">", ""},
        {"pic.gif", false, true, true, true,
         "<IMG SRC=\"pic.gif\" WIDTH=\"37\" HEIGHT=\"23\" ALT=\"pic.gif 37x23\" BORDER=\"0\">", ""},
        {"pic.gif", false, false, false, true, "<IMG SRC=\"pic.gif\" WIDTH=\"37\" HEIGHT=\"23\" ALT=\"\" BORDER=\"0\">",
         ""},
        {"pic.gif", false, true, false, true, "<IMG SRC=\"pic.gif\" ALT=\"\" BORDER=\"0\">", ""},
        {"pic.gif", false, false, true, false,
         "<img src=\"pic.gif\" width=\"37\" height=\"23\" alt=\"pic.gif 37x23\" border=\"0\">", ""},
        {"pic.gif", true, false, true, true, "pic.gif", ""},
        {"photo.jpg", false, false, true, false,
         "<img src=\"photo.jpg\" width=\"37\" height=\"23\" alt=\"photo.jpg 37x23\" border=\"0\">", ""},
        {"pic.png", false, true, false, true, "<IMG SRC=\"pic.png\" ALT=\"\" BORDER=\"0\">", ""},
        {"pic.png", false, false, false, true,
         "<IMG SRC=\"pic.png\" WIDTH=\"37\" HEIGHT=\"23\" ALT=\"\" BORDER=\"0\">", ""},
        // A picture whose size cannot be read still gets its tag.
        {"damaged.png", false, false, true, true, "<IMG SRC=\"damaged.png\" ALT=\"damaged.png\" BORDER=\"0\">", ""},
        {"gone.gif", false, false, false, true, "<IMG SRC=\"gone.gif\" ALT=\"\" BORDER=\"0\">", ""},
        // Names holding quotes keep them.
        {"a\"b.gif", false, false, true, true,
         "<IMG SRC='a\"b.gif' WIDTH=\"37\" HEIGHT=\"23\" ALT='a\"b.gif 37x23' BORDER=\"0\">", ""},
        {"a\"b'c.htm", false, false, true, true, "<A HREF=\"a&quot;b'c.htm\">", "</A>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.File << " inside " << c.InsideTag << " ctrl " << c.Ctrl << " alt "
                                          << c.SizeAsAlt << " upper " << c.Upper);
        settings(c.Upper, c.SizeAsAlt);
        const QString name = QString::fromUtf8(c.File);
        // The full path serves to find the file on disk, the bare name is the link to write. For
        // gone.gif the path leads nowhere, and the tag is expected without a size.
        const TDroppedMarkup markup = DroppedFileMarkup(*ini, file(c.File), name, c.InsideTag, c.Ctrl);
        EXPECT_EQ(markup.Before, QString::fromUtf8(c.Before));
        EXPECT_EQ(markup.After, QString::fromUtf8(c.After));
    }
}

TEST_F(DroppedFiles, OneFileGoesInAtTheDropPointAsOneUndoStep)
{
    settings(true, true);
    THtmlEditor h;
    h.Load("<p>Some text</p>\r\n");
    // The offset is 8: three characters of "<p>", four of "Some" and a space. The text was loaded
    // with CR LF and reads back with a lone CR, as the expected strings show.
    drop(h, {"pic.gif"}, h.At(QStringLiteral("text")));
    EXPECT_EQ(h.Text(), QStringLiteral("<p>Some <IMG SRC=\"pic.gif\" WIDTH=\"37\" HEIGHT=\"23\" ALT=\"pic.gif 37x23\" "
                                       "BORDER=\"0\">text</p>\r"));
    // The caret stands after the tag; a link's caret between its two tags.
    EXPECT_EQ(h.Editor.Core().SelCaret(), h.At(QStringLiteral("text")));
    // Undoing once must restore the whole text, which also gives the second drop the same starting
    // point.
    h.Editor.Core().Undo();
    EXPECT_EQ(h.Text(), QStringLiteral("<p>Some text</p>\r"));

    drop(h, {"other.htm"}, h.At(QStringLiteral("text")));
    EXPECT_EQ(h.Text(), QStringLiteral("<p>Some <A HREF=\"other.htm\"></A>text</p>\r"));
    EXPECT_EQ(h.Editor.Core().SelCaret(), h.At(QStringLiteral("</A>")));
    h.Editor.Core().Undo();
    EXPECT_EQ(h.Text(), QStringLiteral("<p>Some text</p>\r"));
}

// Three files come out on three lines in the order of the drop, with the full
// markup also inside a tag; the drop is still one undo step.
TEST_F(DroppedFiles, SeveralFilesGoOnLinesOfTheirOwn)
{
    settings(false, false);
    for (const char *page : {"<p>Some text</p>\r\n", "<a href=>x</a>\r\n"}) {
        SCOPED_TRACE(page);
        THtmlEditor h;
        h.Load(page);
        const QString original = h.Text();
        // Both drops land inside a tag: at 2, just after "<p", and at 8, just after "href=". The
        // offset from the raw bytes also fits the loaded text, since the ">" comes before the line
        // break.
        const qint64 at = QByteArray(page).indexOf('>');
        drop(h, {"other.htm", "damaged.png", "code.js"}, at);
        // A CR stands between the files but not after the last one, so the rest of the page
        // follows "code.js" directly.
        const QString expected = original.left(at)
                                 + QStringLiteral("<a href=\"other.htm\"></a>\r<img src=\"damaged.png\" alt=\"\" "
                                                  "border=\"0\">\rcode.js")
                                 + original.mid(at);
        EXPECT_EQ(h.Text(), expected);
        h.Editor.Core().Undo();
        EXPECT_EQ(h.Text(), original);
    }
}

TEST_F(DroppedFiles, OneFileInsideATagIsItsBareLink)
{
    settings(true, true);
    // The third page is the contrast: after "x" the drop point is outside a tag, so the full link
    // appears. In the last one the tag opens a line earlier, so looking at the drop point's own
    // line would not be enough.
    const struct {
        const char *Page;
        const char *After;
        const char *Expected;
    } cases[] = {
        {"<a href=>x</a>\r\n", "href=", "<a href=other.htm>x</a>\r"},
        {"<a href=\"\">x</a>\r\n", "href=\"", "<a href=\"other.htm\">x</a>\r"},
        {"<a href=\"y\">x</a>\r\n", "x", "<a href=\"y\">x<A HREF=\"other.htm\"></A></a>\r"},
        {"<p>\r\n<img\r\nsrc=>\r\n", "src=", "<p>\r<img\rsrc=other.htm>\r"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Page);
        THtmlEditor h;
        h.Load(c.Page);
        // The second argument moves the offset from the start of the found text to its end.
        drop(h, {"other.htm"}, h.At(QString::fromUtf8(c.After), qsizetype(strlen(c.After))));
        EXPECT_EQ(h.Text(), QString::fromUtf8(c.Expected));
    }
}

// A selection that holds the drop point (its ends included) becomes the link
// text; one that does not is given up for the drop point.
TEST_F(DroppedFiles, ASelectionHoldingTheDropPointIsWrapped)
{
    settings(false, true);
    // "Some" covers offsets 3 to 7. Offset 9 lies after the "t" of "text", so there the link
    // splits that word and stays empty.
    const struct {
        const char *Name;
        qint64 At;
        const char *Expected;
    } cases[] = {
        {"inside", 5, "<p><a href=\"other.htm\">Some</a> text</p>\r"},
        {"at its start", 3, "<p><a href=\"other.htm\">Some</a> text</p>\r"},
        {"at its end", 7, "<p><a href=\"other.htm\">Some</a> text</p>\r"},
        {"outside", 9, "<p>Some t<a href=\"other.htm\"></a>ext</p>\r"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        THtmlEditor h;
        h.Load("<p>Some text</p>\r\n");
        h.Editor.SetSelection(3, 7);
        drop(h, {"other.htm"}, c.At);
        EXPECT_EQ(h.Text(), QString::fromUtf8(c.Expected));
    }
}

TEST_F(DroppedFiles, AReadOnlyDocumentIsLeftAsItIs)
{
    THtmlEditor h;
    h.Load("<p>Some text</p>\r\n");
    h.Editor.ReadOnly = true;
    drop(h, {"pic.gif", "other.htm"}, 3);
    EXPECT_EQ(h.Text(), QStringLiteral("<p>Some text</p>\r"));
    // A refused drop must not leave an empty undo step either.
    EXPECT_FALSE(h.Editor.Core().CanUndo());
}

TEST_F(DroppedFiles, LinksLeadFromTheReferenceDocument)
{
    settings(false, true);
    // QFile::copy does not create folders, so the target folder has to exist first.
    ASSERT_TRUE(QDir(site.path()).mkpath(QStringLiteral("img")));
    ASSERT_TRUE(QFile::copy(file("pic.gif"), file("img/logo.gif")));
    THtmlEditor h;
    h.Load("\r\n");
    TFileDrop d;
    d.Files << file("img/logo.gif");
    // Neither "sub" nor the page is created here. The link is worked out from the paths: one step
    // up from "sub", then down into "img".
    d.ReferenceDocument = site.filePath(QStringLiteral("sub/nil.htm"));
    QString lastBefore, lastAfter;
    InsertDroppedFiles(h.Editor, *ini, d, lastBefore, lastAfter);
    // The alternative text uses the file name alone, without the "../img/" of the link.
    EXPECT_EQ(h.Text(), QStringLiteral("<img src=\"../img/logo.gif\" width=\"37\" height=\"23\" "
                                       "alt=\"logo.gif 37x23\" border=\"0\">\r"));
    // The picture has no closing part, so its whole markup is the text before the caret: the
    // document without its final CR.
    EXPECT_EQ(lastBefore, h.Text().chopped(1));
}

} // namespace
