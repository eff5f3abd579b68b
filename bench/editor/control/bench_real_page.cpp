// The editor control on a page of real documentation (page50.html of the corpus
// bench/make_corpus.sh builds; the benchmarks skip without it), each step beside
// its floor taken in the same run:
//   replace-all of "sig-name" (one hit on about one row in fifty) with a word of
//   the same length and with a longer one, and of "definition" with a longer and
//   a shorter one, the HTML scheme active, its undo and its redo, each over
//   QString::replace of the same text (replace_x, undo_x, redo_x; targets 3, 2,
//   2), and over the same into a buffer written before (the _warm ratios); the
//   same at about 254 and 507 hits a MB, on the page and on its first 5 MB, with
//   words picked from a list by their hits on the page at hand;
//   200 characters typed one by one through key events near the end of a line of
//   about 2,000 characters, near the top and in the middle of the page, and in
//   the middle of the first line of 20,000 characters and of the longest line
//   (the lines page50.rows names), over the measuring of the row from its start
//   to its end (key_us, x_row_measure; x_target over 50, 50, 50 and 100 us);
//   2,000 find hits selected one after another, per hit, beside the search alone;
//   the load with colouring, the full colouring alone (MB/s; and again, five
//   times over one loaded page, for the figure without the first writes to fresh
//   memory), the resident growth
//   the load brings per byte of the page, and the save beside QString::toUtf8
//   plus a QFile write (targets 400 ms, 138 MB/s, 3.1 bytes a byte, 1.5 x). Times
//   are the main thread's processor time, which the other programs of a shared
//   machine do not inflate.
#include "bench/editor/control/control_bench_support.h"
#include "bench/editor/control/key_warmup.h"
#include "bench/gui_bench_main.h"
#include "bench/proc_status.h"
#include "editor/control/syntax_editor.h"
#include "editor/control/syntax_editor_parser.h"
#include "editor/scheme/highlight_scan.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include <time.h>

namespace {

// The main thread's processor time: on a shared machine the wall clock also
// counts the other programs' turns, this does not.
struct TClock {
    using time_point = double;
    static double now()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    }
};

double SecondsSince(double from)
{
    return TClock::now() - from;
}

QString CorpusPage()
{
    const QString folder = qEnvironmentVariableIsEmpty("ORV_CORPUS") ? QStringLiteral(ORV_CORPUS_FOLDER)
                                                                      : qEnvironmentVariable("ORV_CORPUS");
    return folder + QStringLiteral("/page50.html");
}

bool HavePage(benchmark::State &state)
{
    if (QFile::exists(CorpusPage()))
        return true;
    state.SkipWithError("no corpus: run bench/make_corpus.sh");
    return false;
}

// The page's text as the control holds it, line ends one CR each.
const QString &PageText()
{
    static QString text;
    if (text.isEmpty()) {
        TSyntaxEditor editor;
        editor.LoadFromFile(CorpusPage());
        text = editor.Core().Text();
    }
    return text;
}

std::unique_ptr<TSyntaxEditor> ColouredEditor()
{
    auto editor = std::make_unique<TSyntaxEditor>();
    editor->resize(1000, 800);
    editor->SetParser(1, &HtmlScheme());
    editor->SetActiveParser(1);
    return editor;
}

const QString kFind = QStringLiteral("sig-name");

// What replace-all replaces: a word on about one row in fifty with one of the
// same length, which QString::replace makes in place, and with a longer one; a
// word on about one row in fifty of a different kind of row, with a longer and a
// shorter one.
struct TReplaceCase {
    QString Find;
    QString Replacement;
};
const TReplaceCase kReplaceCases[] = {
    {kFind, QStringLiteral("sig-game")},
    {kFind, QStringLiteral("sig-label")},
    {QStringLiteral("definition"), QStringLiteral("definitions")},
    {QStringLiteral("definition"), QStringLiteral("def")},
};

// QString::replace of a copy of the text. Cold: the copy as a caller makes it,
// whose growth takes a new buffer that is written for the first time; warm: into
// a buffer that has held the grown text before, which leaves out the first
// writes to fresh memory.
double QStringReplaceSeconds(const QString &source, const TReplaceCase &c, bool warm)
{
    static QString buffer;
    QString copy;
    if (warm) {
        buffer.reserve(source.size() + source.size() / 8);
        buffer.resize(0);
        buffer.append(source);
    } else {
        copy = source;
        copy.detach();
    }
    QString &text = warm ? buffer : copy;
    const auto start = TClock::now();
    text.replace(c.Find, c.Replacement);
    const double seconds = SecondsSince(start);
    benchmark::DoNotOptimize(text);
    return seconds;
}

