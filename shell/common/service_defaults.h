// The services as the shell answers them while their windows are not built: a
// window or command the user asks for names itself in the status line
// ("Not available yet: ...") and changes nothing; the queries and hooks that run
// on every key or tab change stay silent. The libraries of the aids and the tools
// derive from these and replace one operation after another.
#pragma once

#include "shell/common/site_tools_services.h"
#include "shell/common/writing_aids_services.h"

namespace orv {

class TShellContext;

class TDefaultWritingAids : public TWritingAidsServices {
public:
    explicit TDefaultWritingAids(TShellContext &mainForm) : MainForm(mainForm) {}

    void BeginESISession() override;
    void EndESISession() override;
    bool ESISessionRunning() const override { return FSessions > 0; }
    void CompileESIFile(const QString &fileName, bool clear) override;
    bool startesistringedit(bool checkOnly) override;
    // Without the database no tag is known.
    void LoadTagDatabase() override {}
    void ClearTagDatabase() override {}
    bool LoadTagDefinition(const QString &, bool) override { return false; }

    void CQTimerTimer(TTimerEvent *sender) override;
    void hidecq() override {}
    bool CQFormExists() const override { return false; }
    bool CQFormVisible() const override { return false; }
    bool CQListVisible() const override { return false; }
    bool CQListKeyDown(int) override { return false; }
    void StopCodeQuickTimer() override;

    void EditTagAtCaret(const TTagDialogSetup &setup) override;
    void ShowSnippetLibrary() override;
    TPerlDialogResult ShowPerlDialog(bool show) override;
    void RunPerl() override;
    void ShowTagHelp(int reference) override;
    int ChooseHelpBrowser() override;

protected:
    void NotAvailable(const char *caption);
    TShellContext &MainForm;

private:
    int FSessions = 0;
};

class TDefaultSiteTools : public TSiteToolsServices {
public:
    explicit TDefaultSiteTools(TShellContext &mainForm) : MainForm(mainForm) {}

    void ShowAboutBox() override;
    void ShowConversion(int scope) override;
    int ShowReassignDimensions(int scope) override;
    void ShowRestoreWindow() override;
    void ShowTemplateChooser() override;
    void ShowProjectChooser(const TProjectChooserSetup &setup) override;
    TMultiplayResult ShowMultiplayDialog() override;
    bool EditTodoItem(const QString &caption, TTodoItem &item) override;
    void ShowValidation(int tag) override;

    void ShowFindWindow(const TFindRequest &request) override;
    void ShowPublishWindow(int scope) override;
    void ShowInfoWindow(int scope, const TLinkCheckOptions &options) override;
    QWidget *CreateTodoList() override;
    void RefreshTodoList() override {}
    void ShowImagePreview(const QString &fileName) override;
    void ImagePreviewFolderChange(const QString &) override {}
    bool ShowThumbnailWindow(const QString &folder) override;

    void RunCheck() override {}
    void RunSearch() override {}
    void ScanImages() override {}

protected:
    void NotAvailable(const char *caption);
    TShellContext &MainForm;
};

// "Not available yet: <caption>", both parts translated.
QString NotAvailableMessage(const QString &caption);

} // namespace orv
