/*
 * Exercises memory-mapped streams on real files in temporary folders, on shared memory without a
 * file, and together with a second process. A test sets options such as ReadOnly, Inverted and
 * OpenMode, calls SetActive(true), and then reads and writes at a position that both operations
 * move. Errors come as exceptions, which messageOf turns into text to compare. What reached the
 * disk is checked with fileBytes, after a Flush or after the map was closed.
 */
#include "platform/map_stream.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace orv;

namespace {

// ASSERT returns from this function alone, so a failed write marks the test as failed but the
// caller goes on. The file is closed on return, before a map opens it.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The message of the EMemoryMappedFile the call raises; empty when it raises none.
template <class F>
QString messageOf(F &&call)
{
    try {
        call();
    } catch (const EMemoryMappedFile &e) {
        return e.text;
    }
    return {};
}

// Applying it twice gives the input back: 0x00 becomes 0xFF and 0x7F becomes 0x80. The argument is
// a copy, so the caller's bytes stay as they were.
QByteArray complement(QByteArray bytes)
{
    for (char &c : bytes)
        c = char(~uchar(c));
    return bytes;
}

// The length is given because the first byte is NUL. The literal is split after \xFF since the hex
// escape would otherwise take in "abc" too.
const QByteArray tenBytes("\x00\xFF" "abc\x7F\x80xyz", 10);

} // namespace

TEST(MapStream, InvertedReadComplementsWhatItRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("tag.dat");
    writeFile(path, tenBytes);
    TTextMap map(path);
    map.Inverted = true;
    map.SetActive(true);
    ASSERT_TRUE(map.Active());
    EXPECT_EQ(map.Size(), 10);
    // Stored 0 and 255 are bytes like the others.
    QByteArray buffer(12, '\x55');
    EXPECT_EQ(map.Read(buffer.data(), 10), 10);
    EXPECT_EQ(buffer.left(10), complement(tenBytes));
    EXPECT_EQ(buffer.mid(10), QByteArray(2, '\x55'));
    // At the end a read gives 0 and leaves the buffer alone.
    QByteArray untouched(4, '\x55');
    EXPECT_EQ(map.Read(untouched.data(), 4), 0);
    EXPECT_EQ(untouched, QByteArray(4, '\x55'));
    EXPECT_EQ(map.Read(untouched.data(), -1), 0);
    // Reading past the end is an error, and complements nothing.
    map.SetPosition(6);
    // 6 + 5 is one past the size of 10. The read is refused as a whole instead of giving the four
    // bytes left, and the position stays, so the same call fails again below.
    EXPECT_EQ(messageOf([&] { map.Read(untouched.data(), 5); }), "Cannot read beyond end of file");
    EXPECT_THROW(map.Read(untouched.data(), 5), EMMEndOfFile);
    EXPECT_EQ(untouched, QByteArray(4, '\x55'));
    EXPECT_EQ(map.Position(), 6);
    // A plain map gives the bytes as stored.
    TMapStream plain(path);
    plain.SetActive(true);
    QByteArray raw(10, '\0');
    EXPECT_EQ(plain.Read(raw.data(), 10), 10);
    EXPECT_EQ(raw, tenBytes);
}

