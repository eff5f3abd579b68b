// The search, project and site tools as the program runs them: each operation
// goes to the module that owns it, and to the shell's default while that module
// is not built.
#pragma once

#include "shell/common/site_tools_services.h"

#include <memory>
#include <vector>

namespace orv {

class TShellContext;

// Each override forwards through the pointer of its group without a null check, relying on the
// constructor having set them all. Choosing the right pointer matters: TPublishTools, for one,
// derives from TDefaultSiteTools, so calling RunSearch() through FPublish would compile and
// quietly run the default instead of the find module.
class TSiteTools : public TSiteToolsServices {
public:
    // `mainForm` is handed to each module; TPublishTools keeps a reference to it, so it must
    // outlive this object.
    explicit TSiteTools(TShellContext &mainForm);
    ~TSiteTools() override;

    void ShowAboutBox() override { FAbout->ShowAboutBox(); }

    void ShowConversion(int scope) override { FTextConv->ShowConversion(scope); }
    int ShowReassignDimensions(int scope) override { return FTextConv->ShowReassignDimensions(scope); }
    void ScanImages() override { FTextConv->ScanImages(); }

    void ShowRestoreWindow() override { FProjects->ShowRestoreWindow(); }
    void ShowTemplateChooser() override { FProjects->ShowTemplateChooser(); }
    void ShowProjectChooser(const TProjectChooserSetup &setup) override { FProjects->ShowProjectChooser(setup); }

    TMultiplayResult ShowMultiplayDialog() override { return FMultiplay->ShowMultiplayDialog(); }

    // `item` is passed on by non-const reference, so the module works on the caller's own object,
    // not a copy.
    bool EditTodoItem(const QString &caption, TTodoItem &item) override { return FTodo->EditTodoItem(caption, item); }
    QWidget *CreateTodoList() override { return FTodo->CreateTodoList(); }
    void RefreshTodoList() override { FTodo->RefreshTodoList(); }

    void ShowValidation(int tag) override { FSiteCheck->ShowValidation(tag); }
    void RunCheck() override { FSiteCheck->RunCheck(); }
    void AbortLinkCheckRequest() override { FSiteCheck->AbortLinkCheckRequest(); }

    void ShowFindWindow(const TFindRequest &request) override { FFind->ShowFindWindow(request); }
    void RunSearch() override { FFind->RunSearch(); }

    // With the publish module in place, ShowPublishWindow(2) reaches
    // TPublishTools::ShowPublishWindow(2); `scope` is passed on unchecked.
    void ShowPublishWindow(int scope) override { FPublish->ShowPublishWindow(scope); }
    bool DisconnectPublishing() override { return FPublish->DisconnectPublishing(); }

    void ShowInfoWindow(int scope, const TLinkCheckOptions &options) override
    {
        FDocInfo->ShowInfoWindow(scope, options);
    }
    bool IsInfoFileList(const QObject *source) const override { return FDocInfo->IsInfoFileList(source); }
    QStringList InfoFileListSelection() const override { return FDocInfo->InfoFileListSelection(); }

    void ShowImagePreview(const QString &fileName) override { FImageView->ShowImagePreview(fileName); }
    void ImagePreviewFolderChange(const QString &folder) override { FImageView->ImagePreviewFolderChange(folder); }
    bool ShowThumbnailWindow(const QString &folder) override { return FImageView->ShowThumbnailWindow(folder); }

private:
    // Takes ownership of `module` and returns a non-owning pointer, valid as long as the entry
    // stays in FModules.
    TSiteToolsServices *adopt(std::unique_ptr<TSiteToolsServices> module);
    // Sole owner of the modules; the group pointers below only borrow from it, so erasing an entry
    // would leave its group dangling. Growth is harmless, since reallocation moves the unique_ptrs
    // and not the modules they point to.
    std::vector<std::unique_ptr<TSiteToolsServices>> FModules;
    // The owner of each group of operations.
    TSiteToolsServices *FAbout = nullptr, *FTextConv = nullptr, *FProjects = nullptr, *FMultiplay = nullptr,
                       *FTodo = nullptr, *FSiteCheck = nullptr, *FFind = nullptr, *FPublish = nullptr,
                       *FDocInfo = nullptr, *FImageView = nullptr;
};

} // namespace orv
