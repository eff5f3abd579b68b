// The text conversion dialog: the four kinds of conversion and the scope, and
// the run over the current document, its selection, the open documents or the
// selected project files.
#pragma once

#include "tools/textconv/text_conversion.h"

#include <QDialog>

class QLabel;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace orv {

class TRadioGroup;
class TScratchFileRun;
class TShellContext;

class Tconvertform : public QDialog {
    Q_OBJECT
public:
    // tag 1 current document, 2 open documents, 3 selected project files.
    Tconvertform(TShellContext &mainForm, int tag, QWidget *parent = nullptr);

    int Tag = 0;
    QLabel *Label1 = nullptr;
    TRadioGroup *Latin1encoding = nullptr;
    TRadioGroup *TagCase = nullptr;
    TRadioGroup *SlashInTag = nullptr;
    TRadioGroup *striptags = nullptr;
    QGroupBox *ConvertwhatGB = nullptr;
    QRadioButton *RadioButton7 = nullptr, *RadioButton8 = nullptr, *RadioButton9 = nullptr;
    QPushButton *Ok = nullptr, *Cancel = nullptr;

    void OkClick();

private:
    void FormCreate();
    void FormShow();
    TConversionOptions options() const;
    void convertOpen(TSyntaxEditor &editor, const QString &name, const TConversionOptions &options);
    // False when the run must stop at this file.
    bool convertClosed(const QString &fileName, const TConversionOptions &options);

    TShellContext &MainForm;
    TConversionRun FRun;
    QStringList FReadOnly;
    // The run's closed files, while OkClick runs.
    TScratchFileRun *FScratch = nullptr;
};

} // namespace orv
