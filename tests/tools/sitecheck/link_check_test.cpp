/*
 * Exercises the link check, the unused file search and the placing and trashing of files, without
 * touching a network. The link check runs through a TLinkCheckHost whose callbacks are lambdas:
 * they note each request, hand back a prepared THttpResult and collect the reported lines, so both
 * the order of requests and the text can be compared exactly. The file tests build a small site in
 * a temporary folder of their own, fill a TLinkList by hand and then look at what is left on disk.
 * Two tests point an XDG variable of the whole process into that folder and put the old value back
 * as their last step.
 */
#include "../../hostile_files.h"
#include "../../kept_file.h"
#include "../../test_files.h"
#include "platform/ini_file.h"
#include "platform/secret_store.h"
#include "shell/common/temp_files.h"
#include "tools/sitecheck/link_check.h"
#include "tools/sitecheck/unused_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <curl/curl.h>
#include <gtest/gtest.h>

using namespace orv;

namespace {

// Shared by the link tests: the first field and the 7 give the "/site/page.htm(7)" in the expected
// lines.
const TMsgInfo kInfo{QStringLiteral("/site/page.htm"), QStringLiteral("/site/x.gif"), 7};

TEST(LinkCheckLines, EachResultReadsAsItsLine)
{
    EXPECT_EQ(WebLinkLine(kInfo, 301, QStringLiteral("http://a.test/"), QStringLiteral("Moved Permanently")),
              QStringLiteral("3~/site/page.htm(7): 301 - http://a.test/ - (Moved Permanently)"));
    EXPECT_EQ(LocalLinkLine(kInfo, QStringLiteral("/site/x.gif")),
              QStringLiteral("3~/site/page.htm(7): 404 - /site/x.gif - (File Not Found)"));
    // An abort belongs to the document as a whole, so this line takes no TMsgInfo and carries no
    // line number.
    EXPECT_EQ(AbortedLine(QStringLiteral("/site/page.htm")), QStringLiteral("3~/site/page.htm: * LINK CHECK ABORTED *"));
}

// No test looks a name up: the failures come as libcurl reports them.
TEST(LinkCheckLines, AFailedRequestNamesWhyInItsReason)
{
    // Builds a request that ended without an answer; Done and Status are left as constructed, so
    // only the curl code, the abort flag and the error text can lead to the reason.
    const auto failed = [](int code, bool aborted, const char *error) {
        THttpResult r;
        r.CurlCode = code;
        r.Aborted = aborted;
        r.Error = QString::fromLatin1(error);
        return r;
    };
    // Both resolve codes give the same fixed text whatever libcurl wrote, and an abort has a fixed
    // text although its error is empty. The refused connection has no text of its own, so
    // libcurl's words come through unchanged.
    const struct {
        THttpResult result;
        const char *reason;
    } cases[] = {
        {failed(CURLE_COULDNT_RESOLVE_HOST, false, "Couldn't resolve host name"), "can't resolve hostname to IP address"},
        {failed(CURLE_COULDNT_RESOLVE_PROXY, false, "Couldn't resolve proxy name"), "can't resolve hostname to IP address"},
        {failed(CURLE_ABORTED_BY_CALLBACK, true, ""), "Connection aborted on request"},
        {failed(CURLE_COULDNT_CONNECT, false, "Couldn't connect to server"), "Couldn't connect to server"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HeadFailureReason(c.result), QLatin1String(c.reason)) << c.result.CurlCode;

    // Through the check: a 404 line, never a box; a cancelled run asks nothing more.
    TLinkList links;
    // Two links are needed: with only one, a check that ignored the cancel would look the same.
    links.Add(QStringLiteral("http://a.test/"), kInfo);
    links.Add(QStringLiteral("http://b.test/"), kInfo);
    QStringList lines, asked;
    bool cancelled = false;
    TLinkCheckHost host;
    host.Head = [&](const QString &url) {
        asked << url;
        // The cancel comes while the first request is under way. That request's failure is still
        // reported, and b.test is never asked.
        cancelled = true;
        // The error text is empty on purpose: the reason in the expected line can then come only
        // from the curl code.
        return failed(CURLE_COULDNT_RESOLVE_HOST, false, "");
    };
    host.Report = [&](const TMsgInfo &, const QString &line) { lines << line; };
    host.Cancelled = [&] { return cancelled; };
    const TLinkCheckOutcome outcome = CheckLinks(links, host);
    EXPECT_EQ(lines, QStringList{QStringLiteral(
                         "3~/site/page.htm(7): 404 - http://a.test/ - (can't resolve hostname to IP address)")});
    EXPECT_EQ(asked, QStringList{QStringLiteral("http://a.test/")});
    EXPECT_TRUE(outcome.Cancelled);
    // The one address asked gave no answer, so it does not count as reached.
    EXPECT_EQ(outcome.Reached, 0);
}

// Only web addresses are asked for; any other scheme passes without a line.
TEST(LinkCheckLines, OnlyHttpAddressesAreAskedFor)
{
    QStringList asked, lines;
    TLinkCheckHost host;
    // Every request succeeds here, so asked alone tells which links were sent out. StatusGet stays
    // unset because a 200 to HEAD calls for no GET.
    host.Head = [&](const QString &url) {
        asked << url;
        THttpResult ok;
        ok.Done = true;
        ok.Status = 200;
        return ok;
    };
    host.Report = [&](const TMsgInfo &, const QString &line) { lines << line; };
    // The upper case HTTPS shows that the scheme is matched without regard to case, while the
    // address is passed on as the page wrote it. CheckLink returns true for the skipped schemes
    // too, not just for the two that were answered.
    for (const char *link : {"mailto:a@b.test", "ftp://a.test/f", "javascript:void(0)", "tel:123", "data:,x",
                             "HTTPS://a.test/", "http://a.test/"})
        EXPECT_TRUE(CheckLink(kInfo, QLatin1String(link), host)) << link;
    EXPECT_EQ(asked, (QStringList{QStringLiteral("HTTPS://a.test/"), QStringLiteral("http://a.test/")}));
    EXPECT_TRUE(lines.isEmpty());
}

// What a server says to a request of the check, for the tables below.
THttpResult answer(long status)
{
    // A finished request. Any status but 200 gets the literal text "Reason", which is why the
    // expected lines below end in "(Reason)".
    THttpResult r;
    r.Done = true;
    r.Status = status;
    r.Reason = status == 200 ? QStringLiteral("OK") : QStringLiteral("Reason");
    return r;
}

// The counterpart of answer for a request that libcurl gave up: no status is set, and the error
// text is what the reported line shows in brackets.
THttpResult failure(int curlCode, const char *error)
{
    THttpResult r;
    r.CurlCode = curlCode;
    r.Error = QString::fromLatin1(error);
    return r;
}

// Each request the check sends, "HEAD url" or "GET url", with the answers
// given per request in turn; the line reported, if any.
struct TAsked {
    QStringList Requests, Lines;
};

// Runs CheckLink once against scripted answers and returns what was asked and reported. The caller
// compares Requests as well as Lines, since a superfluous request need not change the line.
TAsked check(const TMsgInfo &info, const QString &link, const std::vector<THttpResult> &answers)
{
    TAsked asked;
    size_t next = 0;
    // HEAD and GET draw from one sequence, so the second answer serves the second request
    // whichever method it uses. Once the answers are used up a 200 is given: an unexpected extra
    // request then shows up in Requests instead of reading past the vector.
    const auto reply = [&](const char *method, const QString &url) {
        asked.Requests << QLatin1String(method) + u' ' + url;
        return next < answers.size() ? answers[next++] : answer(200);
    };
    TLinkCheckHost host;
    host.Head = [&](const QString &url) { return reply("HEAD", url); };
    host.StatusGet = [&](const QString &url) { return reply("GET", url); };
    host.Report = [&](const TMsgInfo &, const QString &line) { asked.Lines << line; };
    CheckLink(info, link, host);
    return asked;
}

// A refused method says nothing of the link: one GET follows, and its status decides.
TEST(LinkCheckRequests, AHeadRefusedAsAMethodIsAskedOnceWithGet)
{
    const QString url = QStringLiteral("http://a.test/p");
    const QString at = QStringLiteral("3~/site/page.htm(7): ");
    // For the row 405, 404 the HEAD takes the 405, the GET takes the 404, and the line reports
    // 404: the status of the refused HEAD is gone. With 405, 200 the GET succeeds and nothing is
    // reported.
    const struct {
        std::vector<THttpResult> answers;
        QStringList requests;
        QString line;
    } cases[] = {
        {{answer(405), answer(200)}, {"HEAD " + url, "GET " + url}, {}},
        {{answer(501), answer(200)}, {"HEAD " + url, "GET " + url}, {}},
        {{answer(405), answer(404)}, {"HEAD " + url, "GET " + url}, at + "404 - " + url + " - (Reason)"},
        // Asked once: a GET refused too is the answer.
        {{answer(405), answer(405)}, {"HEAD " + url, "GET " + url}, at + "405 - " + url + " - (Reason)"},
        {{answer(405), failure(CURLE_COULDNT_CONNECT, "Couldn't connect to server")},
         {"HEAD " + url, "GET " + url},
         at + "404 - " + url + " - (Couldn't connect to server)"},
        // Any other status, or no answer, is the HEAD's own.
        {{answer(404)}, {"HEAD " + url}, at + "404 - " + url + " - (Reason)"},
        {{answer(403)}, {"HEAD " + url}, at + "403 - " + url + " - (Reason)"},
        {{answer(500)}, {"HEAD " + url}, at + "500 - " + url + " - (Reason)"},
    };
    for (const auto &c : cases) {
        const TAsked asked = check(kInfo, url, c.answers);
        EXPECT_EQ(asked.Requests, c.requests) << c.answers.front().Status;
        // An empty line in the table stands for no report at all, not for a report with empty
        // text.
        EXPECT_EQ(asked.Lines, c.line.isEmpty() ? QStringList() : QStringList{c.line}) << c.answers.front().Status;
    }
}

// A link written "//host/path" was given https: as a guess: when the TLS
// handshake fails, http: is tried; only a failed handshake does that.
TEST(LinkCheckRequests, AGuessedHttpsWhoseHandshakeFailsIsTriedWithHttp)
{
    const QString https = QStringLiteral("https://a.test/p");
    const QString http = QStringLiteral("http://a.test/p");
    // Differs from kInfo in the flag alone. The last row uses kInfo itself, so the same failed
    // handshake there ends after one request.
    TMsgInfo guessed = kInfo;
    guessed.SchemeGuessed = true;
    const QString at = QStringLiteral("3~/site/page.htm(7): ");
    // The failure that leads to the http: try. A certificate that fails verification has a
    // different curl code and must not fall back to an unencrypted request.
    const THttpResult handshake = failure(CURLE_SSL_CONNECT_ERROR, "SSL connect error");
    // In the second row three requests use up three answers: the https: HEAD fails, the http: HEAD
    // gets 405, and the http: GET gets 200, so no line is reported. When the http: try fails as
    // well, address and reason are both those of the https: request.
    const struct {
        TMsgInfo info;
        std::vector<THttpResult> answers;
        QStringList requests;
        QString line;
    } cases[] = {
        {guessed, {handshake, answer(200)}, {"HEAD " + https, "HEAD " + http}, {}},
        // The plain server refuses HEAD: its GET still decides.
        {guessed, {handshake, answer(405), answer(200)}, {"HEAD " + https, "HEAD " + http, "GET " + http}, {}},
        // Both fail: the https: line stays.
        {guessed, {handshake, answer(404)}, {"HEAD " + https, "HEAD " + http}, at + "404 - " + https + " - (SSL connect error)"},
        {guessed,
         {handshake, failure(CURLE_COULDNT_CONNECT, "Couldn't connect to server")},
         {"HEAD " + https, "HEAD " + http},
         at + "404 - " + https + " - (SSL connect error)"},
        // No second try for a refused connection, a failed certificate check, an answer.
        {guessed,
         {failure(CURLE_COULDNT_CONNECT, "Couldn't connect to server")},
         {"HEAD " + https},
         at + "404 - " + https + " - (Couldn't connect to server)"},
        {guessed,
         {failure(CURLE_PEER_FAILED_VERIFICATION, "SSL peer certificate or SSH remote key was not OK")},
         {"HEAD " + https},
         at + "404 - " + https + " - (SSL peer certificate or SSH remote key was not OK)"},
        {guessed, {answer(404)}, {"HEAD " + https}, at + "404 - " + https + " - (Reason)"},
        // A page that wrote https: itself meant it.
        {kInfo, {handshake}, {"HEAD " + https}, at + "404 - " + https + " - (SSL connect error)"},
    };
    for (const auto &c : cases) {
        // The link already carries https: in the guessed rows too; only the flag in the info tells
        // the check that the page did not write it.
        const TAsked asked = check(c.info, https, c.answers);
        EXPECT_EQ(asked.Requests, c.requests) << c.requests.join(u',').toStdString();
        EXPECT_EQ(asked.Lines, c.line.isEmpty() ? QStringList() : QStringList{c.line}) << c.line.toStdString();
    }
}

// A link of 100,000 characters shows its first 200 and "…"; a pair of
// surrogates at the cut stays whole.
TEST(LinkCheckLines, ALongLinkIsShownCutAt200Characters)
{
    const QString head = QStringLiteral("http://a.test/");
    // The link is 14 + 100,000 characters long; the line must show the 14, then 186 times "a",
    // then the ellipsis.
    const QString link = head + QString(100000, u'a');
    const QString shown = link.left(200) + QChar(0x2026);
    EXPECT_EQ(WebLinkLine(kInfo, 404, link, QStringLiteral("Not Found")),
              "3~/site/page.htm(7): 404 - " + shown + " - (Not Found)");
    // "/site/" takes 6 of the 200 characters, which leaves 194 for the name.
    EXPECT_EQ(LocalLinkLine(kInfo, "/site/" + QString(100000, u'b')),
              "3~/site/page.htm(7): 404 - " + ("/site/" + QString(194, u'b')) + QChar(0x2026) + " - (File Not Found)");
    // Exactly 200 characters, 14 + 186: nothing is cut, so no ellipsis may appear.
    const QString exact = head + QString(200 - head.size(), u'a');
    EXPECT_EQ(WebLinkLine(kInfo, 404, exact, QStringLiteral("x")), "3~/site/page.htm(7): 404 - " + exact + " - (x)");
    // The high surrogate is character 200 and the low one character 201, so a cut at 200 would
    // leave half a pair. The cut moves back to 199 and the whole pair is dropped.
    const QString pair = QString(199, u'a') + QChar(0xD83D) + QChar(0xDE00) + QStringLiteral("tail");
    EXPECT_EQ(LocalLinkLine(kInfo, pair), "3~/site/page.htm(7): 404 - " + QString(199, u'a') + QChar(0x2026) +
                                              " - (File Not Found)");
}

// The temporary folder holds the settings file and also serves as the configuration folder while
// the test runs.
class ProxySettings : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString file() const { return dir.filePath(QStringLiteral("settings.ini")); }
};

TEST_F(ProxySettings, ThePortMustBeANumberAndTheSealedPasswordOpens)
{
    const QByteArray oldHome = qgetenv("XDG_CONFIG_HOME");
    // This has to come before ProtectSecret, so that sealing here and opening in
    // ReadLinkCheckProxy see the same configuration folder, and not the one of the user who runs
    // the tests.
    qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
    const QString sealed = ProtectSecret(QStringLiteral("pw"));
    ASSERT_TRUE(IsProtectedSecret(sealed));
    // An empty host means no proxy: its port "x" is not held against it, and 80 comes out. With a
    // host the port must be a number in range: 70000 exceeds 65535 and fails, while the blanks
    // around 3128 are dropped. In the last row the password alone makes the reading fail, though
    // host and port are good.
    const struct {
        QString host, port, password;
        bool ok;
        QString wantHost, wantPassword;
        int wantPort;
    } cases[] = {
        {"", "x", "", true, "", "", 80},
        {"proxy.test", "", "plain", false, "", "", 0},
        {"proxy.test", "8o8o", "plain", false, "", "", 0},
        {"proxy.test", "70000", "plain", false, "", "", 0},
        {"proxy.test", " 3128 ", "plain", true, "proxy.test", "plain", 3128},
        {"proxy.test", "8080", sealed, true, "proxy.test", "pw", 8080},
        {"proxy.test", "8080", "sodium:AAAA", false, "", "", 0},
    };
    for (const auto &c : cases) {
        // Each row writes to the same file, and writes all three keys, so no value of an earlier
        // row is left to be read.
        TIniFile ini(file());
        ini.WriteString(QStringLiteral("proxy"), QStringLiteral("proxyhost"), c.host);
        ini.WriteString(QStringLiteral("proxy"), QStringLiteral("proxyport"), c.port);
        ini.WriteString(QStringLiteral("proxy"), QStringLiteral("proxypw"), c.password);
        THttpProxy proxy;
        QString message;
        EXPECT_EQ(ReadLinkCheckProxy(ini, proxy, message), c.ok) << c.host.toStdString() << c.port.toStdString();
        // The message is filled exactly when the reading fails, so a caller can show it without a
        // further test.
        EXPECT_EQ(message.isEmpty(), c.ok) << message.toStdString();
        // The wanted values of the failing rows are only fillers; what proxy holds after a failure
        // is not checked.
        if (c.ok) {
            EXPECT_EQ(proxy.Host, c.wantHost);
            EXPECT_EQ(proxy.Port, c.wantPort);
            EXPECT_EQ(proxy.Password, c.wantPassword);
        }
    }
    qputenv("XDG_CONFIG_HOME", oldHome);
}

class UnusedFiles : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Makes the missing folders first, as writing a file does not create them. The content
    // defaults to one byte for tests in which only the name matters.
    QString put(const QString &name, const QByteArray &bytes = "x")
    {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        WriteFile(path, bytes);
        return path;
    }
    // Only forms the path; the file need not exist, which the links to missing files rely on.
    QString at(const QString &name) const { return dir.filePath(name); }
};

