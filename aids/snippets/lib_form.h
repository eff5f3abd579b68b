// The snippet library: text pieces kept as .txt files in two folder trees (the
// configuration's own and the shared one), shown merged in one tree, edited in
// a plain-text pane and pasted into the current document.
#pragma once

#include "aids/snippets/script_generators.h"
#include "platform/text_codec.h"
#include "shell/common/scheme_components.h"

#include <QDialog>
#include <QTreeWidget>

#include <functional>

class QCheckBox;
class QPushButton;
class QStackedWidget;
class QToolButton;
class TSyntaxEditor;

namespace orv {

class TGeneratorPages;
class TShellContext;


// The tree hands a drop to the window instead of moving items itself.
class TSnippetTree : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;
    std::function<void(QTreeWidgetItem *dragged, QTreeWidgetItem *target)> OnDrop;
    std::function<bool(QTreeWidgetItem *dragged)> CanDrag;

protected:
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};

class TLibForm : public QDialog {
    Q_OBJECT

public:
    enum TNodeKind { nkRoot, nkPredefined, nkGenerator, nkFolder, nkSnippet };

    // Both roots end with "/".
    TLibForm(TShellContext &mainForm, const QString &configRoot, const QString &programRoot,
             QWidget *parent = nullptr);
    ~TLibForm() override;

    // The set-up of the window being shown: tree, placement and settings.
    void FormShow();
    void BuildTree();

    static TNodeKind Kind(const QTreeWidgetItem *node);
    // The node's labels below "Snippets" joined with "/" behind a root: 1 the
    // configuration root, 2 the shared one, 0 the first where it exists as a
    // snippet (path + ".txt") or folder. Empty when kind 0 finds nothing: such a
    // path names no file of ours. A snippet's path comes without ".txt".
    QString SnippetNodePath(const QTreeWidgetItem *node, int rootKind) const;
    // True when the cleaned path lies inside one of the two roots.
    bool InsideRoots(const QString &path) const;

    QTreeWidgetItem *AddFolder(QTreeWidgetItem *parent, const QString &name);
    QTreeWidgetItem *AddCode(const QString &nameWithTxt, QTreeWidgetItem *parent);
    QString UniqueFolderName(const QTreeWidgetItem *parent, const QString &name) const;
    QString UniqueSnippetName(const QTreeWidgetItem *parent, const QString &name) const;

    void sbFolderClick();
    void sbOpenClick();
    void sbDeleteClick();
    // True when the label may be taken; false restores the old one.
    bool RenameNode(QTreeWidgetItem *node, const QString &label);
    void MoveSnippet(QTreeWidgetItem *dragged, QTreeWidgetItem *target);
    void sbCopyFromEditorClick();
    bool ImportFromFile(const QString &fileName);
    void sbPasteToEditorClick();
    // Writes the generator page's text into the current document as one undo
    // step; true (the window closed) when everything was written.
    bool RunGenerator(int page);
    void Button2Click();
    bool FindHeadInsertPoint();
    QString GetBodyTag();

    // Writes the pane to the selected snippet when it was changed; false (the
    // error shown) when that failed.
    bool SaveCurrent();

    QTreeWidgetItem *Find(const QStringList &labels) const;
    QTreeWidgetItem *Top() const { return FTop; }

    TSnippetTree *tvTopics = nullptr;
    QToolButton *sbFolder = nullptr, *sbOpen = nullptr, *sbDelete = nullptr, *SpeedButton1 = nullptr,
                *sbCut = nullptr, *sbCopy = nullptr, *sbPaste = nullptr, *sbCopyFromEditor = nullptr,
                *sbImport = nullptr;
    QCheckBox *Useglobal = nullptr;
    QPushButton *sbPasteToEditor = nullptr, *Button2 = nullptr;
    QStackedWidget *PageControl1 = nullptr;
    // Pages 0 to 6 of PageControl1.
    TGeneratorPages *Generators = nullptr;
    TSyntaxEditor *CodeText = nullptr;
    QAction *mitPasteToEditor = nullptr;

    // The page "Custom script" of PageControl1.
    static constexpr int CustomPage = 7;

    void done(int result) override;

private:
    void tvTopicsChange(QTreeWidgetItem *current, QTreeWidgetItem *previous);
    void tvTopicsEdited(QTreeWidgetItem *node);
    void loadFolder(const QString &folder, QTreeWidgetItem *node);
    QTreeWidgetItem *addNode(QTreeWidgetItem *parent, const QString &label, TNodeKind kind, int page = -1);
    void setButtons(bool folder, bool snippetTools, bool paste, bool head, bool newItems);
    void clearPane(bool readOnly);
    bool loadSnippet(QTreeWidgetItem *node);
    bool writeSnippet(const QString &fileName, const QString &text);
    QString paneTextForPaste() const;
    void writeLines(TSyntaxEditor &editor, const TScriptLines &lines);
    bool existsInEither(const QTreeWidgetItem *parent, const QString &name, bool folder) const;
    void error(const QString &text);
    bool confirm(const QString &text);
    bool documentWritable() const;
    void selectQuiet(QTreeWidgetItem *node);

    TShellContext &MainForm;
    QString FConfigRoot, FProgramRoot;
    TSyntaxEditorParser FPlainText{QStringLiteral("PlainTextParser")};
    QTreeWidgetItem *FTop = nullptr;
    // The snippet the pane holds and how its file was written.
    QTreeWidgetItem *FLoaded = nullptr;
    TextEncoding FEncoding = TextEncoding::Utf8;
    bool FBom = false;
    bool FBusy = false;
};

} // namespace orv
