// The Quick list and the form-field wizards: seven small dialogs, each building
// one element from a few fields. The outputs are plain functions of the field
// texts, so one table can test them without the dialogs.
#pragma once

#include "wizards/wizard_call.h"
#include "wizards/wizard_routines.h"

#include <QString>
#include <QStringList>

namespace orv {

// The selection's lines, split at CR LF, CR and LF; a final line end adds no
// empty line, and an empty selection gives none.
QStringList SelectedLines(const QString &selectedText);

// A built element and where the program splits it around the selection.
struct TWizardOutput {
    QString Text;
    int Split = 0;
};

struct TQuickListFields {
    bool Ordered = false;
    QString Items = QStringLiteral("1"); // a number field's text
    QString Type;
    QString Start = QStringLiteral("1");
    bool Compact = false;
    bool CloseItems = true;
};
TWizardOutput QuickListOutput(const TQuickListFields &fields, const QStringList &lines);

TWizardOutput CheckboxOutput(const QString &name, bool checked);
TWizardOutput RadioButtonOutput(const QString &name, bool checked);

struct TFormFields {
    QString Method, Action, Enctype;
};
// An edited tag keeps its other attributes, in the list's order, and gets no
// closing tag; a new one encloses the selection.
TWizardOutput FormOutput(const TFormFields &fields, bool newTag, const TAttributeList &others);
// What an edited tag gives the fields; the list keeps the rest.
TFormFields TakeFormFields(const QString &tagText, TAttributeList &others);

enum class TTextInputType { Text, Hidden, Password };
struct TTextInputFields {
    TTextInputType Type = TTextInputType::Text;
    QString Name, Value;
    QString Size = QStringLiteral("0");
    QString MaxLength = QStringLiteral("0");
};
TWizardOutput TextInputOutput(const TTextInputFields &fields);

TWizardOutput TextareaOutput(const QString &name, const QString &rows, const QString &columns);
TWizardOutput DropDownOutput(const QString &name, const QString &options);

// The dialogs, one per entry point; each is made for one call.
TWizardDialog *CreateQuickListWizard(QWidget *owner);
TWizardDialog *CreateCheckboxWizard(QWidget *owner);
TWizardDialog *CreateRadioButtonWizard(QWidget *owner);
TWizardDialog *CreateFormWizard(QWidget *owner);
TWizardDialog *CreateTextInputWizard(QWidget *owner);
TWizardDialog *CreateTextareaWizard(QWidget *owner);
TWizardDialog *CreateDropDownWizard(QWidget *owner);

} // namespace orv
