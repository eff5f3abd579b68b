#include "tools/find/find_in_files.h"

#include "editor/control/syntax_editor.h"
#include "editor/text/text_file_io.h"
#include "platform/file_names.h"
#include "platform/folder_lister.h"
#include "platform/ini_file.h"
#include "platform/message_dlg.h"
#include "platform/whole_file.h"
#include "platform/write_failure.h"
#include "platform/translation.h"
#include "shell/common/css_editor_bridge.h"
#include "shell/common/document_routines.h"
#include "shell/common/editor_entry.h"
#include "shell/common/file_types.h"
#include "shell/common/message_lists.h"
#include "editor/search/regexp_engine.h"
#include "shell/common/shell_context.h"
#include "shell/common/tag_commands.h"
#include "shell/common/tag_text.h"
#include "tools/find/stored_text_search.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {

namespace {

// Between two pumps at least this long, so that many hits do not cost many repaints.
constexpr qint64 PumpIntervalMs = 50;

QString sentence(const QString &fileName, const char *text)
{
    return QStringLiteral("2~") + fileName + Translate(QString::fromLatin1(text));
}

// A hit's text read again for the list, which keeps only the start of a long
// one: from the open document when the file is open, else from the file.
TMessageList::TReadBack hitReadBack(TShellContext &host)
{
    return [&host](const QString &fileName, int line, int columnA, int columnB) -> QString {
        const int tab = FindOpenDocument(host, fileName);
        TEditorEntry *entry = tab >= 0 ? host.TabEntry(tab) : nullptr;
        if (!entry || !entry->Memo)
            return HitTextInFile(fileName, line, columnA, columnB);
        TCustomSyntaxEditor &editor = *entry->Memo;
        const TTextStore &store = editor.Store();
        const qint64 start = LineStartOffset(editor, line);
        // The line as far as the row after the hit's: the hit's row ends before.
        const qint64 end = std::min(store.CharCount(), start + qint64(columnB) + 2 * 2048);
        QString text = store.Text(start, end);
        if (const qsizetype cr = text.indexOf(QChar(CR)); cr >= 0)
            text.truncate(cr + 1);
        return HitTextInLine(text, columnA, columnB);
    };
}

// Closed files read and searched ahead of the one the run is at, enough per
// worker that the workers go on while the run adds a file of many hits; more
// workers than this add more memory than speed.
constexpr int FilesAheadPerWorker = 16;
constexpr int MaxWorkers = 4;

// Saves written at a time, and those waiting for a saver, with the bytes they
// hold: a saver mostly waits for the disk, and many waits overlap.
constexpr int SaverThreads = 8;
constexpr std::size_t MaxSaving = 32;
constexpr qsizetype MaxSavingBytes = qsizetype(64) << 20;

// The line of a file that could not be read or written, with the cause when known.
QString ioErrorLine(const QString &fileName, const QString &cause)
{
    QString line = sentence(fileName, ": I/O Error while opening file");
    if (!cause.trimmed().isEmpty())
        line += QStringLiteral(": ") + cause.trimmed();
    return line;
}

QString systemCause(int error)
{
    const QString cause = WriteFailureCause(error, QString::fromLocal8Bit(std::strerror(error)));
    return cause.isEmpty() ? cause : cause.left(1).toLower() + cause.mid(1);
}

// Why a file could not be read, asked again after the read failed: its reader
// gives only that it failed.
QString readFailureCause(const QString &fileName)
{
    const QByteArray path = QFile::encodeName(fileName);
    struct stat st {};
    if (::stat(path.constData(), &st) != 0)
        return systemCause(errno);
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("a folder, not a file");
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("not a regular file");
    if (st.st_size > kDocumentReadLimit)
        return QStringLiteral("the file is larger than %1 GiB, the most that is read").arg(kDocumentReadLimit >> 30);
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return systemCause(errno);
    ::close(fd);
    return {};
}

// The save's own write; on a saver thread, a failure comes back as its cause.
QString writeOver(const QString &fileName, const QByteArray &bytes)
{
    try {
        WriteBytesOver(fileName, bytes);
        return {};
    } catch (const EFileSaveError &e) {
        // Never empty: an empty text would read as written.
        const QString cause = e.Cause.isEmpty() ? e.Message() : e.Cause;
        return cause.isEmpty() ? QStringLiteral(" ") : cause;
    } catch (...) {
        return QStringLiteral(" ");
    }
}

} // namespace

