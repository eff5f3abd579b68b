#include "editor/control/find_dialogs.h"
#include "editor/control/syntax_editor.h"
#include "editor/control/syntax_editor_messages.h"
#include "editor/control/syntax_editor_parser.h"
#include "editor/control/syntax_editor_search.h"
#include "editor/scheme/highlight_scan.h"
#include "editor/scheme/shipped/shipped_schemes.h"


#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace {

// A shipped scheme as a component, as the main window holds it.
std::unique_ptr<TSyntaxEditorParser> Shipped(const char *name)
{
    auto scheme = std::make_unique<TSyntaxEditorParser>();
    LoadShippedScheme(QString::fromLatin1(name), scheme->Tables(), scheme->Settings());
    return scheme;
}

// The style byte of every character, row by row, one byte per character; an
// unscanned row gives 0xFFFF for its characters, so it never passes for scanned.
std::vector<int> TextStyles(const TTextStore &store)
{
    std::vector<int> bytes;
    for (int r = 0; r < store.RowCount(); ++r) {
        const quint8 *styles = store.RowStyles(r);
        for (int k = 0; k < store.RowLength(r); ++k)
            bytes.push_back(styles ? styles[k] : 0xFFFF);
    }
    return bytes;
}

// The bytes a scan of the text from nothing gives with the scheme.
std::vector<int> FreshStyles(const TSyntaxEditorParser &scheme, const QString &text)
{
    TSyntaxEditorCore core;
    THighlightScan scan{core};
    THighlightHooks hooks{scan};
    scan.Parsers[0] = &scheme.Tokenizer();
    core.SetHooks(&hooks);
    core.InsertText(text);
    scan.RescanAll();
    std::vector<int> bytes = TextStyles(core.Store());
    core.SetHooks(nullptr);
    return bytes;
}

// A control with a shipped scheme in its first slot.
struct THighlighted {
    std::unique_ptr<TSyntaxEditorParser> Scheme;
    TSyntaxEditor Editor;

    explicit THighlighted(const char *scheme) : Scheme(Shipped(scheme))
    {
        Editor.resize(600, 400);
        Editor.SetParser(1, Scheme.get());
        Editor.SetActiveParser(1);
    }
    ~THighlighted() { Editor.SetParser(1, nullptr); }

    void Load(const QString &text)
    {
        Editor.SetTextMessage(&text);
    }
    void Replace(qint64 start, qint64 end, QStringView text)
    {
        Editor.SetSelection(start, end, true);
        Editor.Core().InsertText(text);
    }
    bool AgreesWithAFullScan()
    {
        return TextStyles(Editor.Store()) == FreshStyles(*Scheme, Editor.Core().Text());
    }
};

QString Stored(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\r")).replace(u'\n', u'\r');
}

// A line longer than two rows, so that rows end without a line end, with strings
// and comments across the cuts.
QString LongLine(const QString &piece, int length)
{
    QString line;
    while (line.size() < length)
        line += piece;
    return line;
}

struct TSchemeCase {
    const char *Scheme;
    QString Text;
    std::vector<QString> Pieces; // what the random edits type
};

std::vector<TSchemeCase> SchemeCases()
{
    return {
        {"HTMLParser",
         Stored(QStringLiteral("<html>\n<head><title>T &amp; t</title>\n<style>\nh1 { color: #0F0; } /* c */\n"
                               "p.a { margin: 0 }\n</style>\n<script>\n<!--\nvar s = \"<b>\"; // note\n"
                               "function f(a) { return a + 'x'; }\n//-->\n</script>\n</head>\n"
                               "<body bgcolor=\"white\">\n<!-- a comment -->\n<p class=\"a\">Text <a href=\"x.html\">link</a></p>\n"))
             + LongLine(QStringLiteral("<b title=\"x y\">w</b> <!-- c --> "), 4300) + QStringLiteral("\r</body>\r</html>\r"),
         {QStringLiteral("<!--"), QStringLiteral("-->"), QStringLiteral("\""), QStringLiteral("'"),
          QStringLiteral("<script>"), QStringLiteral("</script>"), QStringLiteral("<style>"), QStringLiteral("</style>"),
          QStringLiteral("<"), QStringLiteral(">"), QStringLiteral("/*"), QStringLiteral("*/"), QStringLiteral("x"),
          QStringLiteral("\r"), QStringLiteral(" "), QStringLiteral("=")}},
        {"JavascriptParser",
         Stored(QStringLiteral("function f(a) {\n  return a + 0x1F; // add\n}\n/* block\n comment */ var s = \"x\" + 'y';\n"
                               "if (s == \"a\\\"b\") { s = /re+/; }\n"))
             + LongLine(QStringLiteral("var q = \"a b c\"; /* k */ "), 4400) + QStringLiteral("\rvar t = 'end';\r"),
         {QStringLiteral("\""), QStringLiteral("'"), QStringLiteral("/*"), QStringLiteral("*/"), QStringLiteral("//"),
          QStringLiteral("\\"), QStringLiteral("x"), QStringLiteral("\r"), QStringLiteral(" "), QStringLiteral("var")}},
        {"PerlParser",
         Stored(QStringLiteral("#!/usr/bin/perl\nmy $x = \"a $b\\n\";\nprint 'c', `d`; # e\nmy @l = (1, 0x2);\n"
                               "$h{k} = \"q\\\"r\";\n"))
             + LongLine(QStringLiteral("my $s = \"a $b c\"; # k "), 4400) + QStringLiteral("\r__END__\rdata\r"),
         {QStringLiteral("\""), QStringLiteral("'"), QStringLiteral("#"), QStringLiteral("`"), QStringLiteral("$"),
          QStringLiteral("\\"), QStringLiteral("x"), QStringLiteral("\r"), QStringLiteral(" "),
          QStringLiteral("__END__")}},
    };
}

} // namespace

// After any run of typing, deleting, undoing and redoing, the control's bytes are
// those of a scan of the whole text from nothing.
namespace {

// Random steps on each scheme's text: a change the caller makes, for a kind
// below 7, saying what it did, or an undo or a redo. After each the rows hold
// together and the bytes are a full scan's.
using TBelow = std::function<qint64(qint64)>;
void RandomStepsEqualAFullScan(unsigned seed, int steps,
                               const std::function<QString(THighlighted &, const TSchemeCase &, const TBelow &, int)> &change)
{
    for (const TSchemeCase &c : SchemeCases()) {
        SCOPED_TRACE(c.Scheme);
        THighlighted h(c.Scheme);
        h.Load(c.Text);
        ASSERT_TRUE(h.AgreesWithAFullScan());
        std::mt19937 random(seed);
        const TBelow below = [&random](qint64 n) { return n <= 0 ? 0 : qint64(random() % quint64(n)); };
        for (int step = 0; step < steps; ++step) {
            const int kind = int(below(10));
            QString what;
            if (kind < 7) {
                what = change(h, c, below, kind);
            } else if (kind < 9) {
                h.Editor.Core().Undo();
                what = QStringLiteral("undo");
            } else {
                h.Editor.Core().Redo();
                what = QStringLiteral("redo");
            }
            ASSERT_TRUE(h.Editor.Store().CheckConsistency()) << "step " << step << ": " << what.toStdString();
            ASSERT_TRUE(h.AgreesWithAFullScan()) << "step " << step << ": " << what.toStdString();
        }
    }
}

} // namespace

