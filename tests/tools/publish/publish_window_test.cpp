/*
 * Drives the publishing window of TPublishTools through its widgets and checks what reaches the
 * session files, the file list, the two logs and the served folder. The fixture points the
 * configuration at a temporary folder, gives a fake shell context three small documents and
 * answers the window's message boxes, so a test only sets fields and clicks. A run works by
 * events: a test clicks Start, spins the event loop until idle() holds or a signal has come, and
 * only then reads Memo1, the trace, and Memo2, the process log. Servers, roots, options and box
 * answers must be in place before that click, and a session file before the window first opens.
 */
#include "../../shell/fake_shell_context.h"
#include "../../shell/modal_answer.h"
#include "shell/common/project_tree.h"
#include "platform/secret_store.h"
#include "tests/ftp_test_server.h"
#include "tests/hostile_files.h"
#include "tests/test_files.h"
#include "tools/publish/publish_window.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <deque>

#include <sys/stat.h>

using namespace orv;
using namespace orv::testing;

namespace {

// Server certificates made with openssl: "self-signed"; from an authority of
// the test's own (its certificate in "ca.pem"): "leaf" for 127.0.0.1 alone,
// "chain" the same followed by the authority's, "other-name" and "expired".
// Each NAME gives NAME.pem (what the server sends) and NAME.key.
class TOpensslCertificates {
public:
    // The folder must be fresh and outlive the object: keys, requests and certificates are all
    // written there, and QFile::copy does not replace a file that exists.
    explicit TOpensslCertificates(const QString &folder) : FFolder(folder)
    {
        // The names a certificate is valid for go in through extension files, because "openssl
        // x509 -req" does not by itself take over extensions from a request.
        const QString ip = path(QStringLiteral("ip.ext")), dns = path(QStringLiteral("dns.ext"));
        WriteFile(ip, "subjectAltName=IP:127.0.0.1\n");
        WriteFile(dns, "subjectAltName=DNS:other.invalid\n");
        // The authority comes first, since issued() signs with its key and certificate. The &&
        // chain stops at the first openssl call that fails, so FMade is true only when all the
        // certificates were made.
        FMade = openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=Orvane test authority",
                         "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign",
                         "-keyout", Key("ca"), "-out", Pem("ca")}) &&
                openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1",
                         "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", Key("self-signed"), "-out",
                         Pem("self-signed")}) &&
                issued("leaf", "/CN=127.0.0.1", ip, "2") && issued("other-name", "/CN=other.invalid", dns, "2") &&
                issued("expired", "/CN=127.0.0.1", ip, "-1");
        // The server's own certificate must come first in the file and its issuer after it, which
        // is the order TLS sends them in. The key that belongs to the file is therefore the
        // leaf's, copied below under the name "chain".
        WriteFile(Pem("chain"), ReadFile(Pem("leaf")) + ReadFile(Pem("ca")));
        QFile::copy(Key("leaf"), Key("chain"));
    }
    // To be asserted before a path is used: Pem() and Key() only build names and do not look
    // whether the files exist.
    bool Made() const { return FMade; }
    QString Pem(const QString &name) const { return path(name + QStringLiteral(".pem")); }
    QString Key(const QString &name) const { return path(name + QStringLiteral(".key")); }

private:
    QString path(const QString &name) const { return FFolder + u'/' + name; }
    // Runs one openssl command to its end. The result is false when the program cannot be started,
    // takes longer than 60 seconds, crashes or returns a nonzero code. Its error output goes to
    // the test's own, so a failed Made() can be explained from the test log, while normal output
    // is dropped.
    static bool openssl(const QStringList &args)
    {
        QProcess run;
        run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        run.setStandardOutputFile(QProcess::nullDevice());
        run.start(QStringLiteral("openssl"), args);
        return run.waitForFinished(60000) && run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0;
    }
    // Issued by the authority for days (-1: expired since yesterday).
    bool issued(const QString &name, const QString &subject, const QString &extensions, const QString &days) const
    {
        const QString request = path(name + QStringLiteral(".csr"));
        // Two steps: a new key with a signing request, then the authority's signature on that
        // request. Its subject comes from the request, its alternative names from the extensions
        // file. The serial number file is created by the first certificate signed and used again
        // by the following ones.
        return openssl({"req", "-new", "-newkey", "rsa:2048", "-nodes", "-subj", subject, "-keyout", Key(name), "-out",
                        request}) &&
               openssl({"x509", "-req", "-in", request, "-CA", Pem("ca"), "-CAkey", Key("ca"), "-CAcreateserial",
                        "-days", days, "-extfile", extensions, "-out", Pem(name)});
    }

    QString FFolder;
    bool FMade = false;
};

// Each test gets its own configuration folder, shell context and window. The window is not opened
// by SetUp, so a test can first write session files or settings that are read when it opens.
class PublishWindow : public ::testing::Test {
protected:
    // The old value of XDG_CONFIG_HOME is kept before it is replaced, so that settings looked up
    // through it land in the temporary folder and not in the user's own. The documents are linked
    // on purpose: page.htm leads to b.htm by a link and to a.gif by an image, and it ends its line
    // with CR LF where b.htm uses a bare LF, which the tests of the transfer mode rely on.
    void SetUp() override
    {
        FOldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
        page = context.Put(QStringLiteral("page.htm"), "<img src=\"a.gif\"><a href=\"b.htm\">b</a>\r\n");
        context.Put(QStringLiteral("a.gif"), "GIF89a");
        context.Put(QStringLiteral("b.htm"), "<p>b</p>\n");
    }
    // A variable that was not set before comes back set but empty, which the XDG rules treat like
    // an unset one.
    void TearDown() override { qputenv("XDG_CONFIG_HOME", FOldConfig); }
    // Opens the window when tools holds none, which is so at first and again after it was really
    // closed. A window that is only hidden is returned as it is, neither shown nor reloaded; tests
    // that want the session read again call ShowPublishWindow themselves.
    TPublishform &window()
    {
        if (!tools.Window())
            tools.ShowPublishWindow(1);
        return *tools.Window();
    }
    // The file names in the order of the list. A top-level node carries the local path and its
    // child the remote one, so only the top level is read, and the folder, which differs from run
    // to run, is cut off.
    QStringList fileNodes()
    {
        QStringList files;
        for (int i = 0; i < window().TreeView1->topLevelItemCount(); ++i)
            files << QFileInfo(window().TreeView1->topLevelItem(i)->text(0)).fileName();
        return files;
    }
    QString sessions() { return context.ConfigDir() + QStringLiteral("sessions/"); }
    // The window set up for the server, with only the file in its list, put under "\www".
    TPublishform &ready(const TFtpTestServer &server, const QString &file, const QString &password = "secret")
    {
        TPublishform &w = window();
        // Emptied first because ready() may be called again on the same window, as the test of
        // "Disconnect" does with a second file.
        w.TreeView1->clear();
        w.FTPServer->setText(QStringLiteral("127.0.0.1"));
        w.Port->setText(QString::number(server.Port()));
        w.Username->setText(QStringLiteral("user"));
        w.Password->setText(password);
        w.noconfirm->setChecked(true);
        // Both roots are set before the file is added, because its remote path is worked out from
        // them then: with the local root at the file's folder, page.htm becomes \www\page.htm.
        // Level 0 keeps linked files out, so exactly one node is expected.
        w.Localroot->setText(QFileInfo(file).path());
        w.Remoteroot->setText(QStringLiteral("\\www"));
        w.Level->setValue(0);
        w.AddPublishFile(file);
        EXPECT_EQ(w.TreeView1->topLevelItemCount(), 1);
        return w;
    }
    static QStringList lines(const QListWidget &list)
    {
        QStringList texts;
        for (int i = 0; i < list.count(); ++i)
            texts << list.item(i)->text();
        return texts;
    }
    // Running() alone would not show that the buttons have been switched back, so both are asked.
    // Qt reports a widget in a hidden window as not visible, so this never holds while the window
    // is hidden; a test that closes the window during a run has to wait on Running() instead.
    static bool idle(TPublishform &w)
    {
        return !w.Run().Running() && w.Start->isVisible() && !w.Button2->isVisible() && w.Button1->isEnabled();
    }

