// The "Editor options" dialog of a highlighting scheme: it edits a copy of the
// scheme's settings on up to five pages (options, highlighting, keys, auto-correct
// words and code templates) and writes the copy back on OK.
#pragma once

#include "editor/control/options_list_pages.h"
#include "editor/control/syntax_editor.h"

#include <QDialog>
#include <QPushButton>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QTabWidget;
class QToolButton;
class TSM_HotKey;

// The string table of the dialog's texts; "" for an id it does not hold.
QString OptionsDialogText(int id);

// A swatch that opens the colour chooser; the colour is kept as stored (0x00BBGGRR,
// system colours shown resolved).
class TColorButton : public QPushButton {
    Q_OBJECT

public:
    explicit TColorButton(QWidget *parent = nullptr);
    orv::TColor Color() const { return FColor; }
    // Shows the colour; no change is reported.
    void SetColor(orv::TColor value);
    // Sets the colour as a choice of the user would, reporting the change.
    void ChooseColor(orv::TColor value);

signals:
    void ColorChanged();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    orv::TColor FColor = 0;
};

// The two character-set entries of the Charset box: value and name.
struct TCharsetEntry {
    int Value;
    const char *Name;
};
// The 18 character sets, sorted by name.
const std::vector<TCharsetEntry> &CharsetEntries();
// Font families that can write the character set, sorted, a name equal (in any
// letter case) to the one before it skipped.
QStringList FontsOfCharset(int charset);

class TOptionsDialog : public QDialog {
    Q_OBJECT

public:
    explicit TOptionsDialog(QWidget *parent = nullptr);
    ~TOptionsDialog() override;

    int Tag = 0;
    TSyntaxEditorParser *Parser = nullptr;
    // The pages of the set (bits ppOPTIONS to ppTEMPLATES) are shown; an empty set
    // returns false at once. True when the dialog closed with OK.
    bool Execute(int pages);

    // Shows a message box; tests replace it.
    std::function<void(const QString &text)> ShowError;
    // Runs the key assignment dialog; tests replace it.
    std::function<bool(orv::TShortCut &key1, orv::TShortCut &key2, int mode, const QString &step2,
                       const QString &step1, const QString &command)>
        RunKeyDialog;

    // The copy the dialog edits; null outside Execute.
    TSM_Settings *Copy() const { return FCopy.get(); }

    // ---- the controls, reachable for tests
    QTabWidget *Pages = nullptr;
    QWidget *OptionsPage = nullptr, *HighlightingPage = nullptr, *KeysPage = nullptr,
            *AutoCorrectPage = nullptr, *TemplatesPage = nullptr;
    QPushButton *OkButton = nullptr, *CancelButton = nullptr;
    std::vector<QCheckBox *> OptionBoxes;
    QLineEdit *GutterWidthEdit = nullptr, *RightMarginEdit = nullptr, *WrapColumnEdit = nullptr,
              *IndentStepEdit = nullptr, *TabColumnsEdit = nullptr, *TabDefaultEdit = nullptr;
    QToolButton *GutterUp = nullptr, *GutterDown = nullptr, *MarginUp = nullptr, *MarginDown = nullptr;
    QLineEdit *LanguageEdit = nullptr;
    QLabel *LanguageLabel = nullptr;
    QListWidget *ElementList = nullptr;
    TSyntaxEditor *Sample = nullptr;
    QCheckBox *BoldBox = nullptr, *ItalicBox = nullptr, *UnderlineBox = nullptr;
    QCheckBox *DefaultForeBox = nullptr, *DefaultBackBox = nullptr;
    TColorButton *ForeButton = nullptr, *BackButton = nullptr;
    QLabel *ForeLabel = nullptr, *BackLabel = nullptr;
    QComboBox *FontBox = nullptr, *CharsetBox = nullptr, *SizeBox = nullptr;
    QLabel *FontLabel = nullptr, *CharsetLabel = nullptr, *SizeLabel = nullptr;
    // Key assignments.
    QListWidget *CommandList = nullptr, *PairList = nullptr;
    QPushButton *AddPairButton = nullptr, *EditPairButton = nullptr, *DeletePairButton = nullptr;
    // Auto correct.
    QListWidget *EntryList = nullptr;
    QLineEdit *ReplaceEdit = nullptr, *WithEdit = nullptr, *TriggerEdit = nullptr;
    QPushButton *AcFirstButton = nullptr, *AcSecondButton = nullptr;
    // Code templates.
    QListWidget *TemplateList = nullptr;
    QLineEdit *NameEdit = nullptr, *DescriptionEdit = nullptr;
    TSyntaxEditor *TemplateEditor = nullptr;
    TSM_HotKey *TemplateHotKey = nullptr;
    QPushButton *CtFirstButton = nullptr, *CtSecondButton = nullptr;