TEST(SyntaxEditorHighlight, IncrementalScansEqualAFullScan)
{
    RandomStepsEqualAFullScan(29, 2000, [](THighlighted &h, const TSchemeCase &c, const TBelow &below, int kind) {
        const qint64 size = h.Editor.Store().CharCount();
        if (kind < 5) {
            const QString &piece = c.Pieces[size_t(below(qint64(c.Pieces.size())))];
            const qint64 at = below(size + 1);
            h.Replace(at, at, piece);
            return QStringLiteral("type \"%1\" at %2").arg(piece).arg(at);
        }
        const qint64 at = below(size);
        const qint64 end = std::min(size, at + 1 + below(kind == 5 ? 3 : 40));
        h.Replace(at, end, u"");
        return QStringLiteral("delete %1 to %2").arg(at).arg(end);
    });
}

// Batches of a few changes each, as a replace-all makes them: in text order or
// backwards, one at a time or as one run, pieces that open and close comments,
// strings and tags, and deletions, on rows cut at the cap and short ones; then
// undo and redo at random. After each the bytes are a full scan's.
TEST(SyntaxEditorHighlight, BatchesOfChangesEqualAFullScan)
{
    RandomStepsEqualAFullScan(71, 300, [](THighlighted &h, const TSchemeCase &c, const TBelow &below, int kind) {
        // Places apart from each other, in the text as it stands.
        const qint64 size = h.Editor.Store().CharCount();
        std::vector<qint64> places;
        for (int k = int(1 + below(6)); k > 0; --k)
            places.push_back(below(size));
        std::sort(places.begin(), places.end());
        places.erase(std::unique(places.begin(), places.end()), places.end());
        struct TChange {
            qint64 Start, End;
            QString Text;
        };
        std::vector<TChange> changes;
        for (size_t k = 0; k < places.size(); ++k) {
            const qint64 room = (k + 1 < places.size() ? places[k + 1] : size) - places[k];
            const qint64 cut = below(std::min<qint64>(room, kind < 2 ? 40 : 4));
            changes.push_back({places[k], places[k] + cut,
                               below(4) == 0 ? QString() : c.Pieces[size_t(below(qint64(c.Pieces.size())))]});
        }
        const bool backwards = below(2) == 0;
        const bool run = below(2) == 0;
        if (backwards)
            std::reverse(changes.begin(), changes.end());
        QString what = QStringLiteral("%1 changes %2 %3").arg(changes.size()).arg(backwards ? "backwards" : "forwards").arg(run ? "as a run" : "one by one");
        // Going forwards, each lies where the ones before moved it.
        qint64 shift = 0;
        for (TChange &change : changes) {
            what += QStringLiteral(" [%1,%2)=\"%3\"").arg(change.Start).arg(change.End).arg(change.Text);
            if (!backwards) {
                change.Start += shift;
                change.End += shift;
                shift += change.Text.size() - (change.End - change.Start);
            }
        }
        TUndoGroupScope group(h.Editor.Core(), ugReplace);
        TEditBatchScope batch(h.Editor.Core());
        if (run) {
            h.Editor.Core().ReplaceRanges(qsizetype(changes.size()), [&](qsizetype k) {
                const TChange &change = changes[size_t(k)];
                return TSyntaxEditorCore::TRangeReplacement{change.Start, change.End, &change.Text};
            });
        } else {
            for (const TChange &change : changes)
                h.Replace(change.Start, change.End, change.Text);
        }
        batch.End();
        return what;
    });
}