// Replace-all of c in text, the HTML scheme active, its undo and its redo, each
// over QString::replace of the same text.
void MeasureReplaceAll(benchmark::State &state, const QString &text, const TReplaceCase &c)
{
    auto editor = ColouredEditor();
    double replace = 0, undo = 0, redo = 0, plain = 0, warm = 0;
    for (auto _ : state) {
        editor->SetTextMessage(&text);
        editor->SetSelection(0, 0);
        auto start = TClock::now();
        TEdStream stream(&editor->Core());
        stream.SetLinePos(0, 0, 0);
        editor->ReplaceAll(0, int(editor->Store().CharCount() - 1), stream, false, true, c.Replacement, c.Find);
        const double r = SecondsSince(start);
        state.SetIterationTime(r);
        replace += r;
        start = TClock::now();
        editor->Core().Undo();
        undo += SecondsSince(start);
        start = TClock::now();
        editor->Core().Redo();
        redo += SecondsSince(start);
        plain += QStringReplaceSeconds(text, c, false);
        warm += QStringReplaceSeconds(text, c, true);
    }
    const double n = double(state.iterations());
    // The rows the hits lie on.
    editor->Core().Undo();
    int rows = 0;
    for (int row = 0; row < editor->Store().RowCount(); ++row)
        rows += editor->Store().RowText(row).contains(c.Find);
    const double hits = double(text.count(c.Find));
    state.counters["hits"] = hits;
    state.counters["hits_per_MB"] = hits / (double(text.size()) / (1024.0 * 1024.0));
    state.counters["rows"] = rows;
    state.counters["replace_ms"] = replace / n * 1e3;
    state.counters["qstring_ms"] = plain / n * 1e3;
    state.counters["qstring_warm_ms"] = warm / n * 1e3;
    state.counters["undo_ms"] = undo / n * 1e3;
    state.counters["redo_ms"] = redo / n * 1e3;
    state.counters["replace_x"] = replace / plain;
    state.counters["undo_x"] = undo / plain;
    state.counters["redo_x"] = redo / plain;
    state.counters["replace_x_warm"] = replace / warm;
    state.counters["undo_x_warm"] = undo / warm;
    state.counters["redo_x_warm"] = redo / warm;
}

void BM_RealPageReplaceAll(benchmark::State &state)
{
    if (!HavePage(state))
        return;
    MeasureReplaceAll(state, PageText(), kReplaceCases[state.range(0)]);
}

// The page's first 5 MB, cut after a line end.
const QString &PageHead()
{
    static QString head;
    if (head.isEmpty()) {
        const QString &page = PageText();
        head = page.left(5 * 1024 * 1024);
        const qsizetype end = head.lastIndexOf(u'\r');
        if (end > 0)
            head.truncate(end + 1);
    }
    return head;
}

// Words of both corpora's pages, from rare to common; a density case takes the
// one whose hits a MB of the text lie nearest its target, by ratio.
const char *const kDensityWords[] = {
    "sig-name", "definition", "fnname", "since", "rightside", "where", "code-header",
    "anchor", "headerlink", "reference", "docblock", "method", "toggle", "section",
    "srclink", "primitive", "impl", "struct",
};

QString WordNear(const QString &text, double perMB)
{
    const double megabytes = double(text.size()) / (1024.0 * 1024.0);
    QString best;
    double bestDistance = 0;
    for (const char *word : kDensityWords) {
        const QString w = QString::fromLatin1(word);
        const double density = double(text.count(w)) / megabytes;
        if (density <= 0)
            continue;
        const double distance = std::abs(std::log(density / perMB));
        if (best.isEmpty() || distance < bestDistance) {
            best = w;
            bestDistance = distance;
        }
    }
    return best;
}

// Replace-all at a density of hits, on the whole page and on its first 5 MB: a
// word of about 254 and of about 507 hits a MB, replaced by one of the same
// length (its first letter in capitals) and by one a character longer.
struct TDensityCase {
    bool Head;
    double PerMB;
    bool Longer;
};
const TDensityCase kDensityCases[] = {
    {false, 254, false}, {false, 507, false}, {true, 254, false}, {true, 507, false},
    {false, 254, true},  {false, 507, true},  {true, 254, true},  {true, 507, true},
};

void BM_RealPageReplaceAllAtDensity(benchmark::State &state)
{
    if (!HavePage(state))
        return;
    const TDensityCase &d = kDensityCases[state.range(0)];
    const QString &text = d.Head ? PageHead() : PageText();
    TReplaceCase c;
    c.Find = WordNear(text, d.PerMB);
    if (c.Find.isEmpty()) {
        state.SkipWithError("no word of the list is on the page");
        return;
    }
    c.Replacement = d.Longer ? c.Find + u'x' : c.Find.left(1).toUpper() + c.Find.mid(1);
    state.SetLabel((QString::fromLatin1(d.Head ? "head 5 MB: " : "page: ") + c.Find + QStringLiteral(" -> ")
                    + c.Replacement)
                       .toStdString());
    MeasureReplaceAll(state, text, c);
    state.counters["target_per_MB"] = d.PerMB;
}