    // The order of these members matters: they are destroyed from the last to the first, so tools,
    // which works on context, goes before context, and the configuration folder goes last.
    QTemporaryDir home;
    TFakeShellContext context;
    TPublishTools tools{context};
    QString page;
    // The window's own questions (the certificate, publishing unencrypted) are
    // real boxes: each is noted with its default button's caption and answered
    // from boxAnswers, else Yes.
    QStringList boxes, boxDefaults;
    std::deque<int> boxAnswers;
    std::function<void(QMessageBox &)> onBox; // runs first, with the box up
    // The button is found by its orvModalResult property and not by its caption, so answers are
    // given as mr values. With boxAnswers = {mrNo} the first box gets No and the next one, the
    // queue being empty, gets Yes. Text and default button are noted before the click, as the
    // click ends the box.
    TModalAnswer<QMessageBox> boxAnswer{[this](QMessageBox &box) {
        if (onBox)
            onBox(box);
        boxes << box.text();
        boxDefaults << (box.defaultButton() ? box.defaultButton()->text() : QString());
        int wanted = mrYes;
        if (!boxAnswers.empty()) {
            wanted = boxAnswers.front();
            boxAnswers.pop_front();
        }
        for (QAbstractButton *button : box.buttons())
            if (button->property("orvModalResult").toInt() == wanted) {
                button->click();
                return;
            }
    }};

private:
    QByteArray FOldConfig;
};