// On a page of real generated documentation whose fifth line runs to 34,594
// characters (seventeen rows cut at the cap): typing inside that line, deep in
// it and near its end, a change that opens a comment inside a long row, and the
// undo and redo of each leave the bytes of a full scan.
TEST(SyntaxEditorHighlight, ChangesInsideALongLineOfARealPageEqualAFullScan)
{
    QFile file(QStringLiteral(ORV_TEST_DATA "/long_line_page.html"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString page = Stored(QString::fromUtf8(file.readAll()));
    THighlighted h("HTMLParser");
    h.Load(page);
    const TTextStore &store = h.Editor.Store();
    ASSERT_TRUE(h.AgreesWithAFullScan());
    // The long line's first row, and the offset of the line's start.
    int row = 0;
    qint64 lineStart = 0;
    for (int line = 1; line < 5; ++row) {
        lineStart += store.RowLength(row);
        if (store.RowEndsInCR(row))
            ++line;
    }
    ASSERT_GT(store.RowLength(row), 2000);
    ASSERT_FALSE(store.RowEndsInCR(row));
    const struct {
        qint64 at;
        qint64 cut; // characters taken away before the text goes in
        const char *text;
    } edits[] = {
        {26000, 0, "x"},
        {26001, 0, "\""},
        {13000, 0, "<"},
        {20480, 0, "<!-- "},
        {2047 * 3 + 5, 0, " -->"},
        {34000, 4, ""},
        {1, 0, "<!--"},
    };
    for (const auto &e : edits) {
        SCOPED_TRACE(e.text);
        const qint64 at = lineStart + e.at;
        if (e.cut > 0) {
            h.Replace(at, at + e.cut, u"");
            ASSERT_TRUE(h.AgreesWithAFullScan()) << "cut at " << e.at;
        }
        // One key at a time, as typed.
        for (int k = 0; e.text[k]; ++k) {
            h.Replace(at + k, at + k, QString(QChar(e.text[k])));
            ASSERT_TRUE(h.AgreesWithAFullScan()) << "at " << e.at << " + " << k;
        }
        h.Editor.Core().Undo();
        EXPECT_TRUE(h.AgreesWithAFullScan());
        h.Editor.Core().Redo();
        EXPECT_TRUE(h.AgreesWithAFullScan());
    }
}

// A row cut at the row cap can end exactly where a string now ends, while before
// the edit the string running through it ran on into the next row: the next row
// is coloured anew.
TEST(SyntaxEditorHighlight, StringEndingAtACutRowEndRecoloursTheNextRow)
{
    for (const char *scheme : {"JavascriptParser", "HTMLParser"}) {
        SCOPED_TRACE(scheme);
        THighlighted h(scheme);
        const bool html = qstrcmp(scheme, "HTMLParser") == 0;
        // A single-quoted string from the first row through the second, whose
        // last character is a double quote, to the third row's first character.
        const QString open = QString::fromLatin1(html ? "<a title='" : "s = '");
        const QString line = open + QString(MaxRowLength - open.size(), u'a') + QString(MaxRowLength - 1, u'b')
                             + QStringLiteral("\"' + x") + QString::fromLatin1(html ? " alt=\"y\">text</a>" : ";");
        h.Load(line + QStringLiteral("\rnext\r"));
        const TTextStore &store = h.Editor.Store();
        ASSERT_FALSE(store.RowEndsInCR(1));
        ASSERT_TRUE(h.AgreesWithAFullScan());
        // Opened with a double quote, the string ends with the second row.
        h.Replace(open.size() - 1, open.size(), u"\"");
        ASSERT_EQ(store.RowText(1).back(), u'"');
        EXPECT_TRUE(h.AgreesWithAFullScan());
        h.Editor.Core().Undo();
        EXPECT_TRUE(h.AgreesWithAFullScan());
        h.Editor.Core().Redo();
        EXPECT_TRUE(h.AgreesWithAFullScan());
    }
}

// A page loaded from a file is coloured on every row; "<!--" at its top turns the
// rest into comment, and taking it away again gives back the bytes of a full scan.
TEST(SyntaxEditorHighlight, LoadColoursEveryRowAndACommentAtTheTopRecoloursTheRest)
{
    THighlighted h("HTMLParser");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = dir.filePath(QStringLiteral("page.html"));
    {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<html>\r\n<head>\r\n<style>\r\nh1 { color: red; }\r\n</style>\r\n"
                   "<script>\r\nvar s = \"x\"; // note\r\n</script>\r\n</head>\r\n"
                   "<body>\r\n<p class=\"a\">Some text</p>\r\n</body>\r\n</html>\r\n");
    }
    h.Editor.LoadFromFile(name);
    const TTextStore &store = h.Editor.Store();
    ASSERT_GT(store.RowCount(), 10);
    for (int r = 0; r < store.RowCount(); ++r)
        EXPECT_NE(store.RowStyles(r), nullptr) << r;
    const std::vector<int> loaded = TextStyles(store);
    EXPECT_EQ(loaded, FreshStyles(*h.Scheme, h.Editor.Core().Text()));
    EXPECT_TRUE(std::any_of(loaded.begin(), loaded.end(), [](int b) { return b != 0; }));

    h.Replace(0, 0, u"<!--");
    const std::vector<int> commented = TextStyles(store);
    // Every character after the opener carries the opener's token.
    ASSERT_FALSE(commented.empty());
    for (size_t k = 0; k < commented.size(); ++k)
        ASSERT_EQ(commented[k], commented[0]) << k;
    EXPECT_EQ(h.Editor.LastScannedRow(), store.RowCount() - 1);

    h.Replace(0, 4, u"");
    EXPECT_EQ(TextStyles(store), loaded);
    h.Editor.Core().Undo();
    EXPECT_EQ(TextStyles(store), commented);
    h.Editor.Core().Undo();
    EXPECT_EQ(TextStyles(store), loaded);
}

// A letter typed inside a word: the scan restarts at the row's start, from the
// state the row before ended in, and ends with the row, which ends as it did;
// SEM_SCANSTART then reports it.
TEST(SyntaxEditorHighlight, TypingInAWordRescansThatRowAlone)
{
    THighlighted h("HTMLParser");
    h.Load(Stored(QStringLiteral("<html>\n<p class=\"a\">first words here</p>\n<p>second row of words</p>\n"
                                 "<p>third row</p>\n<p>fourth row</p>\n<p>last</p>")));
    const TTextStore &store = h.Editor.Store();
    for (int row : {1, 2, 3}) {
        SCOPED_TRACE(row);
        const qint64 at = store.RowStartOffset(row) + 5;
        h.Replace(at, at, u"x");
        const THighlightScan &scan = h.Editor.HighlightScan();
        EXPECT_EQ(scan.RowsTokenized(), 1);
        EXPECT_EQ(scan.FirstScanRow(), row);
        EXPECT_EQ(EditorMsg::Send(h.Editor, SEM_SCANSTART), row);
        EXPECT_EQ(h.Editor.LastScannedRow(), row);
        EXPECT_TRUE(h.AgreesWithAFullScan());
    }
    // Also on a page whose every line is indented: the line end is a token of
    // its own, so the blanks that follow it never carry the scan over the rows.
    QString indented;
    for (int i = 0; i < 200; ++i)
        indented += QStringLiteral("  <p class=\"a\">words of row %1</p>\n").arg(i);
    h.Load(Stored(indented));
    for (int row : {10, 100, 150}) {
        SCOPED_TRACE(row);
        const qint64 at = store.RowStartOffset(row) + 20;
        h.Replace(at, at, u"x");
        EXPECT_EQ(h.Editor.HighlightScan().RowsTokenized(), 1);
        EXPECT_TRUE(h.AgreesWithAFullScan());
    }
    h.Load(Stored(QStringLiteral("<html>\n<p class=\"a\">first words here</p>\n<p>second row of words</p>\n"
                                 "<p>third row</p>\n<p>fourth row</p>\n<p>last</p>")));
    // A start set by message is where the next scan begins.
    EditorMsg::Send(h.Editor, SEM_SCANSTART, semSet, 4);
    h.Editor.Store().SetRowFlags(4, h.Editor.Store().RowFlags(4) | rfRescan);
    h.Editor.SetSelection(0, 0);
    EXPECT_EQ(h.Editor.HighlightScan().StartRowIndex(), 4);
}

// Re-wrapping joins a line's rows and cuts them anew: a report of the scan on one
// of them moves to the line's new last row.
namespace {

// Undo and redo of a replace-all that left replaced from page: each gives back
// its text with the styles of a full scan.
void ExpectUndoAndRedoScanFully(THighlighted &h, const QString &page, const QString &replaced)
{
    h.Editor.Core().Undo();
    EXPECT_EQ(h.Editor.Core().Text(), page);
    EXPECT_TRUE(h.AgreesWithAFullScan());
    h.Editor.Core().Redo();
    EXPECT_EQ(h.Editor.Core().Text(), replaced);
    EXPECT_TRUE(h.AgreesWithAFullScan());
}

// Every find replaced in one batch, one selection at a time, as the find
// window's replace-all makes them.
void ReplaceOneByOne(THighlighted &h, const QString &find, const QString &replacement)
{
    TUndoGroupScope group(h.Editor.Core(), ugReplace);
    TEditBatchScope batch(h.Editor.Core());
    for (qint64 at = h.Editor.Core().Text().indexOf(find); at >= 0;
         at = h.Editor.Core().Text().indexOf(find, at + replacement.size())) {
        h.Editor.SetSelStart(at);
        h.Editor.SetSelLength(find.size());
        h.Editor.SetSelText(replacement);
    }
    batch.End();
}

} // namespace

TEST(SyntaxEditorHighlight, ReplaceAllAndItsUndoAndRedoLeaveTheStylesOfAFullScan)
{
    // A page with scripts, style blocks and comments, the word to replace in
    // text, attribute values, strings, comments and script code.
    QString page;
    for (int i = 0; i < 60; ++i) {
        page += QStringLiteral("  <p class=\"QXZW\">words QXZW of row %1</p>\r").arg(i);
        if (i % 7 == 3)
            page += QStringLiteral("<!-- a comment QXZW\r  over -- two rows -->\r");
        if (i % 11 == 5)
            page += QStringLiteral("<script>\rvar QXZW = \"QXZW\"; // QXZW\r/* QXZW\r */ f(QXZW);\r</script>\r"
                                   "<style>\rp.QXZW { color: red } /* QXZW */\r</style>\r");
        if (i % 13 == 6)
            page += QStringLiteral("QXZWQXZW<b>QXZW</b>QXZW\r");
    }
    struct TCase {
        const char *Find;
        const char *Replacement;
        bool Wrapped = false;
        // A regular expression through the replace dialog; Literal is what it finds.
        bool Regex = false;
        const char *Literal = nullptr;
    };
    const TCase cases[] = {
        {"QXZW", "word"},  // nothing but words change
        {"QXZW", "<!--"},  // comments open and run to the next end
        {"QXZW", "\"<b"},  // strings and tags open
        {"-->", ""},       // the comments lose their ends
        {"<", "\r<"},      // every tag on a row of its own
        // Word wrap cuts the lines anew as they change.
        {"QXZW", "a longer word", true},
        {"QXZW", "<!--", true},
        {"QXZW", ""},                  // hits next to each other go, and the rows shrink
        {"QXZW", "\""},                // one character, in place
        {"  <p", "<p"},                // at row starts
        {"</p>", "</p> <!-- x"},       // at row ends
        {"\r", "\r\r"},               // the line ends themselves
        {"Q[X]ZW", "word", false, true, "QXZW"},
        {"QX.W", "<!--", false, true, "QXZW"},
        {"p>", "", false, true, "p>"},
        {"QXZW", "\"<b", true, true, "QXZW"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Replacement);
        THighlighted h("HTMLParser");
        if (c.Wrapped) {
            h.Editor.SetWrapAtColumn(24);
            h.Editor.SetWordWrap(true);
        }
        h.Load(page);
        ASSERT_TRUE(h.AgreesWithAFullScan());
        if (c.Regex) {
            h.Editor.SetSelection(0, 0);
            h.Editor.ReplaceDialog(sfRegex);
            TReplaceDialog &dialog = *h.Editor.ReplaceDialogWindow();
            dialog.SetFindText(QString::fromLatin1(c.Find));
            dialog.SetReplaceText(QString::fromLatin1(c.Replacement));
            dialog.ReplaceAllButton()->click();
        } else {
            TEdStream stream(&h.Editor.Core());
            stream.SetLinePos(0, 0, 0);
            h.Editor.ReplaceAll(0, int(h.Editor.Store().CharCount() - 1), stream, false, true,
                                QString::fromLatin1(c.Replacement), QString::fromLatin1(c.Find));
        }
        const QString replaced = h.Editor.Core().Text();
        EXPECT_EQ(replaced, QString(page).replace(QString::fromLatin1(c.Literal ? c.Literal : c.Find),
                                                  QString::fromLatin1(c.Replacement)));
        EXPECT_TRUE(h.Editor.Store().CheckConsistency());
        EXPECT_TRUE(h.AgreesWithAFullScan());
        ExpectUndoAndRedoScanFully(h, page, replaced);
    }
}

// Changes made one by one in a batch, as the find window's replace-all makes
// them, on rows next to each other and apart, opening and closing comments,
// strings and tags that run on past the rows after them: the pass after the
// batch ends a scan at a changed row only where the row ends as it did before,
// and the styles, after the batch, its undo and its redo, are a full scan's.
TEST(SyntaxEditorHighlight, BatchOfChangesOneByOneLeavesTheStylesOfAFullScan)
{
    QString page;
    for (int i = 0; i < 40; ++i) {
        page += i % 4 == 0 ? QStringLiteral("  <p class=\"QXZW\">words QXZW of row %1</p>\r").arg(i)
                           : QStringLiteral("  <p class=\"a\">words of row %1 with no hit</p>\r").arg(i);
        if (i % 6 == 1)
            page += QStringLiteral("<b>QXZW</b> text QXZW\r<i>QXZW</i>\r");
        if (i % 7 == 3)
            page += QStringLiteral("<!-- a comment QXZW\r  over -- two rows -->\r");
        if (i % 11 == 5)
            page += QStringLiteral("<script>\rvar QXZW = \"QXZW\"; // QXZW\r/* QXZW\r */ f(QXZW);\r</script>\r");
    }
    const char *const replacements[] = {"word", "QXZW", "<!--", "-->", "\"<b", "\"", "<", "a much longer word", ""};
    const QString find = QStringLiteral("QXZW");
    for (const char *r : replacements) {
        const QString replacement = QString::fromLatin1(r);
        SCOPED_TRACE(r);
        THighlighted h("HTMLParser");
        h.Load(page);
        ASSERT_TRUE(h.AgreesWithAFullScan());
        ReplaceOneByOne(h, find, replacement);
        const QString replaced = h.Editor.Core().Text();
        EXPECT_EQ(replaced, QString(page).replace(find, replacement));
        EXPECT_TRUE(h.AgreesWithAFullScan());
        ExpectUndoAndRedoScanFully(h, page, replaced);
    }

    // One changed row that ends as it did: its scan reads the row before, for
    // the restart, and the row itself.
    THighlighted h("HTMLParser");
    h.Load(page);
    const qint64 at = page.indexOf(find, page.size() / 2);
    {
        TEditBatchScope batch(h.Editor.Core());
        h.Editor.SetSelStart(at);
        h.Editor.SetSelLength(find.size());
        h.Editor.SetSelText(QStringLiteral("word"));
        batch.End();
    }
    EXPECT_LE(h.Editor.HighlightScan().RowsTokenized(), 2);
    EXPECT_TRUE(h.AgreesWithAFullScan());

    // With live spelling every row waits for it: the pass spells them after a
    // scan, and still scans from each changed row below.
    h.Load(page);
    h.Editor.SetLiveSpelling(true);
    ReplaceOneByOne(h, find, QStringLiteral("<!--"));
    EXPECT_TRUE(h.AgreesWithAFullScan());
    h.Editor.SetLiveSpelling(false);
}

namespace {

// The real long-line page, and the offset where its fifth line (34,594
// characters, seventeen rows cut at the cap) starts.
QString LongLinePage(qint64 &lineStart)
{
    QFile file(QStringLiteral(ORV_TEST_DATA "/long_line_page.html"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QString page = Stored(QString::fromUtf8(file.readAll()));
    lineStart = 0;
    for (int line = 1; line < 5; ++line)
        lineStart = page.indexOf(u'\r', lineStart) + 1;
    return page;
}

// Loads the page; returns the row its long line starts on.
int LoadAtLongLine(THighlighted &h, const QString &page, qint64 lineStart)
{
    h.Load(page);
    return h.Editor.Store().LocateOffset(lineStart).Row;
}

// Where, in a row's bytes, the run of the last restart token before column
// begins that the tokens before it did not read column from: 32 characters
// before it or more, or 5 where no word of the scheme that the characters
// from the 32nd before column on start reads as far; 0 or less for none, or
// for one that begins before the row.
int RestartBefore(const quint8 *bytes, QStringView row, int column, const TSchemeTokenizer &scheme)
{
    const TByteSet anchors = scheme.GetAnchorSet();
    const char16_t *chars = reinterpret_cast<const char16_t *>(row.utf16());
    int restart = column - 5;
    for (;;) {
        while (restart >= 0 && !anchors.Has(bytes[restart]))
            --restart;
        while (restart > 0 && bytes[restart - 1] == bytes[restart])
            --restart;
        if (restart <= 0 || restart + 32 <= column
            || (column >= 32 && scheme.FirstWordReaching(chars, column - 32, restart, column) < 0))
            return restart;
        --restart;
    }
}

} // namespace

// Replace-all on the real page whose fifth line runs to 34,594 characters: hits
// inside attribute values, inside text and right after tag openers, changes that
// open comments, strings and tags in the middle of its rows, made at once and one
// by one as the find window makes them. After each, its undo and its redo, the
// bytes are a full scan's.
TEST(SyntaxEditorHighlight, ReplaceAllInsideALongLineOfARealPageEqualsAFullScan)
{
    qint64 lineStart = 0;
    const QString page = LongLinePage(lineStart);
    ASSERT_FALSE(page.isEmpty());
    ASSERT_GT(page.indexOf(u'\r', lineStart) - lineStart, 26000);
    const struct {
        const char *Find;
        const char *Replacement;
    } cases[] = {
        {"method.", "method-"},            // inside attribute values, the same length
        {"checked_", "checked_and_"},      // in values and in text, longer
        {"</a>", "</a><!-- "},             // each opens a comment in the middle of a row
        {"<li>", "<!-- x --><li>"},        // a whole comment before a tag
        {"href=\"", "href='"},             // values lose their ends and run on
        {"\"", "\"\""},                    // every quote doubled
        {"<a ", "<a  "},                   // right after the tag opener
        {"class=\"", "class=\"<b "},       // a tag opener inside a value
        {"</li>", ""},                     // rows shrink
    };
    for (const bool oneByOne : {false, true}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.Find) + (oneByOne ? " one by one" : " at once"));
            const QString find = QString::fromLatin1(c.Find), replacement = QString::fromLatin1(c.Replacement);
            THighlighted h("HTMLParser");
            h.Load(page);
            ASSERT_TRUE(h.AgreesWithAFullScan());
            if (oneByOne) {
                ReplaceOneByOne(h, find, replacement);
            } else {
                TEdStream stream(&h.Editor.Core());
                stream.SetLinePos(0, 0, 0);
                h.Editor.ReplaceAll(0, int(h.Editor.Store().CharCount() - 1), stream, false, true, replacement, find);
            }
            const QString replaced = h.Editor.Core().Text();
            ASSERT_EQ(replaced, QString(page).replace(find, replacement));
            EXPECT_TRUE(h.AgreesWithAFullScan());
            ExpectUndoAndRedoScanFully(h, page, replaced);
        }
    }
}