QString BuildSearchTypes(const TIniFile &ini)
{
    const QString types = (ReadFileTypeList(ini, TFileTypeList::Html) + ReadFileTypeList(ini, TFileTypeList::Perl) +
                           ReadFileTypeList(ini, TFileTypeList::Javascript))
                              .toLower();
    return StyleSheetScanMasks(types);
}

QStringList CollectFiles(const QString &folder, const QString &searchTypes, bool recurse,
                         const std::function<bool()> &cancelled)
{
    TFolderLister lister;
    lister.Recursive = recurse;
    lister.Cancelled = cancelled;
    QStringList files;
    for (const QString &path : lister.List(folder).Files) {
        const QString name = QFileInfo(path).fileName();
        const qsizetype dot = name.lastIndexOf(u'.');
        if (dot < 0)
            continue;
        // A substring test: "*.htm;" takes ".htm;" but not ".html;".
        if (searchTypes.contains(name.mid(dot).toLower() + u';'))
            files << path;
    }
    return files;
}

void CopyDocumentText(TSyntaxEditor &document, TSyntaxEditor &se)
{
    // The store's own text, one CR per line end, so that an offset in the preview
    // is the same offset in the document whatever its line style.
    const QString text = document.Store().Text();
    se.SetTextMessage(&text);
}

TFindInFilesRun::TFindInFilesRun(TShellContext &mainForm, TSyntaxEditor &se, const TFindInFilesOptions &options,
                                 const QString &searchTypes, TWaitHost host)
    : FMainForm(mainForm), FSe(se), FOptions(options), FSearchTypes(searchTypes), FHost(std::move(host))
{
    if (FOptions.RegExp)
        FOptions.MatchCase = FOptions.WholeWords = false;
    FSearch = std::make_unique<TStoredTextSearch>(FOptions.FindWhat, FOptions.RegExp, FOptions.MatchCase,
                                                  FOptions.WholeWords);
}

TFindInFilesRun::~TFindInFilesRun()
{
    stopWorkers();
}

void TFindInFilesRun::stopWorkers()
{
    // The workers finish what they are at, and their buffers go with their threads.
    FCancelWorkers = true;
    if (FWorkers)
        FWorkers->clear();
    FAhead.clear();
    FWorkers.reset();
    FCancelWorkers = false;
}

void TFindInFilesRun::addLine(const QString &line, const QString &fileName)
{
    finishSaves(true);
    FMainForm.MessageLists().AddMarker(line, mkSearchResults, fileName);
}

void TFindInFilesRun::pump(bool now)
{
    const qint64 at = QDateTime::currentMSecsSinceEpoch();
    if (!now && FLastPump >= 0 && at - FLastPump < PumpIntervalMs)
        return;
    FLastPump = at;
    if (FHost.Pump)
        FHost.Pump();
}

void TFindInFilesRun::lockPreview()
{
    if (FPreviewLocked)
        return;
    FSe.Lines().BeginUpdate();
    FPreviewLocked = true;
}

void TFindInFilesRun::unlockPreview()
{
    if (!FPreviewLocked)
        return;
    FSe.Lines().EndUpdate();
    FPreviewLocked = false;
}