TEST_F(PublishWindow, WithoutSessionsClosingWritesSessionOne)
{
    // No session file exists yet, so the window begins one called Session1 with port 21. The first
    // close only hides the window, and the file is read from disk at that point; Button1 at the
    // end closes it for good, which PublishFormOpen() then reports.
    window();
    EXPECT_TRUE(context.PublishFormOpen());
    EXPECT_EQ(window().Session->count(), 1);
    EXPECT_EQ(window().Session->currentText(), QStringLiteral("Session1"));
    EXPECT_EQ(window().Port->text(), QStringLiteral("21"));
    window().FTPServer->setText(QStringLiteral("ftp.example.org"));
    window().Password->setText(QStringLiteral("open sesame"));
    window().close();
    EXPECT_TRUE(context.PublishFormOpen()) << "the close box only hides";
    QFile f(sessions() + QStringLiteral("Session1.ini"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.contains("ftpserver=ftp.example.org"));
    // The raw bytes are searched, since the password does come back when the window is shown
    // again: it is stored, but not as it was typed.
    EXPECT_FALSE(bytes.contains("open sesame"));
    EXPECT_EQ(context.Ini().ReadString(QStringLiteral("publish"), QStringLiteral("lastsession"), QString()),
              QStringLiteral("Session1"));
    EXPECT_TRUE(context.Ini().SectionExists(QStringLiteral("PublishPlacement")));

    // Shown again: the session comes back, password included.
    tools.ShowPublishWindow(1);
    EXPECT_EQ(window().FTPServer->text(), QStringLiteral("ftp.example.org"));
    EXPECT_EQ(window().Password->text(), QStringLiteral("open sesame"));
    window().Button1->click();
    EXPECT_FALSE(context.PublishFormOpen());
}

// Escape closes the window as the close box does: what was typed is saved.
TEST_F(PublishWindow, EscapeSavesTheSessionAsTheCloseBoxDoes)
{
    TPublishform &w = window();
    w.show();
    QTest::mouseClick(w.FTPServer, Qt::LeftButton);
    // With everything selected, the typed text replaces what the field held instead of being added
    // to it.
    w.FTPServer->selectAll();
    QTest::keyClicks(w.FTPServer, QStringLiteral("ftp.typed.example"));
    QTest::keyClick(w.FTPServer, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(ReadFile(sessions() + QStringLiteral("Session1.ini")).contains("ftpserver=ftp.typed.example"));
    EXPECT_EQ(context.Ini().ReadString(QStringLiteral("publish"), QStringLiteral("lastsession"), QString()),
              QStringLiteral("Session1"));
}

// A session file that is no settings file is set aside as it is, with one
// message; the session starts anew in a clean file.
TEST_F(PublishWindow, ADamagedSessionFileIsRenamedNotRewritten)
{
    // Two million bytes from a linear congruential generator with a fixed start, so each run tests
    // the same data. The unsigned arithmetic wraps at 32 bits by definition, and the top byte is
    // taken because the low bits of such a generator repeat quickly. The first step gives x =
    // 3554416254, whose top byte is 0xD3.
    QByteArray junk(2000000, '\0');
    quint32 x = 12345;
    for (char &c : junk) {
        x = x * 1103515245u + 12345u;
        c = char(x >> 24);
    }
    QDir().mkpath(sessions());
    WriteFile(sessions() + QStringLiteral("Session1.ini"), junk);
    TPublishform &w = window();
    ASSERT_EQ(context.Dialogs.size(), 1);
    EXPECT_TRUE(context.Dialogs[0].contains(QStringLiteral("could not be read as a session"))) << context.Dialogs[0].toStdString();
    EXPECT_EQ(ReadFile(sessions() + QStringLiteral("Session1.ini.bad")), junk);
    EXPECT_TRUE(w.FTPServer->text().isEmpty());
    // Closing writes the session again. That must go to a new Session1.ini and leave the renamed
    // file alone, without a second message, which is why the count of dialogs and the junk are
    // compared once more.
    w.close();
    EXPECT_EQ(context.Dialogs.size(), 1);
    EXPECT_EQ(ReadFile(sessions() + QStringLiteral("Session1.ini.bad")), junk);
    const QByteArray fresh = ReadFile(sessions() + QStringLiteral("Session1.ini"));
    EXPECT_TRUE(fresh.startsWith("[main]")) << fresh.left(80).toStdString();
    EXPECT_LT(fresh.size(), 1000);
    // A session file, damaged lines and all, is read as before; an empty one too.
    EXPECT_TRUE(ReadsAsSession("; note\r\n[Main]\r\nftpserver=x\r\n\x01\x02garbage\r\n"));
    // Comments and blank lines alone pass, whereas a key before any section header does not, and
    // neither does a header name inside binary data. The length is passed for the binary case
    // because the data holds NUL bytes, at which a plain string would end.
    EXPECT_TRUE(ReadsAsSession("\r\n; note\n"));
    EXPECT_FALSE(ReadsAsSession(QByteArray("\x7f\x01ELF\0\0[main", 12)));
    EXPECT_FALSE(ReadsAsSession("ftpserver=x\n"));
}

// Over TLS with a self-signed certificate: the question names the session and
// the fingerprint; Yes publishes and keeps the key in the session file, and the
// next run asks nothing.
TEST_F(PublishWindow, TrustingACertificateKeepsItsKeyInTheSession)
{
    QTemporaryDir root, certs;
    QDir(root.path()).mkpath(QStringLiteral("www"));
    const TTestCertificates made(certs.path());
    ASSERT_TRUE(made.Made());
    TFtpServerOptions options;
    options.TlsPem = made.Path(QStringLiteral("self-signed"));
    TFtpTestServer server(root.path(), options);
    TPublishform &w = ready(server, page);
    // The page is published twice to the same server; with this choice the second run replaces the
    // file without asking about it.
    w.Overwrite->button(1)->setChecked(true);
    context.Dialogs.clear();
    // The status while the question is up.
    QString status;
    // The status has to be caught from inside the box's handler: once the box is answered the run
    // goes on and the text changes.
    onBox = [&](QMessageBox &) { status = w.Status->text(); };
    w.Start->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return idle(w); }, 60000));
    EXPECT_TRUE(context.Dialogs.isEmpty()) << context.Dialogs.join('\n').toStdString();
    ASSERT_EQ(boxes.size(), 1) << lines(*w.Memo2).join('\n').toStdString();
    const QString question = boxes[0];
    EXPECT_EQ(boxDefaults[0], "&No");
    EXPECT_EQ(status, "Connecting to 127.0.0.1...");
    EXPECT_TRUE(question.startsWith(QStringLiteral("The server's certificate is self-signed.\n\nSubject: CN = 127.0.0.1\n"
                                                   "Issuer: CN = 127.0.0.1\nValid from ")))
        << question.toStdString();
    EXPECT_TRUE(question.contains(QStringLiteral("Public-key fingerprint: sha256//"))) << question.toStdString();
    EXPECT_TRUE(question.endsWith(QStringLiteral("Trust this certificate for the publishing session \"Session1\"?")));
    EXPECT_EQ(ReadFile(root.path() + QStringLiteral("/www/page.htm")),
              QByteArray("<img src=\"a.gif\"><a href=\"b.htm\">b</a>\r\n"));
    // Takes what follows the label up to the end of its line: from "fingerprint: sha256//abc=" and
    // a line break it keeps "sha256//abc=". The session file must hold this very text, so the key
    // the user was shown is the key that is kept.
    const QString key = question.section(QStringLiteral("fingerprint: "), 1).section(QLatin1Char('\n'), 0, 0);
    EXPECT_TRUE(key.startsWith(QStringLiteral("sha256//")));
    const QByteArray file = ReadFile(sessions() + QStringLiteral("Session1.ini"));
    EXPECT_TRUE(file.contains("pinnedkey=" + key.toLatin1())) << file.toStdString();
    EXPECT_FALSE(file.contains("secret"));
    EXPECT_FALSE(lines(*w.Memo1).join('\n').contains("secret"));
    EXPECT_TRUE(lines(*w.Memo1).contains(QStringLiteral("< AUTH TLS")));

    context.Dialogs.clear();
    // A question in the second run would be answered Yes and the upload would still succeed, so
    // the empty list of boxes is what proves that the kept key was used.
    boxes.clear();
    w.Start->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return idle(w); }, 60000));
    EXPECT_TRUE(context.Dialogs.isEmpty()) << context.Dialogs.join('\n').toStdString();
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_TRUE(lines(*w.Memo2).contains(QStringLiteral("\"/www/page.htm\" successfully published (overwritten).")))
        << lines(*w.Memo2).join('\n').toStdString();
}