// Changes in one batch inside the long line's rows, which are full (at the row
// cap), so that a change that keeps its length or shrinks its row leaves the row
// in place: a row changed in two places, the later first, a change at a row's
// first character, one right after a tag opener, one inside a value, rows next
// to each other changed, and a change that grows a full row and so cuts it anew.
// The scan after the batch starts inside the first changed row, where the run of
// the last restart token before the row's earliest change begins, when that run
// begins inside the row and the row stayed in place; the bytes are a full scan's.
TEST(SyntaxEditorHighlight, BatchScanRestartsInsideAChangedRowBeforeItsFirstChange)
{
    qint64 lineStart = 0;
    const QString page = LongLinePage(lineStart);
    ASSERT_FALSE(page.isEmpty());
    struct TEdit {
        int Row;    // of the long line, from 0
        int Column; // in the row as the edits before left it
        int Cut;
        const char *Text;
    };
    struct TCase {
        const char *Name;
        std::vector<TEdit> Edits;
        bool InPlace = true;
    };
    const TCase cases[] = {
        {"deep in a row", {{3, 1500, 1, "x"}}},
        {"a quote deep in a row", {{5, 1000, 1, "\""}}},
        {"a comment opened deep in a row", {{2, 1700, 4, "<!--"}}},
        {"the later change first", {{4, 1800, 1, "y"}, {4, 300, 4, "\"<b "}}},
        {"the earlier change first", {{4, 300, 5, "<!-- "}, {4, 1800, 3, ""}}},
        {"at a row's first character", {{6, 0, 1, "<"}}},
        {"rows next to each other", {{7, 1200, 1, "'"}, {8, 900, 1, "'"}, {9, 40, 1, ">"}}},
        {"a full row grown", {{3, 1500, 0, "x"}}, false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        THighlighted h("HTMLParser");
        const int firstRow = LoadAtLongLine(h, page, lineStart);
        const TTextStore &store = h.Editor.Store();
        ASSERT_FALSE(store.RowEndsInCR(firstRow + 9));
        // Where the first scan's first token starts.
        qint64 scanStart = -1;
        bool starting = false;
        h.Editor.OnTokenSeen = [&](TCustomSyntaxEditor &, int &, qint64 start, qint64) {
            if (start == -1)
                starting = scanStart < 0;
            else if (start >= 0 && starting) {
                scanStart = start;
                starting = false;
            }
        };
        const int changedRow = firstRow + std::min_element(c.Edits.begin(), c.Edits.end(), [](const TEdit &a, const TEdit &b) {
                                   return a.Row < b.Row;
                               })->Row;
        int earliest = MaxRowLength;
        for (const TEdit &e : c.Edits)
            if (firstRow + e.Row == changedRow)
                earliest = std::min(earliest, e.Column);
        // Where the run of the last restart token before the earliest change
        // begins in the row as loaded, 0 for none or one that begins before it.
        const qint64 rowStart = store.RowStartOffset(changedRow);
        const quint8 *bytes = store.RowStyles(changedRow);
        ASSERT_NE(bytes, nullptr);
        const int restart = RestartBefore(bytes, store.RowText(changedRow), earliest, h.Scheme->Tokenizer());
        {
            TUndoGroupScope group(h.Editor.Core(), ugReplace);
            TEditBatchScope batch(h.Editor.Core());
            for (const TEdit &e : c.Edits) {
                const qint64 at = store.RowStartOffset(firstRow + e.Row) + e.Column;
                h.Replace(at, at + e.Cut, QString::fromLatin1(e.Text));
            }
            batch.End();
        }
        h.Editor.OnTokenSeen = nullptr;
        EXPECT_TRUE(h.AgreesWithAFullScan());
        ASSERT_GE(scanStart, 0);
        if (restart > 0 && c.InPlace)
            EXPECT_EQ(scanStart, rowStart + restart);
        else
            EXPECT_LE(scanStart, rowStart);
        h.Editor.Core().Undo();
        EXPECT_EQ(h.Editor.Core().Text(), page);
        EXPECT_TRUE(h.AgreesWithAFullScan());
        h.Editor.Core().Redo();
        EXPECT_TRUE(h.AgreesWithAFullScan());
    }
}

// Changes in one batch on the long line's full rows that grow rows at the cap,
// so that the store cuts them anew and adds rows, made forwards and backwards
// through the text, with a change across a row's cut and a deletion that joins
// rows. A row changed inside itself (a letter for another, deep in the row)
// among them is scanned from inside itself, at the run of the last restart token
// before its change, and its scan ends before the row does; the bytes after the
// batch, its undo and its redo are a full scan's.
TEST(SyntaxEditorHighlight, BatchThatCutsFullRowsAnewScansOnlyWhatItChanged)
{
    qint64 lineStart = 0;
    const QString page = LongLinePage(lineStart);
    ASSERT_FALSE(page.isEmpty());
    struct TEdit {
        int Row;    // of the long line as loaded, from 0; -1 for the probe
        int Column; // in the row as loaded
        int Cut;
        const char *Text;
    };
    struct TCase {
        const char *Name;
        std::vector<TEdit> Edits; // in the order made
        int ProbeRow = -1;        // the row changed inside itself, none for -1
    };
    const TCase cases[] = {
        {"rows grown forwards", {{2, 700, 0, "ab"}, {4, 1200, 0, "<i>"}, {-1, 0, 0, nullptr}}, 8},
        {"rows grown backwards", {{-1, 0, 0, nullptr}, {7, 300, 1, "xyz"}, {3, 1800, 0, "cd"}}, 10},
        {"one row grown twice", {{1, 10, 0, "zz"}, {1, 1500, 0, "zz"}, {2, 5, 0, "zz"}, {-1, 0, 0, nullptr}}, 12},
        {"a change across a cut", {{4, 2045, 4, "wxyz"}, {-1, 0, 0, nullptr}}, 8},
        {"rows joined", {{-1, 0, 0, nullptr}, {5, 100, 3947, ""}}, 10},
        {"a row changed, then joined with the next", {{5, 50, 1, "q"}, {5, 100, 3947, ""}, {-1, 0, 0, nullptr}}, 10},
        {"a comment opened in a grown row", {{3, 1000, 0, "<!--"}, {6, 500, 0, "ab"}}},
        {"a string opened backwards", {{9, 700, 0, "\"\""}, {4, 1000, 0, "\""}, {2, 30, 0, "st"}}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        THighlighted h("HTMLParser");
        const int firstRow = LoadAtLongLine(h, page, lineStart);
        const TTextStore &store = h.Editor.Store();
        ASSERT_FALSE(store.RowEndsInCR(firstRow + 12));
        // The probe: the first letter from column 1000 on between two letters, two
        // rows or more after the rows changed before it, so that a scan from
        // those ends before it (a scan does not end before a row without bytes).
        qint64 probeAt = -1;
        int probeColumn = 0;
        int restart = 0;
        if (c.ProbeRow >= 0) {
            const qint64 rowStart = store.RowStartOffset(firstRow + c.ProbeRow);
            int column = 1000;
            while (!(page[rowStart + column].isLetter() && page[rowStart + column - 1].isLetter()
                     && page[rowStart + column + 1].isLetter()))
                ++column;
            ASSERT_LT(column, 1900);
            probeAt = rowStart + column;
            probeColumn = column;
            restart = RestartBefore(store.RowStyles(firstRow + c.ProbeRow), store.RowText(firstRow + c.ProbeRow), column,
                                    h.Scheme->Tokenizer());
            ASSERT_GT(restart, 0);
        }
        // The edits as loaded, and where each lies once the edits before it are made.
        struct TPlaced {
            qint64 Start;
            int Cut;
            QString Text;
        };
        std::vector<TPlaced> placed;
        for (const TEdit &e : c.Edits) {
            if (e.Row < 0) {
                const QChar letter = page[probeAt] == u'x' ? u'y' : u'x';
                placed.push_back({probeAt, 1, QString(letter)});
            } else {
                placed.push_back({store.RowStartOffset(firstRow + e.Row) + e.Column, e.Cut, QString::fromLatin1(e.Text)});
            }
        }
        const auto shiftBefore = [&](qint64 at, size_t made) {
            qint64 shift = 0;
            for (size_t k = 0; k < made; ++k)
                if (placed[k].Start < at)
                    shift += placed[k].Text.size() - placed[k].Cut;
            return shift;
        };
        QString expected = page;
        {
            std::vector<size_t> order(placed.size());
            for (size_t k = 0; k < order.size(); ++k)
                order[k] = k;
            std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return placed[a].Start > placed[b].Start; });
            for (size_t k : order)
                expected.replace(placed[k].Start, placed[k].Cut, placed[k].Text);
        }
        // Each scan's first token start and last token end.
        std::vector<std::pair<qint64, qint64>> scans;
        h.Editor.OnTokenSeen = [&](TCustomSyntaxEditor &, int &, qint64 start, qint64 end) {
            if (start == -1)
                scans.push_back({-1, -1});
            else if (start >= 0 && !scans.empty()) {
                if (scans.back().first < 0)
                    scans.back().first = start;
                scans.back().second = end;
            }
        };
        {
            TUndoGroupScope group(h.Editor.Core(), ugReplace);
            TEditBatchScope batch(h.Editor.Core());
            for (size_t k = 0; k < placed.size(); ++k) {
                const qint64 at = placed[k].Start + shiftBefore(placed[k].Start, k);
                h.Replace(at, at + placed[k].Cut, placed[k].Text);
            }
            batch.End();
        }
        h.Editor.OnTokenSeen = nullptr;
        ASSERT_EQ(h.Editor.Core().Text(), expected);
        EXPECT_TRUE(store.CheckConsistency());
        EXPECT_TRUE(h.AgreesWithAFullScan());
        if (c.ProbeRow >= 0) {
            // The probe's row kept its place in the line, after the rows added.
            const qint64 finalAt = probeAt + shiftBefore(probeAt, placed.size());
            const TRowPos row = store.LocateOffset(finalAt);
            ASSERT_EQ(store.RowLength(row.Row), MaxRowLength);
            ASSERT_EQ(finalAt - row.Start, probeColumn);
            const auto scan = std::find_if(scans.begin(), scans.end(),
                                           [&](const auto &s) { return s.first == row.Start + restart; });
            ASSERT_NE(scan, scans.end());
            EXPECT_GT(scan->second, finalAt);
            EXPECT_LT(scan->second, row.Start + MaxRowLength);
        }
        h.Editor.Core().Undo();
        EXPECT_EQ(h.Editor.Core().Text(), page);
        EXPECT_TRUE(store.CheckConsistency());
        EXPECT_TRUE(h.AgreesWithAFullScan());
        h.Editor.Core().Redo();
        EXPECT_EQ(h.Editor.Core().Text(), expected);
        EXPECT_TRUE(h.AgreesWithAFullScan());
    }
}

