// Every match of the link collector's quoted-link pattern in a large HTML text,
// through TGrep and through a plain PCRE2 loop over the same text and pattern,
// in one run: the component's cost is what it adds to the library's. Both take
// the text of group 2 (the quoted value) of every match.
//
// Argument: the number of links, one per 100-character line (100,000 is 10 MB).
#include "platform/grep.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <QHash>

#include <benchmark/benchmark.h>

namespace {

QString linkPattern()
{
    const QString y(QChar(0xFF));
    return QStringLiteral("(<[Aa][^>]* [Hh][Rr][Ee][Ff]=\"([#-") + y
           + QStringLiteral("! ]+)\"[^>]*>)|(<[Aa][^>]* [Hh][Rr][Ee][Ff]=([#-=?-[]-") + y + QStringLiteral("!]+)[^>]*>)");
}

const QString &html(int links)
{
    static QHash<int, QString> texts;
    QString &text = texts[links];
    if (text.isEmpty()) {
        text.reserve(qsizetype(links) * 100);
        for (int i = 0; i < links; ++i) {
            QString line = QStringLiteral("<p>Paragraph %1 <a class=\"nav\" href=\"pages/p%1.htm\">link %1</a> text")
                               .arg(i, 6, 10, QLatin1Char('0'));
            line = line.leftJustified(98, u'.') + QStringLiteral("\r\n");
            text += line;
        }
    }
    return text;
}

void BM_GrepFindAll(benchmark::State &state)
{
    const QString &text = html(int(state.range(0)));
    int found = 0;
    for (auto _ : state) {
        orv::TGrep grep;
        grep.SetRegExp(linkPattern());
        grep.SetText(text);
        found = 0;
        while (grep.Find())
            found += !grep.GetSub(2).Text.isEmpty();
        benchmark::DoNotOptimize(found);
    }
    state.counters["links"] = found;
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}

void BM_Pcre2Loop(benchmark::State &state)
{
    const QString &text = html(int(state.range(0)));
    const QString pattern = orv::WidenLatin1Classes(linkPattern());
    int found = 0;
    for (auto _ : state) {
        int code = 0;
        PCRE2_SIZE offset = 0;
        pcre2_code *re = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.utf16()), pattern.size(),
                                       PCRE2_UTF | PCRE2_DOTALL | PCRE2_DOLLAR_ENDONLY, &code, &offset, nullptr);
        pcre2_jit_compile(re, PCRE2_JIT_COMPLETE);
        pcre2_match_data *md = pcre2_match_data_create_from_pattern(re, nullptr);
        const auto *subject = reinterpret_cast<PCRE2_SPTR>(text.utf16());
        const PCRE2_SIZE size = text.size();
        PCRE2_SIZE start = 0;
        found = 0;
        while (start < size && pcre2_match(re, subject, size, start, PCRE2_NO_UTF_CHECK, md, nullptr) > 0) {
            const PCRE2_SIZE *ov = pcre2_get_ovector_pointer(md);
            // The same job as the component's caller: the quoted value's text.
            if (ov[4] != PCRE2_UNSET && ov[5] > ov[4])
                found += !text.mid(qsizetype(ov[4]), qsizetype(ov[5] - ov[4])).isEmpty();
            start = ov[1] > ov[0] ? ov[1] : ov[0] + 1;
        }
        pcre2_match_data_free(md);
        pcre2_code_free(re);
        benchmark::DoNotOptimize(found);
    }
    state.counters["links"] = found;
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}

} // namespace

BENCHMARK(BM_GrepFindAll)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pcre2Loop)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
