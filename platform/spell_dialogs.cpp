// The spell checker's dialogs.
#include "platform/spell_dialogs.h"

#include "platform/spell_checker.h"
#include "platform/spell_word_parser.h"
#include "platform/translation.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <vector>

namespace orv {

namespace {

// The dialogs set their texts through the dictionary as they open; the window
// translation pass leaves them as they are.
void keepOwnTexts(QWidget *window)
{
    window->setProperty("orvNoTranslate", true);
}

// One stored value per type: the three scripts and the dialog's last place.
template <typename T> T &slot()
{
    // Two uses with the same type would share one variable, so a further stored value needs a type
    // of its own.
    static T value;
    return value;
}

TSpellCheckScript &checkScript() { return slot<TSpellCheckScript>(); }
TSpellPopupScript &popupScript() { return slot<TSpellPopupScript>(); }
TSpellOptionsScript &optionsScript() { return slot<TSpellOptionsScript>(); }
QRect &lastRect() { return slot<QRect>(); }

// Keeps a rectangle of the given size clear of avoid where the screen allows:
// below it, above it, right of it, left of it, else the screen's lower right.
QRect placeClearOf(const QRect &avoid, QSize size, const QRect &screen)
{
    // QRect's right and bottom are inclusive, hence the + 1 to start just beyond avoid.
    const QList<QPoint> tries = {
        {avoid.left(), avoid.bottom() + 1},
        {avoid.left(), avoid.top() - size.height()},
        {avoid.right() + 1, avoid.top()},
        {avoid.left() - size.width(), avoid.top()},
    };
    for (const QPoint &p : tries) {
        // Each try is first pushed onto the screen, which can move it back over avoid, so the
        // overlap is tested last. With avoid at y 800 to 849, a screen ending at 899 and a height
        // of 200, the place below moves up to 700 and overlaps; the one above, 600 to 799, is
        // taken.
        QRect r(p, size);
        if (r.right() > screen.right())
            r.moveRight(screen.right());
        if (r.left() < screen.left())
            r.moveLeft(screen.left());
        if (r.bottom() > screen.bottom())
            r.moveBottom(screen.bottom());
        // Left and top are corrected after right and bottom, so a window larger than the screen
        // keeps its upper left corner visible.
        if (r.top() < screen.top())
            r.moveTop(screen.top());
        if (!r.intersects(avoid))
            return r;
    }
    return QRect(screen.bottomRight() - QPoint(size.width() - 1, size.height() - 1), size);
}

// The apostrophe belongs to a word, so "don" inside "don't" is not a whole-word match.
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'\''; }

// Whole-word, case-sensitive occurrences of word that start before limit.
int occurrencesBefore(const QString &text, const QString &word, qint64 limit)
{
    int count = 0;
    // The search goes on behind each hit, so hits do not overlap; word must not be empty or it
    // would not advance. RunSpellCheck shifts positions by this count, so it has to agree with
    // what a listener replaces as a whole word.
    for (qsizetype at = text.indexOf(word); at >= 0 && at < limit; at = text.indexOf(word, at + word.size())) {
        const bool startOk = at == 0 || !isWordChar(text[at - 1]);
        const qsizetype end = at + word.size();
        if (startOk && (end >= text.size() || !isWordChar(text[end])))
            ++count;
    }
    return count;
}

// The nearest angle bracket before pos decides. In "<b>x", position 2 is inside the tag and
// position 3 is not. Needed wherever a check starts or resumes at a position not reached by
// walking the text.
bool tagOpenBefore(const QString &text, qint64 pos)
{
    for (qint64 i = pos - 1; i >= 0; --i) {
        if (text[i] == u'>')
            return false;
        if (text[i] == u'<')
            return true;
    }
    return false;
}

// The modal window for one doubtful word at a time. RunSpellCheck keeps a single instance for the
// whole check and calls Ask for each word; a button ends exec with its action as the result.
class TSpellCheckDialog final : public QDialog {
public:
    TSpellCheckDialog()
    {
        keepOwnTexts(this);
        setWindowTitle(Translate(QStringLiteral("Spelling")));
        auto *grid = new QGridLayout(this);
        FLabel = new QLabel(Translate(QStringLiteral("Not in dictionary:")));
        FWord = new QLabel;
        // The word comes from the document; plain text keeps anything that looks like markup from
        // being rendered.
        FWord->setTextFormat(Qt::PlainText);
        FChangeTo = new QLineEdit;
        FList = new QListWidget;
        grid->addWidget(FLabel, 0, 0);
        grid->addWidget(FWord, 0, 1);
        auto *changeTo = new QLabel(Translate(QStringLiteral("Change &to:")));
        changeTo->setBuddy(FChangeTo);
        auto *suggestions = new QLabel(Translate(QStringLiteral("&Suggestions:")));
        suggestions->setBuddy(FList);
        grid->addWidget(changeTo, 1, 0);
        grid->addWidget(FChangeTo, 1, 1);
        grid->addWidget(suggestions, 2, 0, Qt::AlignTop);
        grid->addWidget(FList, 2, 1);
        auto *buttons = new QVBoxLayout;
        const auto add = [&](const char *caption, int action) {
            auto *b = new QPushButton(Translate(QString::fromLatin1(caption)));
            // Buttons in a dialog are auto-default unless told otherwise, and a focused one would
            // take Enter away from Change.
            b->setAutoDefault(false);
            connect(b, &QPushButton::clicked, this, [this, action] { done(action); });
            buttons->addWidget(b);
            return b;
        };
        add("&Ignore", saIgnore);
        add("I&gnore all", saIgnoreAll);
        FChange = add("&Change", saChange);
        add("Change a&ll", saChangeAll);
        add("&Add", saAdd);
        FUndo = add("&Undo", saUndo);
        add("&Options...", saOptions);
        add("Cancel", saCancel);
        buttons->addStretch();
        grid->addLayout(buttons, 0, 2, 3, 1);
        FChange->setDefault(true);
        // Moving through the list overwrites the edit field, so the answer is read from that field
        // alone.
        connect(FList, &QListWidget::currentTextChanged, FChangeTo, &QLineEdit::setText);
        connect(FList, &QListWidget::itemDoubleClicked, this, [this] { done(saChange); });
    }

