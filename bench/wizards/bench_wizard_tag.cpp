// What a wizard reads before its dialog shows, at the sizes a user's files
// may reach: the edited tag's attributes taken apart and sorted (300,000 of
// them, about 4 MB of exchange file), the image wizard's own taken out; a
// colour history of 50,000 entries from the settings file; and the Body and
// Table wizards called as the program calls them, cancelled once shown, with
// that history and with the shipped one. Each call runs in a process of its
// own (this program, started again), so that its peak memory is its own.
#include "platform/shared_library.h"
#include "platform/wizard_abi.h"
#include "wizards/wizard_routines.h"

#include "bench/proc_status.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kAttributes = 300000;
constexpr int kColours = 50000;

// Unsorted, as a page generator may write them, with a few repeats.
QString manyAttributes()
{
    // Built as bytes and converted once: appends to a QString may copy it whole.
    std::string tag = "<img src=\"pic.gif\"";
    tag.reserve(std::size_t(kAttributes) * 16);
    for (std::int64_t i = 0; i < kAttributes; ++i) {
        // A stride prime to the count visits every name once, out of order.
        const std::string name = std::to_string(i * 7919 % kAttributes);
        tag += " d" + name + "=\"" + std::to_string(i % 100) + '"';
        if (i % 1000 == 999)
            tag += " D" + name + "=\"" + std::to_string(i % 100) + '"';
    }
    tag += " width=\"10\" height=\"20\">";
    return QString::fromStdString(tag);
}

void BM_ReadManyAttributes(benchmark::State &state)
{
    const QString tag = manyAttributes();
    int left = 0;
    for (auto _ : state) {
        orv::TAttributeList list;
        orv::SplitTagAttributes(tag, list);
        for (const char *name : {"src", "lowsrc", "alt", "width", "height", "align", "border", "vspace", "hspace",
                                 "usemap"})
            benchmark::DoNotOptimize(orv::TakeAttribute(list, QString::fromLatin1(name)));
        benchmark::DoNotOptimize(orv::TakeFlagAttribute(list, QStringLiteral("ismap")));
        left = list.Count();
    }
    state.counters["attributes"] = double(kAttributes);
    state.counters["kept"] = double(left);
    state.counters["tag bytes"] = double(tag.toUtf8().size());
}
BENCHMARK(BM_ReadManyAttributes)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_ReadLongColourHistory(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("ORVHTML.ini"));
    QByteArray bytes = "[LastColors]\r\nnum=" + QByteArray::number(kColours) + "\r\n";
    for (int i = 1; i <= kColours; ++i)
        bytes += "c" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\r\ncn" + QByteArray::number(i) +
                 "=#" + QByteArray::number(i, 16).rightJustified(6, '0') + "\r\n";
    QFile file(ini);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        state.SkipWithError("the settings file could not be written");
        return;
    }
    file.close();
    qsizetype read = 0;
    for (auto _ : state)
        read = orv::LoadColorHistory(ini).size();
    // A list holds 50: the history is read no further.
    if (read != 50)
        state.SkipWithError("not the first 50 colours");
    state.counters["colours"] = double(read);
    state.counters["file bytes"] = double(bytes.size());
}
BENCHMARK(BM_ReadLongColourHistory)->Iterations(5)->Unit(benchmark::kMillisecond);

const char kChild[] = "--wizard-call";

// The first run's colour history.
const char *const kShippedColours[][2] = {
    {"clBlue", "blue"},     {"clfuchsia", "fuchsia"}, {"clgreen", "green"}, {"clyellow", "yellow"},
    {"clwhite", "white"},   {"clteal", "teal"},       {"clpurple", "purple"}, {"clolive", "olive"},
    {"cllime", "lime"},     {"clblack", "black"},     {"claqua", "aqua"},   {"clgray", "gray"},
    {"clmaroon", "maroon"}, {"clnavy", "navy"},       {"clred", "red"},     {"clsilver", "silver"},
};

QByteArray shippedSettings()
{
    QByteArray bytes = "[Options]\r\nLanguage=1\r\n[LastColors]\r\nnum=16\r\n";
    int n = 0;
    for (const auto &c : kShippedColours) {
        ++n;
        bytes += "c" + QByteArray::number(n) + "=" + c[0] + "\r\ncn" + QByteArray::number(n) + "=" + c[1] + "\r\n";
    }
    return bytes;
}

QByteArray longHistorySettings()
{
    QByteArray bytes = "[Options]\r\nLanguage=1\r\n[LastColors]\r\nnum=" + QByteArray::number(kColours) + "\r\n";
    for (int i = 1; i <= kColours; ++i)
        bytes += "c" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\r\ncn" + QByteArray::number(i) +
                 "=#" + QByteArray::number(i, 16).rightJustified(6, '0') + "\r\n";
    return bytes;
}

