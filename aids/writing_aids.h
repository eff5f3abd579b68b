// The writing aids as the program runs them: each operation goes to the module
// that owns it, and to the shell's default while that module is not built.
#pragma once

#include "shell/common/writing_aids_services.h"

#include <memory>
#include <vector>

namespace orv {

class TShellContext;

// Is itself a TWritingAidsServices, so a caller holds one object and need not know which module
// answers. The calls are passed on with their arguments and results unchanged, and nothing is
// remembered here between them.
class TWritingAids : public TWritingAidsServices {
public:
    // Sets all the group pointers, which is why the operations below use them without a null
    // check.
    explicit TWritingAids(TShellContext &mainForm);
    ~TWritingAids() override;

    void BeginESISession() override { FEsi->BeginESISession(); }
    void EndESISession() override { FEsi->EndESISession(); }
    bool ESISessionRunning() const override { return FEsi->ESISessionRunning(); }
    void CompileESIFile(const QString &fileName, bool clear) override { FEsi->CompileESIFile(fileName, clear); }
    bool startesistringedit(bool checkOnly) override { return FEsi->startesistringedit(checkOnly); }

    // Acts on the same module whose database Code Quick and the tag dialog were given, so moving
    // this group to another module means changing what those two receive as well.
    void LoadTagDatabase() override { FTagDatabase->LoadTagDatabase(); }
    void ClearTagDatabase() override { FTagDatabase->ClearTagDatabase(); }
    bool LoadTagDefinition(const QString &tag, bool checkOnly) override
    {
        return FTagDatabase->LoadTagDefinition(tag, checkOnly);
    }

    void CQTimerTimer(TTimerEvent *sender) override { FCodeQuick->CQTimerTimer(sender); }
    void hidecq() override { FCodeQuick->hidecq(); }
    bool CQFormExists() const override { return FCodeQuick->CQFormExists(); }
    bool CQFormVisible() const override { return FCodeQuick->CQFormVisible(); }
    bool CQListVisible() const override { return FCodeQuick->CQListVisible(); }
    bool CQListKeyDown(int key) override { return FCodeQuick->CQListKeyDown(key); }
    void StopCodeQuickTimer() override { FCodeQuick->StopCodeQuickTimer(); }

    void EditTagAtCaret(const TTagDialogSetup &setup) override { FTagDialog->EditTagAtCaret(setup); }
    void ShowTagHelp(int reference) override { FTagDialog->ShowTagHelp(reference); }
    int ChooseHelpBrowser() override { return FTagDialog->ChooseHelpBrowser(); }

    void ShowSnippetLibrary() override { FSnippets->ShowSnippetLibrary(); }

    TPerlDialogResult ShowPerlDialog(bool show) override { return FPerl->ShowPerlDialog(show); }
    void RunPerl() override { FPerl->RunPerl(); }

private:
    // Takes ownership and returns a plain pointer for the group it will serve. That pointer is
    // good until the destructor removes the module.
    TWritingAidsServices *adopt(std::unique_ptr<TWritingAidsServices> module);
    // Kept in the order of making, which the destructor runs backwards. The default module comes
    // first and so outlives the others. Holding unique pointers also keeps this class from being
    // copied, so no copy can share the group pointers.
    std::vector<std::unique_ptr<TWritingAidsServices>> FModules;
    // The owner of each group of operations.
    TWritingAidsServices *FEsi = nullptr, *FTagDatabase = nullptr, *FCodeQuick = nullptr, *FTagDialog = nullptr,
                         *FSnippets = nullptr, *FPerl = nullptr;
};

} // namespace orv
