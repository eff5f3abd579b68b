// The spell checker's dialogs: the check dialog that walks a text's misspelt
// words, the right-click popup for one marked word, and the options dialog.
// Tests answer them through the script hooks instead of showing them.
#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>

namespace orv {

class TSpellChecker;

// The text a check walks through, as an editor control offers it.
class TSpellCheckTarget {
public:
    virtual ~TSpellCheckTarget() = default;
    virtual QString Text() = 0;
    virtual void Select(qint64 start, qint64 length) = 0;
    // Replaces the range with the text as one step the user can undo.
    virtual void Replace(qint64 start, qint64 length, const QString &text) = 0;
    // Screen rectangles of the editor and of its selection.
    virtual QRect ScreenRect() = 0;
    virtual QRect SelectionScreenRect() = 0;
};

// The check dialog's answers.
enum TSpellAction : int {
    saIgnore = 1, saIgnoreAll, saChange, saChangeAll, saAdd, saUndo, saOptions, saCancel,
};

struct TSpellAnswer {
    int Action = saCancel;
    QString Replacement;
};

// Where the check dialog opens.
enum TSpellDialogPlace : int { dpClearOfEditor, dpUnderSelection, dpKeep };

// Checks the words that start in [from, to); false when the user cancelled.
// Counts into words and the checker's WordsChecked.
bool RunSpellCheck(TSpellChecker &checker, TSpellCheckTarget &target, qint64 from, qint64 to,
                   TSpellDialogPlace place, int &words);

// The popup for a marked word at a screen point. Codes: 0 nothing, 1 the check
// dialog, 2 a suggestion, 3 change all, 4 ignore all, 5 added, 7 an automatic
// correction; for 4 and 5 replacement is the word, for the others the new word.
int ShowSpellPopup(TSpellChecker &checker, const QString &word, QPoint globalAt, QString &replacement);

// The options dialog; true when the options were changed and saved.
bool ShowSpellOptions(TSpellChecker &checker);

// Stand-ins for the dialogs. The check script gets the word and suggestions;
// the popup script gets them and returns a code; the options script may change
// the checker's options and says whether to save them.
using TSpellCheckScript = std::function<TSpellAnswer(const QString &word, const QStringList &suggestions)>;
using TSpellPopupScript =
    std::function<int(const QString &word, const QStringList &suggestions, QString &replacement)>;
using TSpellOptionsScript = std::function<bool(TSpellChecker &checker)>;
void SetSpellCheckScript(TSpellCheckScript script);
void SetSpellPopupScript(TSpellPopupScript script);
void SetSpellOptionsScript(TSpellOptionsScript script);

// Where the check dialog was placed last, for tests and for dpKeep.
QRect LastSpellDialogRect();

} // namespace orv