// A replace-all, its undo and its redo colour each changed row in one scan, on a
// page whose hits lie closer together than the view is high: the rows between
// them are not scanned one by one.
TEST(SyntaxEditorHighlight, BatchesScanOncePerChangedRow)
{
    QString page;
    for (int i = 0; i < 600; ++i)
        page += i % 10 == 4 ? QStringLiteral("  <p class=\"a\">words QXZW of row %1</p>\r").arg(i)
                            : QStringLiteral("  <p class=\"a\">words of row %1</p>\r").arg(i);
    const int hitRows = 60;
    THighlighted h("HTMLParser");
    h.Load(page);
    int scans = 0;
    auto count = [&](const std::function<void()> &step) {
        scans = 0;
        // Through the control's event: the control hands the scan its own before each pass.
        h.Editor.OnTokenSeen = [&](TCustomSyntaxEditor &, int &, qint64 start, qint64) { scans += start == -1; };
        step();
        h.Editor.OnTokenSeen = nullptr;
        EXPECT_TRUE(h.AgreesWithAFullScan());
        return scans;
    };
    const auto replaceAll = [&] {
        TEdStream stream(&h.Editor.Core());
        stream.SetLinePos(0, 0, 0);
        h.Editor.ReplaceAll(0, int(h.Editor.Store().CharCount() - 1), stream, false, true, QStringLiteral("longer word"),
                            QStringLiteral("QXZW"));
    };
    const auto rowsMarked = [&] {
        int marked = 0;
        for (int r = 0; r < h.Editor.Store().RowCount(); ++r)
            marked += (h.Editor.Store().RowFlags(r) & rfRescan) != 0;
        return marked;
    };
    EXPECT_LE(count(replaceAll), hitRows + 2);
    EXPECT_EQ(h.Editor.Core().Text(), QString(page).replace(QStringLiteral("QXZW"), QStringLiteral("longer word")));
    EXPECT_LE(count([&] { h.Editor.Core().Undo(); }), hitRows + 2);
    EXPECT_EQ(h.Editor.Core().Text(), page);
    EXPECT_LE(count([&] { h.Editor.Core().Redo(); }), hitRows + 2);

    // The find window's replace-all makes its changes one by one in a batch:
    // each flags its own row only, as a run of them does, and the batch's end
    // colours those rows.
    h.Load(page);
    EXPECT_LE(count([&] {
        TEditBatchScope batch(h.Editor.Core());
        for (qint64 at = h.Editor.Core().Text().indexOf(QStringLiteral("QXZW")); at >= 0;
             at = h.Editor.Core().Text().indexOf(QStringLiteral("QXZW"), at)) {
            h.Editor.SetSelStart(at);
            h.Editor.SetSelLength(4);
            h.Editor.SetSelText(QStringLiteral("longer word"));
        }
        EXPECT_EQ(rowsMarked(), hitRows);
        batch.End();
    }), hitRows + 2);
    EXPECT_EQ(h.Editor.Core().Text(), QString(page).replace(QStringLiteral("QXZW"), QStringLiteral("longer word")));

    // Rows that kept their bytes but carry the rescan flag for a repaint, as a
    // resize of the window leaves every row, are not scanned for that alone.
    h.Load(page);
    const auto resize = [&] { h.Editor.PerformMessage(WM_SIZE, 0, qintptr((400 << 16) | 600)); };
    resize();
    ASSERT_EQ(rowsMarked(), h.Editor.Store().RowCount());
    EXPECT_LE(count(replaceAll), hitRows + 2);
    resize();
    EXPECT_LE(count([&] { h.Editor.Core().Undo(); }), hitRows + 2);
    EXPECT_EQ(h.Editor.Core().Text(), page);
}