// What is no regular file is refused at once, naming the file: a FIFO would
// block the open until a writer came, a device has nothing to map.
TEST(MapStream, WhatIsNoRegularFileIsRefusedWithoutWaiting)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("tag.dat");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = dir.filePath("zero.dat");
    // The check has to follow the link to the device, while the message names the link.
    ASSERT_TRUE(QFile::link("/dev/zero", zero));
    const QString folder = dir.filePath("folder.dat");
    ASSERT_TRUE(QDir().mkpath(folder));
    const struct {
        QString Name;
        bool ReadOnly;
        const char *Cause;
    } cases[] = {
        {fifo, true, "not a regular file"},
        {fifo, false, "not a regular file"},
        {zero, true, "not a regular file"},
        {folder, true, "folder"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name.toStdString() + (c.ReadOnly ? " read-only" : " writable"));
        // Runs in its own thread so that an open that blocks can be noticed. The future's
        // destructor waits for the thread, so the loop cannot just move on while the open hangs.
        auto opened = std::async(std::launch::async, [&] {
            TTextMap map(c.Name);
            map.ReadOnly = c.ReadOnly;
            map.Inverted = true;
            const QString message = messageOf([&] { map.SetActive(true); });
            return std::make_pair(message, map.Active());
        });
        if (opened.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            // Lets a blocked open go on, so the test can end and say so.
            const int writer = ::open(QFile::encodeName(c.Name).constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
            opened.wait();
            ADD_FAILURE() << "the open waited";
            continue;
        }
        const auto [message, active] = opened.get();
        EXPECT_EQ(message, "Could not open file " + c.Name + ": it is " +
                               (QString::fromLatin1(c.Cause) == "folder" ? QString("a folder")
                                                                         : QString("not a regular file (a device, pipe or socket)")));
        EXPECT_FALSE(active);
    }
    // The refused path must still be the FIFO itself; lstat would not follow a link put in its
    // place.
    struct stat st = {};
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST(MapStream, PositionAndSeek)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("x.dat");
    writeFile(path, tenBytes);
    TMapStream map(path);
    map.SetActive(true);
    // The cases run in order and each starts where the last one ended. Origin 0 counts from the
    // start, 1 from the position, 2 from the end. Going 5 past the end is cut back to 10, 3 + 2
    // gives 5, 5 - 1 gives 4, and the unknown origin 9 leaves 4. With -1 from the start the
    // position is 10, not 0.
    struct Case {
        qint64 offset;
        int origin;
        qint64 position;
    } cases[] = {
        {5, 2, 10}, {-3, 2, 7}, {3, 0, 3}, {2, 1, 5}, {-1, 1, 4}, {4, 9, 4}, {11, 0, 10}, {-1, 0, 10}, {0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << ", " << c.origin);
        EXPECT_EQ(map.Seek(c.offset, c.origin), c.position);
        EXPECT_EQ(map.Position(), c.position);
    }
}

TEST(MapStream, OpenErrors)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath("missing.dat");
    TMapStream none(missing);
    EXPECT_EQ(messageOf([&] { none.SetActive(true); }), "Could not open file " + missing);
    EXPECT_FALSE(none.Active());
    EXPECT_TRUE(none.IsValid());

    // An empty file gets the default size, which a read-only map cannot reach.
    const QString empty = dir.filePath("empty.dat");
    writeFile(empty, {});
    // Reaching the default size would mean growing the file, in either mode. After the failure the
    // map is inactive with size 0, yet IsValid() still holds.
    for (quint8 mode : {TMapStream::omOpenExisting, TMapStream::omOpenAlways}) {
        TTextMap map(empty);
        map.OpenMode = mode;
        EXPECT_EQ(messageOf([&] { map.SetActive(true); }), "Couldn't create map");
        EXPECT_FALSE(map.Active());
        EXPECT_EQ(map.Size(), 0);
        EXPECT_TRUE(map.IsValid());
    }
    // A new file that must not exist yet.
    TMapStream exists(empty);
    exists.OpenMode = TMapStream::omCreateNew;
    exists.ReadOnly = false;
    EXPECT_EQ(messageOf([&] { exists.SetActive(true); }), "Could not open file " + empty);

    TMapStream inactive(empty);
    EXPECT_EQ(messageOf([&] { inactive.SetSize(10); }), "Can't change size while map is not active");
    EXPECT_FALSE(inactive.Flush());
}

