/*
 * Runs a word through the thesaurus and lets the user settle on a replacement. LookUp fills the
 * meanings list, the current row there fills the synonyms list through showSynonyms, and the
 * current synonym fills the replacement field. Row numbers of the meanings list index FSynonyms,
 * so both are rebuilt together. ShowThesaurusDialog runs the dialog modally and reads the
 * replacement field once it was accepted.
 */
#include "platform/thesaurus_dialog.h"

#include "platform/thesaurus.h"
#include "platform/translation.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace orv {

TThesaurusDialog::TThesaurusDialog(TThesaurus &thesaurus, const QString &caption, const QString &word,
                                   QWidget *parent)
    : QDialog(parent), FThesaurus(thesaurus)
{
    setWindowTitle(caption);
    auto *grid = new QGridLayout(this);
    LookedUp = new QLineEdit(word, this);
    LookUpButton = new QPushButton(Translate(QStringLiteral("&Look up")), this);
    Meanings = new QListWidget(this);
    Synonyms = new QListWidget(this);
    ReplaceWith = new QLineEdit(this);
    ReplaceButton = new QPushButton(Translate(QStringLiteral("&Replace")), this);
    CancelButton = new QPushButton(Translate(QStringLiteral("Cancel")), this);
    // Enter in the looked-up field therefore accepts the dialog instead of starting a lookup.
    ReplaceButton->setDefault(true);

    grid->addWidget(new QLabel(Translate(QStringLiteral("Looked up:")), this), 0, 0);
    grid->addWidget(LookedUp, 0, 1);
    grid->addWidget(LookUpButton, 0, 2);
    grid->addWidget(new QLabel(Translate(QStringLiteral("Meanings:")), this), 1, 0, 1, 2);
    grid->addWidget(new QLabel(Translate(QStringLiteral("Synonyms:")), this), 1, 2);
    grid->addWidget(Meanings, 2, 0, 1, 2);
    grid->addWidget(Synonyms, 2, 2);
    grid->addWidget(new QLabel(Translate(QStringLiteral("Replace with:")), this), 3, 0);
    grid->addWidget(ReplaceWith, 3, 1, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ReplaceButton);
    buttons->addWidget(CancelButton);
    grid->addLayout(buttons, 4, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);

    connect(LookUpButton, &QPushButton::clicked, this, [this] { LookUp(LookedUp->text()); });
    connect(Meanings, &QListWidget::currentRowChanged, this, [this](int row) { showSynonyms(row); });
    connect(Synonyms, &QListWidget::currentTextChanged, this,
            [this](const QString &text) { ReplaceWith->setText(TThesaurus::PlainSynonym(text)); });
    // A double click follows the synonym: "willing (similar term)" is looked up as "willing".
    connect(Synonyms, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        const QString next = TThesaurus::PlainSynonym(item->text());
        LookedUp->setText(next);
        LookUp(next);
    });
    connect(ReplaceButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    resize(520, 340);
    // Comes after the connections, since selecting the first meaning is what fills the other
    // fields.
    LookUp(word);
}

void TThesaurusDialog::LookUp(const QString &word)
{
    // Emptied before the lists, so a row reported while they are cleared finds no synonyms.
    FSynonyms.clear();
    Meanings->clear();
    Synonyms->clear();
    ReplaceWith->clear();
    const QList<TThesaurusMeaning> meanings = FThesaurus.Lookup(word);
    for (const TThesaurusMeaning &meaning : meanings) {
        Meanings->addItem(meaning.Definition);
        FSynonyms << meaning.Synonyms;
    }
    if (meanings.isEmpty()) {
        Meanings->addItem(Translate(QStringLiteral("(no meanings found)")));
        // The notice is no meaning; with the list disabled the user cannot choose it.
        Meanings->setEnabled(false);
        return;
    }
    Meanings->setEnabled(true);
    Meanings->setCurrentRow(0);
}

void TThesaurusDialog::showSynonyms(int meaning)
{
    Synonyms->clear();
    // A row of -1 means no current meaning. The upper bound covers the notice row: row 0 while
    // FSynonyms is empty.
    if (meaning < 0 || meaning >= FSynonyms.size())
        return;
    Synonyms->addItems(FSynonyms[meaning]);
    // Making the first synonym current also puts it into ReplaceWith.
    if (Synonyms->count() > 0)
        Synonyms->setCurrentRow(0);
}

// A field holding only blanks gives an empty string, which callers of ShowThesaurusDialog see as
// no choice.
QString TThesaurusDialog::Replacement() const
{
    return ReplaceWith->text().trimmed();
}

QString ShowThesaurusDialog(TThesaurus &thesaurus, const QString &caption, const QString &word, QWidget *parent)
{
    TThesaurusDialog dialog(thesaurus, caption, word, parent);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.Replacement();
}

} // namespace orv
