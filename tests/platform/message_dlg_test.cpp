/*
 * Drives the modal message box from inside its own event loop and checks the returned code, title,
 * text and captions. showAnd() queues an action and then blocks in ShowMessageDlg() until that
 * action has closed the box; click() builds on it by picking a button by its caption. The active
 * dictionary and the box title outlive a single call, so the tests that set them clear them again
 * before they check results.
 */
#include "platform/message_dlg.h"

#include "platform/translation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace orv;

namespace {

// Runs the dialog and acts on it once it is on screen; returns its result.
int showAnd(const QString &text, int type, int buttons, std::function<void(QMessageBox *)> act)
{
    // Must be queued before ShowMessageDlg(), which does not return while the box is open; the
    // zero timer fires once the box's event loop runs.
    QTimer::singleShot(0, [act] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            ADD_FAILURE() << "no message box";
            return;
        }
        act(box);
    });
    return ShowMessageDlg(text, type, buttons);
}

int click(int buttons, const QString &caption)
{
    return showAnd("text", mtConfirmation, buttons, [caption](QMessageBox *box) {
        for (QAbstractButton *b : box->buttons())
            if (b->text() == caption) {
                b->click();
                return;
            }
        ADD_FAILURE() << "no button " << caption.toStdString();
        // Closes the box all the same, or ShowMessageDlg() would never return and the test would
        // hang.
        box->reject();
    });
}

} // namespace

TEST(MessageDlg, EachButtonGivesItsResult)
{
    struct Case {
        int buttons;
        const char *caption;
        int result;
    };
    const Case cases[] = {
        {mbYesNo, "&Yes", mrYes},
        {mbYesNo, "&No", mrNo},
        {mbOK, "OK", mrOk},
        {mbYesNoCancel, "Cancel", mrCancel},
        {mbYesNoCancel | mbNoToAll | mbYesToAll, "N&o to all", mrNoToAll},
        {mbYesNoCancel | mbNoToAll | mbYesToAll, "Yes to &all", mrYesToAll},
        {mbAbort | mbRetry | mbIgnore, "&Retry", mrRetry},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(click(c.buttons, c.caption), c.result);
    }
}

TEST(MessageDlg, EscapeGivesCancelElseNoElseOk)
{
    // The last pair asks for no buttons at all: Escape then still gives mrOk.
    const std::pair<int, int> cases[] = {
        {mbYesNoCancel, mrCancel}, {mbYesNo, mrNo}, {mbOK, mrOk}, {0, mrOk}};
    for (const auto &[buttons, result] : cases) {
        SCOPED_TRACE(buttons);
        EXPECT_EQ(showAnd("text", mtWarning, buttons,
                          [](QMessageBox *box) { QTest::keyClick(box, Qt::Key_Escape); }),
                  result);
    }
}

TEST(MessageDlg, ShowsPlainTextWithTranslatedCaptions)
{
    TTranslationDictionary dict;
    // The section number matches the SetLanguage(2) below. The escape \xA4 ends properly because
    // the "t" after it is no hex digit.
    dict.LoadFromText(QString::fromUtf8("[2]\n&Yes=&Ja\n&No=&Nein\nConfirm=Best\xC3\xA4tigen\n"));
    dict.SetLanguage(2);
    SetActiveDictionary(&dict);
    QString title, shown;
    Qt::TextFormat format = Qt::AutoText;
    QStringList captions;
    const int result = showAnd("<b>File \"a.htm\"</b> has changed.", mtConfirmation, mbYesNo, [&](QMessageBox *box) {
        title = box->windowTitle();
        shown = box->text();
        format = box->textFormat();
        for (QAbstractButton *b : box->buttons())
            captions.append(b->text());
        box->defaultButton()->click();
    });
    // The dictionary is a local of this test, so the pointer to it must not stay active after the
    // test returns.
    SetActiveDictionary(nullptr);
    EXPECT_EQ(result, mrYes);
    EXPECT_EQ(title, QString::fromUtf8("Bestätigen"));
    EXPECT_EQ(shown, "<b>File \"a.htm\"</b> has changed.");
    EXPECT_EQ(format, Qt::PlainText);
    // The order of the buttons depends on the platform's layout, so only the set of captions is
    // compared.
    captions.sort();
    EXPECT_EQ(captions, QStringList({"&Ja", "&Nein"}));
}

namespace {

// A box without a type of its own carries the program's title, which is set here
// and not as the application's display name: the window system would put that
// behind every window title too.
TEST(MessageDlg, ABoxWithoutATypeCarriesTheProgramTitle)
{
    SetMessageDlgTitle(QStringLiteral("Orvane HTML"));
    QString title;
    showAnd("text", mtCustom, mbOK, [&](QMessageBox *box) {
        title = box->windowTitle();
        box->buttons().constFirst()->click();
    });
    SetMessageDlgTitle(QString());
    EXPECT_EQ(title, QStringLiteral("Orvane HTML"));
}

} // namespace