void TFindInFilesRun::fillSearchFiles()
{
    if (FOptions.InFolder) {
        if (!QFileInfo(FOptions.SearchFolder).isDir()) {
            addLine(sentence(FOptions.SearchFolder, ": Directory not found"));
            return;
        }
        SearchFiles = CollectFiles(FOptions.SearchFolder, FSearchTypes, FOptions.Recurse, FHost.Aborted);
        SearchFiles.sort();
    } else if (FOptions.InOpenFiles) {
        for (int i = 0; i < FMainForm.TabCount(); ++i)
            if (TEditorEntry *entry = FMainForm.TabEntry(i))
                SearchFiles << entry->FileName;
    } else if (FOptions.InProjectFiles) {
        const QStringList nodes = FHost.ProjectFiles ? FHost.ProjectFiles() : QStringList();
        const TFileTypeLists types(FMainForm.Ini());
        for (const QString &path : nodes) {
            if (!types.IsHtmlFile(path) || SearchFiles.contains(path))
                continue;
            if (QFileInfo(path).isFile())
                SearchFiles << path;
            else
                addLine(sentence(path, ": FILE NOT FOUND"), path);
        }
    }
}

bool TFindInFilesRun::patternCompiles()
{
    // Said once here, not by the preview for every file.
    TREParser parser;
    if (parser.Compile(FOptions.FindWhat))
        return true;
    FMainForm.MessageDlg(TREParser::ErrorText(parser.ErrorCode()) + u'\n' + FOptions.FindWhat, mtError, mbOK);
    return false;
}

void TFindInFilesRun::showProgress(int index)
{
    if (!FHost.Progress)
        return;
    FHost.Progress(QString::number(index + 1) + u'/' + QString::number(SearchFiles.size()) + QStringLiteral("   ") +
                   QString::number(Total) +
                   Translate(FOptions.Replacing() ? QStringLiteral(" replacement(s)") : QStringLiteral(" hit(s)")));
}

void TFindInFilesRun::RunSearch()
{
    ClearMessages(FMainForm, mkSearchResults);
    TMessageList &results = *FMainForm.MessageLists().GetMessageList(mkSearchResults);
    if (!results.ReadBack)
        results.ReadBack = hitReadBack(FMainForm);
    if (FHost.Activity)
        FHost.Activity(Translate(QStringLiteral("Getting file list")));
    pump(true);
    fillSearchFiles();
    const bool replacing = FOptions.Replacing();
    Answer = FOptions.ConfirmReplace ? waWaiting : waAll;
    FFlags = SearchFlags(FOptions.RegExp, FOptions.MatchCase, FOptions.WholeWords, false);
    if (FOptions.RegExp && !patternCompiles())
        SearchFiles.clear();
    if (FHost.Activity)
        FHost.Activity(Translate(replacing ? QStringLiteral("Replacing in:") : QStringLiteral("Searching in:")));
    lockPreview();
    for (int i = 0; i < SearchFiles.size() && !FOptions.FindWhat.isEmpty(); ++i) {
        if (aborted())
            break;
        if (Answer == waAllInFile) {
            Answer = waWaiting;
            if (FHost.ShowPreview)
                FHost.ShowPreview();
        }
        FFileIndex = i;
        const QString fileName = SearchFiles[i];
        if (FHost.CurrentFile)
            FHost.CurrentFile(fileName);
        showProgress(i);
        pump(false);
        if (aborted())
            break;
        const int tab = FindOpenDocument(FMainForm, fileName);
        TEditorEntry *entry = tab >= 0 ? FMainForm.TabEntry(tab) : nullptr;
        if (replacing && entry && entry->Memo && entry->Memo->ReadOnly) {
            addLine(QStringLiteral("2~") + fileName + QStringLiteral(": ") +
                    Translate(QStringLiteral("read-only document, not changed")),
                    fileName);
            continue;
        }
        const bool open = entry && entry->Memo;
        if (!replacing) {
            TFileHits hits;
            if (open) {
                const QString text = entry->Memo->Store().Text();
                hits = FindHits(*FSearch, text, fileName, false, FCancelWorkers);
            } else {
                hits = closedFileHits(i, false);
            }
            if (!addHits(hits, fileName, open ? tab : -1))
                break;
            continue;
        }
        QString key;
        if (!open) {
            // A file without a match is not loaded, and so not saved either.
            const TFileHits hits = closedFileHits(i, true);
            if (!hits.Read)
                addLine(ioErrorLine(fileName, readFailureCause(fileName)), fileName);
            engineFailed(hits.Error);
            if (hits.Lines.isEmpty())
                continue;
            key = hits.Key;
        }
        if (!loadFile(fileName, open ? tab : -1, key))
            continue;
        const int count = replaceInFile(entry && entry->Memo ? tab : -1);
        if (count == 0)
            continue;
        if (entry && entry->Memo)
            addLine(QStringLiteral("2~") + fileName + QStringLiteral("(0): ") + QString::number(count) +
                    Translate(QStringLiteral(" replacement(s) done")),
                    fileName);
        else
            saveFile(fileName, count, key);
    }
    unlockPreview();
    stopWorkers();
    finishSaves(true);
    summary();
}