// robots.txt, favicon.ico, dot files, folders and the documents themselves are never unused.
TEST_F(UnusedFiles, OnlyFilesNoLinkOrDocumentNamesAreListed)
{
    const QString page = put(QStringLiteral("site/page.htm"));
    put(QStringLiteral("site/a.gif"));
    put(QStringLiteral("site/robots.txt"));
    put(QStringLiteral("site/Favicon.ICO"));
    put(QStringLiteral("site/.hidden"));
    put(QStringLiteral("site/sub/deep.gif"));
    put(QStringLiteral("other/elsewhere.gif"));
    TLinkList links;
    links.Add(page, TMsgInfo{page, QString(), 0});
    // Written in capitals while the file on disk is a.gif: the names are compared without regard
    // to case, so a.gif counts as used.
    links.Add(at(QStringLiteral("site/A.GIF")), TMsgInfo{page, at(QStringLiteral("site/A.GIF")), 3});
    links.Add(QStringLiteral("http://a.test/x.gif"), TMsgInfo{page, QStringLiteral("http://a.test/x.gif"), 4});
    // Two of the files are unlinked and yet not listed: deep.gif lies in a subfolder, which is not
    // descended into, and elsewhere.gif lies in a folder that no link points to so far. The web
    // address brings in no folder.
    EXPECT_TRUE(FindUnusedFiles(links).isEmpty());

    put(QStringLiteral("site/b.gif"));
    put(QStringLiteral("site/C.gif"));
    // A missing file's folder is touched too.
    links.Add(at(QStringLiteral("other/gone.gif")), TMsgInfo{page, at(QStringLiteral("other/gone.gif")), 5});
    // Sorted by full path without regard to case: other comes before site, and b.gif before C.gif,
    // which plain character order would turn round.
    EXPECT_EQ(FindUnusedFiles(links), (QStringList{at(QStringLiteral("other/elsewhere.gif")),
                                                   at(QStringLiteral("site/b.gif")), at(QStringLiteral("site/C.gif"))}));
}

