// A 20-key macro (Home, 17 letters, End, Down) played by the recorder until the
// caret no longer moves, at the end of a 10,000-line document in the editor
// control, next to the same keys sent with QTest::keyClick in the same run:
// keys per second of both. Target: the recorder within 2 times.
#include "bench/gui_bench_main.h"
#include "editor/control/syntax_editor.h"
#include "platform/macro_recorder.h"

#include <benchmark/benchmark.h>

#include <QEventLoop>
#include <QTest>
#include <QWindow>

using namespace orv;

namespace {

constexpr int kLines = 10000;
const char kLetters[] = "macroplaybackkeys";

struct TKeyStroke {
    Qt::Key key;
    QString text;
};

QList<TKeyStroke> Strokes()
{
    QList<TKeyStroke> keys{{Qt::Key_Home, QString()}};
    for (const char *p = kLetters; *p; ++p)
        keys.append({Qt::Key(Qt::Key_A + (*p - 'a')), QString(QLatin1Char(*p))});
    keys.append({Qt::Key_End, QString()});
    keys.append({Qt::Key_Down, QString()});
    return keys;
}

QList<TMacroEvent> Macro()
{
    QList<TMacroEvent> events;
    for (const TKeyStroke &k : Strokes()) {
        TMacroEvent e;
        e.key = k.key;
        e.text = k.text;
        events.append(e);
        e.kind = TMacroEvent::Release;
        events.append(e);
    }
    return events;
}

// A shown editor with the focus, holding kLines short lines, caret at the start.
struct TDocument {
    TSyntaxEditor editor;
    TDocument()
    {
        QString text;
        for (int i = 0; i < kLines; ++i)
            text += QStringLiteral("line %1\r\n").arg(i);
        editor.SetTextMessage(&text);
        editor.resize(800, 600);
        editor.show();
        editor.activateWindow();
        (void)QTest::qWaitForWindowActive(&editor);
        editor.setFocus();
        editor.SetSelStart(0);
    }
    qint64 distance() { return editor.Store().CharCount() - editor.SelStart(); }
};

void BM_RecorderToTheEnd(benchmark::State &state)
{
    qint64 keys = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TDocument doc;
        TMacroRecorder recorder;
        recorder.SetEvents(Macro());
        state.ResumeTiming();
        for (;;) {
            const qint64 before = doc.distance();
            QEventLoop loop;
            QObject::connect(&recorder, &TMacroRecorder::StopPlayBack, &loop, &QEventLoop::quit);
            recorder.Play();
            if (recorder.IsPlaying())
                loop.exec();
            keys += 20;
            if (doc.distance() >= before)
                break;
        }
    }
    state.counters["keys/s"] = benchmark::Counter(double(keys), benchmark::Counter::kIsRate);
}

void BM_KeyClickToTheEnd(benchmark::State &state)
{
    qint64 keys = 0;
    const QList<TKeyStroke> strokes = Strokes();
    for (auto _ : state) {
        state.PauseTiming();
        TDocument doc;
        state.ResumeTiming();
        for (;;) {
            const qint64 before = doc.distance();
            for (const TKeyStroke &k : strokes)
                QTest::keyClick(QGuiApplication::focusWindow(), k.key, Qt::NoModifier);
            keys += 20;
            if (doc.distance() >= before)
                break;
        }
    }
    state.counters["keys/s"] = benchmark::Counter(double(keys), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_RecorderToTheEnd)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_KeyClickToTheEnd)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return RunGuiBenchmarks(argc, argv);
}
