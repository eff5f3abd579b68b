// The ESI menu's security levels, and the ESI output and parser-error handlers.
#include "shell/window/main_form.h"

#include "platform/message_dlg.h"
#include "platform/translation.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace orv {

// An item's place in the captions is its level, from 0 to 2, and is stored as its data; reordering
// the captions would change what they set. The group is exclusive by default, so one level at most
// is checked.
void TMainForm::createSecurityMenu(QMenu *esi)
{
    Security1 = esi->addMenu(QStringLiteral("Security"));
    auto *levels = new QActionGroup(Security1);
    const char *captions[] = {"Disable write/execution operations", "Confirm write/execution operations ",
                              "Allow write/execution operations"};
    for (int level = 0; level < 3; ++level) {
        QAction *item = Security1->addAction(QString::fromLatin1(captions[level]));
        item->setData(level);
        item->setCheckable(true);
        levels->addAction(item);
        connect(item, &QAction::triggered, this, [this, item] { Allowwriteexecutionoperations1Click(item); });
    }
    connect(Security1, &QMenu::aboutToShow, this, [this] { Security1Click(); });
}

// Takes over the clicked level; only level 2 asks first, and any answer but Yes keeps the old one.
void TMainForm::Allowwriteexecutionoperations1Click(QAction *item)
{
    const int level = item->data().toInt();
    if (level == 2) {
        const QString warning =
            Translate(QStringLiteral("Allowing ESI tags to write to or even overwrite files and allowing execution of "
                                     "ESIEXE tags without further confirmation is a security hazard."))
            + Translate(QStringLiteral(" Are you REALLY sure you want to do this?")) + QStringLiteral("\n\n")
            + Translate(QStringLiteral("Please think first..."));
        if (MessageDlg(warning, mtWarning, mbYesNo) != mrYes) {
            // The click has already moved the mark to the new item, so it is set back from
            // EsiSecurity, which hasn't changed.
            Security1Click();
            return;
        }
    }
    if (level >= 0 && level <= 2)
        EsiSecurity = quint16(level);
    Security1Click();
}

// EsiSecurity decides the marks. This runs whenever the submenu opens and after each click.
void TMainForm::Security1Click()
{
    for (QAction *item : Security1->actions())
        item->setChecked(item->data().toInt() == EsiSecurity);
}

void TMainForm::AppendEsiOutput(QChar c)
{
    EsiOutput.append(c);
}

// Only raises the flag; it is not lowered here.
void TMainForm::Parser1ParserError()
{
    EsiParserError = true;
}

} // namespace orv
