// The thesaurus dialog: the meanings of a word and their synonyms; the user
// picks a replacement or looks up another word.
#pragma once

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace orv {

class TThesaurus;

class TThesaurusDialog : public QDialog {
    Q_OBJECT
public:
    TThesaurusDialog(TThesaurus &thesaurus, const QString &caption, const QString &word, QWidget *parent = nullptr);

    // Shows the meanings of the word; the first one's synonyms follow.
    void LookUp(const QString &word);
    QString Replacement() const;

    QLineEdit *LookedUp = nullptr;
    QListWidget *Meanings = nullptr;
    QListWidget *Synonyms = nullptr;
    QLineEdit *ReplaceWith = nullptr;
    QPushButton *LookUpButton = nullptr, *ReplaceButton = nullptr, *CancelButton = nullptr;

private:
    void showSynonyms(int meaning);
    TThesaurus &FThesaurus;
    QList<QStringList> FSynonyms;
};

// The dialog, modal; the replacement, empty when cancelled or none was chosen.
QString ShowThesaurusDialog(TThesaurus &thesaurus, const QString &caption, const QString &word,
                            QWidget *parent = nullptr);

} // namespace orv
