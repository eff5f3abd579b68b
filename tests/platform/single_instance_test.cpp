/*
 * Tests TSingleInstance from two sides. Tests on the SingleInstance fixture mostly start helper
 * processes and read the lines they print, while tests on SingleInstanceServer keep the first copy
 * in the test process and play the peer over a raw QLocalSocket. The decode table needs neither
 * and feeds bytes straight to the decoder. Each fixture test has its own temporary folder, so its
 * lock and socket cannot meet those of another test. Where a helper serves or holds the lock, the
 * test reads its "first" or "holding" line before going on, and that line is what puts the
 * processes in order.
 */
#include "platform/single_instance.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace orv;
using Decoded = TSingleInstance::Decoded;

namespace {

// Wraps any payload in a valid header without going through EncodeHandOver, so that tests can
// build frames the encoder would not. frame("/a") is "OHI1", the bytes 00 00 00 02 and "/a", 10
// bytes in all.
QByteArray frame(const QByteArray &payload)
{
    char size[4];
    qToBigEndian(quint32(payload.size()), size);
    // The explicit length 4 matters: small sizes begin with zero bytes, and without it the array
    // would end at the first of them.
    return QByteArray("OHI1") + QByteArray(size, 4) + payload;
}

// One started helper program; killed if a test leaves it running.
class Helper {
public:
    // Returns without waiting for the program to do anything. A test that depends on the helper's
    // state must first read a line from it or wait for its exit.
    explicit Helper(const QStringList &args, const QString &workingDir = QString())
    {
        if (!workingDir.isEmpty())
            process.setWorkingDirectory(workingDir);
        process.start(QStringLiteral(ORV_SINGLE_INSTANCE_HELPER), args);
    }
    // Keeps a failed test from leaving a process that still holds the lock. It is also the normal
    // end of the "lockonly" helper, which would otherwise sleep for a minute.
    ~Helper()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    // Waits for the next whole line on stdout.
    QString line(int timeoutMs = 15000)
    {
        // One deadline covers all the waits below, so output that arrives in parts does not start
        // the time afresh.
        QDeadlineTimer deadline(timeoutMs);
        while (!process.canReadLine() && !deadline.hasExpired()) {
            // A failed wait ends the loop only if the process is gone. The lower bound of 1 ms
            // covers a deadline that runs out between the loop test and this call.
            if (!process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))) &&
                process.state() == QProcess::NotRunning)
                break;
        }
        // Asked again because the last line may have arrived together with the end of the process.
        if (!process.canReadLine())
            return QStringLiteral("<no line>");
        // canReadLine() has promised a newline, so exactly that one character is cut off.
        return QString::fromUtf8(process.readLine()).chopped(1);
    }

    // Gives -1 when the wait fails and -2 after a crash. The helper itself returns only 0 to 5, so
    // neither can be taken for one of its own codes.
    int exitCode(int timeoutMs = 20000)
    {
        if (!process.waitForFinished(timeoutMs))
            return -1;
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    }

    QString errors() { return QString::fromUtf8(process.readAllStandardError()); }

    QProcess process;
};

// Builds the line serve() prints in the helper: a tab stands before each name, so an empty list
// gives the bare word "handover".
QString handOverLine(const QStringList &names)
{
    QString s = QStringLiteral("handover");
    for (const QString &n : names)
        s += u'\t' + n;
    return s;
}

class SingleInstance : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(tmp.isValid()); }
    // The folder is only named here, not created. Tests that need it before TSingleInstance runs
    // make it themselves.
    QString dir() const { return tmp.path() + QStringLiteral("/lock"); }

    QTemporaryDir tmp;
};

} // namespace