// vsftpd with each certificate: the question names each cause once, in
// its own line, above the certificate's subject and issuer.
TEST_F(PublishWindow, TheCertificateQuestionNamesEachCauseOnce)
{
    ORV_NEED_VSFTPD();
    QTemporaryDir certs;
    const TOpensslCertificates made(certs.path());
    ASSERT_TRUE(made.Made());
    const QString authority = QStringLiteral("The server's certificate was not issued by an authority this system trusts.");
    const QString otherName = QStringLiteral("The server's certificate was issued for another name.");
    const struct Case {
        const char *name, *pem;
        bool trustAuthority; // the client's store: the test's authority, else the system's
        QStringList reasons;
        const char *subject, *issuer;
    } cases[] = {
        {"self-signed", "self-signed", false, {"The server's certificate is self-signed."}, "127.0.0.1", "127.0.0.1"},
        {"own authority, with its certificate", "chain", false, {authority}, "127.0.0.1", "Orvane test authority"},
        {"own authority, the leaf alone", "leaf", false, {authority}, "127.0.0.1", "Orvane test authority"},
        {"another name", "other-name", true, {otherName}, "other.invalid", "Orvane test authority"},
        {"another name, own authority", "other-name", false, {authority, otherName}, "other.invalid",
         "Orvane test authority"},
        {"expired", "expired", true, {"The server's certificate has expired."}, "127.0.0.1", "Orvane test authority"},
    };
    // The same window serves all cases, so each round sets again whatever the round before may
    // have left: the port of the new server, the trusted authority, the noted boxes and the
    // answer.
    for (const Case &c : cases) {
        QTemporaryDir root, folder;
        TVsftpdOptions options;
        options.CertChain = made.Pem(QString::fromLatin1(c.pem));
        options.Key = made.Key(QString::fromLatin1(c.pem));
        TVsftpdServer server(root.path(), folder.path(), options);
        ASSERT_TRUE(server.Up()) << c.name;
        TPublishform &w = window();
        w.FTPServer->setText(QStringLiteral("127.0.0.1"));
        w.Port->setText(QString::number(server.Port()));
        w.Username->setText(QStringLiteral("anonymous"));
        w.Password->setText(QStringLiteral("guest"));
        w.noconfirm->setChecked(true);
        // An empty value goes back to the system's store. Without it the test's authority would
        // still be trusted in the cases after "another name", and "own authority" would not appear
        // among the reasons.
        w.Ftp.CaFile = c.trustAuthority ? made.Pem(QStringLiteral("ca")) : QString();
        if (!w.TreeView1->topLevelItemCount())
            w.AddPublishFile(page);
        boxes.clear();
        // Always No: a Yes would keep the certificate's key in Session1, and the rounds that
        // follow would no longer start from a session without a pinned key.
        boxAnswers = {mrNo};
        context.Dialogs.clear();
        w.Start->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return idle(w); }, 60000)) << c.name;
        ASSERT_EQ(boxes.size(), 1) << c.name << lines(*w.Memo2).join('\n').toStdString();
        // Blank lines divide the question into three parts: the reasons, the certificate's details
        // and the question itself. For "another name, own authority" the first part must be
        // exactly the two reasons on two lines, so a cause that is repeated or missing fails the
        // comparison.
        const QStringList parts = boxes[0].split(QStringLiteral("\n\n"));
        ASSERT_EQ(parts.size(), 3) << boxes[0].toStdString();
        EXPECT_EQ(parts[0].toStdString(), c.reasons.join(u'\n').toStdString()) << c.name;
        EXPECT_TRUE(parts[1].startsWith(QStringLiteral("Subject: CN = %1\nIssuer: CN = %2\nValid from ")
                                            .arg(QString::fromLatin1(c.subject), QString::fromLatin1(c.issuer))))
            << c.name << "\n" << parts[1].toStdString();
        EXPECT_TRUE(context.Dialogs.isEmpty()) << context.Dialogs.join('\n').toStdString();
        // The certificate is judged before the login, so after No neither the user name nor the
        // password may have gone out.
        EXPECT_FALSE(lines(*w.Memo1).join('\n').contains(QStringLiteral("< USER"))) << c.name;
    }
}

TEST_F(PublishWindow, AnUnknownLastSessionSelectsNothingAndUsesDotIni)
{
    // Written before the window opens, because that is when the last session is looked up. There
    // is no file for this name, so the box selects nothing, and closing the window saves under an
    // empty session name, which leaves just ".ini".
    context.Ini().WriteString(QStringLiteral("publish"), QStringLiteral("lastsession"), QStringLiteral("Nope"));
    window();
    EXPECT_EQ(window().Session->currentIndex(), -1);
    window().close();
    EXPECT_TRUE(QFileInfo::exists(sessions() + QStringLiteral(".ini")));
}