TEST(MapStream, Writes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("w.dat");
    writeFile(path, "0123456789");

    TMapStream readOnly(path);
    readOnly.SetActive(true);
    EXPECT_EQ(messageOf([&] { readOnly.Write("ab", 2); }), "The memory map " + readOnly.MapName() + " is readonly");
    readOnly.Lock();
    EXPECT_FALSE(readOnly.Locked()); // readers take no lock

    TTextMap map(path);
    map.ReadOnly = false;
    map.SetActive(true);
    EXPECT_TRUE(map.IsValid());
    map.SetPosition(8);
    // Without AutoGrow, 8 + 3 passes the size of 10. The write is refused and the position stays
    // at 8, which is why "ab" below ends at 10.
    EXPECT_EQ(messageOf([&] { map.Write("abc", 3); }), "Cannot write beyond end of file");
    EXPECT_EQ(map.Write("abc", 0), 0);
    EXPECT_EQ(map.Write("abc", -1), 0);
    EXPECT_EQ(map.Write("ab", 2), 2);
    EXPECT_EQ(map.Position(), 10);
    // The read-only map of the same file sees the write at once.
    QByteArray seen(2, '\0');
    readOnly.SetPosition(8);
    readOnly.Read(seen.data(), 2);
    EXPECT_EQ(seen, "ab");

    // A caller's lock outlives the writes and flushes inside it.
    map.Lock();
    EXPECT_TRUE(map.Locked());
    map.SetPosition(0);
    map.Write("L", 1);
    EXPECT_TRUE(map.Flush());
    EXPECT_TRUE(map.Locked());
    map.Unlock();
    EXPECT_FALSE(map.Locked());

    // Growth on write, with the inversion applied to what is stored.
    map.AutoGrow = true;
    // Switched on while the map is active: the ten bytes already stored stay as they are and only
    // XYZ is stored complemented, X (0x58) as 0xA7.
    map.Inverted = true;
    map.SetPosition(10);
    EXPECT_EQ(map.Write("XYZ", 3), 3);
    EXPECT_EQ(map.Size(), 13);
    EXPECT_EQ(map.Position(), 13);
    map.SetActive(false);
    EXPECT_TRUE(map.IsValid());
    EXPECT_EQ(fileBytes(path), "L1234567ab" + complement("XYZ"));
}

TEST(MapStream, AutoGrowAndSetSize)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("g.dat");
    writeFile(path, "0123456789");
    TTextMap map(path);
    map.ReadOnly = false;
    map.AutoGrow = true;
    map.SetActive(true);
    map.SetPosition(10);
    EXPECT_EQ(map.Write("abcdef", 6), 6);
    map.Flush();
    EXPECT_EQ(fileBytes(path), "0123456789abcdef");

    // A larger size grows the file and keeps the position; a smaller one maps
    // less but leaves the file's bytes.
    map.SetPosition(4);
    map.SetSize(20);
    EXPECT_EQ(map.Size(), 20);
    EXPECT_EQ(map.Position(), 4);
    EXPECT_EQ(QFileInfo(path).size(), 20);
    map.SetPosition(18);
    // Position 18 no longer lies inside the map, so it is moved back to the new end, 8.
    map.SetSize(8);
    EXPECT_EQ(map.Position(), 8);
    map.SetActive(false);
    EXPECT_EQ(fileBytes(path).left(16), "0123456789abcdef");

    // A writable map of an empty file makes it the default size.
    const QString empty = dir.filePath("empty.dat");
    TMapStream fresh(empty);
    // Nothing was written at this path before, so omOpenAlways also has to create the file.
    fresh.OpenMode = TMapStream::omOpenAlways;
    fresh.ReadOnly = false;
    fresh.SetActive(true);
    EXPECT_EQ(fresh.Size(), 64);
    fresh.SetActive(false);
    EXPECT_EQ(QFileInfo(empty).size(), 64);
}

