#include "aids/perl/perl_aids.h"

#include "aids/perl/perl_form.h"
#include "editor/control/syntax_editor.h"
#include "platform/file_replacement.h"
#include "platform/message_dlg.h"
#include "platform/process_runner.h"
#include "platform/text_codec.h"
#include "platform/translation.h"
#include "platform/virtual_list_box.h"
#include "platform/wait_cursor.h"
#include "shell/common/document_routines.h"
#include "shell/common/editor_entry.h"
#include "shell/common/message_lists.h"
#include "shell/common/shell_context.h"
#include "shell/common/temp_files.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QSet>
#include <QSocketNotifier>
#include <QTabBar>
#include <QTimer>

#include <optional>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace orv {

TPerlAids::TPerlAids(TShellContext &mainForm) : TDefaultWritingAids(mainForm) {}

TPerlAids::~TPerlAids()
{
    *FAlive = false;
    for (std::unique_ptr<QProcess> &process : FLingering) {
        process->disconnect();
        process->kill();
        process->waitForFinished(3000);
    }
}

int TPerlAids::LingeringRuns() const
{
    return int(FLingering.size());
}

TPerlDialogResult TPerlAids::ShowPerlDialog(bool show)
{
    if (FRunning)
        return {};
    Tperlform form(MainForm);
    if (!show) {
        FOptions = form.Options();
        FHaveOptions = true;
        return {false, FOptions.PerlPath};
    }
    const bool accepted = form.exec() == QDialog::Accepted;
    if (accepted) {
        FOptions = form.Options();
        FHaveOptions = true;
    }
    return {accepted, form.PerlPath->text()};
}

namespace {

// Where an untitled document's script and output go.
QString RunFolder(TShellContext &mainForm, const TEditorEntry &entry)
{
    if (!IsUntitled(mainForm, entry.FileName))
        return QFileInfo(entry.FileName).absolutePath();
    if (!entry.VirtualFolder.isEmpty() && QFileInfo(entry.VirtualFolder).isDir())
        return QDir(entry.VirtualFolder).absolutePath();
    const QString temp = mainForm.ConfigDir() + QStringLiteral("temp");
    QDir().mkpath(temp);
    return temp;
}

QString ScriptName(const QString &documentName)
{
    QString base = QFileInfo(documentName).completeBaseName();
    base.remove(u'<').remove(u'>');
    if (base.isEmpty())
        base = QStringLiteral("perl");
    return base + QStringLiteral(".tmp");
}

QByteArray ScriptBytes(TSyntaxEditor &editor, const QString &text)
{
    const TextEncoding encoding = editor.FileIO().Encoding;
    // UTF-16 only reads back with its mark; a UTF-8 mark stays off the "#!" line.
    const bool utf16 = encoding == TextEncoding::Utf16LE || encoding == TextEncoding::Utf16BE;
    EncodedText encoded = EncodeText(text, encoding, utf16);
    // A character the document's encoding cannot hold goes to the interpreter as UTF-8.
    if (!encoded.ok())
        encoded = EncodeText(text, TextEncoding::Utf8, false);
    return encoded.bytes;
}

} // namespace

