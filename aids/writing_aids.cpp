/*
 * Builds the modules behind the writing aids and points each group of operations at its owner. The
 * vector owns the modules, the group pointers only refer to them. The tag database comes before
 * Code Quick and the tag dialog, which are both given a reference to it.
 */
#include "aids/writing_aids.h"

#include "aids/codequick/code_quick_aids.h"
#include "aids/esi/esi_aids.h"
#include "aids/perl/perl_aids.h"
#include "aids/snippets/snippet_aids.h"
#include "aids/tagdb/tag_database_aids.h"
#include "aids/tagdialog/tag_dialog_aids.h"
#include "shell/common/service_defaults.h"

namespace orv {

TWritingAids::TWritingAids(TShellContext &mainForm)
{
    TWritingAidsServices *defaults = adopt(std::make_unique<TDefaultWritingAids>(mainForm));
    // Gives every group a valid target before the first module is built.
    FEsi = FTagDatabase = FCodeQuick = FTagDialog = FSnippets = FPerl = defaults;
    // Each module built takes over its operations here.
    FEsi = adopt(std::make_unique<TEsiAids>(mainForm));
    FSnippets = adopt(std::make_unique<TSnippetAids>(mainForm));
    FPerl = adopt(std::make_unique<TPerlAids>(mainForm));
    auto tagDatabase = std::make_unique<TTagDatabaseAids>(mainForm);
    // Taken before the move empties tagDatabase; the module itself stays where it is, so the
    // reference holds.
    TTagDatabase &tags = tagDatabase->Database();
    FTagDatabase = adopt(std::move(tagDatabase));
    FCodeQuick = adopt(std::make_unique<TCodeQuickAids>(mainForm, tags));
    FTagDialog = adopt(std::make_unique<TTagDialogAids>(mainForm, tags));
}

TWritingAids::~TWritingAids()
{
    // Last made, first gone: Code Quick reads the tag database to the end.
    while (!FModules.empty())
        FModules.pop_back();
}

TWritingAidsServices *TWritingAids::adopt(std::unique_ptr<TWritingAidsServices> module)
{
    FModules.push_back(std::move(module));
    // Points at the module, not at the vector's slot, so it stays valid when the vector grows.
    return FModules.back().get();
}

} // namespace orv