    TSpellAnswer Ask(const QString &word, const QStringList &suggestions, bool canUndo)
    {
        FWord->setText(word);
        FList->clear();
        FList->addItems(suggestions);
        // Must follow FList->clear(), which changes the current item and so empties this field
        // through the connection. Without suggestions the word itself is offered for editing.
        FChangeTo->setText(suggestions.value(0, word));
        if (!suggestions.isEmpty())
            FList->setCurrentRow(0);
        FUndo->setEnabled(canUndo);
        const int result = exec();
        // Kept outside the dialog, so the next check can reopen at this place with dpKeep.
        lastRect() = geometry();
        TSpellAnswer answer;
        // Closing the window or pressing Esc yields 0, which is read as cancel; an action needs a
        // value above zero to come through.
        answer.Action = result <= 0 ? saCancel : result;
        answer.Replacement = FChangeTo->text();
        return answer;
    }

private:
    QLabel *FLabel;
    QLabel *FWord;
    QLineEdit *FChangeTo;
    QListWidget *FList;
    QPushButton *FChange;
    QPushButton *FUndo;
};

// One answered word, kept for Undo. Steps are taken back last first, and Position refers to the
// text as it was right after the step.
struct TDone {
    int Action;
    qint64 Position;
    QString Written; // the text the word had
    QString Word;    // as checked
    QString NewText;
};

} // namespace

// A script that is set answers in place of the window, and nothing is shown; setting an empty one
// brings the window back.
void SetSpellCheckScript(TSpellCheckScript script) { checkScript() = std::move(script); }
void SetSpellPopupScript(TSpellPopupScript script) { popupScript() = std::move(script); }
void SetSpellOptionsScript(TSpellOptionsScript script) { optionsScript() = std::move(script); }
QRect LastSpellDialogRect() { return lastRect(); }