// Two real processes: the second hands over names relative to its own folder and
// ends with success; the first gets them absolute, clean and in order. A second
// start without names still reaches the first, which then only comes to the front.
TEST_F(SingleInstance, SecondStartHandsItsFilesToTheFirst)
{
    const QString work = tmp.path() + QStringLiteral("/work");
    ASSERT_TRUE(QDir().mkpath(work + QStringLiteral("/sub")));
    Helper first({dir(), "serve", "2"});
    // Until this line is read the first copy may not have the lock yet, and the second could win
    // it and exit with 2.
    ASSERT_EQ(first.line(), "first");

    // Seven arguments become six names: the empty one is dropped, "sub/../b b.html" becomes "b
    // b.html" in the work folder, "../up.txt" lands one folder above it, and "./sub/" loses its
    // trailing slash.
    Helper second({dir(), "second", "5000", "a.html", "sub/../b b.html", "/abs/c.htm",
                   QString::fromUtf8("gr\xC3\xBC\xC3\x9F.txt"), "../up.txt", "", "./sub/"},
                  work);
    EXPECT_EQ(second.exitCode(), 0) << second.errors().toStdString();
    EXPECT_EQ(first.line(), handOverLine({work + "/a.html", work + "/b b.html", "/abs/c.htm",
                                          work + QString::fromUtf8("/gr\xC3\xBC\xC3\x9F.txt"),
                                          tmp.path() + "/up.txt", work + "/sub"}));

    Helper bare({dir(), "second", "5000"});
    EXPECT_EQ(bare.exitCode(), 0) << bare.errors().toStdString();
    EXPECT_EQ(first.line(), "handover");
    // The helper was told to serve 2 hand-overs, so the bare start above is the one that ends it
    // with 0; its own timeout would give 3.
    EXPECT_EQ(first.exitCode(), 0);
}

// A first copy that holds the lock but does not listen yet is still starting:
// the second keeps trying and gets through once it listens.
TEST_F(SingleInstance, HandOverWaitsForAFirstCopyStillStarting)
{
    ASSERT_TRUE(QDir().mkpath(dir()));
    // "holding" is printed once the lock is taken, then the helper sleeps 1500 ms without an event
    // loop. Nothing can be answered in that time, which fits well inside the 10000 ms the second
    // copy may spend.
    Helper first({dir(), "hold", "1500", "1"});
    ASSERT_EQ(first.line(), "holding");
    Helper second({dir(), "second", "10000", "/x/one.html"});
    EXPECT_EQ(second.exitCode(), 0) << second.errors().toStdString();
    EXPECT_EQ(first.line(), "first");
    EXPECT_EQ(first.line(), handOverLine({"/x/one.html"}));
    EXPECT_EQ(first.exitCode(), 0);
}

// When the first never answers, the second says so on stderr and fails.
TEST_F(SingleInstance, UnreachableFirstCopyIsReportedAsFailure)
{
    // In "lockonly" mode the helper goes straight to QLockFile, which does not create missing
    // folders.
    ASSERT_TRUE(QDir().mkpath(dir()));
    Helper first({dir(), "lockonly", "60000"});
    ASSERT_EQ(first.line(), "holding");
    Helper second({dir(), "second", "800", "/x/one.html"});
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_TRUE(second.errors().contains("already running")) << second.errors().toStdString();
}

// A copy that died keeps neither its lock nor its socket from the next start.
TEST_F(SingleInstance, LeftoversOfACrashedCopyAreCleared)
{
    {
        // This mode leaves through _exit(), which runs no destructors, so the lock file and the
        // socket stay on disk.
        Helper crashed({dir(), "crash"});
        ASSERT_EQ(crashed.exitCode(), 0) << crashed.errors().toStdString();
    }
    // Used only for its file names; without CheckSingleInstance it takes no part in the locking.
    // The checks that follow make sure there really are leftovers to clear.
    TSingleInstance names(dir());
    ASSERT_TRUE(QFile::exists(names.LockFileName()));
    struct stat st {};
    ASSERT_EQ(lstat(QFile::encodeName(names.ServerName()).constData(), &st), 0);
    ASSERT_TRUE(S_ISSOCK(st.st_mode));

    Helper first({dir(), "serve", "1"});
    ASSERT_EQ(first.line(), "first") << first.errors().toStdString();
    // A hand-over that arrives shows that the new copy listens on the name, and that the dead
    // socket is not merely still lying there.
    Helper second({dir(), "second", "5000", "/y/z.css"});
    EXPECT_EQ(second.exitCode(), 0) << second.errors().toStdString();
    EXPECT_EQ(first.line(), handOverLine({"/y/z.css"}));
    EXPECT_EQ(first.exitCode(), 0);
}

