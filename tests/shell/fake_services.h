// Services of the writing aids and the tools that log every call, for tests of
// what the window hands them.
#pragma once

#include "shell/common/site_tools_services.h"
#include "shell/common/timer_list.h"
#include "shell/common/writing_aids_services.h"

#include <QFileInfo>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <utility>

namespace orv::testing {

// Stands in for the real writing aids and tools so that a test can read what the window asked of
// them. Each fake appends a line for a call to a string list it holds by reference, so two fakes
// given the same list show their calls in one common order, and that list must outlive them. Calls
// that would clutter the list are counted in fields instead. What a fake answers comes from public
// fields, which a test sets before it triggers the command.
class FakeAids : public TWritingAidsServices {
public:
    explicit FakeAids(QStringList &log) : Log(log) {}
    QStringList &Log;
    int HideCount = 0; // every command hides the popup first: counted apart
    bool FormExists = true;
    TPerlDialogResult Perl;

    // Sessions are counted, not switched: after two Begin and one End the count is 1 and
    // ESISessionRunning still answers true.
    void BeginESISession() override { Log << QStringLiteral("Begin"); ++Sessions; }
    void EndESISession() override { Log << QStringLiteral("End"); --Sessions; }
    bool ESISessionRunning() const override { return Sessions > 0; }
    void CompileESIFile(const QString &fileName, bool clear) override
    {
        // The folder is dropped so that the line does not depend on where the test keeps its
        // files: a.htm with clear set gives "Compile a.htm 1".
        Log << QStringLiteral("Compile %1 %2").arg(QFileInfo(fileName).fileName()).arg(int(clear));
    }
    bool startesistringedit(bool checkOnly) override
    {
        Log << QStringLiteral("startesistringedit %1").arg(int(checkOnly));
        return false;
    }
    // Counted apart: every settings load and the window's close reach them.
    int TagDatabaseLoads = 0, TagDatabaseClears = 0;
    void LoadTagDatabase() override { ++TagDatabaseLoads; }
    void ClearTagDatabase() override { ++TagDatabaseClears; }
    // The tags the database knows, in lower case.
    QStringList KnownTags;
    bool LoadTagDefinition(const QString &tag, bool checkOnly) override
    {
        Log << QStringLiteral("LoadTagDefinition %1 %2").arg(tag).arg(int(checkOnly));
        // The tag is lowered before the search, so "IMG" finds the entry "img", while an entry
        // written in capitals would never match. checkOnly is logged but does not change the
        // answer.
        return KnownTags.contains(tag.toLower());
    }
    void CQTimerTimer(TTimerEvent *sender) override
    {
        // -1 in the log marks a call without a timer.
        Log << QStringLiteral("CQTimerTimer %1").arg(sender ? sender->Interval() : -1);
    }
    // Hiding the window hides its list, as the real one does.
    void hidecq() override
    {
        // FormVisible is left as it is, so CQFormVisible can still answer true after a hide if the
        // test had set it.
        ++HideCount;
        ListVisible = false;
    }
    bool CQFormExists() const override { return FormExists; }
    // The popup's frame as a test sets it; an open list shows it too.
    bool FormVisible = false;
    bool CQFormVisible() const override { return FormVisible || ListVisible; }
    bool CQListVisible() const override { return ListVisible; }
    bool ListVisible = false;
    bool CQListKeyDown(int key) override
    {
        Log << QStringLiteral("CQListKeyDown %1").arg(key);
        return true;
    }
    void StopCodeQuickTimer() override { ++StopCount; }
    void EditTagAtCaret(const TTagDialogSetup &setup) override
    {
        Log << QStringLiteral("EditTagAtCaret %1 %2").arg(setup.Mode).arg(int(setup.ShowClosingTag));
    }
    void ShowSnippetLibrary() override { Log << QStringLiteral("ShowSnippetLibrary"); }
    TPerlDialogResult ShowPerlDialog(bool show) override
    {
        Log << QStringLiteral("ShowPerlDialog %1").arg(int(show));
        return Perl;
    }
    void RunPerl() override { Log << QStringLiteral("RunPerl"); }
    void ShowTagHelp(int reference) override { Log << QStringLiteral("ShowTagHelp %1").arg(reference); }
    int HelpBrowser = 3;
    int ChooseHelpBrowser() override
    {
        Log << QStringLiteral("ChooseHelpBrowser");
        return HelpBrowser;
    }

    int Sessions = 0;
    int StopCount = 0;
};

class FakeTools : public TSiteToolsServices {
public:
    explicit FakeTools(QStringList &log) : Log(log) {}
    QStringList &Log;
    int ImageTags = 0;
    bool TodoAccepted = false;
    TTodoItem Todo;