    // ---- the handlers, callable as the controls call them
    void ShowElement();
    void SampleMouseDown(QPoint point);
    void CharsetChanged();
    void CommandClick();
    void PairClick();
    void PairListExit();
    void AddPairClick();
    void EditPairClick();
    void DeletePairClick();
    void OkClick();
    void EntryClick();
    void AutoCorrectButtons();
    void AcFirstClick();
    void AcSecondClick();
    void TriggerExit();
    void TemplateClick();
    void TemplateButtons();
    void CtFirstClick();
    void CtSecondClick();
    void HotKeyExit();

    const TKeyPair &SelectedPair() const { return FSelectedPair; }
    const std::vector<TCommandRecord> &CommandRecords() const { return FCommands; }
    const QStringList &AutoCorrectEntries() const { return FEntries; }
    const QStringList &TemplateEntries() const { return FTemplates; }

private:
    void buildOptionsPage();
    void buildHighlightingPage();
    void buildKeysPage();
    void buildAutoCorrectPage();
    void buildTemplatesPage();
    void fillDialog();
    void fillListPages();
    void releaseSamples();
    void bindWordPage(QListWidget *list, QLineEdit *first, QLineEdit *second, void (TOptionsDialog::*click)(),
                      void (TOptionsDialog::*buttons)());
    // Changes the style of the element in the copy; it is then defined.
    void updateStyle(int element, const std::function<void(TStyleRecord &style)> &change);

    void optionToggled(QCheckBox *box, bool on);
    void updateSmartTab();
    void updateCaretAfterEol();
    void numberChanged(QLineEdit *edit, bool gutter);
    void spin(QLineEdit *edit, int step);
    void wrapOrIndentLeft(QLineEdit *edit, bool wrap);
    void tabColumnsLeft();
    void tabDefaultLeft();
    void attributeToggled(int number, bool on);
    void colorChanged();
    void defaultsToggled();
    void fontNameChanged();
    void fontSizeChanged();
    void settingsToSample();
    int currentElement() const;

    void loadPairs(TCommandRecord &record) const;
    TCommandRecord *currentCommand();
    void showCommand();
    void selectEntry(QListWidget *list, const QStringList &entries, int index);
    void refillList(QListWidget *list, const QStringList &entries);
    void rebuildAutoReplace();

    std::unique_ptr<TSM_Settings> FCopy;
    std::vector<TCommandRecord> FCommands;
    TKeyPair FSelectedPair;
    QStringList FWords, FNames, FFonts, FEntries, FTemplates;
    QString FTabColumnsShown, FTabDefaultShown, FWrapShown, FIndentShown;
    QPoint FLastMouse{0, 0};
    bool FUpdating = false;
    bool FErrorOnOk = false;
    bool FFilling = false;
};

// The options dialog of the scheme with its Tag, run once; what the scheme's
// options call runs.
bool ExecuteOptionsDialog(TSyntaxEditorParser &scheme, int pages);