TEST(SyntaxEditorHighlight, ScanReportMovesToTheLastRowOfARewrappedLine)
{
    THighlighted h("HTMLParser");
    h.Editor.SetWrapAtColumn(20);
    h.Editor.SetWordWrap(true);
    h.Load(QStringLiteral("<p>one two three four five six seven eight nine ten eleven twelve thirteen fourteen "
                          "fifteen sixteen</p>\rnext line\r"));
    const TTextStore &store = h.Editor.Store();
    ASSERT_GT(store.RowCount(), 4);
    const auto lastRowOfFirstLine = [&store] {
        int row = 0;
        while (row + 1 < store.RowCount() && (store.RowBookmarkBits(row + 1) & bbContinuation))
            ++row;
        return row;
    };
    // Typing in the line's first row; the scan reports a row of that line.
    h.Replace(3, 3, u"x");
    const int reported = int(EditorMsg::Send(h.Editor, SEM_SCANSTART));
    ASSERT_GE(reported, 0);
    ASSERT_LE(reported, lastRowOfFirstLine());
    // A wider wrap joins the rows: the report goes to the line's last row.
    h.Editor.SetWrapAtColumn(30);
    EXPECT_EQ(EditorMsg::Send(h.Editor, SEM_SCANSTART), lastRowOfFirstLine());
    h.Editor.SetWrapAtColumn(200);
    EXPECT_EQ(lastRowOfFirstLine(), 0);
    EXPECT_EQ(EditorMsg::Send(h.Editor, SEM_SCANSTART), 0);
    EXPECT_TRUE(h.AgreesWithAFullScan());
}