bool TFindInFilesRun::loadFile(const QString &fileName, int tab, const QString &key)
{
    try {
        if (tab >= 0) {
            CopyDocumentText(*FMainForm.TabEntry(tab)->Memo, FSe);
        } else {
            // Each file starts from the defaults, then takes the encoding, BOM and
            // line ends the loader finds: for mixed ones, their most frequent form.
            FSe.SetSaveFormat(sfTEXT);
            FSe.SetSelLineStyle(lsCRLF);
            finishSaveOf(fileName, key);
            FSe.LoadFromFile(fileName);
        }
    } catch (const ESyntaxEditor &e) {
        const QString cause = readFailureCause(fileName);
        addLine(ioErrorLine(fileName, cause.isEmpty() ? e.Message() : cause), fileName);
        return false;
    }
    FSe.SetModified(false);
    FSe.SetSelStart(0);
    FSe.SetSelLength(0);
    return true;
}

TFileHits TFindInFilesRun::closedFileHits(int index, bool firstOnly)
{
    if (!FWorkers) {
        FWorkers = std::make_unique<QThreadPool>();
        FWorkers->setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, MaxWorkers));
        FQueued = index;
    }
    // Files open in a tab are searched in their tab's text when the run reaches them.
    const int ahead = FWorkers->maxThreadCount() * FilesAheadPerWorker;
    while (!FAhead.empty() && FAhead.front().Index < index)
        FAhead.pop_front();
    for (; FQueued < SearchFiles.size() && FQueued < index + ahead; ++FQueued) {
        const QString fileName = SearchFiles[FQueued];
        if (FQueued != index && FindOpenDocument(FMainForm, fileName) >= 0)
            continue;
        auto promise = std::make_shared<std::promise<TFileHits>>();
        FAhead.push_back({FQueued, promise->get_future()});
        FWorkers->start([promise, fileName, o = FOptions, firstOnly, cancelled = &FCancelWorkers] {
            try {
                promise->set_value(
                    FindHitsInFile(fileName, o.FindWhat, o.RegExp, o.MatchCase, o.WholeWords, firstOnly, *cancelled));
            } catch (...) {
                promise->set_exception(std::current_exception());
            }
        });
    }
    if (FAhead.empty() || FAhead.front().Index != index)
        return FindHitsInFile(SearchFiles[index], FOptions.FindWhat, FOptions.RegExp, FOptions.MatchCase,
                              FOptions.WholeWords, firstOnly, FCancelWorkers);
    TFileHits hits = FAhead.front().Hits.get();
    FAhead.pop_front();
    return hits;
}