TEST_F(PublishWindow, LoadingASessionRunsNoHandlers)
{
    QDir().mkpath(sessions());
    QFile f(sessions() + QStringLiteral("Flat.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The values are picked to expose a handler that runs while loading. The user's click on an
    // overwrite choice can uncheck dirlist, so if setting overwrite=0 ran that handler, the tick
    // from donodirs=1 would be lost. The stored password cannot be decoded: the field stays empty
    // and the status line says so, but the rest of the session still loads.
    f.write("[main]\noverwrite=0\ndonodirs=1\npassword=sodium:AAAAAAAA\n");
    f.close();
    context.Ini().WriteString(QStringLiteral("publish"), QStringLiteral("lastsession"), QStringLiteral("Flat"));
    window();
    EXPECT_TRUE(window().dirlist->isChecked());
    EXPECT_EQ(window().Password->text(), QString());
    ASSERT_FALSE(context.Status.isEmpty());
    EXPECT_TRUE(context.Status.last().contains(QStringLiteral("password")));
    // The user's choice other than "Overwrite" unchecks it.
    window().Overwrite->button(2)->click();
    EXPECT_FALSE(window().dirlist->isChecked());
}

TEST_F(PublishWindow, NewRefusesNamesThatLeaveTheFolder)
{
    window();
    QStringList answers{QStringLiteral("a/b"), QStringLiteral(".."), QString(), QStringLiteral("Session1"),
                        QStringLiteral("Site")};
    // One click on New asks five times, because each refused name brings a message and then the
    // question again. The first four answers are refused, the last of them as a name already
    // taken, which gives four messages for five inputs; "Site" ends the loop.
    TModalAnswer<QInputDialog> answer([&](QInputDialog &dialog) {
        dialog.setTextValue(answers.takeFirst());
        dialog.accept();
    });
    window().NewButton->click();
    EXPECT_EQ(answer.Count, 5);
    ASSERT_EQ(context.Dialogs.size(), 4);
    EXPECT_EQ(context.Dialogs.last(), QStringLiteral("A session with this name already exists."));
    EXPECT_EQ(window().Session->currentText(), QStringLiteral("Site"));
    EXPECT_TRUE(QFileInfo::exists(sessions() + QStringLiteral("Site.ini")));
    EXPECT_TRUE(QFileInfo::exists(sessions() + QStringLiteral("Session1.ini")));
    // Looks at the folder above the sessions: a name such as "a/b" or ".." that had been used as a
    // path could have left something there.
    const QStringList made = QDir(context.ConfigDir()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    EXPECT_EQ(made, QStringList{QStringLiteral("sessions")});

    // Switching away and back keeps each session's settings.
    window().FTPServer->setText(QStringLiteral("site.example"));
    // QComboBox sends activated() only for a choice made by the user, not for setCurrentIndex(),
    // so the test sends it itself to have the window save the old session and load the new one.
    window().Session->setCurrentIndex(window().Session->findText(QStringLiteral("Session1")));
    emit window().Session->activated(window().Session->currentIndex());
    EXPECT_EQ(window().FTPServer->text(), QString());
    window().Session->setCurrentIndex(window().Session->findText(QStringLiteral("Site")));
    emit window().Session->activated(window().Session->currentIndex());
    EXPECT_EQ(window().FTPServer->text(), QStringLiteral("site.example"));
}

// Choosing another session by keys maps every listed file from it, as a window
// opened on it would: the page goes to that session's remote root on the server.
TEST_F(PublishWindow, ChoosingAnotherSessionMapsTheListFromIt)
{
    ORV_NEED_VSFTPD();
    QTemporaryDir root, folder;
    TVsftpdServer server(root.path(), folder.path());
    ASSERT_TRUE(server.Up());
    const QString site = context.FDir.path() + QStringLiteral("/site");
    QDir().mkpath(site);
    const QString links = site + QStringLiteral("/links.html");
    WriteFile(links, "<p>links</p>\n");
    QDir().mkpath(sessions());
    const QString login = QStringLiteral("ftpserver=127.0.0.1\nport=%1\nusername=anonymous\npassword=guest\n"
                                           "noconfirm=1\n")
                                .arg(server.Port());
    // The two sessions differ only in what shapes the list: Bare has no roots and one transfer
    // type, Site has a local root, a remote root and the other type. The login is the same, so a
    // wrong result can only come from the mapping.
    WriteFile(sessions() + QStringLiteral("Bare.ini"), ("[main]\n" + login + "transfertype=1\n").toUtf8());
    WriteFile(sessions() + QStringLiteral("Site.ini"),
              ("[main]\n" + login + "transfertype=2\nlocalroot=" + site + "\nremoteroot=win1\n").toUtf8());
    context.Ini().WriteString(QStringLiteral("publish"), QStringLiteral("lastsession"), QStringLiteral("Bare"));
    TPublishform &w = window();
    // The server's own certificate is made the trusted one, so no certificate question comes up in
    // this run.
    w.Ftp.CaFile = server.CertFile();
    w.show();
    ASSERT_EQ(w.Session->currentText(), QStringLiteral("Bare"));
    w.Level->setValue(0);
    w.AddPublishFile(links);
    ASSERT_EQ(w.TreeView1->topLevelItemCount(), 1);
    QTreeWidgetItem *remote = w.TreeView1->topLevelItem(0)->child(0);
    // Without a local root the whole local path is used: its leading slash is dropped and the
    // others become backslashes, so /tmp/site/links.html would give tmp\site\links.html.
    EXPECT_EQ(remote->text(0), QString(links).mid(1).replace(u'/', u'\\'));
    EXPECT_EQ(remote->data(0, kPublishStateRole).toInt(), kTransferBinary);
    EXPECT_FALSE(w.Button3->isEnabled());

    w.Session->setFocus();
    // A key press counts as the user's choice and so sends activated(), which setCurrentIndex()
    // would not.
    QTest::keyClick(w.Session, Qt::Key_Down);
    ASSERT_EQ(w.Session->currentText(), QStringLiteral("Site"));
    EXPECT_EQ(w.Localroot->text(), site);
    // The node found before the switch is read again, so the list must be updated in place and not
    // built anew. The file is links.html below Site's local root, and win1 is put in front of it.
    EXPECT_EQ(remote->text(0), QStringLiteral("win1\\links.html"));
    EXPECT_EQ(remote->data(0, kPublishStateRole).toInt(), kTransferAscii);
    EXPECT_TRUE(w.Button3->isEnabled());

    w.Start->setFocus();
    QTest::keyClick(w.Start, Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return idle(w); }, 60000));
    // vsftpd's initial directory is the folder it serves.
    EXPECT_TRUE(lines(*w.Memo2).contains(u'"' + root.path() + QStringLiteral("/win1/links.html\" successfully published.")))
        << lines(*w.Memo2).join('\n').toStdString() << lines(*w.Memo1).join('\n').toStdString();
    // The 13 bytes of the local file end in a bare LF; Site's text mode sends it as CR LF, so 14
    // bytes arrive. The listing after it shows that nothing was also created under the path Bare
    // would have used.
    EXPECT_EQ(ReadFile(root.path() + QStringLiteral("/win1/links.html")), QByteArray("<p>links</p>\r\n"));
    EXPECT_EQ(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"win1"});
}

TEST_F(PublishWindow, FilesAreAddedOnceWithTheirLinksByLevel)
{
    TPublishform &w = window();
    EXPECT_TRUE(fileNodes().isEmpty()) << "no document open for the command to add";
    w.AddPublishFile(context.File(QStringLiteral("missing.htm")));
    EXPECT_EQ(w.TreeView1->topLevelItemCount(), 0);
    w.AddPublishFile(page);
    // Another spelling of the path of a listed file, which must be recognised as the same file.
    w.AddPublishFile(context.FDir.path() + QStringLiteral("/./page.htm"));
    EXPECT_EQ(fileNodes(), QStringList{QStringLiteral("page.htm")});
    // Adding a listed file again does not double it, but its links are followed with the settings
    // of the moment: level 1 brings in b.htm, and ticking images then brings in a.gif.
    w.Level->setValue(1);
    w.AddPublishFile(page);
    EXPECT_EQ(fileNodes(), (QStringList{QStringLiteral("b.htm"), QStringLiteral("page.htm")}));
    w.images->setChecked(true);
    w.AddPublishFile(page);
    EXPECT_EQ(fileNodes(), (QStringList{QStringLiteral("a.gif"), QStringLiteral("b.htm"), QStringLiteral("page.htm")}));
    // Two names that differ in case are two files here.
    const QString upper = context.Put(QStringLiteral("Page.htm"), "x");
    w.AddPublishFile(upper);
    EXPECT_EQ(w.TreeView1->topLevelItemCount(), 4);
}