    void ShowAboutBox() override { Log << QStringLiteral("ShowAboutBox"); }
    void ShowConversion(int scope) override { Log << QStringLiteral("ShowConversion %1").arg(scope); }
    int ShowReassignDimensions(int scope) override
    {
        Log << QStringLiteral("ShowReassignDimensions %1").arg(scope);
        return ImageTags;
    }
    void ShowRestoreWindow() override { Log << QStringLiteral("ShowRestoreWindow"); }
    void ShowTemplateChooser() override { Log << QStringLiteral("ShowTemplateChooser"); }
    void ShowProjectChooser(const TProjectChooserSetup &setup) override
    {
        // The multi-argument call fills %1 to %7 at once. Each later call takes the lowest marker
        // left, so the first column's width must come before the other to land in %8.
        Log << QStringLiteral("ShowProjectChooser %1|%2|%3|%4|%5|%6|%7|%8|%9")
                   .arg(setup.Caption, setup.Label, setup.LoadButton, setup.CloseButton, setup.NewProjectButton,
                        setup.CountColumn, setup.EditTimeColumn)
                   .arg(setup.FirstColumnWidth)
                   .arg(setup.EditTimeColumnWidth);
    }
    TMultiplayResult Multiplay;
    TMultiplayResult ShowMultiplayDialog() override
    {
        Log << QStringLiteral("ShowMultiplayDialog");
        return Multiplay;
    }
    bool EditTodoItem(const QString &caption, TTodoItem &item) override
    {
        Log << QStringLiteral("EditTodoItem ") + caption;
        item = Todo;
        return TodoAccepted;
    }
    void ShowValidation(int tag) override { Log << QStringLiteral("ShowValidation %1").arg(tag); }
    void ShowFindWindow(const TFindRequest &request) override
    {
        // Indexed by the mode's number, so the names must stay in the order of the enumeration,
        // which may only run from 0 to 2 here.
        const char *modes[] = {"Find", "Replace", "FindInFiles"};
        Log << QStringLiteral("ShowFindWindow %1 [%2] %3")
                   .arg(QLatin1String(modes[int(request.Mode)]), request.FindText)
                   .arg(int(request.InSelection));
    }
    void ShowPublishWindow(int scope) override { Log << QStringLiteral("ShowPublishWindow %1").arg(scope); }
    void ShowInfoWindow(int scope, const TLinkCheckOptions &options) override
    {
        Log << QStringLiteral("ShowInfoWindow %1").arg(scope);
        // The options are not in the log; the field keeps those of the latest call.
        InfoOptions = options;
    }
    TLinkCheckOptions InfoOptions;
    // The window CreateTodoList hands over; none by default.
    QWidget *TodoWindow = nullptr;
    QWidget *CreateTodoList() override
    {
        Log << QStringLiteral("CreateTodoList");
        // The window is handed over once: the field is null afterwards and a second call returns
        // null. The fake never deletes a window that nobody fetched.
        return std::exchange(TodoWindow, nullptr);
    }
    void RefreshTodoList() override { Log << QStringLiteral("RefreshTodoList"); }
    // Stands for the preview window, open or new, showing this file alone.
    void ShowImagePreview(const QString &fileName) override
    {
        Log << QStringLiteral("ShowImagePreview ") + QFileInfo(fileName).fileName();
    }
    void ImagePreviewFolderChange(const QString &folder) override
    {
        // Logs the last part of the path: "/a/b" gives "b", but "/a/b/" gives an empty name.
        Log << QStringLiteral("ImagePreviewFolderChange ") + QFileInfo(folder).fileName();
    }
    // Runs inside each job: one that throws stands for a failed run.
    std::function<void()> DuringJob;
    void RunCheck() override { job(QStringLiteral("RunCheck")); }
    void RunSearch() override { job(QStringLiteral("RunSearch")); }
    void ScanImages() override { job(QStringLiteral("ScanImages")); }
    void AbortLinkCheckRequest() override { Log << QStringLiteral("AbortLinkCheckRequest"); }
    // The information window's file list as a drag source.
    QObject *InfoList = nullptr;
    QStringList InfoSelection;
    // InfoList is null by default, so without the first check a null source would count as the
    // list.
    bool IsInfoFileList(const QObject *source) const override { return source && source == InfoList; }
    QStringList InfoFileListSelection() const override { return InfoSelection; }

private:
    void job(const QString &name)
    {
        // Logged before the hook runs, so that a job that throws still leaves its line. The
        // exception goes on to the caller.
        Log << name;
        if (DuringJob)
            DuringJob();
    }
};

} // namespace orv::testing
