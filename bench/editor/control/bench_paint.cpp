// Painting a full view of highlighted text (60 rows of 120 columns), and a view
// scrolled by one row, by the editor control and by QPlainTextEdit with the same
// font, text and colours, in the same run. Target: no slower than QPlainTextEdit.
#include "bench/gui_bench_main.h"
#include "editor/control/syntax_editor.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

#include <memory>
#include <vector>

namespace {

// Both editors are sized and filled from these three numbers. TextLines must stay above ViewRows,
// since the scroll benchmarks take the top row modulo their difference, 2000 - 60 = 1940.
constexpr int ViewRows = 60;
constexpr int ViewColumns = 120;
constexpr int TextLines = 2000;

struct TStyleColours {
    QColor Fore;
    QColor Back;
    bool Bold;
};
// The position here is the style number: the pieces of the text, the control's settings and the
// highlighter's formats all index by it, so a new entry goes at the end and the order stays.
const TStyleColours Styles[] = {
    {QColor(0, 0, 0), QColor(255, 255, 255), false},     // text
    {QColor(0, 0, 160), QColor(255, 255, 255), true},    // tag names
    {QColor(128, 0, 128), QColor(255, 255, 255), false}, // attributes
    {QColor(0, 128, 0), QColor(255, 255, 255), false},   // strings
    {QColor(128, 128, 128), QColor(240, 240, 240), false}, // comments
};

// Lines of markup about 120 columns long, with a style number per character.
struct THighlightedText {
    std::vector<QString> Lines;
    std::vector<std::vector<quint8>> StyleBytes;

    THighlightedText()
    {
        // The fourteen pieces add up to 121 characters, one more than ViewColumns, so a line takes
        // about one full round of them and shows every style.
        const struct {
            const char *text;
            quint8 style;
        } pieces[] = {
            {"<div", 1}, {" class=", 2}, {"\"content main\"", 3}, {">", 1}, {"Some text of the page ", 0},
            {"<a", 1},   {" href=", 2},  {"\"/index.html\"", 3},  {">", 1}, {"a link", 0},
            {"</a>", 1}, {" more words here ", 0}, {"<!-- a comment -->", 4}, {"</div>", 1},
        };
        for (int i = 0; i < TextLines; ++i) {
            QString line;
            std::vector<quint8> styles;
            int k = i % 5;
            while (line.size() < ViewColumns) {
                const auto &piece = pieces[size_t(k++ % std::size(pieces))];
                const QString text = QString::fromLatin1(piece.text);
                line += text;
                styles.insert(styles.end(), size_t(text.size()), piece.style);
            }
            // Text and styles are cut to the same length, so each character keeps exactly one
            // style byte.
            line.truncate(ViewColumns);
            styles.resize(size_t(ViewColumns));
            Lines.push_back(line);
            StyleBytes.push_back(styles);
        }
    }
};

const THighlightedText &Text()
{
    // Built once, on the first call, which the editors' constructors make before the timed loop;
    // both editors then read the same lines and styles.
    static const THighlightedText text;
    return text;
}

QFont ViewFont()
{
    QFont font(QStringLiteral("Courier New"));
    font.setPointSize(10);
    return font;
}

class TBenchEditor {
public:
    TBenchEditor()
    {
        Editor.SetScrollBars(ssNone);
        Editor.SetBorderStyle(bsNone);
        Editor.SetEditorFont(ViewFont());
        TSM_Settings &settings = Editor.Settings();
        // Style 0 is left out because plain text takes the control's default colours, set below.
        // Token s maps to style s, so the bytes of StyleBytes need no translation.
        for (int s = 1; s < int(std::size(Styles)); ++s) {
            TStyleRecord style;
            style.Foreground = orv::QColorToColor(Styles[s].Fore);
            style.Background = orv::QColorToColor(Styles[s].Back);
            style.FontStyle = Styles[s].Bold ? fsBold : 0;
            style.Defined = 1;
            settings.SetStyle(s, style);
            settings.SetTokenStyle(s, quint8(s));
        }
        Editor.Setdef_TextColor(orv::QColorToColor(Styles[0].Fore));
        Editor.Setdef_BackColor(orv::QColorToColor(Styles[0].Back));
        Editor.SetOptions(Editor.Options() | smoSyntaxHighlight | smoShowGutter | smoLineNumbers);
        QString all;
        for (const QString &line : Text().Lines)
            all += line + u'\r';
        Editor.SetTextMessage(&all);
        Editor.SetSelection(0, 0);
        settings.RefreshFonts();
        // The size comes from the control's own metrics, so it must follow the font and gutter
        // settings, which those metrics depend on.
        Editor.resize(Editor.TextLeft() + ViewColumns * Editor.CharWidth() + 4, ViewRows * Editor.LineHeight());
        Editor.show();
        QApplication::processEvents();
        TTextStore &store = Editor.Store();
        std::vector<quint8> bytes;
        // No parser is set; the styles are put in by hand, one row to a line. The text ends in a
        // CR, so the store may hold a row after the last line, and the bound on TextLines keeps
        // that row from reading past StyleBytes.
        for (int row = 0; row < store.RowCount() && row < TextLines; ++row) {
            bytes = Text().StyleBytes[size_t(row)];
            // The array must cover the row's length as the store counts it, which need not be 120;
            // what is added gets style 0.
            bytes.resize(size_t(store.RowLength(row)), 0);
            store.SetRowStyles(row, bytes.data());
        }
        Image = QImage(Editor.viewport()->size(), QImage::Format_RGB32);
    }