// Incomplete means that more bytes could still make a good frame, Malformed that none could. A
// payload is a run of absolute UTF-8 names, each closed by a zero byte.
TEST(SingleInstanceWire, DecodeTable)
{
    const QByteArray good = TSingleInstance::EncodeHandOver(
        {"/a/b.html", QString::fromUtf8("/\xC3\xBC/\xE2\x82\xAC.txt"), "/c d"});
    struct Case {
        const char *name;
        QByteArray bytes;
        Decoded result;
        QStringList names;
    };
    // Literals with inner zero bytes carry an explicit length, or they would be cut short. The
    // size 00 40 00 01 is 4194305, one more than 4 MiB, and is refused from the header alone,
    // before any payload.
    const Case cases[] = {
        {"whole", good, Decoded::Complete,
         {"/a/b.html", QString::fromUtf8("/\xC3\xBC/\xE2\x82\xAC.txt"), "/c d"}},
        {"no names", frame(""), Decoded::Complete, {}},
        {"nothing yet", "", Decoded::Incomplete, {}},
        {"part of the magic", "OH", Decoded::Incomplete, {}},
        {"part of the size", QByteArray("OHI1\0\0", 6), Decoded::Incomplete, {}},
        {"part of the payload", good.left(good.size() - 3), Decoded::Incomplete, {}},
        {"other protocol", "GET / HTTP/1.1\r\n\r\n", Decoded::Malformed, {}},
        {"wrong first byte", "X", Decoded::Malformed, {}},
        {"oversized", QByteArray("OHI1\xFF\xFF\xFF\xFF", 8), Decoded::Malformed, {}},
        {"just over the limit", frame("").left(4) + QByteArray("\x00\x40\x00\x01", 4), Decoded::Malformed, {}},
        {"trailing bytes", good + "x", Decoded::Malformed, {}},
        {"two frames", good + good, Decoded::Malformed, {}},
        {"unterminated", frame("/a"), Decoded::Malformed, {}},
        {"empty name", frame(QByteArray("/a\0\0", 4)), Decoded::Malformed, {}},
        {"relative name", frame(QByteArray("a.html\0", 7)), Decoded::Malformed, {}},
        {"invalid utf-8", frame(QByteArray("/\xC3(\0", 4)), Decoded::Malformed, {}},
        {"encoded surrogate", frame(QByteArray("/\xED\xA0\x80\0", 5)), Decoded::Malformed, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Filled beforehand to show that the decoder empties the list even when it returns
        // Incomplete or Malformed.
        QStringList names{"left over"};
        EXPECT_EQ(TSingleInstance::DecodeHandOver(c.bytes, &names), c.result);
        EXPECT_EQ(names, c.names);
    }
}

// Server and client share one thread here, so the server answers only while a test runs the event
// loop. Delivery is left off; each test that wants it calls StartDelivery itself.
class SingleInstanceServer : public SingleInstance {
protected:
    void SetUp() override
    {
        SingleInstance::SetUp();
        instance = std::make_unique<TSingleInstance>(dir());
        ASSERT_EQ(instance->CheckSingleInstance({}), TSingleInstance::Outcome::First);
        ASSERT_TRUE(instance->IsListening()) << instance->ErrorString().toStdString();
    }

    // Sends bytes as a peer would; returns what the server answered before it closed.
    QByteArray send(const QByteArray &bytes)
    {
        QLocalSocket socket;
        // Set up before connecting, so that an early disconnect cannot be missed.
        QSignalSpy closed(&socket, &QLocalSocket::disconnected);
        socket.connectToServer(instance->ServerName());
        EXPECT_TRUE(socket.waitForConnected(10000));
        socket.write(bytes);
        socket.flush();
        // Waiting must run the event loop, since the server needs it to accept, read and answer.
        // What it sent stays readable in the socket after the close.
        EXPECT_TRUE(QTest::qWaitFor([&] { return closed.count() > 0; }, 20000));
        return socket.readAll();
    }

    // Destroyed before the base fixture's temporary folder, so the instance ends while its folder
    // still exists.
    std::unique_ptr<TSingleInstance> instance;
};

// Each bad frame must bring neither an answer nor a signal. The good frame at the end shows that
// the same server still works after them.
TEST_F(SingleInstanceServer, BadPeersAreDroppedAndTheServerStaysUsable)
{
    instance->StartDelivery();
    QSignalSpy spy(instance.get(), &TSingleInstance::HandedOver);
    const QByteArray bad[] = {
        "GET / HTTP/1.1\r\n\r\n",
        QByteArray("OHI1\xFF\xFF\xFF\xFF", 8) + QByteArray(64 * 1024, 'x'),
        frame(QByteArray("relative\0", 9)),
        frame(QByteArray("/\xFF\xFE\0", 4)),
        TSingleInstance::EncodeHandOver({"/a"}) + "more",
    };
    for (const QByteArray &bytes : bad) {
        SCOPED_TRACE(bytes.left(12).toStdString());
        EXPECT_EQ(send(bytes), QByteArray());
    }
    EXPECT_EQ(spy.count(), 0);

    EXPECT_EQ(send(TSingleInstance::EncodeHandOver({"/good/one", "/good/two"})),
              QByteArray(1, TSingleInstance::kAck));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toStringList(), QStringList({"/good/one", "/good/two"}));
}

