/*
 * Pins down how a document name becomes the address a preview opens, and how the browser that
 * opens it is chosen. The settings are passed in as arguments, so the cases run without a window
 * or stored settings. One function maps a local name to a server address, another turns a name or
 * an address into a URL, and the browser's argument list ends with that URL. Only the last test
 * puts a file on disk.
 */
#include "shell/common/preview_address.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orv;

TEST(PreviewAddress, ServerMappingCutsTheServedFolderExactlyAndEncodesEachSegment)
{
    const struct {
        const char *name;
        bool use;
        const char *dir;
        const char *ip;
        // The returned value, which does not say whether the name was mapped: a name outside the
        // folder, or a mapping switched off, gives true and the name unchanged. It is false for a
        // mapping switched on without a folder.
        bool ok;
        const char *address;
    } cases[] = {
        {"/web/docs/a.htm", true, "/web", "127.0.0.1", true, "http://127.0.0.1/docs/a.htm"},
        {"/web/a.htm", true, "/web/", "http://127.0.0.1/", true, "http://127.0.0.1/a.htm"},
        {"/web/a.htm", true, "/web", "HTTP://localhost:8080", true, "HTTP://localhost:8080/a.htm"},
        // A blank, "#", "%" and "?" reach the server as parts of the name.
        {"/web/my page #1 100%?.htm", true, "/web", "127.0.0.1", true,
         "http://127.0.0.1/my%20page%20%231%20100%25%3F.htm"},
        // A folder whose name only begins like the served one is outside it; so is another case.
        {"/website/a.htm", true, "/web", "127.0.0.1", true, "/website/a.htm"},
        {"/Web/a.htm", true, "/web", "127.0.0.1", true, "/Web/a.htm"},
        {"/web/../etc/a.htm", true, "/web", "127.0.0.1", true, "/web/../etc/a.htm"},
        {"/web/a.htm", false, "/web", "127.0.0.1", true, "/web/a.htm"},
        {"/web/a.htm", true, "", "127.0.0.1", false, "/web/a.htm"},
    };
    for (const auto &c : cases) {
        QString address;
        const bool ok = MapToServer(QString::fromUtf8(c.name), {c.use, QString::fromUtf8(c.dir), QString::fromUtf8(c.ip)},
                                    address);
        EXPECT_EQ(ok, c.ok) << c.name;
        EXPECT_EQ(address, QString::fromUtf8(c.address)) << c.name;
    }
}

TEST(PreviewAddress, FilesBecomeFileUrlsAndAddressesStay)
{
    EXPECT_EQ(PreviewUrlOf(QStringLiteral("/tmp/a b#.htm")).toString(QUrl::FullyEncoded),
              QStringLiteral("file:///tmp/a%20b%23.htm"));
    EXPECT_EQ(PreviewUrlOf(QStringLiteral("http://127.0.0.1/x.htm")).toString(),
              QStringLiteral("http://127.0.0.1/x.htm"));
    EXPECT_EQ(PreviewUrlOf(QStringLiteral("about:blank")).scheme(), QStringLiteral("about"));
}

TEST(PreviewAddress, TheProfileGoesAsTwoArgumentsForNetscapeOnly)
{
    const QString file = QStringLiteral("/tmp/a.htm");
    EXPECT_EQ(OutsideBrowserArguments(QStringLiteral("Netscape"), true, QStringLiteral("my profile"), file),
              QStringList({QStringLiteral("-P"), QStringLiteral("my profile"), QStringLiteral("file:///tmp/a.htm")}));
    // Without a profile "-P" must go too, or it would take the URL as its value.
    EXPECT_EQ(OutsideBrowserArguments(QStringLiteral("Netscape"), true, QString(), file),
              QStringList({QStringLiteral("file:///tmp/a.htm")}));
    EXPECT_EQ(OutsideBrowserArguments(QStringLiteral("Netscape"), false, QStringLiteral("p"), file).size(), 1);
    EXPECT_EQ(OutsideBrowserArguments(QStringLiteral("Opera"), true, QStringLiteral("p"), file).size(), 1);
    EXPECT_EQ(BrowserSettingKey(QStringLiteral("Internet Explorer")), QStringLiteral("IExplorer"));
    EXPECT_EQ(BrowserSettingKey(QStringLiteral("Opera")), QStringLiteral("Opera"));
}

TEST(PreviewAddress, TheSettingNamesAProgramOrTheDesktopsHandler)
{
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("browser"));
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n");
    f.close();
    // Starts as true, so the false expected below must come from the call.
    bool desktop = true;
    EXPECT_TRUE(ResolveBrowserProgram(script, desktop).isEmpty()) << "not executable";
    QFile::setPermissions(script, QFile::permissions(script) | QFile::ExeOwner);
    EXPECT_EQ(ResolveBrowserProgram(script, desktop), script);
    EXPECT_FALSE(desktop);
    EXPECT_TRUE(ResolveBrowserProgram(dir.filePath(QStringLiteral("missing")), desktop).isEmpty());
    EXPECT_TRUE(ResolveBrowserProgram(dir.path(), desktop).isEmpty()) << "a folder";
    EXPECT_EQ(ResolveBrowserProgram(QStringLiteral("sh"), desktop), QStringLiteral("/usr/bin/sh"));
    // An empty setting means the desktop's own handler, and the flag reports that choice.
    EXPECT_EQ(ResolveBrowserProgram(QString(), desktop), QStandardPaths::findExecutable(QStringLiteral("xdg-open")));
    EXPECT_TRUE(desktop);
}
