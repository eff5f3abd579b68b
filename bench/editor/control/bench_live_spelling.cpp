// Live spelling on a 2 MB HTML page: the whole check when it is switched on, and
// one keystroke in the middle of the page (its scan and spelling pass), with the
// rows the keystroke re-checked. Next to them, hunspell's own spell on the same
// words in the same run. Target: our words per second within 2 times hunspell's,
// and a keystroke re-checks only its row.
#include "bench/gui_bench_main.h"
#include "editor/control/syntax_editor.h"
#include "editor/control/syntax_editor_parser.h"
#include "editor/scheme/highlight_scan.h"
#include "editor/scheme/shipped/shipped_schemes.h"
#include "platform/spell_checker.h"
#include "platform/spell_word_parser.h"

#include <benchmark/benchmark.h>

#include <hunspell/hunspell.hxx>

#include <QKeyEvent>
#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <random>

namespace {

const char *const kWords[] = {
    "the", "house", "garden", "river", "quickly", "brown", "jumps", "over", "lazy", "dog", "people", "which",
    "between", "important", "government", "information", "development", "without", "different", "following",
    "teh", "recieve", "wrod", "seperate", "definately", "occured", "don't", "children's", "beautiful", "morning",
};

QString Page()
{
    std::mt19937 rng(11);
    QString page = QStringLiteral("<!DOCTYPE html>\n<html>\n<body>\n");
    while (page.size() < 2 * 1024 * 1024) {
        page += QStringLiteral("  <p class=\"item\">");
        const int n = 5 + int(rng() % 10);
        for (int i = 0; i < n; ++i) {
            page += QString::fromLatin1(kWords[rng() % std::size(kWords)]);
            page += u' ';
        }
        page += QStringLiteral("<a href=\"x.html\">link</a> caf&eacute;</p>\n");
    }
    page += QStringLiteral("</body>\n</html>\n");
    return page;
}

struct TSetup {
    QTemporaryDir Dir;
    orv::TSpellChecker Checker;
    TSyntaxEditorParser Scheme;
    TSyntaxEditor Editor;
    QString Text = Page();
    TSetup()
    {
        LoadShippedScheme(QStringLiteral("HTMLParser"), Scheme.Tables(), Scheme.Settings());
        Checker.SetConfigurationFile(Dir.filePath(QStringLiteral("addict.cfg")));
        if (!Checker.Loaded())
            std::abort();
        Editor.resize(800, 600);
        Editor.SetParser(1, &Scheme);
        Editor.SetActiveParser(1);
        Editor.SetSpellChecker(&Checker);
        Editor.SetTextMessage(&Text);
    }
    ~TSetup() { Editor.SetParser(1, nullptr); }
};

int WordsOf(const QString &text, QStringList *into = nullptr)
{
    int count = 0, pos = 0;
    bool inTag = false;
    orv::TSpellWord w;
    while (orv::NextSpellWord(text, pos, inTag, w)) {
        if (w.Skip)
            continue;
        ++count;
        if (into)
            *into << w.Word;
    }
    return count;
}

void BM_CheckWholePage(benchmark::State &state)
{
    TSetup s;
    const int words = WordsOf(s.Text);
    for (auto _ : state) {
        s.Editor.SetLiveSpelling(false);
        const auto t0 = std::chrono::steady_clock::now();
        s.Editor.SetLiveSpelling(true);
        const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(secs);
    }
    state.counters["words"] = words;
    state.counters["words_per_s"] = benchmark::Counter(double(words) * double(state.iterations()),
                                                       benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CheckWholePage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Hunspell alone on the same words, each converted to UTF-8 as the checker does.
void BM_HunspellSpell(benchmark::State &state)
{
    QStringList words;
    WordsOf(Page(), &words);
    Hunspell speller("/usr/share/hunspell/en_US.aff", "/usr/share/hunspell/en_US.dic");
    for (auto _ : state) {
        int wrong = 0;
        for (const QString &w : words)
            wrong += speller.spell(w.toStdString()) ? 0 : 1;
        benchmark::DoNotOptimize(wrong);
    }
    state.counters["words_per_s"] =
        benchmark::Counter(double(words.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HunspellSpell)->Unit(benchmark::kMillisecond)->Iterations(3);

// One typed character in the middle: the scan and the spelling pass it runs.
// range(0): live spelling on (1) or off (0), the keystroke's cost without it.
void BM_KeystrokeUpdateSpelling(benchmark::State &state)
{
    TSetup s;
    s.Editor.SetLiveSpelling(state.range(0) != 0);
    const qint64 middle = s.Text.indexOf(QStringLiteral("<p"), s.Text.size() / 2) + 20;
    s.Editor.SetSelection(middle, middle);
    int rows = 0, tokenized = 0;
    bool typeBlank = false;
    for (auto _ : state) {
        const QString c = typeBlank ? QStringLiteral(" ") : QStringLiteral("x");
        typeBlank = !typeBlank;
        QKeyEvent press(QEvent::KeyPress, typeBlank ? Qt::Key_X : Qt::Key_Space, Qt::NoModifier, c);
        const auto t0 = std::chrono::steady_clock::now();
        QApplication::sendEvent(&s.Editor, &press);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        THighlightScan &scan = s.Editor.HighlightScan();
        rows = std::max(rows, scan.LastScanRow() - scan.FirstScanRow() + 1);
        tokenized = std::max(tokenized, scan.RowsTokenized());
    }
    state.counters["rows_tokenized_max"] = tokenized;
    state.counters["rows_checked_max"] = rows;
}
BENCHMARK(BM_KeystrokeUpdateSpelling)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(100);

} // namespace

int main(int argc, char **argv) { return RunGuiBenchmarks(argc, argv); }
