/*
 * Connects the writing aids to the snippet library: fixes the shared folder once at construction
 * and opens the window with it and the configuration's own snippets folder.
 */
#include "aids/snippets/snippet_aids.h"

#include "aids/snippets/lib_form.h"
#include "shell/common/program_paths.h"
#include "shell/common/shell_context.h"

#include <QApplication>

namespace orv {

TSnippetAids::TSnippetAids(TShellContext &mainForm)
    : TDefaultWritingAids(mainForm), ProgramRoot(SnippetFolderFor(ProgramDir()))
{
}

void TSnippetAids::ShowSnippetLibrary()
{
    TLibForm form(MainForm, MainForm.ConfigDir() + QStringLiteral("snippets/"), ProgramRoot,
                  QApplication::activeWindow());
    form.FormShow();
    form.exec();
}

} // namespace orv
