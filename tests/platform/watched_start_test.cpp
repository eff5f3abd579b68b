/*
 * Runs short shell scripts through StartWatched and checks which of their ends come back as a
 * failure, and with what details. startAndWait keeps the event loop going until the watch object
 * is gone from the context, then hands back the outcome, so a report that never comes is told from
 * one still on its way. The table tests set the length of the watch against the sleep in a script
 * to choose whether its end falls inside the watch or after it. The last test covers names that
 * are refused before anything runs.
 */
#include "platform/watched_start.h"

#include <QObject>
#include <QTest>

#include <gtest/gtest.h>


using namespace orv;

namespace {

// Reported stays false when the callback never ran. Failure then holds only its defaults, so the
// tests look at Reported first.
struct Outcome {
    bool Reported = false;
    TStartFailure Failure;
};

// Starts the program and waits until its watch is over, reported or not.
Outcome startAndWait(const QString &program, const QStringList &args, int watchMs, const QList<int> &lateCodes = {})
{
    QObject context;
    Outcome outcome;
    EXPECT_TRUE(StartWatched(program, args, watchMs, &context, [&](const TStartFailure &failure) {
        // One start may give one report at most; a second fails here instead of quietly replacing
        // the first.
        EXPECT_FALSE(outcome.Reported);
        outcome.Reported = true;
        outcome.Failure = failure;
    }, lateCodes));
    // Each watch is a child of the context until its record is in.
    EXPECT_TRUE(QTest::qWaitFor([&] { return context.children().isEmpty(); }, 20000));
    return outcome;
}

TEST(WatchedStart, AProgramThatCannotStartOrGivesUpAtOnceIsReported)
{
    const QString sh = QStringLiteral("/bin/sh");
    const auto script = [](const char *text) { return QStringList{QStringLiteral("-c"), QString::fromLatin1(text)}; };
    struct Case {
        const char *what;
        QString program;
        QStringList args;
        int watchMs;
        // Where reported is false the fields after it are not compared, so those rows just hold
        // false, 0 and an empty line.
        bool reported, started, signalled;
        int code;
        const char *firstLine;
    };
    // The "killed" script signals its own shell: Signalled is then true and ExitCode carries the
    // signal number, 15 for SIGTERM. The script that sleeps 2 s under a 200 ms watch does end with
    // 3, but past the watch, and without late codes that goes unreported.
    const Case cases[] = {
        {"ends with 3", sh, script("echo 'xdg-open: no method available'; echo second; exit 3"), 3000, true, true,
         false, 3, "xdg-open: no method available"},
        {"error output counts", sh, script("echo 'cannot open display' >&2; exit 1"), 3000, true, true, false, 1,
         "cannot open display"},
        {"silent", sh, script("exit 2"), 3000, true, true, false, 2, ""},
        {"killed", sh, script("kill -TERM $$"), 3000, true, true, true, 15, ""},
        {"no such program", QStringLiteral("/nonexistent/browser"), {}, 3000, true, false, false, 0, ""},
        {"ends with 0", sh, script("echo fine; exit 0"), 3000, false, false, false, 0, ""},
        {"runs past the watch", sh, script("sleep 2; exit 3"), 200, false, false, false, 0, ""},
    };
    for (const Case &c : cases) {
        const Outcome o = startAndWait(c.program, c.args, c.watchMs);
        EXPECT_EQ(o.Reported, c.reported) << c.what;
        if (!o.Reported)
            continue;
        EXPECT_EQ(o.Failure.Program, c.program) << c.what;
        EXPECT_EQ(o.Failure.Started, c.started) << c.what;
        EXPECT_EQ(o.Failure.Signalled, c.signalled) << c.what;
        EXPECT_EQ(o.Failure.ExitCode, c.code) << c.what;
        EXPECT_EQ(o.Failure.FirstLine, QString::fromLatin1(c.firstLine)) << c.what;
        // An error text comes exactly when the program could not be started; of the reported rows
        // only /nonexistent/browser has one.
        EXPECT_EQ(o.Failure.Error.isEmpty(), c.started) << c.what;
    }
}

// Past the watch only the late codes are reported, whenever they come; any
// other end then says nothing.
TEST(WatchedStart, ALateCodeIsReportedWhenItComes)
{
    const QString sh = QStringLiteral("/bin/sh");
    const auto script = [](const char *text) { return QStringList{QStringLiteral("-c"), QString::fromLatin1(text)}; };
    const QList<int> late{3, 4};
    // The sleep of 1 s outlasts the 200 ms watch, so each script ends late. Output counts from
    // both sides of that limit: "no method" is printed at once, "cannot start" only after the
    // watch, and both must come back as the first line.
    const struct {
        const char *what;
        QStringList args;
        bool reported;
        int code;
        const char *firstLine;
    } cases[] = {
        {"3 after the watch", script("echo 'no method'; sleep 1; exit 3"), true, 3, "no method"},
        {"4 after the watch", script("sleep 1; echo 'cannot start'; exit 4"), true, 4, "cannot start"},
        {"another code after the watch", script("sleep 1; exit 5"), false, 0, ""},
        {"0 after the watch", script("sleep 1; exit 0"), false, 0, ""},
        {"a signal after the watch", script("sleep 1; kill -TERM $$"), false, 0, ""},
    };
    for (const auto &c : cases) {
        const Outcome o = startAndWait(sh, c.args, 200, late);
        EXPECT_EQ(o.Reported, c.reported) << c.what;
        if (!o.Reported)
            continue;
        EXPECT_TRUE(o.Failure.Late) << c.what;
        EXPECT_TRUE(o.Failure.Started) << c.what;
        EXPECT_EQ(o.Failure.ExitCode, c.code) << c.what;
        EXPECT_EQ(o.Failure.FirstLine, QString::fromLatin1(c.firstLine)) << c.what;
    }
    // Inside the watch every failing end counts, late codes or not, and is not late.
    const Outcome early = startAndWait(sh, script("exit 5"), 3000, late);
    // 5 is not among the late codes, but the script ends at once, well within the 3000 ms.
    EXPECT_TRUE(early.Reported);
    EXPECT_FALSE(early.Failure.Late);
    EXPECT_EQ(early.Failure.ExitCode, 5);
}

// The address stays one argument, whatever it holds: no shell reads it.
TEST(WatchedStart, ArgumentsArriveAsTheyStand)
{
    // A space, both kinds of quote and a command substitution: a shell reading this would split
    // it, strip the quotes or put "no" in place of $(echo no).
    const QString arg = QStringLiteral("file:///a b/it's \"x\" $(echo no).htm");
    // After the script text, sh -c takes the next argument as $0 and the one after it as $1, so
    // the extra "sh" fills $0 and the address lands in $1. The exit code 4 matters: an end with 0
    // gives no report, and so no first line to compare.
    const Outcome o = startAndWait(QStringLiteral("/bin/sh"),
                                   {QStringLiteral("-c"), QStringLiteral("printf '%s\\n' \"$1\"; exit 4"),
                                    QStringLiteral("sh"), arg},
                                   3000);
    ASSERT_TRUE(o.Reported);
    EXPECT_EQ(o.Failure.FirstLine, arg);
}

} // namespace

// execv would take a bare or relative name from the working folder.
TEST(WatchedStart, OnlyAnAbsolutePathIsStarted)
{
    QObject context;
    bool reported = false;
    for (const QString &program : {QStringLiteral("sh"), QStringLiteral("./sh")})
        EXPECT_FALSE(StartWatched(program, {}, 100, &context, [&](const TStartFailure &) { reported = true; }))
            << program.toStdString();
    // A refusal leaves no watch under the context, so the check of reported needs no wait.
    EXPECT_TRUE(context.children().isEmpty());
    EXPECT_FALSE(reported);
}