TEST_F(PublishWindow, NodesShowStateRemotePathAndTransferMode)
{
    TPublishform &w = window();
    w.TreeView1->clear();
    w.Localroot->setText(context.FDir.path());
    w.Remoteroot->setText(QStringLiteral("/www"));
    w.Level->setValue(1);
    w.images->setChecked(true);
    w.AddPublishFile(page);
    ASSERT_EQ(w.TreeView1->topLevelItemCount(), 3);
    // The rows stand in the order of the list, which is sorted by name. The modes follow the
    // documents of SetUp: page.htm with its CR LF gets 1, while b.htm with a bare LF and the image
    // get 2.
    const struct {
        const char *name, *remote;
        int mode;
    } expected[] = {{"a.gif", "\\www\\a.gif", 2}, {"b.htm", "\\www\\b.htm", 2}, {"page.htm", "\\www\\page.htm", 1}};
    for (int i = 0; i < 3; ++i) {
        QTreeWidgetItem *node = w.TreeView1->topLevelItem(i);
        EXPECT_EQ(node->data(0, kPublishStateRole).toInt(), kPublishFileFound);
        ASSERT_EQ(node->childCount(), 1);
        EXPECT_EQ(node->child(0)->text(0), QString::fromUtf8(expected[i].remote));
        EXPECT_EQ(node->child(0)->data(0, kPublishStateRole).toInt(), expected[i].mode) << expected[i].name;
        EXPECT_TRUE(node->isExpanded());
    }
    // A double-click switches the mode; "Refresh" computes it anew.
    emit w.TreeView1->itemDoubleClicked(w.TreeView1->topLevelItem(2)->child(0), 0);
    EXPECT_EQ(w.TreeView1->topLevelItem(2)->child(0)->data(0, kPublishStateRole).toInt(), 2);
    // Removing the file from the disk changes nothing in the list by itself; the node turns to
    // missing only with the refresh below.
    QFile::remove(context.File(QStringLiteral("b.htm")));
    EXPECT_FALSE(w.Button3->isEnabled());
    // Button3 is enabled only while a setting has changed since the list was last computed. The
    // click on dirlist makes it available, and it also drops the folders from the remote path:
    // \www\page.htm becomes page.htm. The refresh also undoes the double-click, so the mode is 1
    // again.
    w.dirlist->click();
    EXPECT_TRUE(w.Button3->isEnabled());
    w.Button3->click();
    EXPECT_FALSE(w.Button3->isEnabled());
    EXPECT_EQ(w.TreeView1->topLevelItem(1)->data(0, kPublishStateRole).toInt(), kPublishFileMissing);
    EXPECT_EQ(w.TreeView1->topLevelItem(2)->child(0)->text(0), QStringLiteral("page.htm"));
    EXPECT_EQ(w.TreeView1->topLevelItem(2)->child(0)->data(0, kPublishStateRole).toInt(), 1);

    // The guess of the local root from the list.
    w.Localroot->setText(QString());
    w.LocalrootButton->click();
    EXPECT_EQ(w.Localroot->text(), context.FDir.path() + u'/');

    // The remote node is selected, not the file itself: removing it has to take the whole file
    // out. As that was the last entry, the selection moves to the one now last.
    w.TreeView1->setCurrentItem(w.TreeView1->topLevelItem(2)->child(0));
    w.Button6->click();
    EXPECT_EQ(fileNodes(), (QStringList{QStringLiteral("a.gif"), QStringLiteral("b.htm")}));
    EXPECT_EQ(w.TreeView1->currentItem(), w.TreeView1->topLevelItem(1));
}

// Tasks › Publish reads a session's password with the key: a pipe in the
// key's place is refused at once, is still there after the close, and the
// stored password waits for the key to come back.
TEST_F(PublishWindow, AKeyFileThatIsAPipeIsRefusedAtOnceAndKept)
{
    // Closing stores this password with the key, so there is a key file for the next step to put
    // aside.
    window().Password->setText(QStringLiteral("open sesame"));
    window().close();
    const QString keyFile = SecretKeyFile();
    const QByteArray key = QFile::encodeName(keyFile);
    // The key is moved and not deleted, since only the same key can read the stored password again
    // at the end.
    ASSERT_TRUE(QFile::rename(keyFile, keyFile + QStringLiteral(".away")));
    // Opening a pipe for reading normally blocks until someone opens it for writing. Nobody does
    // here, so code that simply opened the key file would hang the test.
    ASSERT_EQ(::mkfifo(key.constData(), 0600), 0);

    tools.ShowPublishWindow(1);
    EXPECT_TRUE(window().Password->text().isEmpty());
    EXPECT_TRUE(lines(*window().Memo2).join('\n').contains(QStringLiteral("cannot be read here")));
    window().close();
    tools.ShowPublishWindow(1);
    // A new password cannot be stored without the key. The attempt must be reported and must leave
    // the stored one as it was, which the last line of the test confirms by getting "open sesame"
    // back.
    window().Password->setText(QStringLiteral("another"));
    window().close();
    EXPECT_TRUE(context.Status.join('\n').contains(QStringLiteral("The password was not saved: The key file")))
        << context.Status.join('\n').toStdString();
    struct stat st {};
    // lstat looks at the entry itself and does not open it. It must still be a pipe, so no new key
    // was written in its place, which would have made the stored password unreadable.
    ASSERT_EQ(::lstat(key.constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    ASSERT_TRUE(QFile::remove(keyFile));
    ASSERT_TRUE(QFile::rename(keyFile + QStringLiteral(".away"), keyFile));
    tools.ShowPublishWindow(1);
    EXPECT_EQ(window().Password->text(), QStringLiteral("open sesame"));
}

// In the automatic mode each page's icon comes from its head alone: a 100 MB
// current page costs no more than that, and Refresh sends a page that became a
// pipe or a link to /dev/zero as it is, unread.
TEST_F(PublishWindow, TheAutomaticModeReadsOnlyEachPagesHead)
{
    const QString big = context.Put(QStringLiteral("big.htm"), "<p>\n</p>\n");
    // The file grows to 104857600 bytes by zeros after its first lines, so the line end that
    // decides the mode still stands in the head.
    ASSERT_TRUE(QFile::resize(big, qint64(100) << 20));
    const QString other = context.Put(QStringLiteral("other.htm"), "<p>\r\n");
    context.AddUntitled().FileName = big; // its text is the editor's

    // Measured as a difference, because the counter keeps running. The limit is 1 MiB, 1048576
    // bytes, far below the 100 MiB that reading the page in full would add, yet with room for the
    // window's other files.
    qint64 before = BytesReadSoFar();
    tools.ShowPublishWindow(1);
    TPublishform &w = window();
    EXPECT_LT(BytesReadSoFar() - before, qint64(1) << 20);
    w.Level->setValue(0);
    w.AddPublishFile(other);
    ASSERT_EQ(fileNodes(), (QStringList{QStringLiteral("big.htm"), QStringLiteral("other.htm")}));
    EXPECT_EQ(w.TreeView1->topLevelItem(0)->child(0)->data(0, kPublishStateRole).toInt(), 2);
    EXPECT_EQ(w.TreeView1->topLevelItem(1)->child(0)->data(0, kPublishStateRole).toInt(), 1);

    // The name must be free before mkfifo and link can take it. Each replacement punishes reading
    // in its own way: a pipe without a writer blocks, and /dev/zero never comes to an end.
    ASSERT_TRUE(QFile::remove(big));
    ASSERT_EQ(::mkfifo(QFile::encodeName(big).constData(), 0600), 0);
    ASSERT_TRUE(QFile::remove(other));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), other));
    // Enables Refresh, which otherwise stays disabled, and a click on a disabled button does
    // nothing.
    w.dirlist->click();
    before = BytesReadSoFar();
    w.Button3->click();
    EXPECT_LT(BytesReadSoFar() - before, qint64(1) << 20);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(w.TreeView1->topLevelItem(i)->data(0, kPublishStateRole).toInt(), kPublishFileMissing);
        EXPECT_EQ(w.TreeView1->topLevelItem(i)->child(0)->data(0, kPublishStateRole).toInt(), 2);
    }
}

