// What the control benchmarks share: the shipped HTML scheme as one component,
// the peak resident size of a step, and the times of keys typed in rounds.
#pragma once

#include "bench/proc_status.h"
#include "editor/control/syntax_editor_parser.h"
#include "editor/scheme/shipped/shipped_schemes.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <random>
#include <vector>

#include <sys/resource.h>

// A paragraph's words for the benchmark pages: 3 to 14 random words of 2 to 10
// letters, each followed by a blank.
inline void AppendRandomWords(QByteArray &bytes, std::mt19937 &rng)
{
    const int words = 3 + int(rng() % 12);
    for (int w = 0; w < words; ++w) {
        const int len = 2 + int(rng() % 9);
        for (int k = 0; k < len; ++k)
            bytes += char('a' + rng() % 26);
        bytes += ' ';
    }
}

inline TSyntaxEditorParser &HtmlScheme()
{
    static TSyntaxEditorParser *scheme = [] {
        auto *s = new TSyntaxEditorParser();
        LoadShippedScheme(QStringLiteral("HTMLParser"), s->Tables(), s->Settings());
        return s;
    }();
    return *scheme;
}

// A field of /proc/self/status in MB, or -1.
inline double StatusMB(const char *field)
{
    const double bytes = ProcStatusBytes(field);
    return bytes < 0 ? -1 : bytes / (1024.0 * 1024.0);
}

// The resident size when a step starts; the kernel's peak is brought down to it
// so that the step's own peak can be read afterwards (false when it cannot be).
struct TStepPeak {
    double StartMB = StatusMB("VmRSS");
    bool Reset = []() {
        QFile f(QStringLiteral("/proc/self/clear_refs"));
        return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
    }();
};

// The process's peak, the step's own peak and how far it rose above the
// resident size at its start.
inline void ReportStepPeak(benchmark::State &state, const TStepPeak &step)
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MB"] = double(usage.ru_maxrss) / 1024.0;
    if (step.Reset) {
        const double peak = StatusMB("VmHWM");
        state.counters["step_peak_MB"] = peak;
        state.counters["step_added_MB"] = peak - step.StartMB;
    }
}

// The times of keys typed in rounds of the same count, in microseconds: the
// median, the worst and which key of a round it was, the worst but the first
// key of each round (which meets caches a load or an undo left cold), and the
// worst of each key's least time over the rounds. A key slow in every round is
// slow by its own work; one slow in a single round was most likely held up by
// the machine's other programs.
class TKeyTimes {
public:
    explicit TKeyTimes(int keysARound) : FLeast(size_t(keysARound), 1e300) {}
    void Add(int key, double us)
    {
        FAll.push_back(us);
        if (us > FWorst) {
            FWorst = us;
            FWorstKey = key;
        }
        if (key > 0)
            FWorstWarm = std::max(FWorstWarm, us);
        FLeast[size_t(key)] = std::min(FLeast[size_t(key)], us);
    }
    double Median()
    {
        std::sort(FAll.begin(), FAll.end());
        return FAll.empty() ? 0 : FAll[FAll.size() / 2];
    }
    // key_us, worst_us, worst_key, worst_warm_us and worst_steady_us.
    void Report(benchmark::State &state)
    {
        state.counters["key_us"] = Median();
        state.counters["worst_us"] = FWorst;
        state.counters["worst_key"] = FWorstKey;
        state.counters["worst_warm_us"] = FWorstWarm;
        state.counters["worst_steady_us"] = *std::max_element(FLeast.begin(), FLeast.end());
    }

private:
    std::vector<double> FAll;
    std::vector<double> FLeast;
    double FWorst = 0;
    double FWorstWarm = 0;
    int FWorstKey = 0;
};