// The program's own temporary copy is no unused file; a file of the user's under
// the name the copy wanted is.
TEST_F(UnusedFiles, TheProgramsTemporaryCopiesAreLeftOut)
{
    const QString page = put(QStringLiteral("site/page.htm"));
    // Has to be there before Reserve is called, since it is what pushes the copy on to the name
    // temp-2.htm.
    const QString users = put(QStringLiteral("site/temp.htm"));
    TTempFileList ours;
    const QString copy = ours.Reserve(at(QStringLiteral("site/temp.htm")));
    ASSERT_EQ(copy, at(QStringLiteral("site/temp-2.htm")));
    TLinkList links;
    links.Add(page, TMsgInfo{page, QString(), 0});
    EXPECT_EQ(FindUnusedFiles(links, &ours), QStringList{users});
    // Once removed, a file of that name is the user's again.
    ours.DeleteAll();
    put(QStringLiteral("site/temp-2.htm"));
    // The hyphen sorts before the full stop, so temp-2.htm comes ahead of temp.htm.
    EXPECT_EQ(FindUnusedFiles(links, &ours), (QStringList{at(QStringLiteral("site/temp-2.htm")), users}));
}

TEST_F(UnusedFiles, ATakenNameAsksAndNoKeepsBothFilesWhole)
{
    // Source and target hold different text, so a file overwritten by mistake would be noticed.
    const QString source = put(QStringLiteral("site/b.gif"), "new");
    const QString target = put(QStringLiteral("dest/b.gif"), "old");
    for (bool move : {false, true}) {
        QString error;
        QStringList asked;
        EXPECT_EQ(PlaceFile(source, at(QStringLiteral("dest")), move,
                            [&](const QString &name) { asked << name; return false; }, error),
                  TPlaceResult::Declined);
        // Asked once, and with the full path of the file in the way, not just its name.
        EXPECT_EQ(asked, QStringList{target});
        EXPECT_EQ(ReadFile(source), QByteArray("new"));
        EXPECT_EQ(ReadFile(target), QByteArray("old"));
    }
    QString error;
    EXPECT_EQ(PlaceFile(source, at(QStringLiteral("dest")), false, [](const QString &) { return true; }, error),
              TPlaceResult::Placed);
    EXPECT_EQ(ReadFile(target), QByteArray("new"));
    EXPECT_EQ(ReadFile(source), QByteArray("new"));
    // A move into the folder the file is already in: source and target are one file, so removing
    // the source afterwards would lose the only copy. It fails, and the file must still be there.
    EXPECT_EQ(PlaceFile(source, at(QStringLiteral("site")), true, {}, error), TPlaceResult::Failed);
    EXPECT_TRUE(QFile::exists(source));
}