TEST_F(PublishWindow, DropsFromTheShellTheInfoListAndTheProjectTree)
{
    TPublishform &w = window();
    w.TreeView1->clear();
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(context.File(QStringLiteral("a.gif"))),
                   QUrl::fromLocalFile(context.File(QStringLiteral("b.htm")))});
    // The drop handler is called directly with the data a drag would carry, so no mouse movement
    // has to be simulated.
    w.TreeView1->OnDropped(files);
    EXPECT_EQ(fileNodes(), (QStringList{QStringLiteral("a.gif"), QStringLiteral("b.htm")}));

    TProjectTreeView &project = context.projecttree();
    auto *root = new QTreeWidgetItem(&project, {QStringLiteral("0;Site")});
    auto *group = new QTreeWidgetItem(root, {QStringLiteral("Pages")});
    new QTreeWidgetItem(group, {page});
    project.setCurrentItem(group);
    QMimeData fromProject;
    // Dragged project entries come in a format of their own and not as URLs, so this takes another
    // branch of the drop than the files above.
    fromProject.setData(QString::fromLatin1(kProjectFilesMimeType), EncodeProjectFiles({page}));
    w.TreeView1->OnDropped(fromProject);
    EXPECT_EQ(fileNodes(), (QStringList{QStringLiteral("a.gif"), QStringLiteral("b.htm"), QStringLiteral("page.htm")}));

    // A backslash is an ordinary character in a file name here but separates folders in the remote
    // paths, where this name would read as slash.htm in a folder "back". The file is refused with
    // a message that names it, and the list keeps its three entries.
    const QString odd = context.Put(QStringLiteral("back\\slash.htm"), "x");
    QMimeData oddFile;
    oddFile.setUrls({QUrl::fromLocalFile(odd)});
    w.TreeView1->OnDropped(oddFile);
    EXPECT_EQ(w.TreeView1->topLevelItemCount(), 3);
    ASSERT_FALSE(context.Dialogs.isEmpty());
    EXPECT_TRUE(context.Dialogs.last().contains(odd));
}

// A run from the window: the logs' lines and colours, the whole trace copied,
// the buttons while it runs and afterwards; a refused upload's red line.
TEST_F(PublishWindow, PublishLogsAndColoursItsRun)
{
    QTemporaryDir root;
    QDir(root.path()).mkpath(QStringLiteral("www"));
    TFtpServerOptions options;
    options.Password = QStringLiteral("abcd");
    TFtpTestServer server(root.path(), options);
    TPublishform &w = ready(server, page, QStringLiteral("abcd"));
    w.Start->click();
    // Checked right after the click, without waiting: the run goes on by events, so the click
    // returns while it is still under way, with the buttons already switched and the log page in
    // front.
    EXPECT_FALSE(w.Start->isVisible());
    EXPECT_TRUE(w.Button2->isVisible());
    EXPECT_FALSE(w.Button1->isEnabled());
    EXPECT_FALSE(w.PageControl1->isTabEnabled(0));
    EXPECT_EQ(w.PageControl1->currentWidget(), w.TabSheet3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return idle(w); }, 60000));
    EXPECT_TRUE(w.PageControl1->isTabEnabled(0));
    EXPECT_TRUE(lines(*w.Memo2).contains(QStringLiteral("\"/www/page.htm\" successfully published.")))
        << lines(*w.Memo2).join('\n').toStdString();
    EXPECT_EQ(ReadFile(root.path() + QStringLiteral("/www/page.htm")),
              QByteArray("<img src=\"a.gif\"><a href=\"b.htm\">b</a>\r\n"));
    const QStringList trace = lines(*w.Memo1);
    const qsizetype pass = trace.indexOf(QStringLiteral("< PASS ****"));
    ASSERT_GE(pass, 0) << trace.join('\n').toStdString();
    const qsizetype reply = trace.indexOf(QStringLiteral("> 230 Login successful."));
    ASSERT_GE(reply, 0);
    // In the trace, what was sent and what was received have different colours. The lines are
    // found by their text first, since their row depends on how the conversation went.
    EXPECT_EQ(w.Memo1->item(int(pass))->foreground().color(), QColor(0, 128, 128));
    EXPECT_EQ(w.Memo1->item(int(reply))->foreground().color(), QColor(0, 0, 128));
    EXPECT_EQ(w.Memo2->item(0)->foreground().color(), QColor(Qt::black));
    EXPECT_EQ(w.Status->text(), QStringLiteral("Disconnected"));

    // Only one row is current, yet both key combinations must copy the whole trace. The clipboard
    // is emptied before each, so the second cannot pass on what the first one left.
    w.Memo1->setCurrentRow(3);
    for (const QKeyCombination keys : {QKeyCombination(Qt::ControlModifier, Qt::Key_C),
                                       QKeyCombination(Qt::ControlModifier, Qt::Key_Insert)}) {
        QApplication::clipboard()->clear();
        QTest::keyClick(w.Memo1, keys.key(), keys.keyboardModifiers());
        EXPECT_EQ(QApplication::clipboard()->text(), trace.join('\n'));
    }

    // A read-only server refuses the upload.
    QTemporaryDir readOnlyRoot;
    QDir(readOnlyRoot.path()).mkpath(QStringLiteral("www"));
    TFtpServerOptions readOnly;
    readOnly.Perm = QStringLiteral("elr");
    TFtpTestServer refusing(readOnlyRoot.path(), readOnly);
    // Only the server and the password change: the list still holds the page from the first run,
    // so the same upload is now tried where it will be refused.
    w.Port->setText(QString::number(refusing.Port()));
    w.Password->setText(QStringLiteral("secret"));
    context.Dialogs.clear();
    w.Start->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return idle(w); }, 60000));
    const QStringList process = lines(*w.Memo2);
    const qsizetype refused = process.indexOf(QStringLiteral("*** \"/www/page.htm\" could not be created. ***"));
    ASSERT_GE(refused, 0) << process.join('\n').toStdString();
    EXPECT_EQ(w.Memo2->item(int(refused))->foreground().color(), QColor(Qt::red));
    ASSERT_EQ(context.Dialogs.size(), 1);
    EXPECT_TRUE(context.Dialogs[0].startsWith(QStringLiteral("/www/page.htm could not be created.\n\nThe server replied: 550 ")))
        << context.Dialogs[0].toStdString();
}