bool TFindInFilesRun::addHits(const TFileHits &hits, const QString &fileName, int tab)
{
    if (!hits.Read) {
        addLine(ioErrorLine(fileName, readFailureCause(fileName)), fileName);
        return true;
    }
    // A batch of lines between two pumps: only a pump can bring the cancel, and
    // a line at a time would cost a clock reading for each.
    constexpr qsizetype HitsPerPump = 1024;
    const qsizetype count = hits.Lines.size();
    for (qsizetype from = 0; from < count; from += HitsPerPump) {
        pump(false);
        if (aborted())
            return false;
        const qsizetype n = std::min(HitsPerPump, count - from);
        if (tab >= 0)
            if (TEditorEntry *entry = FMainForm.TabEntry(tab); entry && entry->Memo)
                for (qsizetype i = from; i < from + n; ++i)
                    SetLineMarker(mkSearchResults, *entry->Memo, hits.LineNumbers[size_t(i)]);
        FMainForm.MessageLists().AddMarkers(n == count ? hits.Lines : hits.Lines.mid(from, n), mkSearchResults,
                                            fileName);
        Total += int(n);
    }
    engineFailed(hits.Error);
    return true;
}

void TFindInFilesRun::engineFailed(const QString &message)
{
    // Said once a run, not for every file where the engine gave up.
    if (message.isEmpty() || FSearchFailed)
        return;
    FSearchFailed = true;
    FMainForm.MessageDlg(message + u'\n' + FOptions.FindWhat, mtError, mbOK);
}

int TFindInFilesRun::replaceInFile(int tab)
{
    // Held across the pumps: a document that went takes no more replacements.
    const QPointer<TSyntaxEditor> document = tab >= 0 ? FMainForm.TabEntry(tab)->Memo : nullptr;
    int count = 0;
    for (;;) {
        int found = -1;
        if (!FSe.SearchText(FOptions.FindWhat, found, FFlags) || found < 0)
            break;
        pump(false);
        if (aborted())
            break;
        const qint64 start = found;
        const qint64 end = FOptions.RegExp ? std::max<qint64>(start, FSe.GetSubExpression(quint8(FSe.GetSubExpressionCount())))
                                           : start + FOptions.FindWhat.size();
        const qint64 length = end - start;
        const QString replacement =
            FOptions.RegExp ? ExpandReplaceTemplate(FSe, FOptions.ReplaceWith) : FOptions.ReplaceWith;
        FSe.SetSelStart(start);
        FSe.SetSelLength(length);
        qint64 next = start + length;
        if (Answer != waAllInFile && Answer != waAll) {
            Answer = waWaiting;
            const int track = FSe.AddTrack(start, length, 0);
            const TRowPos row = FSe.Store().LocateOffset(start);
            FSe.SetTopRow(std::max(0, row.Row - 6));
            FSe.SetLeftColumn(std::max(0, int(start - row.Start) - 60));
            unlockPreview();
            Answer = FHost.Ask ? FHost.Ask(replacement) : waCancel;
            lockPreview();
            if (track && FSe.IsTrack(track))
                FSe.DeleteTrack(track);
            FSe.SetSelStart(start);
            FSe.SetSelLength(length);
            if (aborted() || Answer == waCancel || Answer == waSkipFile)
                break;
            if (Answer == waNo) {
                // Refused: on past it, and one further when it was empty.
                next = start + length + (length == 0 ? 1 : 0);
                if (next > FSe.GetTextLength())
                    break;
                FSe.SetSelStart(next);
                FSe.SetSelLength(0);
                continue;
            }
        }
        if (tab >= 0 && !document)
            break;
        FSe.SetSelText(replacement);
        if (document) {
            document->SetSelStart(start);
            document->SetSelLength(length);
            document->SetSelText(replacement);
        }
        ++count;
        ++Total;
        showProgress(FFileIndex);
        // After an empty match the next search starts one further on, or the
        // same empty match would be found again for ever.
        next = start + StoredTextLength(replacement) + (length == 0 ? 1 : 0);
        if (next > FSe.GetTextLength())
            break;
        FSe.SetSelStart(next);
        FSe.SetSelLength(0);
    }
    return count;
}