// Walks the words from from to to and returns false if the user cancelled; replacements made until
// then stay. words is added to, not reset, so a caller can sum several texts. A word meets the
// change-all list first, then the dictionary, and only then the user.
bool RunSpellCheck(TSpellChecker &checker, TSpellCheckTarget &target, qint64 from, qint64 to,
                   TSpellDialogPlace place, int &words)
{
    QString text = target.Text();
    // to is limited to the text and from to the range before it, so reversed or outlying limits
    // give an empty range.
    qint64 end = std::clamp<qint64>(to, 0, text.size());
    int pos = int(std::clamp<qint64>(from, 0, end));
    bool inTag = tagOpenBefore(text, pos);
    std::vector<TDone> done;
    std::unique_ptr<TSpellCheckDialog> dialog;
    bool placed = false;
    const bool wasActive = checker.Active();
    checker.SetActive(true);

    // Words are counted once, also when Undo or Options make the check go back.
    qint64 counted = pos;
    // Edits the target and the local copy alike, since all positions refer to the copy. With end
    // at 100, replacing 3 characters by 5 moves it to 102.
    const auto replace = [&](qint64 at, qint64 length, const QString &with) {
        target.Replace(at, length, with);
        text.replace(at, length, with);
        end += with.size() - length;
        // A word at 10 with length 3 leaves counted at 13; after a 5-character replacement it is
        // 15, so the new word is not counted again.
        if (counted > at)
            counted = std::max<qint64>(at, counted + with.size() - length);
    };
    // A listener may have replaced every occurrence already: read the text again
    // and move the positions over the changes before them.
    const auto followChangeAll = [&](const QString &before, const QString &oldWord, const QString &newWord) {
        const QString now = target.Text();
        // Unchanged text means no listener acted, and the caller then replaces the single word
        // itself.
        if (now == before)
            return false;
        // Each replaced occurrence shifts what follows by delta. For "alot" to "a lot" delta is 1,
        // so two occurrences before pos 40 move it to 42. The counts are taken in the old text, to
        // which the old positions belong.
        const qint64 delta = newWord.size() - oldWord.size();
        end += occurrencesBefore(before, oldWord, end) * delta;
        counted += occurrencesBefore(before, oldWord, counted) * delta;
        pos = int(pos + occurrencesBefore(before, oldWord, pos) * delta);
        text = now;
        end = std::min<qint64>(end, text.size());
        return true;
    };

    bool cancelled = false;
    while (!cancelled) {
        TSpellWord w;
        // Cutting the text at end keeps later words out of the range. The loop relies on this call
        // moving pos past the word, as skipped, correct and ignored words do not set it.
        if (!NextSpellWord(QStringView(text).first(end), pos, inTag, w))
            break;
        if (w.Skip)
            continue;
        // After going back, words before counted are met again and are not added a second time.
        if (w.Position >= counted) {
            ++words;
            ++checker.WordsChecked;
            counted = w.Position + w.Length;
        }
        QString replacement;
        if (checker.ChangeAllReplacement(w.Word, replacement)) {
            replace(w.Position, w.Length, replacement);
            // Continues behind the replacement, so the new text is not checked itself and cannot
            // be replaced again.
            pos = w.Position + int(replacement.size());
            continue;
        }
        if (checker.IsWordCorrect(w.Word))
            continue;
        // Comes before the dialog is placed, because dpUnderSelection asks for the selection's
        // rectangle.
        target.Select(w.Position, w.Length);
        const QStringList suggestions = checker.Suggestions(w.Word);
        TSpellAnswer answer;
        if (checkScript()) {
            answer = checkScript()(w.Word, suggestions);
        } else {
            if (!dialog)
                dialog = std::make_unique<TSpellCheckDialog>();
            // Placed just once per check, so a window the user has moved stays there for the next
            // words. adjustSize gives it its size before it is first shown.
            if (!placed) {
                dialog->adjustSize();
                QScreen *screen = QGuiApplication::screenAt(target.ScreenRect().center());
                const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 900);
                const QRect avoid = place == dpUnderSelection ? target.SelectionScreenRect() : target.ScreenRect();
                // Without a remembered place, dpKeep falls back to keeping clear of the whole
                // target.
                if (place == dpKeep && lastRect().isValid())
                    dialog->move(lastRect().topLeft());
                else
                    dialog->move(placeClearOf(avoid, dialog->frameGeometry().size(), area).topLeft());
                placed = true;
            }
            answer = dialog->Ask(w.Word, suggestions, !done.empty());
        }
        // Taken before any edit: Undo has to put back the text as it stood, which can differ from
        // the word as checked.
        const QString written = text.mid(w.Position, w.Length);
        switch (answer.Action) {
        case saIgnore:
            // Even an ignored word is recorded, so that Undo can return to it.
            done.push_back({saIgnore, w.Position, written, w.Word, written});
            break;
        case saIgnoreAll:
            checker.IgnoreWord(w.Word);
            done.push_back({saIgnoreAll, w.Position, written, w.Word, written});
            break;
        case saAdd:
            checker.AddWord(w.Word);
            done.push_back({saAdd, w.Position, written, w.Word, written});
            break;
        case saChange:
        case saChangeAll:
            // An empty or unchanged replacement counts as Ignore, so clearing the field does not
            // delete the word.
            if (answer.Replacement.isEmpty() || answer.Replacement == written) {
                done.push_back({saIgnore, w.Position, written, w.Word, written});
                break;
            }
            if (answer.Action == saChangeAll) {
                const QString before = text;
                // Set to the word's start so that followChangeAll shifts it by earlier occurrences
                // only. With "alot" at 20 and one before it, pos becomes 21; adding the 5
                // characters of "a lot" gives 26, and 21 is recorded.
                pos = w.Position;
                checker.ChangeAll(written, answer.Replacement);
                if (followChangeAll(before, written, answer.Replacement)) {
                    pos += int(answer.Replacement.size());
                    done.push_back({saChangeAll, pos - answer.Replacement.size(), written, w.Word,
                                    answer.Replacement});
                    break;
                }
            }
            // Reached for Change, and for Change all when no listener altered the text. In the
            // latter case later occurrences are replaced as the loop meets them.
            replace(w.Position, w.Length, answer.Replacement);
            pos = w.Position + int(answer.Replacement.size());
            done.push_back({answer.Action, w.Position, written, w.Word, answer.Replacement});
            break;
        case saUndo: {
            // With nothing to undo, the current word is asked about again.
            pos = w.Position;
            if (done.empty())
                break;
            // Copied, because pop_back destroys the element.
            const TDone last = done.back();
            done.pop_back();
            if (last.Action == saIgnoreAll)
                checker.UnignoreWord(last.Word);
            else if (last.Action == saAdd)
                checker.RemoveWord(last.Word);
            bool followed = false;
            if (last.Action == saChangeAll) {
                const QString before = text;
                checker.UndoChangeAll(last.Written, last.NewText);
                // The starting point for the shift back. In the example above, position 21 with
                // one earlier "a lot" returns to 20.
                pos = int(last.Position);
                followed = followChangeAll(before, last.NewText, last.Written);
                if (followed)
                    pos = int(last.Position + occurrencesBefore(before, last.NewText, last.Position)
                                                  * (last.Written.size() - last.NewText.size()));
            }
            // Restores the single word when no listener did, and only if the new text is still
            // found at its place.
            if (!followed && (last.Action == saChange || last.Action == saChangeAll)
                && text.mid(last.Position, last.NewText.size()) == last.NewText)
                replace(last.Position, last.NewText.size(), last.Written);
            if (!followed)
                pos = int(last.Position);
            // pos has jumped back, so the tag state left from the later position no longer fits.
            inTag = tagOpenBefore(text, pos);
            break;
        }
        case saOptions:
            ShowSpellOptions(checker);
            // The same word is checked again, since the options may have brought another
            // dictionary.
            pos = w.Position;
            break;
        default:
            cancelled = true;
            break;
        }
    }
    checker.SetActive(wasActive);
    return !cancelled;
}