// The child: one wizard call on the settings file, cancelled once its dialog
// shows; prints the call's milliseconds and the process's peak memory in bytes.
int wizardCall(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString entryName = QString::fromLatin1(argv[2]);
    const QByteArray ini = argv[3];
    QTemporaryDir dir;
    const QByteArray exchange = QFile::encodeName(dir.filePath(QStringLiteral("inter.dat")));
    const QByteArray folder = QFile::encodeName(dir.path() + u'/');
    QTimer cancel;
    cancel.setInterval(1);
    QObject::connect(&cancel, &QTimer::timeout, [] {
        if (QWidget *dialog = QApplication::activeModalWidget(); dialog && dialog->isVisible())
            dialog->close();
    });
    QElapsedTimer clock;
    clock.start();
    orv::TSharedLibrary library;
    if (!library.Open(QStringLiteral(ORV_PELKOR)))
        return 2;
    const auto entry = reinterpret_cast<TWizardEntry>(library.Symbol(entryName));
    if (!entry)
        return 3;
    cancel.start();
    const int result = entry(nullptr, ini.constData(), exchange.constData(), folder.constData(), "", "/web/index.htm",
                             0, 0);
    // To a tenth of a millisecond: calls of a dozen milliseconds are compared.
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    std::printf("%.1f %.0f %d\n", ms, ProcStatusBytes("VmHWM"), result);
    std::fflush(stdout);
    return 0;
}

struct TCallFigures {
    double Ms = 0, PeakBytes = 0;
    bool Ok = false;
};

// The settings file as a user's is when a wizard starts: written a while before,
// so that the settings reader keeps a copy of it. Just written, it is read from
// the disk at every look-up.
bool putSettings(const QString &name, const QByteArray &bytes, bool justWritten)
{
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    return justWritten || (file.open(QIODevice::ReadWrite) &&
                           file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                            QFileDevice::FileModificationTime));
}

// The median time and the largest peak of a few calls, each in a process of its own
// and on the settings as they were before the first: a wizard writes to them as it closes.
TCallFigures callInChild(const char *entry, const QString &ini, const QByteArray &settings, bool justWritten = false)
{
    QList<double> times;
    TCallFigures figures;
    for (int run = 0; run < 5; ++run) {
        if (!putSettings(ini, settings, justWritten))
            return figures;
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(kChild), QString::fromLatin1(entry), ini});
        if (!child.waitForFinished(120000) || child.exitCode() != 0)
            return figures;
        const QList<QByteArray> words = child.readAllStandardOutput().trimmed().split(' ');
        if (words.size() != 3 || words[2].toInt() >= 0)
            return figures;
        times << words[0].toDouble();
        figures.PeakBytes = std::max(figures.PeakBytes, words[1].toDouble());
    }
    std::sort(times.begin(), times.end());
    figures.Ms = times[times.size() / 2];
    figures.Ok = true;
    return figures;
}

// The wizard with the long history against the same wizard with the shipped one.
void BM_CancelledWizardWithLongColourHistory(benchmark::State &state, const char *entry)
{
    QTemporaryDir dir;
    const QString shipped = dir.filePath(QStringLiteral("shipped.ini"));
    const QString longHistory = dir.filePath(QStringLiteral("long.ini"));
    const QByteArray shippedBytes = shippedSettings(), longBytes = longHistorySettings();
    TCallFigures base, loaded, writtenBase, writtenLoaded;
    for (auto _ : state) {
        base = callInChild(entry, shipped, shippedBytes);
        loaded = callInChild(entry, longHistory, longBytes);
        writtenBase = callInChild(entry, shipped, shippedBytes, true);
        writtenLoaded = callInChild(entry, longHistory, longBytes, true);
    }
    if (!base.Ok || !loaded.Ok || !writtenBase.Ok || !writtenLoaded.Ok) {
        state.SkipWithError("a settings file could not be written, or a wizard call did not show and cancel");
        return;
    }
    state.counters["shipped ms"] = base.Ms;
    state.counters["long ms"] = loaded.Ms;
    state.counters["time ratio"] = base.Ms > 0 ? loaded.Ms / base.Ms : 0;
    state.counters["shipped peak MB"] = base.PeakBytes / 1048576.0;
    state.counters["long peak MB"] = loaded.PeakBytes / 1048576.0;
    state.counters["peak ratio"] = base.PeakBytes > 0 ? loaded.PeakBytes / base.PeakBytes : 0;
    // For comparison only: a call within seconds of a write to the settings.
    state.counters["just written long ms"] = writtenLoaded.Ms;
    state.counters["just written time ratio"] = writtenBase.Ms > 0 ? writtenLoaded.Ms / writtenBase.Ms : 0;
}
BENCHMARK_CAPTURE(BM_CancelledWizardWithLongColourHistory, Body, "BODY")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CancelledWizardWithLongColourHistory, Table, "TABLE")->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 4 && std::strcmp(argv[1], kChild) == 0)
        return wizardCall(argc, argv);
    // The calls' processes need an application object to start them.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
