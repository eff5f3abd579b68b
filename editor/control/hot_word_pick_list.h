// The pick list of a hot-word list: a child of the editor control, made anew each
// time it opens, with each hot word's description and, in bold, its name in two
// columns; and the editor as the hot-word lists see it.
#pragma once

#include "editor/scheme/code_templates.h"
#include "editor/text/edit_streams.h"

#include <QListWidget>
#include <QPointer>
#include <QRect>

class TCustomSyntaxEditor;

// An editor control as a hot-word list reaches it while a key is handled.
class TEditorHotWords final : public THotWordControl {
public:
    explicit TEditorHotWords(TCustomSyntaxEditor &editor);

    qint64 TextSize() override;
    qint64 CaretOffset() override;
    TCustomEdStream &StreamAt(qint64 offset) override;
    bool StartsWord(QChar c) override;
    bool IsInWord(QChar c) override;
    void OpenPickList(TMacroKeywords &list) override;
    void CollapseSelection() override;

    // Whether OpenPickList ran: the list then has the focus.
    bool PickListOpened() const { return FOpened; }

private:
    TCustomSyntaxEditor &FEditor;
    TEdStream FStream;
    bool FOpened = false;
};

// Where the pick list goes, in the editor's coordinates: below the line whose top
// is at caret.y, or above it when the list would reach the editor's bottom; left
// at the caret, or moved in from the right edge when it would pass it.
QRect PickListGeometry(QPoint caret, int lineHeight, QSize list, QSize editor);

class THotWordPickList : public QListWidget {
    Q_OBJECT

public:
    // The height a list box has when none is given.
    static constexpr int DefaultHeight = 97;

    // Opens the list's pick list in the editor below the caret, with the word
    // before the caret selected in the text, and gives it the focus.
    static THotWordPickList *Open(TCustomSyntaxEditor &editor, TMacroKeywords &list);

    // The editor goes away: the list closes without touching it.
    void Detach() { FClosed = true; }

    // The name of an item: its text after the TAB.
    static QString ItemName(const QListWidgetItem &item);
    QStringList Names() const;
    int WidestDescription() const { return FWidestDescription; }
    int WidestName() const { return FWidestName; }
    int ItemHeight() const { return FItemHeight; }
    QFont NameFont() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    THotWordPickList(TCustomSyntaxEditor &editor, bool autoReplace);
    // The list this pick list serves, in the editor's settings now.
    TMacroKeywords &List() const;
    void Fill(const TMacroKeywords &list);
    // Return or a double click: the chosen item goes in.
    void Choose();
    // The focus goes back to the editor, which closes the list.
    void GiveBackFocus();
    // Hidden, the editor's HideSelection back and its selection collapsed.
    void Close();

    QPointer<TCustomSyntaxEditor> FEditor;
    bool FAutoReplace = false;
    bool FSavedHideSelection = true;
    bool FClosed = false;
    int FWidestDescription = 0;
    int FWidestName = 0;
    int FItemHeight = 0;
};