// Attaching or switching a scheme, and the settings message, colour every row anew.
TEST(SyntaxEditorHighlight, SchemeChangesAndSettingsRescanFromTheFirstRow)
{
    THighlighted h("HTMLParser");
    auto perl = Shipped("PerlParser");
    const QString text = Stored(QStringLiteral("<p>a \"b\"</p>\n# c\nmy $x = 'y';\n"));
    h.Load(text);
    EXPECT_EQ(TextStyles(h.Editor.Store()), FreshStyles(*h.Scheme, text));
    h.Editor.SetParser(5, perl.get());
    h.Editor.SetActiveParser(5);
    EXPECT_EQ(TextStyles(h.Editor.Store()), FreshStyles(*perl, text));
    h.Editor.SetActiveParser(1);
    EXPECT_EQ(TextStyles(h.Editor.Store()), FreshStyles(*h.Scheme, text));
    // An edit leaves a start pending further down; the settings still start at row 0.
    h.Editor.Store().DropRowStyles(0);
    EditorMsg::Send(h.Editor, SEM_SETTINGSCHANGED);
    EXPECT_EQ(TextStyles(h.Editor.Store()), FreshStyles(*h.Scheme, text));
    h.Editor.SetParser(5, nullptr);
}

// The token event: -1 before a scan, each token, -2 after it; a replaced token
// number is what the row stores.
TEST(SyntaxEditorHighlight, TokenSeenBracketsEachScan)
{
    THighlighted h("HTMLParser");
    std::vector<int> seen;
    h.Editor.OnTokenSeen = [&seen](TCustomSyntaxEditor &, int &token, qint64 start, qint64) {
        seen.push_back(start < 0 ? token : 1);
        if (start >= 0)
            token = 7;
    };
    h.Load(QStringLiteral("<p>a</p>"));
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen.front(), -1);
    EXPECT_EQ(seen.back(), -2);
    for (int b : TextStyles(h.Editor.Store()))
        EXPECT_EQ(b, 7);
    h.Editor.OnTokenSeen = nullptr;
}

