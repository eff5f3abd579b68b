// The translation pass over a window's texts.
#include "platform/translate_window.h"

#include "platform/translation.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QWidget>

namespace orv {

namespace {

// The English text of one text slot of an object: kept in a dynamic property
// on the first pass and read from there on later passes.
QString english(QObject *o, const char *slot, const QString &current)
{
    // One property for each slot: "title" is kept under "_orvEnglish_title".
    const QByteArray key = QByteArray("_orvEnglish_") + slot;
    const QVariant kept = o->property(key.constData());
    // The kept text wins over the current one, which on a later pass may already be a translation
    // and would not be found as an English key.
    if (kept.isValid())
        return kept.toString();
    o->setProperty(key.constData(), current);
    return current;
}

// Gives the text to show in a slot. An empty text with nothing kept is returned untouched, so no
// empty English text is recorded and a text set later can still be picked up by the next pass.
QString translated(QObject *o, const char *slot, const QString &current)
{
    if (current.isEmpty() && !o->property((QByteArray("_orvEnglish_") + slot).constData()).isValid())
        return current;
    return Translate(english(o, slot, current));
}

// Gives each tab or column its own slot by position: "tabText" and 2 make "tabText2".
QByteArray indexed(const char *slot, int i)
{
    return QByteArray(slot) + QByteArray::number(i);
}

// What an action shows as its tooltip when none was set: its text without
// accelerator marks and without a trailing ellipsis.
QString derivedToolTip(const QString &text)
{
    // For example, "&Save As..." becomes "Save As".
    QString s = text;
    s.remove(QLatin1Char('&'));
    if (s.endsWith(QLatin1String("...")))
        s.chop(3);
    return s.trimmed();
}

void translateAction(QAction *a)
{
    // Decided before setText, because a tooltip that was never set follows the action's text. Such
    // a tooltip is left unset so that it keeps following; setting it would freeze it. The kept
    // property marks an own tooltip on later passes, whatever the translated text looks like.
    const bool ownTip = a->property("_orvEnglish_toolTip").isValid()
                        || a->toolTip() != derivedToolTip(a->text());
    a->setText(translated(a, "text", a->text()));
    if (ownTip)
        a->setToolTip(translated(a, "toolTip", a->toolTip()));
    a->setStatusTip(translated(a, "statusTip", a->statusTip()));
}

// Handles the object first, then its children, so the early return for "orvNoTranslate" leaves out
// the whole subtree.
void translateObject(QObject *o)
{
    if (o->property("orvNoTranslate").toBool())
        return;
    if (auto *w = qobject_cast<QWidget *>(o)) {
        if (w->isWindow())
            w->setWindowTitle(translated(w, "windowTitle", w->windowTitle()));
        w->setToolTip(translated(w, "toolTip", w->toolTip()));
        w->setStatusTip(translated(w, "statusTip", w->statusTip()));
        w->setWhatsThis(translated(w, "whatsThis", w->whatsThis()));
        if (auto *label = qobject_cast<QLabel *>(w)) {
            label->setText(translated(w, "text", label->text()));
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            button->setText(translated(w, "text", button->text()));
        } else if (auto *group = qobject_cast<QGroupBox *>(w)) {
            group->setTitle(translated(w, "title", group->title()));
        } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            edit->setPlaceholderText(translated(w, "placeholderText", edit->placeholderText()));
        } else if (auto *menu = qobject_cast<QMenu *>(w)) {
            menu->setTitle(translated(w, "title", menu->title()));
        } else if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
            for (int i = 0; i < tabs->count(); ++i) {
                tabs->setTabText(i, translated(w, indexed("tabText", i), tabs->tabText(i)));
                tabs->setTabToolTip(i, translated(w, indexed("tabToolTip", i), tabs->tabToolTip(i)));
            }
        } else if (auto *bar = qobject_cast<QTabBar *>(w)) {
            // A tab widget's own bar is handled with the tab widget.
            if (!qobject_cast<QTabWidget *>(bar->parentWidget()))
                for (int i = 0; i < bar->count(); ++i)
                    bar->setTabText(i, translated(w, indexed("tabText", i), bar->tabText(i)));
        } else if (auto *tree = qobject_cast<QTreeWidget *>(w)) {
            // Header texts live in items rather than widgets, so their English texts are kept on
            // the tree or table under the column number.
            QTreeWidgetItem *header = tree->headerItem();
            for (int i = 0; header && i < header->columnCount(); ++i)
                header->setText(i, translated(w, indexed("header", i), header->text(i)));
        } else if (auto *table = qobject_cast<QTableWidget *>(w)) {
            for (int i = 0; i < table->columnCount(); ++i)
                if (QTableWidgetItem *item = table->horizontalHeaderItem(i))
                    item->setText(translated(w, indexed("header", i), item->text()));
        }
        // A widget's actions need not be its children, so the walk below could miss them. One that
        // is also a child is handled twice, which does no harm because the second time starts from
        // the kept English text. The property is checked here since translateObject is bypassed.
        for (QAction *a : w->actions())
            if (!a->property("orvNoTranslate").toBool())
                translateAction(a);
    } else if (auto *a = qobject_cast<QAction *>(o)) {
        translateAction(a);
    }
    // Objects that are neither widgets nor actions are walked too, for what may lie below them.
    for (QObject *child : o->children())
        translateObject(child);
}

} // namespace

void TranslateWindow(QWidget *window)
{
    if (window)
        translateObject(window);
}

} // namespace orv