// The lines the corpus script picked by rule (page50.rows): by name, the line
// number from 1; empty when the corpus has no such file.
std::map<QString, int> PickedLines()
{
    std::map<QString, int> lines;
    QFile file(CorpusPage().chopped(4) + QStringLiteral("rows"));
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    for (const QByteArray &entry : file.readAll().split('\n')) {
        const QList<QByteArray> fields = entry.split(' ');
        if (fields.size() >= 2)
            lines[QString::fromLatin1(fields[0])] = fields[1].toInt();
    }
    return lines;
}

// The first row from `from` on of at least 1,800 characters: the rule for a
// corpus without page50.rows.
int LongRow(const TTextStore &store, int from)
{
    for (int row = from; row < store.RowCount(); ++row)
        if (store.RowLength(row) >= 1800)
            return row;
    return -1;
}

// The first row of a line (from 1) and the offset where the line starts; -1 past the text.
int FirstRowOfLine(const TTextStore &store, int line, qint64 &start)
{
    start = 0;
    int row = 0;
    for (int n = 1; n < line && row < store.RowCount(); ++row) {
        start += store.RowLength(row);
        if (store.RowEndsInCR(row))
            ++n;
    }
    return row < store.RowCount() ? row : -1;
}

// Keys typed near the end of a line of 1,800 to 2,047 characters near the top
// (case 0) or in the middle (1) of the page, and in the middle of the first line
// of at least 20,000 characters (2) and of the longest line (3), over the
// measuring of the row they are typed in from its start to its end
// (x_row_measure) and over the target (x_target: 50, 50, 50, 100 us), with
// the worst key and the rows each key tokenized at most (TKeyTimes).
void BM_RealPageKeystroke(benchmark::State &state)
{
    if (!HavePage(state))
        return;
    static std::unique_ptr<TSyntaxEditor> editor;
    if (!editor) {
        editor = ColouredEditor();
        editor->LoadFromFile(CorpusPage());
    }
    TTextStore &store = editor->Store();
    const char *names[] = {"top1800", "middle1800", "first20000", "longest"};
    const double targets[] = {50, 50, 50, 100};
    const int which = int(state.range(0));
    const std::map<QString, int> picked = PickedLines();
    int row = -1;
    qint64 at = 0;
    qint64 lineLength = 0;
    if (const auto found = picked.find(QString::fromLatin1(names[which])); found != picked.end()) {
        qint64 start = 0;
        row = FirstRowOfLine(store, found->second, start);
        for (int r = row; r >= 0 && r < store.RowCount(); ++r) {
            lineLength += store.RowLength(r);
            if (store.RowEndsInCR(r))
                break;
        }
        at = which < 2 ? start + lineLength - 300 : start + lineLength / 2;
        row = store.LocateOffset(at).Row;
    } else if (which < 2 && picked.empty()) {
        row = LongRow(store, which == 0 ? 0 : store.RowCount() / 2);
        at = row < 0 ? 0 : store.RowStartOffset(row) + store.RowLength(row) - 300;
        lineLength = row < 0 ? 0 : store.RowLength(row);
    }
    if (row < 0) {
        state.SkipWithError("the corpus has no such line");
        return;
    }
    const double firstKey = FirstKeyOfProcess();
    TKeyTimes keys(200);
    double measure = 0;
    int measured = 0;
    int rows = 0;
    for (auto _ : state) {
        editor->SetSelection(at, at);
        for (int k = 0; k < 200; ++k) {
            const auto start = TClock::now();
            QTest::keyClick(editor.get(), k % 7 == 6 ? Qt::Key_Space : Qt::Key_E);
            keys.Add(k, SecondsSince(start) * 1e6);
            rows = std::max(rows, editor->HighlightScan().RowsTokenized());
            // The floor: the row measured from its start to its end.
            const int keyRow = store.LocateOffset(editor->SelStart()).Row;
            const auto from = TClock::now();
            benchmark::DoNotOptimize(editor->ColumnToX(store.RowLength(keyRow), keyRow));
            measure += SecondsSince(from) * 1e6;
            ++measured;
        }
        // The page as it was, for the next case.
        for (int k = 0; k < 200; ++k)
            editor->Core().Undo();
    }
    const double median = keys.Median();
    state.counters["row"] = row;
    state.counters["line_length"] = double(lineLength);
    keys.Report(state);
    state.counters["process_first_key_us"] = firstKey;
    state.counters["rows_tokenized_max"] = rows;
    state.counters["row_measure_us"] = measure / measured;
    state.counters["x_row_measure"] = median / (measure / measured);
    state.counters["x_target"] = median / targets[which];
    if (which == 3)
        editor.reset();
}