// Returns the code of the choice, or 0 if the menu was closed without one. Ignoring, adding and
// auto-correction entries are carried out on the checker here; the text is not touched, so
// replacing it or opening the full check (codes 1, 2 and 3) is left to the caller.
int ShowSpellPopup(TSpellChecker &checker, const QString &word, QPoint globalAt, QString &replacement)
{
    const QStringList suggestions = checker.Suggestions(word);
    int code = 0;
    if (popupScript()) {
        code = popupScript()(word, suggestions, replacement);
    } else {
        QMenu menu;
        keepOwnTexts(&menu);
        const auto add = [&](QMenu &into, const QString &caption, int value, const QString &with) {
            QAction *a = into.addAction(caption);
            // value and with are copied because they are gone once add returns; code and
            // replacement outlive menu.exec, so they are captured by reference.
            QObject::connect(a, &QAction::triggered, &menu, [&, value, with] {
                code = value;
                replacement = with;
            });
            return a;
        };
        if (suggestions.isEmpty())
            menu.addAction(Translate(QStringLiteral("(no suggestions)")))->setEnabled(false);
        for (const QString &s : suggestions)
            add(menu, s, 2, s);
        menu.addSeparator();
        add(menu, Translate(QStringLiteral("Ignore all")), 4, word);
        add(menu, Translate(QStringLiteral("Add")), 5, word);
        QMenu *changeAll = menu.addMenu(Translate(QStringLiteral("Change all")));
        QMenu *auto_ = menu.addMenu(Translate(QStringLiteral("AutoCorrect")));
        for (const QString &s : suggestions) {
            add(*changeAll, s, 3, s);
            add(*auto_, s, 7, s);
        }
        changeAll->setEnabled(!suggestions.isEmpty());
        auto_->setEnabled(!suggestions.isEmpty());
        menu.addSeparator();
        add(menu, Translate(QStringLiteral("Spelling...")), 1, QString());
        menu.exec(globalAt);
    }
    // The checker learns of what the popup decided about the word.
    switch (code) {
    case 4:
        checker.IgnoreWord(word);
        break;
    case 5:
        checker.AddWord(word);
        break;
    case 7:
        checker.AddAutoCorrection(word, replacement);
        break;
    default:
        break;
    }
    // Makes the result the same for a script, which may have set something else.
    if (code == 4 || code == 5)
        replacement = word;
    return code;
}

