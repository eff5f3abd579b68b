// Full highlighting of a 50 MB HTML page with embedded scripts and style blocks by
// the shipped HTML scheme: once with ordinary lines, once with lines of a megabyte
// (minified pages). Next to it, in the same run, a loop that only counts the "<" of
// the same text gives the floor to compare with. With ORV_BENCH_OTHER_SCHEME set
// to a compiled scheme file (orv_schemec's output), the same two runs colour with
// that scheme too, so that two versions of a script can be set side by side.
#include "editor/text/edit_core.h"
#include "editor/scheme/compiled_scheme.h"
#include "editor/text/edit_streams.h"
#include "editor/scheme/highlight_scan.h"
#include "editor/scheme/scheme_settings.h"
#include "editor/scheme/shipped/shipped_schemes.h"
#include "editor/text/text_store.h"
#include "editor/scheme/tokenizer.h"

#include <benchmark/benchmark.h>

#include <QFile>

#include <chrono>
#include <memory>
#include <string>

namespace {

constexpr qsizetype kSize = 50 * 1024 * 1024;
constexpr qsizetype kLongLine = 1024 * 1024;

// One screen of a real-world-like page: markup, tables, links, images, comments,
// server-side blocks, a script and a style sheet.
const QString &pageChunk()
{
    static const QString chunk = QStringLiteral(
        "<!DOCTYPE html>\r"
        "<html>\r<head>\r<title>Orders and prices</title>\r"
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r"
        "<style type=\"text/css\">\r"
        "body { margin: 0; font-family: Verdana, Arial, sans-serif; color: #333333; }\r"
        "h1.title, h2 { font-size: 18px; color: #0000CC; } /* headings */\r"
        "table.grid td { padding: 2px 4px; border: 1px solid #C0C0C0; }\r"
        "</style>\r"
        "<script language=\"JavaScript\" type=\"text/javascript\">\r"
        "<!--\r"
        "function showPrice(id, price) {\r"
        "  var cell = document.getElementById(id); // the price cell\r"
        "  if (cell != null && price > 0x10) { cell.innerHTML = \"$\" + price.toString(); }\r"
        "  else { alert(\"No price for \" + id); }\r"
        "  /* keep the old value */ return false;\r"
        "}\r"
        "//-->\r"
        "</script>\r"
        "</head>\r<body onload=\"showPrice('p1', 12.5)\">\r"
        "<!-- the order table -->\r"
        "<h1 class=\"title\">Orders for this week</h1>\r"
        "<p>Every order placed before Friday ships on Monday. See <a href=\"terms.html\">the terms</a> "
        "&amp; <a href=\"help.html#orders\">help</a>.</p>\r"
        "<table class=\"grid\" width=\"100%\" cellpadding=2 border=0>\r"
        "  <tr><th>Item</th><th>Count</th><th>Price</th></tr>\r"
        "  <tr><td align=\"left\">Garden chair</td><td>4</td><td id=\"p1\">12.50</td></tr>\r"
        "  <tr><td align=\"left\">Table lamp</td><td>1</td><td id=\"p2\">31.00</td></tr>\r"
        "</table>\r"
        "<img src=\"images/logo.gif\" width=120 height=40 alt=\"Logo\">\r"
        "<!--#include virtual=\"/footer.inc\" -->\r"
        "<% Response.Write(\"Served at \" & Now()) %>\r"
        "<cfoutput>#DateFormat(Now())#</cfoutput>\r"
        "</body>\r</html>\r");
    return chunk;
}

QString pageText(bool longLines)
{
    QString chunk = pageChunk();
    if (longLines)
        chunk.replace(u'\r', u' ');
    QString text;
    text.reserve(kSize + chunk.size() + 1);
    qsizetype lineStart = 0;
    while (text.size() < kSize) {
        text += chunk;
        if (longLines && text.size() - lineStart >= kLongLine) {
            text += u'\r';
            lineStart = text.size();
        }
    }
    text.truncate(kSize);
    return text;
}

struct TLoadedPage {
    TSchemeTokenizer Scheme;
    TSM_Settings Settings;
    QString Text;
    TSyntaxEditorCore Core;
    THighlightScan Scan{Core};
    THighlightHooks Hooks{Scan};

    // schemeFile: a compiled scheme to colour with instead of the shipped one.
    explicit TLoadedPage(bool longLines, const QString &schemeFile = QString()) : Text(pageText(longLines))
    {
        if (schemeFile.isEmpty()) {
            LoadShippedScheme(QStringLiteral("HTMLParser"), Scheme.Tables, Settings);
        } else {
            QFile f(schemeFile);
            if (!f.open(QIODevice::ReadOnly))
                std::abort();
            TParserDataContext context;
            context.Name = schemeFile;
            ReadParserData(f, Scheme.Tables, Settings, context);
        }
        Core.SetSelection(-1, 0, true);
        Core.InsertText(Text);
        Core.SetSelection(0, 0, true);
        Scan.Parsers[0] = &Scheme;
        Core.SetHooks(&Hooks);
    }
    ~TLoadedPage() { Core.SetHooks(nullptr); }