// Find hits selected one after another, as Find Next selects them, per hit,
// beside the search for them alone.
void BM_RealPageSelectHits(benchmark::State &state)
{
    if (!HavePage(state))
        return;
    auto editor = ColouredEditor();
    editor->LoadFromFile(CorpusPage());
    const QString &text = PageText();
    std::vector<qint64> hits;
    const auto searchStart = TClock::now();
    for (qsizetype at = text.indexOf(kFind); at >= 0 && hits.size() < 2000; at = text.indexOf(kFind, at + 1))
        hits.push_back(at);
    const double search = SecondsSince(searchStart);
    for (auto _ : state)
        for (const qint64 at : hits)
            editor->SetSelection(at, at + kFind.size());
    state.counters["hits"] = double(hits.size());
    state.counters["search_us_per_hit"] = search / double(hits.size()) * 1e6;
    state.counters["us_per_hit"] = benchmark::Counter(double(hits.size()) * double(state.iterations()) / 1e6,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// What must hold on the real page: the load with colouring, the colouring alone,
// the memory, the save.
void BM_RealPageKeepWhatHolds(benchmark::State &state)
{
    if (!HavePage(state))
        return;
    const QString name = CorpusPage();
    const double bytes = double(QFile(name).size());
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("saved.html"));
    double load = 0, loadWall = 0, colour = 0, growth = 0, save = 0, plainSave = 0;
    for (auto _ : state) {
        // The control and its scheme are there before the page, as in the program
        // when a file is opened: their own memory is no part of the page's.
        auto editor = ColouredEditor();
        const double before = ProcStatusBytes("VmRSS");
        auto start = TClock::now();
        const auto wallStart = std::chrono::steady_clock::now();
        editor->LoadFromFile(name);
        load += SecondsSince(start);
        loadWall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        growth += ProcStatusBytes("VmRSS") - before;
        // The full colouring of the loaded text alone, into the rows' style arrays.
        TTextStore &store = editor->Store();
        for (int r = 0; r < store.RowCount(); ++r)
            store.DropRowStyles(r);
        start = TClock::now();
        editor->HighlightScan().RescanAll();
        colour += SecondsSince(start);
        start = TClock::now();
        editor->SaveToFile(out);
        save += SecondsSince(start);
        start = TClock::now();
        {
            const QByteArray encoded = editor->Core().Text().toUtf8();
            QFile f(out);
            if (!f.open(QIODevice::WriteOnly) || f.write(encoded) != encoded.size())
                state.SkipWithError("cannot write the plain save");
        }
        plainSave += SecondsSince(start);
    }
    const double n = double(state.iterations());
    state.counters["load_colour_ms"] = load / n * 1e3;
    state.counters["load_colour_wall_ms"] = loadWall / n * 1e3;
    state.counters["colour_MB_s"] = bytes / (1024.0 * 1024.0) / (colour / n);
    state.counters["growth_per_byte"] = growth / n / bytes;
    state.counters["save_ms"] = save / n * 1e3;
    state.counters["x_encode_write"] = save / plainSave;
}

// The full colouring alone, again and again on one loaded page: the figure of
// the colouring target without the load's first writes to fresh memory.
void BM_RealPageColouring(benchmark::State &state)
{
    if (!HavePage(state))
        return;
    auto editor = ColouredEditor();
    editor->LoadFromFile(CorpusPage());
    TTextStore &store = editor->Store();
    double colour = 0;
    for (auto _ : state) {
        for (int r = 0; r < store.RowCount(); ++r)
            store.DropRowStyles(r);
        const auto start = TClock::now();
        editor->HighlightScan().RescanAll();
        colour += SecondsSince(start);
    }
    state.counters["colour_MB_s"] = double(QFile(CorpusPage()).size()) / (1024.0 * 1024.0) / (colour / double(state.iterations()));
}

} // namespace

BENCHMARK(BM_RealPageColouring)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RealPageReplaceAll)->DenseRange(0, 3)->ArgName("case")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RealPageReplaceAllAtDensity)->DenseRange(0, 7)->ArgName("case")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RealPageKeystroke)->DenseRange(0, 3)->ArgName("line")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RealPageSelectHits)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RealPageKeepWhatHolds)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    return RunGuiBenchmarks(argc, argv);
}
