// What the three list pages of the options dialog compute: key pairs and their
// lines, the states of the Auto Correct and Code Templates buttons, the sorted
// lists they keep, and the delegate that draws their two-column lists.
#pragma once

#include "platform/key_table.h"

#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>

#include <vector>

struct TKeyPair {
    orv::TShortCut First = 0;
    // 0: no second stroke.
    orv::TShortCut Second = 0;
    bool operator==(const TKeyPair &) const = default;
};

// One command of the Key Assignments page.
struct TCommandRecord {
    // A pair was deleted: the pairs are no longer loaded from the key map.
    bool Changed = false;
    int Command = 0;
    // The key map names the command; one listed only for its keys keeps no name.
    bool Named = true;
    // Empty until loaded.
    std::vector<TKeyPair> Pairs;
};

// "[Ctrl+K]  [B]", or "[Ctrl+K]  [<none>]" without a second stroke.
QString KeyPairText(const TKeyPair &pair);
// Reads a line KeyPairText wrote, a first key of "]" included.
TKeyPair ParseKeyPairLine(const QString &line);

// The state of a page's two buttons: the first ("Add") and the second ("Replace"
// or "Delete"), and an entry to select (-1: the selection stays).
struct TListButtons {
    bool FirstEnabled = false;
    bool SecondEnabled = false;
    QString Second;
    int Select = -1;
    bool operator==(const TListButtons &) const = default;
};

// Words, names and entries are compared without regard to letter case.
bool ContainsWord(const QStringList &sorted, const QString &word);
// The entry whose part before the TAB is the word; -1 for none.
int EntryOfWord(const QStringList &entries, const QString &word);
// Inserts into a list kept sorted (letter case ignored); the index it went to.
int InsertSorted(QStringList &sorted, const QString &text);
// Removes the word once; false when it was not there.
bool RemoveWord(QStringList &sorted, const QString &word);
// "word" + TAB + "text", or the word alone without a text.
QString EntryText(const QString &word, const QString &text);

TListButtons AutoCorrectButtonState(const QStringList &entries, const QStringList &words, const QString &replace,
                                    const QString &with);
// storedText: the template of that name as stored, null when there is none.
TListButtons TemplateButtonState(const QStringList &entries, const QStringList &names, const QString &name,
                                 const QString &description, const QString *storedText, const QString &editorText);

// Draws "word<TAB>text" items in two columns split at a third of the width, with
// silver lines between the columns and under each item.
class TTwoColumnDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