void TFindInFilesRun::saveFile(const QString &fileName, int count, const QString &key)
{
    QByteArray bytes;
    try {
        try {
            bytes = FSe.FileIO().SaveBytes();
        } catch (const EUnencodableText &) {
            if (FSwitchToUtf8 == 0)
                FSwitchToUtf8 = FMainForm.MessageDlg(
                    Translate(QStringLiteral("The replacement cannot be written in the encoding of some files. "
                                             "Save such files as UTF-8?")),
                    mtConfirmation, mbYes | mbNo);
            if (FSwitchToUtf8 != mrYes) {
                addLine(QStringLiteral("2~") + fileName + QStringLiteral(": ") +
                        Translate(QStringLiteral("not saved: its encoding cannot hold the replacement")),
                    fileName);
                Total -= count;
                return;
            }
            FSe.FileIO().Encoding = TextEncoding::Utf8;
            FSe.FileIO().Bom = false;
            bytes = FSe.FileIO().SaveBytes();
        }
    } catch (const ESyntaxEditor &e) {
        addLine(ioErrorLine(fileName, e.Message()), fileName);
        Total -= count;
        return;
    }
    if (!FSavers) {
        FSavers = std::make_unique<QThreadPool>();
        FSavers->setMaxThreadCount(SaverThreads);
    }
    // Room for this one: a few files and their bytes at a time.
    while (!FSaving.empty() && (FSaving.size() >= MaxSaving || FSavingBytes + bytes.size() > MaxSavingBytes)) {
        FSaving.front().Failure.wait();
        finishSaves(false);
    }
    auto promise = std::make_shared<std::promise<QString>>();
    FSaving.push_back({fileName, key.isEmpty() ? SameFileKey(fileName) : key, count, bytes.size(), promise->get_future()});
    FSavingBytes += bytes.size();
    FSavers->start([promise, fileName, bytes] { promise->set_value(writeOver(fileName, bytes)); });
    finishSaves(false);
}

void TFindInFilesRun::finishSaves(bool wait)
{
    using namespace std::chrono_literals;
    while (!FSaving.empty()) {
        TSaving &saving = FSaving.front();
        if (!wait && saving.Failure.wait_for(0s) != std::future_status::ready)
            return;
        const QString failure = saving.Failure.get();
        FSavingBytes -= saving.Bytes;
        QString line;
        if (failure.isEmpty()) {
            line = QStringLiteral("2~") + saving.FileName + QStringLiteral("(0): ") + QString::number(saving.Count) +
                   Translate(QStringLiteral(" replacement(s) done"));
        } else {
            line = ioErrorLine(saving.FileName, failure);
            Total -= saving.Count;
        }
        const QString fileName = saving.FileName;
        FSaving.pop_front();
        FMainForm.MessageLists().AddMarker(line, mkSearchResults, fileName);
    }
}

void TFindInFilesRun::finishSaveOf(const QString &fileName, const QString &key)
{
    if (FSaving.empty())
        return;
    // Another name may lead to the same file: the device and inode it had when
    // it was read for its save. A file read after its save was renamed in is
    // another inode, and holds the saved text already.
    const QString node = key.isEmpty() ? SameFileKey(fileName) : key;
    if (std::any_of(FSaving.begin(), FSaving.end(), [&](const TSaving &saving) { return saving.Key == node; }))
        finishSaves(true);
}

void TFindInFilesRun::summary()
{
    const bool replacing = FOptions.Replacing();
    const TMessageList *results = FMainForm.MessageLists().GetMessageList(mkSearchResults);
    if (!results || results->isEmpty()) {
        FMainForm.ShowStatusMessage(
            Translate(replacing ? QStringLiteral("No replacements") : QStringLiteral("No hits")));
    } else {
        if (FHost.ShowResults)
            FHost.ShowResults();
        FMainForm.ShowStatusMessage(replacing ? TranslateFormat(QStringLiteral("Made %d replacement(s)"), {Total})
                                              : QString::number(Total) + Translate(QStringLiteral(" hit(s)")));
        FMainForm.RestoreHorizontalSplitter();
    }
    if (aborted())
        addLine(QStringLiteral("2~") +
                Translate(replacing ? QStringLiteral(" * Replacing aborted on user request *")
                                    : QStringLiteral(" * Searching aborted on user request *")));
}

} // namespace orv
