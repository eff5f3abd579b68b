// Find and replace over many files, without the window: the list of files, the
// run over them with its questions, and the result lines it writes.
#pragma once

#include "tools/find/stored_text_search.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <deque>
#include <functional>
#include <future>
#include <memory>

class QThreadPool;

class TSyntaxEditor;

namespace orv {

class TIniFile;
class TShellContext;

// The replacement of a plain search: every choice between find and replace compares with it.
inline const QString NoReplacement = QStringLiteral("Nothingisinhere.absolutelynothingatall!");

// The answers of the confirmation buttons.
enum TWaitAnswer : qint16 {
    waWaiting = 0, waYes = 1, waNo = 2, waAllInFile = 3, waSkipFile = 4, waAll = 5, waCancel = 200
};

struct TFindInFilesOptions {
    QString FindWhat;
    QString ReplaceWith = NoReplacement;
    bool InOpenFiles = false, InProjectFiles = false, InFolder = false;
    bool Recurse = false;
    // Both false with RegExp.
    bool MatchCase = false, WholeWords = false;
    bool RegExp = false;
    bool ConfirmReplace = false;
    QString SearchFolder;

    bool Replacing() const { return ReplaceWith != NoReplacement; }
};

// The lower-cased patterns a folder search takes: [Filetypes] HTML, Perl and
// Javascript joined, without "*.css;" while style sheets go to the outside editor.
QString BuildSearchTypes(const TIniFile &ini);

// The folder's files (and its subfolders' with recurse) whose extension, with
// its dot and a ";", occurs in searchTypes; in the lister's order.
QStringList CollectFiles(const QString &folder, const QString &searchTypes, bool recurse,
                         const std::function<bool()> &cancelled = {});

// What the wait window does for the run.
struct TWaitHost {
    // The three labels: what goes on, the file, the progress.
    std::function<void(const QString &)> Activity, CurrentFile, Progress;
    // Lets the window repaint and take clicks.
    std::function<void()> Pump;
    // Set by Cancel and the close box.
    std::function<bool()> Aborted;
    // The question over the match selected in the preview, with the replacement
    // about to be made; waits for an answer button and gives it (waCancel when
    // the window was cancelled or closed).
    std::function<int(const QString &replacement)> Ask;
    // A new file after "All in this file": the preview is shown again.
    std::function<void()> ShowPreview;
    // The project tree's level-2 texts, in tree order.
    std::function<QStringList()> ProjectFiles;
    // The search-result tab is brought into view.
    std::function<void()> ShowResults;
};

// One run. A search reads each file's text as its tab holds it, or as a load
// would leave it, and searches that; se, the preview, holds the files being
// replaced in: a file that is not open is loaded into it, and the text it then
// holds is written over the file as a save writes it.
class TFindInFilesRun {
public:
    TFindInFilesRun(TShellContext &mainForm, TSyntaxEditor &se, const TFindInFilesOptions &options,
                    const QString &searchTypes, TWaitHost host);
    ~TFindInFilesRun();

    void RunSearch();

    QStringList SearchFiles;
    int Total = 0;
    int Answer = 0;

private:
    // fileName: the file the line was written for, so that its name ends there.
    void addLine(const QString &line, const QString &fileName = QString());
    void pump(bool now);
    bool aborted() const { return FHost.Aborted && FHost.Aborted(); }
    void fillSearchFiles();
    void showProgress(int index);
    bool patternCompiles();
    // False when the file could not be read; the I/O line is written. key as for finishSaveOf.
    bool loadFile(const QString &fileName, int tab, const QString &key);
    // The hits of a closed file, searched ahead on the workers.
    TFileHits closedFileHits(int index, bool firstOnly);
    void stopWorkers();
    // Adds a file's hit lines, laying their marks in the open document of tab;
    // false when the run was cancelled.
    bool addHits(const TFileHits &hits, const QString &fileName, int tab);
    // The engine could not go on in a file: its message, once a run.
    void engineFailed(const QString &message);
    // The number of replacements made.
    int replaceInFile(int tab);
    // Takes the preview's text in its file's encoding and has a saver write it;
    // the file's line follows when the write has ended. key as for finishSaveOf.
    void saveFile(const QString &fileName, int count, const QString &key);
    // Writes the lines of the saves that have ended, in the order of their files;
    // with wait all of them, waiting for those still writing.
    void finishSaves(bool wait);
    // Before a file is read again: its own save, if one is still writing, ends
    // first. key is the file's SameFileKey when known, else empty.
    void finishSaveOf(const QString &fileName, const QString &key);
    void summary();
    void lockPreview();
    void unlockPreview();

    TShellContext &FMainForm;
    TSyntaxEditor &FSe;
    TFindInFilesOptions FOptions;
    QString FSearchTypes;
    TWaitHost FHost;
    quint16 FFlags = 0;
    bool FPreviewLocked = false;
    // Asked once per run: 0 not yet, else the answer.
    int FSwitchToUtf8 = 0;
    qint64 FLastPump = -1;
    int FFileIndex = 0;
    std::unique_ptr<TStoredTextSearch> FSearch;
    bool FSearchFailed = false;
    // Closed files are read and searched ahead of the run on these threads.
    std::unique_ptr<QThreadPool> FWorkers;
    std::atomic<bool> FCancelWorkers = false;
    struct TAhead {
        int Index;
        std::future<TFileHits> Hits;
    };
    std::deque<TAhead> FAhead;
    int FQueued = 0;
    // Files are written on threads of their own, so that the disk's wait for one
    // overlaps the work on the next; their lines keep the files' order.
    std::unique_ptr<QThreadPool> FSavers;
    struct TSaving {
        QString FileName;
        // Which file it names, as SameFileKey tells.
        QString Key;
        int Count;
        qsizetype Bytes;
        // Empty when written; else the cause of the failure, or one blank when none is known.
        std::future<QString> Failure;
    };
    std::deque<TSaving> FSaving;
    qsizetype FSavingBytes = 0;
};

// Puts a document's text into the preview, so that offsets in one are offsets in the other.
void CopyDocumentText(TSyntaxEditor &document, TSyntaxEditor &se);

} // namespace orv