// The close box during an upload hides the window; the file is logged only
// once the server has confirmed it.
TEST_F(PublishWindow, TheCloseBoxDuringAnUploadOnlyHides)
{
    QTemporaryDir root;
    TFtpTestServer server(root.path());
    // Large enough that the upload is still going when the window is closed.
    const QString big = context.Put(QStringLiteral("big.bin"), QByteArray(50 * 1024 * 1024, 'b'));
    TPublishform &w = ready(server, big);
    qint64 sizeWhenLogged = -1;
    bool confirmedWhenLogged = false;
    QObject::connect(&w.Run(), &TPublishRun::ProcessLine, [&](const QString &line) {
        if (!line.contains(QLatin1String("successfully published")))
            return;
        // Both facts are taken at the moment the line is logged. Looked at after the run they
        // would hold in any case and would not show that the line waited for the server's 226
        // reply.
        sizeWhenLogged = QFileInfo(root.path() + QStringLiteral("/www/big.bin")).size();
        confirmedWhenLogged = lines(*w.Memo1).contains(QStringLiteral("> 226 Transfer complete."));
    });
    w.Start->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return lines(*w.Memo1).contains(QStringLiteral("< STOR big.bin")); }, 60000));
    w.close();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(context.PublishFormOpen());
    // idle() cannot be used here, as it needs a visible window.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.Run().Running(); }, 120000));
    EXPECT_EQ(sizeWhenLogged, 50 * 1024 * 1024);
    EXPECT_TRUE(confirmedWhenLogged);
}

// "Disconnect" ends a stalled upload a second later; a run started at once after
// the quit lives on past the second the quit armed.
TEST_F(PublishWindow, DisconnectEndsARunAndTheNextOneSurvivesTheTimer)
{
    QTemporaryDir root;
    TFtpServerOptions slow;
    // At 100 KB a second the 4 MiB file would take about 41 seconds: 4194304 / 102400. The wait
    // after "Disconnect" is 30 seconds, so becoming idle within it shows that the run was cut
    // short and did not simply finish.
    slow.ReadLimit = 100 * 1024;
    TFtpTestServer server(root.path(), slow);
    const QString big = context.Put(QStringLiteral("big.bin"), QByteArray(4 * 1024 * 1024, 'b'));
    TPublishform &w = ready(server, big);
    w.Start->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return lines(*w.Memo1).contains(QStringLiteral("< STOR big.bin")); }, 60000));
    w.Button2->click();
    EXPECT_EQ(w.Run().PublishState(), QStringLiteral("quit"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return idle(w); }, 30000))
        << (lines(*w.Memo2) + lines(*w.Memo1)).join('\n').toStdString();
    EXPECT_EQ(lines(*w.Memo2).filter(QStringLiteral("successfully")).size(), 0);
    EXPECT_FALSE(QApplication::overrideCursor());

    // 150 KB at 100 KB/s: longer than the second the last quit armed.
    const QString small = context.Put(QStringLiteral("small.bin"), QByteArray(150 * 1024, 's'));
    // Called without any pause after the first run has ended, so that a timer left over from the
    // quit would still fall into the new upload. It would cut the file off before its 1.5 seconds
    // are over, and the line looked for below would be absent.
    ready(server, small);
    // Set up before the click, so that the signal cannot be missed.
    QSignalSpy idled(&w.Run(), &TPublishRun::Idle);
    w.Start->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return idled.count() > 0; }, 60000));
    EXPECT_TRUE(lines(*w.Memo2).contains(QStringLiteral("\"/www/small.bin\" successfully published.")))
        << lines(*w.Memo2).join('\n').toStdString();
}

// A server without TLS: the question, with No as its default; No sends no
// password; Yes publishes and is kept in the session file, so the next
// publish asks nothing.
TEST_F(PublishWindow, PublishingUnencryptedIsAskedOncePerSession)
{
    QTemporaryDir root;
    QDir(root.path()).mkpath(QStringLiteral("www"));
    TFtpServerOptions options;
    options.Password = QStringLiteral("pw-window-Secret");
    TFtpTestServer server(root.path(), options);
    TPublishform &w = ready(server, page, QStringLiteral("pw-window-Secret"));
    w.Overwrite->button(1)->setChecked(true);
    // One answer for the first run only; the second run finds the queue empty and so gets Yes.
    boxAnswers = {mrNo};
    w.Start->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return idle(w); }, 60000));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0], QStringLiteral("The server \"127.0.0.1\" does not offer encryption: the password and the files "
                                       "will cross the network in the clear. Publish without encryption?"));
    EXPECT_EQ(boxDefaults[0], QStringLiteral("&No"));
    EXPECT_FALSE(lines(*w.Memo1).join('\n').contains(QStringLiteral("< USER")));
    EXPECT_FALSE(QFileInfo::exists(root.path() + QStringLiteral("/www/page.htm")));

    w.Start->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return idle(w); }, 60000));
    // Asked again: a No is not kept in the session, only a Yes is.
    EXPECT_EQ(boxes.size(), 2);
    EXPECT_EQ(ReadFile(root.path() + QStringLiteral("/www/page.htm")),
              QByteArray("<img src=\"a.gif\"><a href=\"b.htm\">b</a>\r\n"));
    EXPECT_TRUE(ReadFile(sessions() + QStringLiteral("Session1.ini")).contains("plainok=1"));

    w.Start->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return idle(w); }, 60000));
    // The count stays at two, so the agreement read from the session was enough. The log must also
    // show the file as overwritten, which proves that this run did publish and did not just end
    // without a question.
    EXPECT_EQ(boxes.size(), 2);
    EXPECT_TRUE(lines(*w.Memo2).contains(QStringLiteral("\"/www/page.htm\" successfully published (overwritten).")))
        << lines(*w.Memo2).join('\n').toStdString();
    EXPECT_FALSE(lines(*w.Memo1).join('\n').contains(QStringLiteral("pw-window-Secret")));
}

} // namespace
