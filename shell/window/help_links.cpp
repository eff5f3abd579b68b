// The main window's help: help pages and F1, the Help menu's support forum and
// dictionary languages, and the answer when no style-sheet editor is there.
#include "shell/window/main_form.h"

#include "platform/general_settings.h"
#include "platform/message_dlg.h"
#include "platform/translate_window.h"
#include "platform/wait_cursor.h"
#include "platform/help_map.h"
#include "shell/common/program_paths.h"
#include "shell/common/scope_guards.h"
#include "shell/common/version_check.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QUrl>

#include <cstdio>
#include <optional>
#include <cstring>
#include <dlfcn.h>

namespace orv {

namespace {

constexpr int kHelpContext = 1; // the help command of a context request

} // namespace

// ---------------------------------------------------------------------------
// Help

bool TMainForm::Help(int command, int context, bool &callHelp)
{
    Q_UNUSED(command);
    callHelp = false;
    // [help] HelpKind chose between two Windows viewers; every page opens in the browser here.
    const QString map = DataFilePath(FProgramDir, QStringLiteral("help/Orvanehelp.map"), FSetup.SystemDataDir);
    const QString page = HelpPageName(map, context);
    QString anchor;
    const QString file = HelpPageFile(map, page, &anchor);
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        MessageDlg(TranslateFormat(QStringLiteral("The help page %s was not found."),
                                   {file.isEmpty() ? page : file}),
                   mtError, mbOK);
        return false;
    }
    QUrl url = QUrl::fromLocalFile(file);
    if (!anchor.isEmpty())
        url.setFragment(anchor);
    if (OnOpenUrl) {
        OnOpenUrl(url);
        return false;
    }
    // Through View › Browse's own start, raw: the same browser, and a browser
    // that fails is said the same way.
    ShowInInternetExplorer(url.toString(QUrl::FullyEncoded), true);
    return false;
}

namespace {

// The help context of the widget or of the nearest one around it in its window.
std::optional<int> helpContextOf(QObject *watched)
{
    for (QObject *o = watched; o; o = o->parent()) {
        const QVariant value = o->property("helpContext");
        if (value.isValid())
            return value.toInt();
        if (o->isWidgetType() && static_cast<QWidget *>(o)->isWindow())
            break;
    }
    return std::nullopt;
}

bool isPlainF1(QEvent *event)
{
    const auto *key = static_cast<QKeyEvent *>(event);
    return key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier;
}

} // namespace

bool TMainForm::helpKeyPressed(QObject *watched, QEvent *event)
{
    // Only F1 looks at the object: every event of the program passes here, some to
    // objects of libraries built without type information.
    if ((event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) || !isPlainF1(event) ||
        !watched->isWidgetType())
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        // A widget with a context of its own takes F1 before the Help item's short-cut.
        if (!isPlainF1(event) || !helpContextOf(watched))
            return false;
        event->accept();
        return true;
    }
    if (event->type() != QEvent::KeyPress || !isPlainF1(event))
        return false;
    bool callHelp = true;
    Help(kHelpContext, helpContextOf(watched).value_or(0), callHelp);
    return true;
}

bool TMainForm::openUrl(const QUrl &url)
{
    if (OnOpenUrl)
        return OnOpenUrl(url);
    return QDesktopServices::openUrl(url);
}

// ---------------------------------------------------------------------------
// Help menu

void TMainForm::createHelpItems(QMenu *help)
{
    QAction *forum = help->addAction(QStringLiteral("Support forum..."));
    forum->setObjectName(QStringLiteral("Supportforum1"));
    connect(forum, &QAction::triggered, this, [this] { Supportforum1Click(); });
    // Without a forum address there is nothing to offer.
    connect(help, &QMenu::aboutToShow, forum, [this, forum] { forum->setVisible(!SupportForumAddress.isEmpty()); });
    forum->setVisible(!SupportForumAddress.isEmpty());
    const struct {
        const char *name, *caption;
        void (TMainForm::*handler)();
    } hidden[] = {{"N01", "0", &TMainForm::N01Click},
                  {"N110", "1", &TMainForm::N110Click},
                  {"N210", "2", &TMainForm::N210Click}};
    for (const auto &h : hidden) {
        QAction *item = help->addAction(QString::fromLatin1(h.caption));
        item->setObjectName(QString::fromLatin1(h.name));
        item->setVisible(false);
        // Shortcuts of a hidden item still reach it through the window.
        addAction(item);
        connect(item, &QAction::triggered, this, [this, handler = h.handler] { (this->*handler)(); });
    }
}

void TMainForm::Supportforum1Click()
{
    if (SupportForumAddress.isEmpty())
        return;
    if (MessageDlg(TranslateFormat(QStringLiteral("Would you like to visit the support forum of Orvane HTML at %s?"),
                                   {SupportForumAddress}),
                   mtInformation, mbYesNo)
        == mrYes)
        openUrl(QUrl(SupportForumAddress));
}

void TMainForm::setDictionaryLanguage(int language)
{
    FDictionary.SetLanguage(language);
    // The spelling dialogs take their texts through the dictionary as they open.
    for (QWidget *window : QApplication::topLevelWidgets())
        TranslateWindow(window);
}

void TMainForm::N01Click() { setDictionaryLanguage(0); }
void TMainForm::N110Click() { setDictionaryLanguage(1); }
void TMainForm::N210Click() { setDictionaryLanguage(2); }

// ---------------------------------------------------------------------------
// The outside style-sheet editor

void TMainForm::CssEditorMissing()
{
    const QString question = Translate(QStringLiteral(
        "To edit CSS files, embedded style sheet definitions and style attributes you need to have version 1.51 "
        "or later of TopStyle Lite (freeware) or TopStyle (shareware) installed. Would you like to visit the "
        "TopStyle product page now?"));
    // Without a product page a Yes would lead nowhere: the box only informs.
    if (CssProductPage.isEmpty()) {
        const qsizetype end = question.indexOf(QLatin1String(". "));
        MessageDlg(end > 0 ? question.left(end + 1) : question, mtInformation, mbOK);
        return;
    }
    if (MessageDlg(question, mtConfirmation, mbYesNo) == mrYes)
        openUrl(QUrl(CssProductPage));
}

} // namespace orv