TEST(MapStream, MapsAreKeyedByTheFullPath)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("a"));
    ASSERT_TRUE(QDir(dir.path()).mkpath("b"));
    const QString a = dir.filePath("a/x.dat"), b = dir.filePath("b/x.dat");
    writeFile(a, "aaaa");
    writeFile(b, "bbbb");
    ASSERT_TRUE(QFile::link(a, dir.filePath("link.dat")));
    // a/x.dat and b/x.dat share a file name, so a map name made from that alone would mix them up.
    // The link leads to the first file and has to give the same map name.
    TMapStream mapA(a), mapB(b), viaLink(dir.filePath("link.dat"));
    for (TMapStream *m : {&mapA, &mapB, &viaLink})
        m->SetActive(true);
    const QString canonical = QFileInfo(a).canonicalFilePath();
    EXPECT_EQ(mapA.MapName(), canonical);
    EXPECT_EQ(mapA.MutexName(), canonical);
    EXPECT_EQ(viaLink.MapName(), canonical);
    EXPECT_NE(mapB.MapName(), mapA.MapName());
    QByteArray bytesA(4, '\0'), bytesB(4, '\0');
    mapA.Read(bytesA.data(), 4);
    mapB.Read(bytesB.data(), 4);
    EXPECT_EQ(bytesA, "aaaa");
    EXPECT_EQ(bytesB, "bbbb");
}

TEST(MapStream, TwoProcessesSeeEachOthersWrites)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("shared.dat");
    writeFile(path, QByteArray(16, '.'));
    TTextMap map(path);
    map.ReadOnly = false;
    map.SetActive(true);
    // No Flush follows and the map stays open; the helper still has to see these bytes.
    map.Write("ABCD", 4);

    QProcess helper;
    // The helper prints the first four bytes, then writes "from2" at offset 8. The two sides write
    // different ranges, so neither overwrites what the other checks.
    helper.start(QStringLiteral(ORV_MAP_STREAM_HELPER), {path, "8", "from2"});
    ASSERT_TRUE(helper.waitForFinished(30000));
    EXPECT_EQ(helper.exitCode(), 0) << helper.readAllStandardError().toStdString();
    EXPECT_EQ(helper.readAllStandardOutput(), "ABCD");
    QByteArray seen(5, '\0');
    map.SetPosition(8);
    map.Read(seen.data(), 5);
    EXPECT_EQ(seen, "from2");
}

TEST(MapStream, MapWithoutFileIsSharedMemory)
{
    {
        // Both maps have no file and get the same name, "Map", so they meet in one shared memory
        // of 64 KiB. Each keeps its own position: the second reads from 0 after the first wrote 6
        // bytes.
        TMapStream first{QString()}, second{QString()};
        first.ReadOnly = false;
        second.ReadOnly = false;
        EXPECT_EQ(first.MapName(), "Map");
        first.SetActive(true);
        second.SetActive(true);
        EXPECT_EQ(first.Size(), 64 * 1024);
        EXPECT_EQ(second.Size(), 64 * 1024);
        first.Write("shared", 6);
        QByteArray seen(6, '\0');
        second.Read(seen.data(), 6);
        EXPECT_EQ(seen, "shared");
    }
    // Once the last map closed, a new one starts empty, with the size it asks for.
    TMapStream again{QString()};
    again.ReadOnly = false;
    again.SetActive(true);
    again.SetSize(100);
    EXPECT_EQ(again.Size(), 100);
    // Filled with x so that a read that copies nothing is told apart from one that gives zeros.
    QByteArray seen(6, 'x');
    again.Read(seen.data(), 6);
    EXPECT_EQ(seen, QByteArray(6, '\0'));
}

TEST(MapStream, FileShortenedWhileMappedIsAnError)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("short.dat");
    writeFile(path, QByteArray(8192, 'x'));
    TMapStream map(path);
    map.SetActive(true);
    // The map was made for 8192 bytes, so the read at 4096 stays inside it. With 4096-byte pages,
    // though, that whole page now lies past the end of the file, and touching it raises SIGBUS.
    // Read has to turn that into an exception.
    ASSERT_EQ(truncate(QFile::encodeName(path).constData(), 10), 0);
    QByteArray buffer(8192, '\0');
    map.SetPosition(4096);
    EXPECT_EQ(messageOf([&] { map.Read(buffer.data(), 4096); }),
              "The file " + map.MapName() + " was shortened while mapped");
    // The first page still holds the 10 bytes left in the file, and the map stays usable after the
    // error.
    map.SetPosition(0);
    EXPECT_EQ(map.Read(buffer.data(), 10), 10);
}