// A copy from a pipe, a link to /dev/zero or a folder fails at once with the
// reason, and the file it was to replace stays whole. A large file streams, so
// its row is not tried here.
TEST_F(UnusedFiles, ACopyOfWhatIsNoRegularFileFailsAtOnce)
{
    const QString target = put(QStringLiteral("dest/b.gif"), "old");
    for (const THostileFile &hostile : MakeHostileFiles(at(QStringLiteral("site")), QStringLiteral("b"), QString())) {
        if (hostile.Large)
            continue;
        SCOPED_TRACE(hostile.Kind);
        const QString source = at(QStringLiteral("site/b.gif"));
        QFile::remove(source);
        // Each hostile file takes the name b.gif, so that it meets the existing dest/b.gif. The
        // answer is yes, so what keeps the old text is the failure and not a refusal to replace.
        ASSERT_TRUE(QFile::rename(hostile.Name, source));
        QString error;
        EXPECT_EQ(PlaceFile(source, at(QStringLiteral("dest")), false, [](const QString &) { return true; }, error),
                  TPlaceResult::Failed);
        EXPECT_TRUE(error.contains(QLatin1String(hostile.Says))) << error.toStdString();
        EXPECT_EQ(ReadFile(target), QByteArray("old"));
        // QFile::remove does not delete a folder, so the row whose source is one needs rmdir
        // before the next row can take the name.
        if (!QFile::remove(source))
            QDir().rmdir(source);
    }
}