    // Renders at once into an image made beforehand, so neither the screen's update cycle nor the
    // image's allocation enters the time.
    void Paint() { Editor.viewport()->render(&Image); }

    TSyntaxEditor Editor;
    QImage Image;
};

class TRowHighlighter : public QSyntaxHighlighter {
public:
    explicit TRowHighlighter(QTextDocument *document) : QSyntaxHighlighter(document)
    {
        for (const TStyleColours &colours : Styles) {
            QTextCharFormat format;
            format.setForeground(colours.Fore);
            format.setBackground(colours.Back);
            format.setFontWeight(colours.Bold ? QFont::Bold : QFont::Normal);
            FFormats.push_back(format);
        }
    }

protected:
    void highlightBlock(const QString &text) override
    {
        // The block number serves as the line index, which holds because the text is set once, one
        // block to a line, and never edited.
        const int line = currentBlock().blockNumber();
        if (line < 0 || line >= TextLines)
            return;
        const std::vector<quint8> &styles = Text().StyleBytes[size_t(line)];
        int start = 0;
        const int length = std::min(int(text.size()), int(styles.size()));
        while (start < length) {
            int end = start + 1;
            while (end < length && styles[size_t(end)] == styles[size_t(start)])
                ++end;
            setFormat(start, end - start, FFormats[styles[size_t(start)]]);
            start = end;
        }
    }

private:
    std::vector<QTextCharFormat> FFormats;
};

class TBenchPlainEdit {
public:
    explicit TBenchPlainEdit(QSize viewSize)
    {
        Edit.setFont(ViewFont());
        Edit.setFrameShape(QFrame::NoFrame);
        Edit.setLineWrapMode(QPlainTextEdit::NoWrap);
        Edit.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        Edit.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        QStringList lines;
        for (const QString &line : Text().Lines)
            lines << line;
        // Joined without a line end after the last line, so the document has exactly TextLines
        // blocks.
        Edit.setPlainText(lines.join(u'\n'));
        Highlighter = std::make_unique<TRowHighlighter>(Edit.document());
        Edit.resize(viewSize);
        Edit.show();
        // QSyntaxHighlighter queues its first pass over a document when attached; handling the
        // events here colours the text before the first timed paint.
        QApplication::processEvents();
        Image = QImage(Edit.viewport()->size(), QImage::Format_RGB32);
    }

    void Paint() { Edit.viewport()->render(&Image); }

    QPlainTextEdit Edit;
    // Declared after Edit so that it is destroyed first: the document is its QObject parent and
    // would otherwise delete it before this pointer does.
    std::unique_ptr<TRowHighlighter> Highlighter;
    QImage Image;
};

void BM_ControlPaintFullView(benchmark::State &state)
{
    TBenchEditor bench;
    for (auto _ : state) {
        bench.Paint();
        benchmark::DoNotOptimize(bench.Image.constBits());
    }
    // Shows in the results how many rows were really in view, to compare with ViewRows.
    state.counters["rows"] = bench.Editor.Metrics().VisibleRows;
}

void BM_ControlScrollOneRow(benchmark::State &state)
{
    TBenchEditor bench;
    int top = 0;
    for (auto _ : state) {
        // Goes 1, 2, up to 1939, then back to 0, so one step in 1940 is a jump to the top instead
        // of a scroll by one row.
        top = (top + 1) % (TextLines - ViewRows);
        bench.Editor.SetTopRow(top);
        bench.Paint();
        benchmark::DoNotOptimize(bench.Image.constBits());
    }
}

void BM_PlainTextEditPaintFullView(benchmark::State &state)
{
    // Made only for its viewport size, so that both editors paint the same number of pixels; it is
    // not painted in the loop.
    TBenchEditor sizing;
    TBenchPlainEdit bench(sizing.Editor.viewport()->size());
    for (auto _ : state) {
        bench.Paint();
        benchmark::DoNotOptimize(bench.Image.constBits());
    }
}

void BM_PlainTextEditScrollOneRow(benchmark::State &state)
{
    TBenchEditor sizing;
    TBenchPlainEdit bench(sizing.Editor.viewport()->size());
    QScrollBar *bar = bench.Edit.verticalScrollBar();
    int top = 0;
    for (auto _ : state) {
        top = (top + 1) % (TextLines - ViewRows);
        // With wrapping off, QPlainTextEdit's vertical bar counts lines, so the value is the top
        // line, as in SetTopRow.
        bar->setValue(top);
        bench.Paint();
        benchmark::DoNotOptimize(bench.Image.constBits());
    }
}

} // namespace

// Registered in pairs, the control and then QPlainTextEdit, so that the two figures to compare
// stand next to each other.
BENCHMARK(BM_ControlPaintFullView)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainTextEditPaintFullView)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ControlScrollOneRow)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainTextEditScrollOneRow)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    return RunGuiBenchmarks(argc, argv);
}
