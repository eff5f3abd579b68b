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
    Editor->LoadFromFile(fileName);
    // Saved the way it was found: LF files keep LF, the others their stored form.
    Editor->SetSaveFormat(Editor->FileIO().LoadedLineEnds == TLineEnds::LF ? sfUNIX : sfTEXT);
}

void TMainForm::SaveScratchFile(const QString &fileName)
{
    // A text the file's encoding cannot hold raises EUnencodableText with nothing
    // written: the tool asks whether to switch such files to UTF-8.
    Editor->SaveToFile(fileName);
}

} // namespace orv