// A copy over a file keeps the text its other name sees.
TEST_F(UnusedFiles, ACopyOverAFileKeepsItsOtherName)
{
    const QString source = put(QStringLiteral("site/b.gif"), "new");
    QFile::setPermissions(source, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    const QString target = at(QStringLiteral("dest/b.gif"));
    QDir().mkpath(at(QStringLiteral("dest")));
    // A second hard link goes on showing the same content only if the copy writes into the
    // existing file. Putting a new file in its place would leave the other name with the old text.
    ExpectModeAndLinksKept(target, "old", [&] {
        QString error;
        EXPECT_EQ(PlaceFile(source, at(QStringLiteral("dest")), false, [](const QString &) { return true; }, error),
                  TPlaceResult::Placed);
    });
    EXPECT_EQ(ReadFile(target), QByteArray("new"));
}

// A folder that refuses the file ends with the reason; the source stays whole.
TEST_F(UnusedFiles, ARefusingFolderLeavesTheSourceWhole)
{
    const QString source = put(QStringLiteral("site/b.gif"), "data");
    for (bool move : {false, true}) {
        QString error;
        // The callback may be empty here because no name is taken. The missing folder is not
        // created on the way; it is an error for a copy and a move alike.
        EXPECT_EQ(PlaceFile(source, at(QStringLiteral("no/such/folder")), move, {}, error), TPlaceResult::Failed);
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(ReadFile(source), QByteArray("data"));
    }
}

// A move across file systems removes the source only after the whole copy.
TEST_F(UnusedFiles, AMoveAcrossFileSystemsCopiesThenRemoves)
{
    // On Linux /dev/shm is normally a memory file system of its own, so a plain rename cannot
    // reach it and the move has to copy.
    QTemporaryDir other(QStringLiteral("/dev/shm/orv_move_XXXXXX"));
    if (!other.isValid())
        GTEST_SKIP() << "no second file system at /dev/shm";
    // 3 << 20 is 3,145,728 bytes, large enough that a copy that stopped early would show in the
    // comparison.
    const QString source = put(QStringLiteral("site/big.gif"), QByteArray(3 << 20, 'z'));
    QFile::setPermissions(source, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    QString error;
    ASSERT_EQ(PlaceFile(source, other.path(), true, {}, error), TPlaceResult::Placed) << error.toStdString();
    const QString target = other.filePath(QStringLiteral("big.gif"));
    EXPECT_FALSE(QFile::exists(source));
    EXPECT_EQ(ReadFile(target), QByteArray(3 << 20, 'z'));
    // QFile::permissions also reports flags for the current user, which would upset the
    // comparison. The mask keeps the nine of owner, group and others, and the moved file must
    // still have the source's mode, 0640.
    const QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                    | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
                                    | QFile::ExeOther;
    EXPECT_EQ(QFile::permissions(target) & mode, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
}

} // namespace

namespace {

// A data folder that does not exist yet is made, so the trash never lands in the current folder.
TEST_F(UnusedFiles, TheTrashIsMadeInTheUsersDataFolder)
{
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    // None of these nested folders exists, so TrashFile has to create the whole chain and not just
    // the last part.
    const QString data = at(QStringLiteral("home/not/yet/share"));
    qputenv("XDG_DATA_HOME", data.toLocal8Bit());
    const QString file = put(QStringLiteral("site/b.gif"), "b");
    QString error;
    EXPECT_TRUE(TrashFile(file, error)) << error.toStdString();
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(ReadFile(data + QStringLiteral("/Trash/files/b.gif")), QByteArray("b"));
    // A relative path, so this looks in the folder the test runs in, where nothing may have been
    // dropped.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("files/b.gif")));
    qputenv("XDG_DATA_HOME", oldData);
}

} // namespace
