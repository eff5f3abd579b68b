// The main window's hidden scratch editor, in which tools change files that are
// not open in a tab.
#include "shell/window/main_form.h"

#include "editor/control/syntax_editor.h"
#include "shell/common/file_types.h"

namespace orv {

void TMainForm::createScratchEditor()
{
    Editor = new TSyntaxEditor(this);
    Editor->setObjectName(QStringLiteral("Editor"));
    Editor->hide();
    Editor->SetParser(1, &HTMLParser.Scheme());
    Editor->SetActiveParser(FileTypeHtml);
}

void TMainForm::LoadScratchFile(const QString &fileName)
{
    // The load sets the save format to the file's most frequent line end, so the
    // file is saved the way it was found.
    Editor->LoadFromFile(fileName);
}

void TMainForm::SaveScratchFile(const QString &fileName)
{
    // A text the file's encoding cannot hold raises EUnencodableText with nothing
    // written: the tool asks whether to switch such files to UTF-8.
    Editor->SaveToFile(fileName);
}

} // namespace orv