    void Forget()
    {
        TTextStore &store = Core.Store();
        for (int r = 0; r < store.RowCount(); ++r)
            store.DropRowStyles(r);
    }

    // A hash of every style byte, so that a faster scan can be checked to colour
    // exactly as before.
    quint32 StyleHash() const
    {
        const TTextStore &store = Core.Store();
        quint32 hash = 2166136261u;
        for (int r = 0; r < store.RowCount(); ++r) {
            const quint8 *bytes = store.RowStyles(r);
            for (int i = 0; bytes && i < store.RowLength(r); ++i)
                hash = (hash ^ bytes[i]) * 16777619u;
        }
        return hash;
    }

    qsizetype CountTagOpeners() const
    {
        qsizetype count = 0;
        for (const QChar c : Text)
            count += c == u'<';
        return count;
    }
};

void highlightPage(benchmark::State &state, bool longLines, const QString &schemeFile = QString())
{
    TLoadedPage page(longLines, schemeFile);
    const double megabytes = double(kSize) / (1024 * 1024);
    double countSeconds = 0;
    qsizetype openers = 0;
    for (auto _ : state) {
        state.PauseTiming();
        page.Forget();
        const auto countStart = std::chrono::steady_clock::now();
        openers = page.CountTagOpeners();
        benchmark::DoNotOptimize(openers);
        countSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - countStart).count();
        state.ResumeTiming();
        page.Scan.RescanAll();
    }
    state.counters["MB/s"] = benchmark::Counter(megabytes * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["count_lt_MB/s"] = megabytes * double(state.iterations()) / countSeconds;
    state.counters["rows"] = page.Core.Store().RowCount();
    state.counters["rows_scanned"] = page.Scan.RowsTokenized();
    state.counters["tokens"] = page.Scan.TokensRead();
    state.counters["lt"] = double(openers);
    // The counters round to six digits; the label shows the hash exactly.
    const quint32 hash = page.StyleHash();
    state.counters["style_hash"] = double(hash);
    state.SetLabel("style_hash=" + std::to_string(hash));
}

void BM_HtmlFullHighlightOrdinaryLines(benchmark::State &state) { highlightPage(state, false); }
BENCHMARK(BM_HtmlFullHighlightOrdinaryLines)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_HtmlFullHighlightMegabyteLines(benchmark::State &state) { highlightPage(state, true); }
BENCHMARK(BM_HtmlFullHighlightMegabyteLines)->Unit(benchmark::kMillisecond)->Iterations(3);

// The tokenizer alone over the same text, read through one cursor as the scan
// reads it: what the scan adds on top is the difference.
void BM_HtmlTokensOnlyOrdinaryLines(benchmark::State &state)
{
    TSchemeTokenizer scheme;
    TSM_Settings settings;
    LoadShippedScheme(QStringLiteral("HTMLParser"), scheme.Tables, settings);
    const QString text = pageText(false);
    qint64 tokens = 0;
    for (auto _ : state) {
        TFastMemoryStream stream(text);
        TStreamCursor cursor(stream);
        TTokenScan scan = scheme.StartFromToken(0);
        qint64 length = 0;
        tokens = 0;
        while (!cursor.AtEnd()) {
            benchmark::DoNotOptimize(scheme.NextToken(scan, nullptr, cursor, length));
            ++tokens;
        }
    }
    state.counters["MB/s"] = benchmark::Counter(double(kSize) / (1024 * 1024) * double(state.iterations()),
                                                benchmark::Counter::kIsRate);
    state.counters["tokens"] = double(tokens);
}
BENCHMARK(BM_HtmlTokensOnlyOrdinaryLines)->Unit(benchmark::kMillisecond)->Iterations(3);

QString otherScheme()
{
    return qEnvironmentVariable("ORV_BENCH_OTHER_SCHEME");
}

void BM_OtherSchemeOrdinaryLines(benchmark::State &state)
{
    if (otherScheme().isEmpty()) {
        state.SkipWithError("set ORV_BENCH_OTHER_SCHEME to a compiled scheme file to run");
        return;
    }
    highlightPage(state, false, otherScheme());
}
BENCHMARK(BM_OtherSchemeOrdinaryLines)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OtherSchemeMegabyteLines(benchmark::State &state)
{
    if (otherScheme().isEmpty()) {
        state.SkipWithError("set ORV_BENCH_OTHER_SCHEME to a compiled scheme file to run");
        return;
    }
    highlightPage(state, true, otherScheme());
}
BENCHMARK(BM_OtherSchemeMegabyteLines)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