void TPerlAids::RunPerl()
{
    if (FRunning)
        return;
    TEditorEntry *entry = MainForm.CurrentEntry();
    if (!entry || !entry->Memo)
        return;
    TPerlOptions options = FHaveOptions ? FOptions : ReadPerlOptions(MainForm.Ini());
    options.Variables = ReadPerlOptions(MainForm.Ini()).Variables;

    FRunning = true;
    const std::shared_ptr<bool> alive = FAlive;
    struct TRunningFlag {
        bool &Flag;
        std::shared_ptr<bool> Alive;
        ~TRunningFlag()
        {
            if (*Alive)
                Flag = false;
        }
    } runningFlag{FRunning, alive};

    const QPointer<TSyntaxEditor> memo = entry->Memo;
    const QString documentName = entry->FileName;
    const QString folder = RunFolder(MainForm, *entry);
    std::optional<TWaitCursor> wait(std::in_place);

    const bool viaEnvironment = options.PassedThrough != 1;
    const QString script =
        PerlScriptText(memo->Store().Text(), viaEnvironment ? PerlSetupLine(options) : QString());
    const QString scriptPath = MainForm.TempFiles().Reserve(folder + u'/' + ScriptName(documentName));
    {
        QFile file(scriptPath);
        if (scriptPath.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(ScriptBytes(*memo, script)) < 0 || !file.flush()) {
            const QString reason = scriptPath.isEmpty() ? Translate(QStringLiteral("no file can be made there"))
                                                        : file.errorString();
            wait.reset();
            MainForm.MessageDlg(TranslateFormat(QStringLiteral("Could not write \"%s\": %s"),
                                                {scriptPath.isEmpty() ? folder : scriptPath, reason}),
                                mtError, mbOK);
            if (!scriptPath.isEmpty())
                QFile::remove(scriptPath);
            return;
        }
    }

    // The output comes through a pipe of our own rather than QProcess's: once the
    // user stops waiting it is closed, so a run left behind that prints on gets a
    // broken pipe instead of being read (and dropped) for as long as it runs.
    int pipeEnds[2] = {-1, -1};
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        pipeEnds[0] = pipeEnds[1] = -1;
    struct TPipeEnd {
        int Fd;
        ~TPipeEnd()
        {
            if (Fd >= 0)
                ::close(Fd);
        }
    } readEnd{pipeEnds[0]}, writeEnd{pipeEnds[1]};
    if (readEnd.Fd >= 0)
        ::fcntl(readEnd.Fd, F_SETFL, ::fcntl(readEnd.Fd, F_GETFL) | O_NONBLOCK);

    auto process = std::make_unique<QProcess>();
    // A bare name is looked up here, in PATH's absolute folders only: QProcess's
    // own search would take a "perl" from the working folder.
    process->setProgram(options.PerlPath.contains(u'/') ? options.PerlPath : FindOnPath(options.PerlPath));
    process->setArguments(PerlArguments(options, scriptPath));
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    if (writeEnd.Fd >= 0) {
        const int fd = writeEnd.Fd;
        // In the child, before the interpreter starts: standard output and error on the pipe.
        process->setChildProcessModifier([fd] {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
        });
    }
    // Read all the time, so a script that prints much never blocks on a full pipe;
    // past the cap the output is read and dropped, never kept.
    TPerlOutputBuffer bytes;
    bool ended = false;
    QProcess *p = process.get();
    const auto take = [&bytes, &readEnd] {
        if (readEnd.Fd < 0)
            return;
        char chunk[65536];
        for (;;) {
            const ssize_t n = ::read(readEnd.Fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return;
            const qsizetype room = bytes.Room();
            if (room > 0)
                bytes.Append(QByteArray(chunk, qMin<qsizetype>(room + 1, n)));
            else
                bytes.Dropped();
        }
    };
    std::optional<QSocketNotifier> reader;
    if (readEnd.Fd >= 0) {
        reader.emplace(readEnd.Fd, QSocketNotifier::Read);
        QObject::connect(&*reader, &QSocketNotifier::activated, p, take);
    }
    QObject::connect(p, &QProcess::finished, p, [&ended] { ended = true; });
    QObject::connect(p, &QProcess::errorOccurred, p, [&ended](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            ended = true;
    });
    p->start(QIODevice::ReadOnly);
    // Only the child writes to the pipe, so it ends when the child's copies close.
    if (writeEnd.Fd >= 0) {
        ::close(writeEnd.Fd);
        writeEnd.Fd = -1;
    }

    while (!ended) {
        QEventLoop loop;
        QTimer step;
        step.setSingleShot(true);
        QObject::connect(&step, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(p, &QProcess::finished, &loop, &QEventLoop::quit);
        QObject::connect(p, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
        step.start(WaitStepMs);
        loop.exec();
        if (!*alive)
            return;
        if (ended)
            break;
        wait.reset();
        const int answer = MainForm.MessageDlg(
            Translate(QStringLiteral("Perl did not return after 10 seconds. Wait another 10 seconds?")),
            mtConfirmation, mbYesNo);
        if (!*alive)
            return;
        wait.emplace();
        if (ended || answer != mrYes)
            break;
    }
    take();
    reader.reset();
    // What the pipe holds was read; a run left behind gets no reader from here on.
    ::close(readEnd.Fd);
    readEnd.Fd = -1;
    if (!ended)
        linger(std::move(process));
    QFile::remove(scriptPath);

    QString output = CleanPerlOutput(DecodePerlOutput(bytes.Bytes()));
    if (bytes.Cut()) {
        if (!output.endsWith(u'\n'))
            output += u'\n';
        output += PerlOutputCutLine();
    }
    const bool aborted = IsPerlAbort(output);
    if (aborted)
        output = MapScriptName(output, scriptPath, documentName);
    wait.reset();
    deliver(output, aborted, documentName, folder, options, memo);
}

void TPerlAids::linger(std::unique_ptr<QProcess> process)
{
    // The run goes on unwatched, its output no longer read; it ends with the
    // module if it has not ended before.
    QProcess *p = process.get();
    p->disconnect();
    FLingering.push_back(std::move(process));
    // Once it ends it leaves the list, and goes after the signal that said so.
    QObject::connect(p, &QProcess::finished, p, [this, p] {
        for (auto it = FLingering.begin(); it != FLingering.end(); ++it) {
            if (it->get() == p) {
                it->release();
                FLingering.erase(it);
                break;
            }
        }
        p->deleteLater();
    });
}

void TPerlAids::deliver(const QString &output, bool aborted, const QString &documentName, const QString &folder,
                        const TPerlOptions &options, const QPointer<TSyntaxEditor> &memo)
{
    if (options.RedirectTo == ptMessages || (options.AbortRedirect && aborted)) {
        ClearMessages(MainForm, mkPerlMessages);
        QList<int> lines;
        const QStringList messages = PerlMessageLines(output, documentName, &lines);
        // One mark per line of the document, however many messages name it.
        QSet<int> marked;
        for (const int line : std::as_const(lines))
            if (line >= 1 && !marked.contains(line)) {
                marked.insert(line);
                MarkErrorLine(MainForm, line, documentName);
            }
        MainForm.MessageLists().AddMarkers(messages, mkPerlMessages);
        MainForm.LowerPC().setCurrentIndex(mkPerlMessages);
        MainForm.LowerPCChange();
        MainForm.RestoreHorizontalSplitter();
        // A closed document is not opened again for the jump.
        if (aborted && !messages.isEmpty() && memo) {
            MainForm.Messages().SetItemIndex(0);
            JumpToMessageLine(MainForm, messages.first(), mkPerlMessages);
        }
        return;
    }

    const QString outFile = folder + QStringLiteral("/perlout.htm");
    const EncodedText encoded = EncodeText(output, TextEncoding::Utf8, false);
    TReplaceFailure failure;
    if (!ReplaceFileBytes(outFile, encoded.bytes, failure)) {
        const QString reason = failure.Cause().isEmpty() ? failure.SystemText : failure.Cause();
        MainForm.MessageDlg(TranslateFormat(QStringLiteral("Could not write \"%s\": %s"), {outFile, reason}), mtError,
                            mbOK);
        return;
    }
    switch (options.RedirectTo) {
    case ptNewDocument: OpenFile(MainForm, outFile, false, false, false); break;
    case ptInternalBrowser: MainForm.ShowInInternalBrowser(outFile, true); break;
    case ptNetscape: MainForm.ShowInDdeBrowser(outFile, QStringLiteral("Netscape"), true); break;
    case ptExplorer: MainForm.ShowInInternetExplorer(outFile, true); break;
    case ptOpera: MainForm.ShowInDdeBrowser(outFile, QStringLiteral("Opera"), true); break;
    default: break;
    }
}

} // namespace orv
