// Code Quick's rebuild of the largest shipped tag's attribute list (tagonly.dat
// read, sorted and searched, the definition walked, the list filled and
// searched), with every entry offered and with the Strict tag set, next to
// its baseline in the same run, QFile::readAll of
// tagonly.dat and a split into lines. Target: within 3 times.
#include "aids/codequick/code_quick.h"
#include "aids/tagdb/tag_database.h"
#include "bench/gui_bench_main.h"
#include "tests/shell/fake_shell_context.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>

#include <memory>

using namespace orv;

namespace {

struct Setup {
    testing::TFakeShellContext context;
    TTagDatabase db{context};
    TCodeQuickList list{db};
    QString largest;
    QString index;

    Setup()
    {
        QDir().mkpath(context.ConfigDir() + QStringLiteral("tags"));
        for (const char *name : {"tag.dat", "tagonly.dat"})
            QFile::copy(QStringLiteral(ORV_BUILT_TAG_FOLDER "/") + QLatin1String(name),
                        context.ConfigDir() + QStringLiteral("tags/") + QLatin1String(name));
        index = context.ConfigDir() + QStringLiteral("tags/tagonly.dat");
        db.Load();
        db.LoadAllTagNames();
        QStringList names;
        for (int child : db.TagTree().Node(0).Children)
            names << db.GetTagInfo(db.TagTree().Node(child).Text, QStringLiteral("name"));
        qsizetype most = -1;
        for (const QString &name : std::as_const(names)) {
            list.Reset();
            list.Fill(name, {}, {}, QStringLiteral("attribute"), false, context.Ini());
            if (list.CQItems.size() > most) {
                most = list.CQItems.size();
                largest = name;
            }
        }
    }
};

std::unique_ptr<Setup> &TheSetup()
{
    static std::unique_ptr<Setup> setup;
    if (!setup)
        setup = std::make_unique<Setup>();
    return setup;
}

void BM_RebuildLargestAttributeList(benchmark::State &state)
{
    Setup &s = *TheSetup();
    s.context.Ini().WriteInteger(QStringLiteral("General"), QStringLiteral("TagMask"), int(state.range(0)));
    // The key counts case, so the two spellings rebuild on every call.
    const QString spellings[2] = {s.largest, s.largest.toUpper()};
    int turn = 0;
    for (auto _ : state) {
        s.list.Reset();
        const TCodeQuickFill fill =
            s.list.Fill(spellings[turn ^= 1], QStringLiteral("s"), {}, QStringLiteral("attribute"), false, s.context.Ini());
        benchmark::DoNotOptimize(fill.Selected);
    }
    state.SetLabel((s.largest + QStringLiteral(", %1 entries").arg(s.list.CQItems.size())).toStdString());
    s.context.Ini().WriteInteger(QStringLiteral("General"), QStringLiteral("TagMask"), 0);
}
// TagMask 0 (every entry, the default) and 1 (HTML 4.01 Strict).
BENCHMARK(BM_RebuildLargestAttributeList)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_BaselineReadAndSplitIndex(benchmark::State &state)
{
    Setup &s = *TheSetup();
    for (auto _ : state) {
        QFile file(s.index);
        file.open(QIODevice::ReadOnly);
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
        benchmark::DoNotOptimize(lines.size());
    }
}
BENCHMARK(BM_BaselineReadAndSplitIndex)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return RunGuiBenchmarks(argc, argv, [] { TheSetup().reset(); });
}
