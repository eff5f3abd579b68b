/*
 * Asks what a link check or a dependency run should cover, keeps the answers in the settings file,
 * and builds the link collector with its ties to the program. ShowLinkCheckOptions fills the form
 * from one of two ini sections, runs it, copies the widgets into the caller's options and then
 * writes the section. NewLinkCollector connects the collector's callbacks to the shell context:
 * texts of open documents, markers for the message lists and errors for a message box. The two
 * halves share no state here.
 */
#include "shell/common/link_check_options.h"

#include "editor/control/syntax_editor.h"
#include "platform/message_dlg.h"
#include "platform/translate_window.h"
#include "platform/translation.h"
#include "shell/common/document_routines.h"
#include "shell/common/editor_entry.h"
#include "shell/common/message_lists.h"
#include "shell/common/shell_context.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace orv {

Tcheckoptionsform::Tcheckoptionsform(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("checkoptionsform"));
    setWindowTitle(QStringLiteral("Link check options"));
    auto *layout = new QVBoxLayout(this);
    external = new QCheckBox(QStringLiteral("Check &external links"), this);
    images = new QCheckBox(QStringLiteral("Check &images"), this);
    other = new QCheckBox(QStringLiteral("Check &other linked files"), this);
    unused = new QCheckBox(QStringLiteral("Check for &unused files in touched directories"), this);
    external->setObjectName(QStringLiteral("external"));
    images->setObjectName(QStringLiteral("images"));
    other->setObjectName(QStringLiteral("other"));
    unused->setObjectName(QStringLiteral("unused"));
    for (QCheckBox *box : {external, images, other, unused})
        layout->addWidget(box);
    auto *fields = new QFormLayout;
    defaultname = new QLineEdit(this);
    defaultname->setObjectName(QStringLiteral("defaultname"));
    RecLevel = new QSpinBox(this);
    RecLevel->setObjectName(QStringLiteral("RecLevel"));
    RecLevel->setRange(0, kMaxRecLevel);
    fields->addRow(QStringLiteral("&Default file name:"), defaultname);
    fields->addRow(QStringLiteral("&Recursion level:"), RecLevel);
    layout->addLayout(fields);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Ok = new QPushButton(QStringLiteral("Ok"), this);
    Ok->setObjectName(QStringLiteral("Ok"));
    Ok->setDefault(true);
    buttons->addWidget(Ok);
    layout->addLayout(buttons);
    connect(Ok, &QPushButton::clicked, this, &QDialog::accept);
    // Comes after all widgets and their English texts are in place. Texts set later, as in
    // ShowLinkCheckOptions, have to go through Translate one by one.
    TranslateWindow(this);
}

void ShowLinkCheckOptions(TIniFile &ini, bool dependencies, TLinkCheckOptions &options, QWidget *parent)
{
    Tcheckoptionsform form(parent);
    const QString section = dependencies ? QStringLiteral("dependencies") : QStringLiteral("linkcheck");
    if (dependencies) {
        // Only hidden: the box still takes its value from the section below, and that value goes
        // on into options.External and back into the file.
        form.external->hide();
        form.images->setText(Translate(QStringLiteral("Get &image files")));
        form.other->setText(Translate(QStringLiteral("Get &other linked files")));
        form.unused->setText(Translate(QStringLiteral("Get &all files in touched directories")));
        form.setWindowTitle(Translate(QStringLiteral("File information/dependencies")));
        form.HelpContext = 10;
    }
    // The name the caller put into options is used when the section has no defname.
    form.defaultname->setText(ini.ReadString(section, QStringLiteral("defname"), options.DefaultName));
    form.external->setChecked(ini.ReadBool(section, QStringLiteral("external"), false));
    form.images->setChecked(ini.ReadBool(section, QStringLiteral("images"), true));
    form.other->setChecked(ini.ReadBool(section, QStringLiteral("other"), true));
    form.unused->setChecked(ini.ReadBool(section, QStringLiteral("unused"), false));
    // The spin box clamps to its range of 0 to kMaxRecLevel, so a stored -3 becomes 0, and 0 is
    // what gets written back.
    form.RecLevel->setValue(ini.ReadInteger(section, QStringLiteral("reclevel"), 0));
    // The result is not looked at: the form has no Cancel button, and the choices are taken
    // however it was closed.
    form.exec();

    // The form is a local that exec only hides, so its widgets can still be read.
    options.External = form.external->isChecked();
    options.Images = form.images->isChecked();
    options.Other = form.other->isChecked();
    options.Unused = form.unused->isChecked();
    options.DefaultName = form.defaultname->text();
    options.RecLevel = form.RecLevel->value();

    // Written as 1 or 0, to be read back by the ReadBool calls above.
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    try {
        ini.WriteValues(section, {{QStringLiteral("external"), flag(options.External)},
                                  {QStringLiteral("images"), flag(options.Images)},
                                  {QStringLiteral("other"), flag(options.Other)},
                                  {QStringLiteral("unused"), flag(options.Unused)},
                                  {QStringLiteral("reclevel"), QString::number(options.RecLevel)}});
    } catch (const EIniFileError &e) {
        // The choices hold for this run all the same.
        ShowMessageDlg(e.text, mtError, mbOK);
    }
}

// Gives the text as it stands in the editor, with changes not yet saved. When the document has no
// entry or its entry has no editor, the answer is false and text stays untouched.
bool OpenDocumentText(TShellContext &form, const QString &fileName, QString &text)
{
    const TEditorEntry *entry = form.TabEntry(FindOpenDocument(form, fileName));
    if (!entry || !entry->Memo)
        return false;
    text = entry->Memo->Text();
    return true;
}

std::unique_ptr<TLinkCollector> NewLinkCollector(TShellContext &form)
{
    // The callbacks hold form by reference, so the shell context has to outlive the collector that
    // is returned.
    TLinkCollectorHost host;
    host.OpenDocumentText = [&form](const QString &fileName, QString &text) {
        return OpenDocumentText(form, fileName, text);
    };
    host.AddMarker = [&form](const QString &line) { form.MessageLists().AddMarker(line, 3); };
    host.ReportError = [&form](const QString &message) { form.MessageDlg(message, mtError, mbOK); };
    return std::make_unique<TLinkCollector>(form.Ini(), std::move(host));
}

} // namespace orv
