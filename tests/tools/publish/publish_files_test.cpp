/*
 * Checks the file side of publishing: where a local file lands on the server, whether it goes as
 * text or binary, and how sessions are stored. The path and mode tests run tables of inputs
 * against expected results, with temporary files where content matters. The session tests save,
 * damage and list INI files in a temporary folder, with the config home redirected to a second
 * one. Pipes, device links and oversized files recur throughout, because listing or loading must
 * neither block on them nor read them whole.
 */
#include "platform/ini_file.h"
#include "platform/secret_store.h"
#include "tests/hostile_files.h"
#include "tools/publish/publish_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace orv;

namespace {

// The expected paths follow from both roots losing their last folder together until the local one
// holds the file. For /a/b/c and /x/y with /a/q.htm, two steps leave /a and an empty remote root,
// which gives "\q.htm". With /site and /www, a file in /other takes one step and keeps its own
// folder below "\". When case counts, /Site does not hold /site/a.htm, so that file also falls
// back to the top. The flat option keeps just the file name, without the remote root.
TEST(MapRemotePath, RootsShrinkTogether)
{
    const struct {
        const char *local, *remote;
        bool flat, caseSensitive;
        const char *file, *expected;
    } cases[] = {
        {"/site", "/www", false, false, "/site/img/a.gif", "\\www\\img\\a.gif"},
        {"/site", "/www", false, false, "/other/b.htm", "\\other\\b.htm"},
        {"/site/", "/www/", false, false, "/site/img/a.gif", "\\www\\img\\a.gif"},
        {"/site", "\\www\\", false, false, "/site/img/a.gif", "\\www\\img\\a.gif"},
        // ".\" goes: the same paths as the root written without it.
        {"/site", ".\\www", false, false, "/site/a.htm", "www\\a.htm"},
        {"/site", "www", false, false, "/site/a.htm", "www\\a.htm"},
        {"/Site", "/www", false, false, "/site/a.htm", "\\www\\a.htm"},
        {"/Site", "/www", false, true, "/site/a.htm", "\\site\\a.htm"},
        {"/site", "/www", true, false, "/other/deep/b.htm", "b.htm"},
        // No local root: the remote root's "\" is not doubled.
        {"", "/www", false, false, "/site/a.htm", "\\www\\site\\a.htm"},
        {"", "", false, false, "/site/a.htm", "site\\a.htm"},
        {"/a/b/c", "/x/y", false, false, "/a/q.htm", "\\q.htm"},
        {"/a/b/c", "/x", false, false, "/z/q.htm", "z\\q.htm"},
    };
    for (const auto &c : cases) {
        const TRemotePathOptions options{QString::fromUtf8(c.local), QString::fromUtf8(c.remote), c.flat,
                                         c.caseSensitive};
        EXPECT_EQ(MapRemotePath(QString::fromUtf8(c.file), options), QString::fromUtf8(c.expected))
            << c.local << " " << c.remote << " " << c.file;
    }
}

// The common beginning is cut back to the last "/", so /s/a/ and /s/ab/ share "/s/a" but yield
// "/s/". Case is ignored when comparing, and the result takes the first folder's spelling.
TEST(GuessLocalRoot, CommonBeginningCutAtAFolder)
{
    const struct {
        QStringList folders;
        const char *expected;
    } cases[] = {
        {{"/s/a/", "/s/ab/"}, "/s/"},
        {{"/s/a/", "/S/A/b/"}, "/s/a/"},
        {{"/s/a/"}, "/s/a/"},
        {{}, "/kept/"},
        {{"/x/", "/y/"}, "/"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GuessLocalRoot(c.folders, QStringLiteral("/kept/")), QString::fromUtf8(c.expected))
            << c.folders.join(u' ').toStdString();
    // Relative folders with nothing in common have no "/" to cut at, so the fallback is returned,
    // as it is for an empty list.
    EXPECT_EQ(GuessLocalRoot({QStringLiteral("a/"), QStringLiteral("b/")}, QStringLiteral("/kept/")),
              QStringLiteral("/kept/"));
}

TEST(GetTransferMode, TextFilesFollowTheChoiceOthersAreBinary)
{
    QTemporaryDir dir;
    const TIniFile ini(dir.filePath(QStringLiteral("ORVHTML.ini")));
    // The file is flushed and closed when the lambda returns, so the later reads see its full
    // content.
    auto put = [&](const char *name, const QByteArray &bytes) {
        QFile f(dir.filePath(QString::fromUtf8(name)));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    };
    const QString dos = put("dos.htm", "<p>\r\n</p>\r\n");
    const QString unix = put("unix.pl", "print;\nexit;\n");
    const QString mostlyUnix = put("mixed.js", "a\r\nb\nc\nd\n");
    const QString single = put("one.htm", "<p></p>");
    // The length is given because the text holds zero bytes, at which a plain C string would end.
    const QString utf16 = put("wide.htm", QByteArray("\xff\xfe<\0p\0>\0\n\0", 10));
    const QString picture = put("a.gif", "GIF89a\n\n");
    // The columns are the results for the choices 0, 1 and 2, where a result of 1 means text and 2
    // means binary. In automatic mode the majority of line ends decides: mixed.js has one CRLF
    // against three bare LFs and goes as binary, while a page without line ends goes as text. The
    // picture stays binary even when text is chosen, since its type is not a text type.
    const struct {
        QString file;
        int automatic, binary, ascii;
    } cases[] = {
        {dos, 1, 2, 1},       {unix, 2, 2, 1},   {mostlyUnix, 2, 2, 1},
        {single, 1, 2, 1},    {utf16, 2, 2, 1},  {picture, 2, 2, 2},
        // What is no readable regular file goes as it is, unread.
        {dir.filePath(QStringLiteral("gone.htm")), 2, 2, 1},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(GetTransferMode(ini, c.file, 0), c.automatic) << c.file.toStdString();
        EXPECT_EQ(GetTransferMode(ini, c.file, 1), c.binary) << c.file.toStdString();
        EXPECT_EQ(GetTransferMode(ini, c.file, 2), c.ascii) << c.file.toStdString();
    }
}

// The automatic mode decides from a page's head: a page of any size costs no
// more than its first 64 KiB, and what is no regular file is never opened for
// reading, so a FIFO cannot block the listing nor /dev/zero fill the memory.
TEST(GetTransferMode, TheAutomaticModeReadsOnlyTheHeadOfARegularFile)
{
    QTemporaryDir dir;
    const TIniFile ini(dir.filePath(QStringLiteral("ORVHTML.ini")));
    const QString fifo = dir.filePath(QStringLiteral("fifo.htm"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = dir.filePath(QStringLiteral("zero.htm"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const QString folder = dir.filePath(QStringLiteral("folder.htm"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Writes only the head and then stretches the file to its size, so gigabytes need not be
    // written; the added part reads as zeros.
    auto page = [&](const char *name, const QByteArray &head, qint64 size) {
        const QString file = dir.filePath(QString::fromUtf8(name));
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(head);
        f.close();
        EXPECT_TRUE(QFile::resize(file, size));
        return file;
    };
    QByteArray dosHead;
    // 200000 bytes reach well past the 64 KiB head, so all that is read of this page has CRLF line
    // ends.
    while (dosHead.size() < 200000)
        dosHead += "<p>a line of a page</p>\r\n";
    const QString big = page("big.htm", "<p>\n</p>\n", qint64(3) << 30);
    const QString dosBig = page("dos.htm", dosHead, qint64(100) << 20);
    // The head's last line end cut in two: its CR is no line end of its own.
    QByteArray split(65535, 'x');
    // The bare LF at offset 10 is the only complete line end in the head. The CR sits at offset
    // 65535, the head's last byte, and its LF at 65536 lies outside, so the page must count as
    // Unix.
    split[10] = '\n';
    split += "\r\n";
    split += QByteArray(100000, 'y');
    const QString cutPair = page("cut.htm", split, split.size());
    const struct {
        QString file;
        int automatic;
    } cases[] = {{fifo, 2}, {zero, 2}, {folder, 2}, {big, 2}, {dosBig, 1}, {cutPair, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const qint64 before = BytesReadSoFar();
        EXPECT_EQ(GetTransferMode(ini, c.file, 0), c.automatic);
        // The pipe, the device and the folder are binary because they are not regular files, not
        // because of their line ends, so this answer is false for them although the mode is 2.
        EXPECT_EQ(HasUnixLineBreaks(c.file), c.automatic == 2 && QFileInfo(c.file).isFile());
        // Two calls may each read a 64 KiB head, and another 65536 bytes are allowed for other
        // reading, 196608 in all.
        EXPECT_LT(BytesReadSoFar() - before, 2 * (64 << 10) + 65536);
    }
}

TEST(SessionNames, OnlyNamesThatStayInTheFolder)
{
    for (const char *bad : {"", ".", "..", "a/b", "../x", "a\\b", "/abs"})
        EXPECT_FALSE(ValidSessionName(QString::fromUtf8(bad))) << bad;
    // Tested apart from the list because a C string would end at the zero character and pass on
    // just "a".
    EXPECT_FALSE(ValidSessionName(QStringLiteral("a") + QChar(0) + QStringLiteral("b")));
    // Dots are refused only when they make up the whole name "." or "..", not at the start or end
    // of a longer one.
    for (const char *good : {"Session1", "my site", "..dots..", ".hidden", "ä"})
        EXPECT_TRUE(ValidSessionName(QString::fromUtf8(good))) << good;
}

class Sessions : public ::testing::Test {
protected:
    void SetUp() override
    {
        FOldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    }
    void TearDown() override { qputenv("XDG_CONFIG_HOME", FOldConfig); }
    QString file(const char *name) const { return dir.filePath(QString::fromUtf8(name)); }
    // Two folders, so that nothing written to the config home turns up when a test lists the
    // sessions in dir.
    QTemporaryDir dir, home;

private:
    QByteArray FOldConfig;
};

TEST_F(Sessions, EveryKeyRoundTripsAndThePasswordIsSealed)
{
    TPublishSession s;
    s.FTPServer = QStringLiteral("ftp.example.org");
    s.Port = QStringLiteral("2121");
    s.Username = QStringLiteral("me");
    s.Password = QStringLiteral("open sesame");
    s.Localroot = QStringLiteral("/home/me/site/");
    s.Remoteroot = QStringLiteral("/www");
    // Port, Overwrite and Transfertype differ from their defaults of 21, 0 and 0, so a key lost on
    // the way would show.
    s.Overwrite = 2;
    s.Transfertype = 1;
    s.deleteall = s.noconfirm = s.dirlist = s.RootCase = true;
    // The sessions folder does not exist yet, so saving has to create it. An empty result means
    // success, otherwise the returned text would appear in the failure.
    const QString path = file("sessions/One.ini");
    EXPECT_EQ(SaveSession(path, s), QString());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_FALSE(bytes.contains("open sesame"));
    EXPECT_TRUE(bytes.contains("password=sodium:"));
    for (const char *key : {"ftpserver=", "port=", "username=", "localroot=", "remoteroot=", "overwrite=",
                            "transfertype=", "deleteall=", "noconfirm=", "donodirs=", "caselocal="})
        EXPECT_TRUE(bytes.contains(key)) << key;

    const TSessionLoad load = LoadSession(path);
    EXPECT_FALSE(load.PasswordLost);
    const TPublishSession &r = load.Session;
    EXPECT_EQ(r.FTPServer, s.FTPServer);
    EXPECT_EQ(r.Port, s.Port);
    EXPECT_EQ(r.Username, s.Username);
    EXPECT_EQ(r.Password, s.Password);
    EXPECT_EQ(r.Localroot, s.Localroot);
    EXPECT_EQ(r.Remoteroot, s.Remoteroot);
    EXPECT_EQ(r.Overwrite, 2);
    EXPECT_EQ(r.Transfertype, 1);
    EXPECT_TRUE(r.deleteall && r.noconfirm && r.dirlist && r.RootCase);
}

// Each bad value falls back alone: overwrite=7 is out of range and transfertype=x is no number, so
// both become 0, and the missing port becomes 21. The key after the garbage line is still read. A
// password without the "sodium:" mark is taken as plain text and does not count as lost.
TEST_F(Sessions, DamagedOldAndForeignFilesKeepWhatTheyCan)
{
    const QString path = file("old.ini");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[main]\nftpserver=host\npassword=plain old\noverwrite=7\ntransfertype=x\n\x01\x02garbage\ndonodirs=1\n");
    f.close();
    TSessionLoad load = LoadSession(path);
    EXPECT_EQ(load.Session.FTPServer, QStringLiteral("host"));
    EXPECT_EQ(load.Session.Password, QStringLiteral("plain old"));
    EXPECT_FALSE(load.PasswordLost);
    EXPECT_EQ(load.Session.Overwrite, 0);
    EXPECT_EQ(load.Session.Transfertype, 0);
    EXPECT_EQ(load.Session.Port, QStringLiteral("21"));
    EXPECT_TRUE(load.Session.dirlist);

    // Sealed under another user's key: empty, and the caller hears of it.
    const QString foreign = ProtectSecret(QStringLiteral("x"), nullptr, dir.filePath(QStringLiteral("k/secret.key")));
    TIniFile(path).WriteString(QStringLiteral("main"), QStringLiteral("password"), foreign);
    load = LoadSession(path);
    EXPECT_TRUE(load.PasswordLost);
    EXPECT_EQ(load.Session.Password, QString());

    // A file that does not exist loads as a session of defaults.
    load = LoadSession(file("missing.ini"));
    EXPECT_EQ(load.Session.Port, QStringLiteral("21"));
    EXPECT_EQ(load.Session.FTPServer, QString());
}

TEST_F(Sessions, ListedByNameWithoutExtension)
{
    for (const char *name : {"b.ini", "A.ini", "c.txt", "d.e.ini"}) {
        QFile f(file(name));
        f.open(QIODevice::WriteOnly);
    }
    // Only the last extension goes, so d.e.ini is listed as "d.e", and a folder that does not
    // exist gives an empty list.
    EXPECT_EQ(ListSessions(dir.path()), (QStringList{"A", "b", "d.e"}));
    EXPECT_TRUE(ListSessions(file("nothing")).isEmpty());
}

// A session file that is a pipe, a link to an endless device or a huge file is
// refused at once, unread; what a save cut short left is removed when listing.
TEST_F(Sessions, OnlyARegularFileOfSessionSizeIsRead)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(file("fifo.ini")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), file("zero.ini")));
    {
        QFile big(file("big.ini"));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        ASSERT_TRUE(big.resize(2 * 1024 * 1024));
    }
    for (const char *name : {"fifo.ini", "zero.ini", "big.ini"}) {
        const TSessionLoad load = LoadSession(file(name));
        EXPECT_TRUE(load.Damaged) << name;
        EXPECT_FALSE(load.Problem.isEmpty()) << name;
        EXPECT_EQ(load.Session.Port, QStringLiteral("21")) << name;
    }
    // Only ".ini." followed by six characters at the very end of the name marks a leftover of a
    // save. The suffix "keep" has four, and in the notes file more text follows, so both must
    // survive.
    for (const char *name : {"S1.ini", "S1.ini.Ab3xYz", "S1.ini.keep", "notes.ini.Ab3xYz.txt"}) {
        QFile f(file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Listing also does the cleaning up, so the checks on the files have to come after this call.
    const QStringList names = ListSessions(dir.path());
    EXPECT_TRUE(names.contains("S1"));
    EXPECT_FALSE(QFileInfo::exists(file("S1.ini.Ab3xYz")));
    EXPECT_TRUE(QFileInfo::exists(file("S1.ini.keep")));
    EXPECT_TRUE(QFileInfo::exists(file("notes.ini.Ab3xYz.txt")));
}

} // namespace