// Returns whether the options were accepted and saved. Cancel leaves the checker as it was.
bool ShowSpellOptions(TSpellChecker &checker)
{
    bool save = false;
    if (optionsScript()) {
        save = optionsScript()(checker);
    } else {
        QDialog dialog(QApplication::activeWindow());
        keepOwnTexts(&dialog);
        dialog.setWindowTitle(Translate(QStringLiteral("Spelling options")));
        auto *form = new QFormLayout(&dialog);
        auto *dictionary = new QComboBox;
        dictionary->addItems(checker.AvailableDictionaries());
        // An unlisted or empty name leaves the first entry selected, and Ok then loads that one.
        dictionary->setCurrentText(checker.Dictionary());
        form->addRow(Translate(QStringLiteral("&Dictionary:")), dictionary);
        auto *immediate = new QCheckBox(Translate(QStringLiteral("Change all at once in the whole document")));
        immediate->setChecked(checker.ImmediateChangeAll);
        auto *convert = new QCheckBox(Translate(QStringLiteral("Convert special characters for checking")));
        convert->setChecked(checker.ConvertSpecialChars);
        auto *nowrap = new QCheckBox(Translate(QStringLiteral("Disable wordwrap while checking")));
        nowrap->setChecked(checker.DisableWordWrap);
        form->addRow(immediate);
        form->addRow(convert);
        form->addRow(nowrap);
        auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        box->button(QDialogButtonBox::Ok)->setText(Translate(QStringLiteral("Ok")));
        box->button(QDialogButtonBox::Cancel)->setText(Translate(QStringLiteral("Cancel")));
        QObject::connect(box, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        form->addRow(box);
        if (dialog.exec() == QDialog::Accepted) {
            checker.ImmediateChangeAll = immediate->isChecked();
            checker.ConvertSpecialChars = convert->isChecked();
            checker.DisableWordWrap = nowrap->isChecked();
            // Compared first because SetDictionary drops the loaded speller and builds it again
            // even for the same name.
            if (dictionary->currentText() != checker.Dictionary())
                checker.SetDictionary(dictionary->currentText());
            save = true;
        }
    }
    // Comes after the dictionary change, so the new name is written and listeners find the new
    // state.
    if (save)
        checker.SaveOptions();
    return save;
}

} // namespace orv