// A frame may arrive in pieces.
TEST_F(SingleInstanceServer, FrameSentInPiecesIsAssembled)
{
    instance->StartDelivery();
    QSignalSpy spy(instance.get(), &TSingleInstance::HandedOver);
    // The frame has 18 bytes: 8 of header, 9 for the name and its closing zero. Pieces of 3 cut
    // through both the magic and the size.
    const QByteArray whole = TSingleInstance::EncodeHandOver({"/p/q.html"});
    QLocalSocket socket;
    QSignalSpy closed(&socket, &QLocalSocket::disconnected);
    socket.connectToServer(instance->ServerName());
    ASSERT_TRUE(socket.waitForConnected(10000));
    // The server runs on this thread: each piece reaches it before the next is written.
    for (qsizetype i = 0; i < whole.size(); i += 3) {
        socket.write(whole.mid(i, 3));
        // flush() also returns false when there was nothing left to write, which is fine here.
        ASSERT_TRUE(socket.flush() || socket.bytesToWrite() == 0);
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed.count() > 0; }, 20000));
    EXPECT_EQ(socket.readAll(), QByteArray(1, TSingleInstance::kAck));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toStringList(), QStringList({"/p/q.html"}));
}

// Hand-overs that come while the main window is not ready wait for it, in order.
TEST_F(SingleInstanceServer, EarlyHandOversAreKeptUntilDeliveryStarts)
{
    QSignalSpy spy(instance.get(), &TSingleInstance::HandedOver);
    // The answer does not wait for delivery: the peer gets it and can end while the names are
    // still being kept.
    EXPECT_EQ(send(TSingleInstance::EncodeHandOver({"/1"})), QByteArray(1, TSingleInstance::kAck));
    EXPECT_EQ(send(TSingleInstance::EncodeHandOver({})), QByteArray(1, TSingleInstance::kAck));
    EXPECT_EQ(spy.count(), 0);
    instance->StartDelivery();
    // Checked without running the event loop, so StartDelivery must emit the kept hand-overs
    // before it returns. The empty one counts as well.
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).toStringList(), QStringList({"/1"}));
    EXPECT_EQ(spy.at(1).at(0).toStringList(), QStringList());
}

// The socket file is only for its user.
TEST_F(SingleInstanceServer, SocketIsPrivate)
{
    struct stat st {};
    ASSERT_EQ(lstat(QFile::encodeName(instance->ServerName()).constData(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & (S_IRWXG | S_IRWXO), 0u);
}

// A folder that others may write to could hold a planted lock or socket: the
// copy goes on alone and says why, without locking or listening there.
TEST_F(SingleInstance, FolderOthersMayWriteIsRefused)
{
    ASSERT_TRUE(QDir().mkpath(dir()));
    ASSERT_EQ(chmod(QFile::encodeName(dir()).constData(), 0777), 0);
    TSingleInstance instance(dir());
    // First alone does not mean that later starts can reach this copy; IsListening() tells that
    // apart.
    EXPECT_EQ(instance.CheckSingleInstance({"a"}), TSingleInstance::Outcome::First);
    EXPECT_FALSE(instance.IsListening());
    EXPECT_FALSE(instance.ErrorString().isEmpty());
    EXPECT_FALSE(QFile::exists(instance.LockFileName()));
}

// Ending the first copy frees the name: the next start becomes the first.
TEST_F(SingleInstance, EndedCopyLeavesTheNameFree)
{
    {
        TSingleInstance one(dir());
        ASSERT_EQ(one.CheckSingleInstance({}), TSingleInstance::Outcome::First);
        ASSERT_TRUE(one.IsListening());
    }
    TSingleInstance probe(dir());
    EXPECT_FALSE(QFile::exists(probe.LockFileName()));
    EXPECT_FALSE(QFile::exists(probe.ServerName()));
    // With the name free the retry time of 0 does not matter, and exit code 2 stands for
    // Outcome::First.
    Helper next({dir(), "second", "0"});
    EXPECT_EQ(next.exitCode(), 2);
}
