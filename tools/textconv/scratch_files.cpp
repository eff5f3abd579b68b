#include "tools/textconv/scratch_files.h"

#include "editor/control/syntax_editor.h"
#include "editor/text/text_file_io.h"
#include "platform/message_dlg.h"
#include "platform/translation.h"
#include "shell/common/shell_context.h"

namespace orv {

bool TScratchFileRun::Load(const QString &fileName)
{
    try {
        FMainForm.LoadScratchFile(fileName);
    } catch (const ESyntaxEditor &e) {
        FMainForm.MessageDlg(QString::fromUtf8(e.what()), mtError, mbOK);
        return false;
    }
    FMainForm.Editor().SetModified(false);
    return true;
}

bool TScratchFileRun::Save(const QString &fileName)
{
    TSyntaxEditor &editor = FMainForm.Editor();
    try {
        try {
            FMainForm.SaveScratchFile(fileName);
        } catch (const EUnencodableText &) {
            if (FSwitchToUtf8 == 0)
                FSwitchToUtf8 = FMainForm.MessageDlg(
                    Translate(QStringLiteral("Some files cannot hold the converted text in their encoding. "
                                             "Save such files as UTF-8?")),
                    mtConfirmation, mbYes | mbNo);
            if (FSwitchToUtf8 != mrYes) {
                NotSaved << fileName;
                return false;
            }
            editor.FileIO().Encoding = TextEncoding::Utf8;
            editor.FileIO().Bom = false;
            FMainForm.SaveScratchFile(fileName);
        }
    } catch (const ESyntaxEditor &e) {
        FMainForm.MessageDlg(QString::fromUtf8(e.what()), mtError, mbOK);
        return false;
    }
    return true;
}

void ReportSkippedDocuments(TShellContext &mainForm, const QString &reason, const QStringList &names)
{
    if (names.isEmpty())
        return;
    mainForm.MessageDlg(reason + QStringLiteral("\n\n") + names.join(u'\n'), mtInformation, mbOK);
}

} // namespace orv