// With live spelling off no row waits for the spelling check, so nothing after
// the scan is looked at; a keystroke's scan ends near the keystroke.
TEST(SyntaxEditorHighlight, NoRowWaitsForSpellingWhileLiveSpellingIsOff)
{
    THighlighted h("HTMLParser");
    QString text;
    for (int k = 0; k < 400; ++k)
        text += QStringLiteral("<p>row %1</p>\r").arg(k);
    h.Load(text);
    const TTextStore &store = h.Editor.Store();
    for (int r = 0; r < store.RowCount(); ++r)
        ASSERT_FALSE(store.RowFlags(r) & rfSpellPending) << r;
    h.Replace(store.RowStartOffset(10), store.RowStartOffset(10), QStringLiteral("<b>x</b>\r<i>y</i>\r"));
    for (int r = 0; r < store.RowCount(); ++r)
        ASSERT_FALSE(store.RowFlags(r) & rfSpellPending) << r;
    // The rows the edit marked for rescanning below the scan's end stay unread.
    EXPECT_LE(h.Editor.LastScannedRow(), 13);
    EXPECT_LE(h.Editor.HighlightScan().RowsTokenized(), 5);
    h.Editor.SetLiveSpelling(true);
    for (int r = 0; r < store.RowCount(); ++r)
        ASSERT_TRUE(store.RowFlags(r) & rfSpellPending) << r;
    h.Editor.SetLiveSpelling(false);
}

namespace {

// What the window shows: the offscreen window's backing store, which keeps what
// earlier paints left, as a screen does.
QImage Shown(QWidget &window)
{
    for (int k = 0; k < 4; ++k) {
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
    }
    return window.screen()->grabWindow(window.winId()).toImage();
}

QImage FullyPainted(TSyntaxEditor &editor)
{
    editor.Redraw();
    return Shown(editor);
}

void SendMouse(TSyntaxEditor &editor, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    QWidget *view = editor.viewport();
    QMouseEvent event(type, QPointF(at), QPointF(view->mapToGlobal(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &event);
}

} // namespace

// Growing and shrinking a selection by keys and by a drag repaints every row that
// enters or leaves it: what the window shows equals a fresh paint of it.
TEST(SyntaxEditorHighlight, SelectionChangesShowAsAFreshPaintWould)
{
    THighlighted h("HTMLParser");
    QString text;
    for (int k = 0; k < 30; ++k)
        text += QStringLiteral("<p class=\"r\">row %1 of the page</p>\r").arg(k);
    h.Load(text);
    QApplication::setCursorFlashTime(0);
    h.Editor.SetSelTextBack(orv::RGBColor(0, 160, 0));
    h.Editor.show();
    QApplication::setActiveWindow(&h.Editor);
    h.Editor.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.Editor.hasFocus(); }, 5000));
    FullyPainted(h.Editor);
    h.Editor.SetSelection(h.Editor.Store().RowStartOffset(2) + 3, h.Editor.Store().RowStartOffset(2) + 3);
    Shown(h.Editor);

    struct TKey {
        Qt::Key Key;
        const char *Name;
    };
    const TKey keys[] = {{Qt::Key_Down, "down"}, {Qt::Key_Down, "down"}, {Qt::Key_Down, "down"},
                         {Qt::Key_Right, "right"}, {Qt::Key_Up, "up"}, {Qt::Key_Up, "up"},
                         {Qt::Key_Up, "up"}, {Qt::Key_Up, "up"}, {Qt::Key_Down, "down"}};
    for (const TKey &key : keys) {
        SCOPED_TRACE(key.Name);
        QTest::keyClick(&h.Editor, key.Key, Qt::ShiftModifier);
        const QImage shown = Shown(h.Editor);
        ASSERT_NE(h.Editor.SelLength(), 0);
        EXPECT_TRUE(shown == FullyPainted(h.Editor));
    }
    // A key without Shift drops the selection.
    QTest::keyClick(&h.Editor, Qt::Key_Left);
    EXPECT_EQ(h.Editor.SelLength(), 0);
    EXPECT_TRUE(Shown(h.Editor) == FullyPainted(h.Editor));

    // A drag down over rows and back up again.
    const int line = h.Editor.LineHeight();
    const int x = h.Editor.TextLeft() + 4 * h.Editor.CharWidth();
    SendMouse(h.Editor, QEvent::MouseButtonPress, QPoint(x, line / 2), Qt::LeftButton);
    for (int row : {3, 6, 8, 4, 1, 5}) {
        SCOPED_TRACE(row);
        SendMouse(h.Editor, QEvent::MouseMove, QPoint(x + row * 3, row * line + line / 2), Qt::LeftButton);
        const QImage shown = Shown(h.Editor);
        EXPECT_TRUE(shown == FullyPainted(h.Editor));
    }
    SendMouse(h.Editor, QEvent::MouseButtonRelease, QPoint(x + 15, 5 * line + line / 2), Qt::NoButton);
    ASSERT_NE(h.Editor.SelLength(), 0);
    EXPECT_TRUE(Shown(h.Editor) == FullyPainted(h.Editor));

    // The selection set by call and by message.
    h.Editor.SetSelection(h.Editor.Store().RowStartOffset(7), h.Editor.Store().RowStartOffset(12) + 4);
    EXPECT_TRUE(Shown(h.Editor) == FullyPainted(h.Editor));
    EditorMsg::Send(h.Editor, EM_SETSEL, 5, 9);
    EXPECT_TRUE(Shown(h.Editor) == FullyPainted(h.Editor));
}

// WM_KILLFOCUS sent while the control keeps the focus still takes its caret away.
TEST(SyntaxEditorHighlight, KillFocusMessageHidesTheCaret)
{
    QApplication::setCursorFlashTime(0);
    THighlighted h("HTMLParser");
    h.Load(QStringLiteral("<p>text</p>\rmore\r"));
    h.Editor.show();
    h.Editor.activateWindow();
    h.Editor.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.Editor.hasFocus(); }, 5000));
    const QImage withCaret = FullyPainted(h.Editor);
    EditorMsg::Send(h.Editor, WM_KILLFOCUS);
    const QImage without = Shown(h.Editor);
    EXPECT_FALSE(withCaret == without);
    EXPECT_TRUE(without == FullyPainted(h.Editor));
    EditorMsg::Send(h.Editor, WM_SETFOCUS);
    EXPECT_TRUE(FullyPainted(h.Editor) == withCaret);
}
