/*
 * Builds a small tool dialog over the fields of a to-do item and hands them back as a value, so
 * the opener's record changes only when the opener copies the result. An opener may fill it
 * through LoadFields, runs it, and reads Fields after it was accepted. The OK handler stands
 * between: it refuses a field that would close the comment, and otherwise flattens the text to one
 * line before it accepts.
 */
#include "tools/todo/todo_edit_form.h"

#include "platform/message_dlg.h"
#include "platform/translation.h"
#include "shell/common/site_tools_services.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace orv {

namespace {

// The insert policy covers names the user enters; names added by code keep the order given, so an
// opener has to sort them itself.
QComboBox *sortedCombo(QWidget *parent, const char *name)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1StringView(name));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::InsertAlphabetically);
    return box;
}

} // namespace

Ttodoeditform::Ttodoeditform(QWidget *parent, TMessage message)
    : QDialog(parent, Qt::Tool), FMessage(std::move(message))
{
    // Without an opener's box the plain message function steps in, so FMessage can be called
    // unchecked later.
    if (!FMessage)
        FMessage = [](const QString &text, int type, int buttons) { return ShowMessageDlg(text, type, buttons); };
    setObjectName(QStringLiteral("todoeditform"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setTabChangesFocus(true);
    Priority = new QSpinBox(this);
    Priority->setObjectName(QStringLiteral("Priority"));
    Priority->setRange(0, 9);
    ownerfield = sortedCombo(this, "ownerfield");
    category = sortedCombo(this, "category");
    CheckBox1 = new QCheckBox(Translate(QStringLiteral("Done")), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    // Hidden until the opener shows it. Fields reads it even so, and an untouched box gives Done
    // as false.
    CheckBox1->setVisible(false);
    Button1 = new QPushButton(Translate(QStringLiteral("OK")), this);
    Button1->setDefault(true);
    Button2 = new QPushButton(Translate(QStringLiteral("Cancel")), this);

    auto *textLabel = new QLabel(Translate(QStringLiteral("&Text:")), this);
    textLabel->setBuddy(Memo1);
    auto *fields = new QFormLayout;
    const std::pair<const char *, QWidget *> rows[] = {
        {"&Priority:", Priority}, {"&Owner:", ownerfield}, {"&Category:", category}};
    for (const auto &[label, field] : rows) {
        auto *l = new QLabel(Translate(QLatin1StringView(label)), this);
        l->setBuddy(field);
        fields->addRow(l, field);
    }
    fields->addRow(QString(), CheckBox1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(textLabel);
    layout->addWidget(Memo1, 1);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    resize(360, 300);

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void Ttodoeditform::LoadFields(const TTodoItem &item)
{
    Memo1->setPlainText(item.Text);
    Priority->setValue(item.Priority);
    ownerfield->setEditText(item.Owner);
    category->setEditText(item.Category);
    CheckBox1->setChecked(item.Done);
}

TTodoItem Ttodoeditform::Fields() const
{
    TTodoItem item;
    item.Text = Memo1->toPlainText();
    item.Priority = Priority->value();
    item.Owner = ownerfield->currentText();
    item.Category = category->currentText();
    item.Done = CheckBox1->isChecked();
    return item;
}

void Ttodoeditform::Button1Click()
{
    QString text = Memo1->toPlainText();
    // The pair goes first so that it gives one blank, not two: "a\r\nb" becomes "a b".
    text.replace(QLatin1StringView("\r\n"), QLatin1StringView(" "));
    text.replace(u'\n', u' ').replace(u'\r', u' ');
    const QLatin1StringView close("-->");
    if (text.contains(close) || ownerfield->currentText().contains(close) ||
        category->currentText().contains(close)) {
        FMessage(Translate(QStringLiteral("The text, the owner and the category may not hold \"-->\".")), mtError,
                 mbOK);
        return;
    }
    // The box gets the flattened text back because Fields reads it from there after the dialog has
    // closed.
    Memo1->setPlainText(text);
    accept();
}

} // namespace orv
