/*
 * Drives drag and drop between real controls without a system drag. TDragWindow shows two editors
 * and starts a drag with mouse events; its DragLoop hook then calls DropOn, which sends enter,
 * move and drop events to the target's viewport and hands the resulting action back to the source.
 * That action decides whether the source deletes its text. Other tests call DropOn directly with
 * their own mime data, to check how formats, files, handlers and options shape what is inserted
 * and answered. Texts are compared together with the undo steps they leave.
 */
#include "editor/control/syntax_editor.h"
#include "tests/editor/fake_scheme.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMainWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Drag enter, drag move and drop at a point, as the system delivers them; the
// answer is what the drop told the dragging program.
Qt::DropAction DropOn(TCustomSyntaxEditor &target, const QMimeData *data, QPoint at,
                      Qt::DropActions possible = Qt::CopyAction | Qt::MoveAction,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *port = target.viewport();
    // The enter must come first and be accepted, since Qt passes moves and drops on only to a
    // widget that took the enter.
    QDragEnterEvent enter(at, possible, data, Qt::LeftButton, modifiers);
    QCoreApplication::sendEvent(port, &enter);
    if (!enter.isAccepted())
        return Qt::IgnoreAction;
    QDragMoveEvent move(at, possible, data, Qt::LeftButton, modifiers);
    QCoreApplication::sendEvent(port, &move);
    if (!move.isAccepted()) {
        // After a refused move the pointer leaves without a drop, so the control gets the chance
        // to end the drag it had accepted.
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(port, &leave);
        return Qt::IgnoreAction;
    }
    QDropEvent drop(QPointF(at), possible, data, Qt::LeftButton, modifiers);
    QCoreApplication::sendEvent(port, &drop);
    // An ignored drop may still carry a proposed action, so acceptance is asked first; otherwise a
    // refusal could look like a move and cost the source its text.
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

// A window with two editors, one above the other, each able to start a drag. The editors belong to
// the window through their Qt parents, so the plain pointers live as long as Window and need no
// delete.
class TDragWindow {
public:
    TDragWindow()
    {
        auto *box = new QWidget(&Window);
        Editor = new TSyntaxEditor(box);
        Other = new TSyntaxEditor(box);
        Editor->setGeometry(0, 0, 500, 150);
        Other->setGeometry(0, 160, 500, 150);
        Window.setCentralWidget(box);
        Window.resize(500, 320);
        Window.show();
        // Lets the pending show and layout events run before points are computed from the
        // controls.
        QApplication::processEvents();
        for (TSyntaxEditor *e : {Editor, Other})
            e->SetOptions(e->Options() | smoOLEDragSource);
    }

    static void SetText(TSyntaxEditor &e, const QString &text, qint64 anchor = 0, qint64 caret = 0)
    {
        // Replaces the whole text; the first test checks that nothing can be undone afterwards, so
        // later undo checks see the drop alone.
        e.SetTextMessage(&text);
        e.SetSelection(anchor, caret);
    }
    static QPoint PointOf(TSyntaxEditor &e, qint64 offset)
    {
        // One pixel right of the character's left edge and halfway down its row, so that the point
        // falls clearly on this offset rather than on a border with its neighbour.
        return e.OffsetToPoint(offset) + QPoint(1, e.LineHeight() / 2);
    }

    // Presses inside the selection and moves the mouse: the control starts its drag,
    // whose loop drops the data on the target at the offset.
    Qt::DropAction DragSelection(TSyntaxEditor &source, TSyntaxEditor &target, qint64 dropAt,
                                 Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        Qt::DropAction answered = Qt::IgnoreAction;
        Qt::DropActions offered;
        bool looped = false;
        // Stands in for the blocking system loop: it records what was offered, drops on the target
        // at once and returns the answer to the source control. A press that starts no drag leaves
        // looped false and the answer at IgnoreAction.
        source.DragLoop = [&](QDrag &drag, Qt::DropActions allowed) {
            looped = true;
            offered = allowed;
            Offered = drag.mimeData()->text();
            answered = DropOn(target, drag.mimeData(), PointOf(target, dropAt), allowed, modifiers);
            return answered;
        };
        const auto [start, end] = source.Core().SelRange();
        // The middle of the selection, 8 for the word at 6 to 10, because a drag starts from a
        // press on selected text.
        const QPoint press = PointOf(source, (start + end) / 2);
        QWidget *port = source.viewport();
        QTest::mousePress(port, Qt::LeftButton, {}, press);
        // Five pixels past the drag distance, so the movement counts as a drag and not as an
        // unsteady click.
        const QPoint far = press + QPoint(QApplication::startDragDistance() + 5, 0);
        // A move event changes no button, hence NoButton, but it reports the left one as still
        // held.
        QMouseEvent move(QEvent::MouseMove, QPointF(far), QPointF(port->mapToGlobal(far)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(port, &move);
        EXPECT_TRUE(looped);
        OfferedActions = offered;
        // The function refers to local variables of this call, so it must not stay in the control
        // after they are gone.
        source.DragLoop = nullptr;
        return answered;
    }

    QMainWindow Window;
    TSyntaxEditor *Editor = nullptr;
    TSyntaxEditor *Other = nullptr;
    // The text and the actions the source offered in the last drag, kept for the tests to check
    // after the call.
    QString Offered;
    Qt::DropActions OfferedActions;
};

// The words start at 0, 6, 11 and 17; the constants below are offsets into this text.
const QString Words = QStringLiteral("alpha beta gamma delta");
constexpr qint64 BetaStart = 6;
constexpr qint64 BetaEnd = 10;
constexpr qint64 DeltaStart = 17;

std::unique_ptr<QMimeData> TextData(const QString &text)
{
    auto data = std::make_unique<QMimeData>();
    data->setText(text);
    return data;
}

} // namespace

TEST(SyntaxEditorDragDrop, DraggingAWordWithinItsRowMovesOrCopiesItAsOneUndoStep)
{
    struct Case {
        const char *name;
        Qt::KeyboardModifiers modifiers;
        Qt::DropAction answer;
        QString after;
        qint64 selStart;
    };
    // Moving beta out shortens the text before the target by four, so the insertion at 17 ends up
    // at 13. A copy removes nothing and stays at 17. The blanks on both sides of the moved word
    // remain, which gives two in a row.
    const Case cases[] = {
        {"move", Qt::NoModifier, Qt::MoveAction, QStringLiteral("alpha  gamma betadelta"), 13},
        {"Ctrl copies", Qt::ControlModifier, Qt::CopyAction, QStringLiteral("alpha beta gamma betadelta"), 17},
    };
    for (const Case &c : cases) {
        TDragWindow w;
        TDragWindow::SetText(*w.Editor, Words, BetaStart, BetaEnd);
        EXPECT_FALSE(w.Editor->Core().CanUndo());
        EXPECT_EQ(w.DragSelection(*w.Editor, *w.Editor, DeltaStart, c.modifiers), c.answer) << c.name;
        EXPECT_EQ(w.Offered, QStringLiteral("beta")) << c.name;
        EXPECT_EQ(w.Editor->Core().Text(), c.after) << c.name;
        // The moved or copied text is selected.
        EXPECT_EQ(w.Editor->Core().SelRange(), std::make_pair(c.selStart, c.selStart + 4)) << c.name;
        EXPECT_TRUE(w.Editor->Painting()) << c.name;
        // A single undo must take back both the deletion and the insertion of a move; were they
        // separate steps, the text would be only half restored and CanUndo still true.
        w.Editor->Core().Undo();
        EXPECT_EQ(w.Editor->Core().Text(), Words) << c.name;
        EXPECT_FALSE(w.Editor->Core().CanUndo()) << c.name;
    }
}

TEST(SyntaxEditorDragDrop, ADropInsideTheOwnSelectionChangesNothing)
{
    TDragWindow w;
    TDragWindow::SetText(*w.Editor, Words, BetaStart, BetaEnd);
    // Offset 8 lies inside the dragged word at 6 to 10. The answer is no action rather than a
    // move, so the source does not delete the text either.
    EXPECT_EQ(w.DragSelection(*w.Editor, *w.Editor, BetaStart + 2), Qt::IgnoreAction);
    EXPECT_EQ(w.Editor->Core().Text(), Words);
    EXPECT_EQ(w.Editor->Core().SelRange(), std::make_pair(BetaStart, BetaEnd));
    EXPECT_FALSE(w.Editor->Core().CanUndo());
    EXPECT_TRUE(w.Editor->Painting());
}

TEST(SyntaxEditorDragDrop, DraggingIntoAnotherControl)
{
    struct Case {
        const char *name;
        bool sourceReadOnly;
        bool targetReadOnly;
        Qt::DropAction answer;
        QString source;
        QString target;
    };
    // The drop goes to offset 3 of "one two", right after "one", so beta joins it without a blank.
    const Case cases[] = {
        {"move", false, false, Qt::MoveAction, QStringLiteral("alpha  gamma delta"), QStringLiteral("onebeta two")},
        // Nothing arrived: the source keeps its text.
        {"move into a read-only control", false, true, Qt::IgnoreAction, Words, QStringLiteral("one two")},
        {"a read-only source offers copy only", true, false, Qt::CopyAction, Words, QStringLiteral("onebeta two")},
    };
    for (const Case &c : cases) {
        TDragWindow w;
        TDragWindow::SetText(*w.Editor, Words, BetaStart, BetaEnd);
        TDragWindow::SetText(*w.Other, QStringLiteral("one two"));
        w.Editor->ReadOnly = c.sourceReadOnly;
        w.Other->ReadOnly = c.targetReadOnly;
        EXPECT_EQ(w.DragSelection(*w.Editor, *w.Other, 3), c.answer) << c.name;
        // The read-only source must leave the move out of its offer, since it could not delete its
        // text afterwards; the target then answers with a copy although no modifier is held.
        EXPECT_EQ(w.OfferedActions, c.sourceReadOnly ? Qt::DropActions(Qt::CopyAction)
                                                     : Qt::CopyAction | Qt::MoveAction)
            << c.name;
        EXPECT_EQ(w.Editor->Core().Text(), c.source) << c.name;
        EXPECT_EQ(w.Other->Core().Text(), c.target) << c.name;
        EXPECT_TRUE(w.Editor->Painting() && w.Other->Painting()) << c.name;
        if (c.answer != Qt::IgnoreAction) {
            // The insertion belongs to the target's own undo log, so it is undone there, in one
            // step.
            w.Other->Core().Undo();
            EXPECT_EQ(w.Other->Core().Text(), QStringLiteral("one two")) << c.name;
        }
    }
}

TEST(SyntaxEditorDragDrop, TheDataDropHandlerSteersTheDrop)
{
    // A header line, the document and the fragment marks, so that the three HTML cases each cut at
    // a different place.
    const QString html = QStringLiteral("Version:0.9\r\n<html><body><!--StartFragment--><b>bold</b>"
                                        "<!--EndFragment--></body></html>");
    struct Case {
        const char *name;
        bool withHtml;
        std::function<void(int &)> handler;
        Qt::DropAction answer;
        QString after;
    };
    // The handler changes the type bits, and the control acts on what is left. With stHandled it
    // inserts nothing yet answers copy; with both text bits cleared it refuses. HTML goes in whole
    // while stLeaveHTML is set. Without it, stHTMLFragment takes just the part between the marks,
    // and stFromFirstTag wins when both are set: only the Version line before the first < is
    // dropped and the marks stay.
    const Case cases[] = {
        {"plain text", false, nullptr, Qt::MoveAction, QStringLiteral("oneXYZ two")},
        {"the application handled it", false, [](int &t) { t |= stHandled; }, Qt::CopyAction,
         QStringLiteral("one two")},
        {"no format left", false, [](int &t) { t &= ~(stText | stUnicodeText); }, Qt::IgnoreAction,
         QStringLiteral("one two")},
        {"HTML as it is", true, nullptr, Qt::MoveAction, QStringLiteral("one") + html + QStringLiteral(" two")},
        {"HTML fragment", true, [](int &t) { t = (t & ~stLeaveHTML) | stHTMLFragment; }, Qt::MoveAction,
         QStringLiteral("one<b>bold</b> two")},
        {"HTML from the first tag", true, [](int &t) { t = (t & ~stLeaveHTML) | stFromFirstTag | stHTMLFragment; },
         Qt::MoveAction, QStringLiteral("one") + html.mid(html.indexOf(u'<')) + QStringLiteral(" two")},
    };
    for (const Case &c : cases) {
        TDragWindow w;
        TDragWindow::SetText(*w.Other, QStringLiteral("one two"));
        int seen = -1;
        w.Other->OnDataDrop = [&](TCustomSyntaxEditor &, int &types) {
            // Taken before the case's handler changes the bits, so it holds what the control
            // itself found in the data.
            seen = types;
            if (c.handler)
                c.handler(types);
        };
        auto data = TextData(QStringLiteral("XYZ"));
        // The plain text stays in the data beside the HTML, yet none of the HTML cases expects
        // XYZ: the HTML is preferred.
        if (c.withHtml)
            data->setHtml(html);
        EXPECT_EQ(DropOn(*w.Other, data.get(), TDragWindow::PointOf(*w.Other, 3)), c.answer) << c.name;
        // Only stHTML depends on the data here; the bits for files and for leaving the HTML are
        // set even for a drop of plain text.
        EXPECT_EQ(seen, stUnicodeText | stText | stLeaveHTML | stReportFiles | (c.withHtml ? stHTML : 0)) << c.name;
        // The control keeps CR line ends.
        EXPECT_EQ(w.Other->Core().Text(), QString(c.after).replace(QStringLiteral("\r\n"), QStringLiteral("\r"))) << c.name;
    }
}

TEST(SyntaxEditorDragDrop, FilesReachTheirHandlerAndAreInsertedOnlyWithBitTen)
{
    const QStringList names{QStringLiteral("/tmp/a page.htm"), QStringLiteral("/tmp/pic.png")};
    struct Case {
        const char *name;
        bool option;
        bool asText;        // the file manager adds the addresses as text too
        // Clears stLeaveHTML in the handler. For files that bit decides whether their names are
        // inserted, not how HTML is treated.
        bool clearBitTen;
        bool reported;
        QString after;
        Qt::DropAction answer;
    };
    // The addresses given as text are not inserted in any case, even where the option is off and
    // the drop could have fallen back to them: there it is refused. What the third case inserts
    // are the local paths, each followed by a CR, the last one too.
    const Case cases[] = {
        {"files", true, false, true, true, QStringLiteral("one two"), Qt::CopyAction},
        {"files with their text", true, true, true, true, QStringLiteral("one two"), Qt::CopyAction},
        {"bit ten inserts them one a line", true, true, false, true,
         QStringLiteral("one/tmp/a page.htm\r/tmp/pic.png\r two"), Qt::CopyAction},
        {"without the option no drop", false, true, true, false, QStringLiteral("one two"), Qt::IgnoreAction},
    };
    for (const Case &c : cases) {
        TDragWindow w;
        TDragWindow::SetText(*w.Other, QStringLiteral("one two"));
        // Switched both on and off explicitly, so the result does not hang on the control's
        // default; the other options stay as they were.
        w.Other->SetOptions(c.option ? w.Other->Options() | smoProcessDroppedFiles
                                     : w.Other->Options() & ~quint32(smoProcessDroppedFiles));
        QStringList reported;
        QPoint reportedAt;
        w.Other->OnFilesDropped = [&](TCustomSyntaxEditor &, const QStringList &files, QPoint at) {
            reported = files;
            reportedAt = at;
        };
        w.Other->OnDataDrop = [&](TCustomSyntaxEditor &, int &types) {
            if (c.clearBitTen)
                types &= ~stLeaveHTML;
        };
        QMimeData data;
        QList<QUrl> urls;
        for (const QString &name : names)
            urls << QUrl::fromLocalFile(name);
        data.setUrls(urls);
        if (c.asText)
            data.setText(QStringLiteral("file:///tmp/a%20page.htm\nfile:///tmp/pic.png\n"));
        const QPoint at = TDragWindow::PointOf(*w.Other, 3);
        // A move answer would have the file manager delete the files.
        EXPECT_EQ(DropOn(*w.Other, &data, at), c.answer) << c.name;
        // The names come back as plain paths, with the blank in the first one intact, and not as
        // file addresses.
        EXPECT_EQ(reported, c.reported ? names : QStringList()) << c.name;
        if (c.reported) {
            EXPECT_EQ(reportedAt, at) << c.name;
        }
        EXPECT_EQ(w.Other->Core().Text(), c.after) << c.name;
    }
}

TEST(SyntaxEditorDragDrop, AddressesThatAreNoLocalFilesComeInAsText)
{
    TDragWindow w;
    TDragWindow::SetText(*w.Other, QStringLiteral("one two"));
    w.Other->SetOptions(w.Other->Options() | smoProcessDroppedFiles);
    bool reported = false;
    w.Other->OnFilesDropped = [&](TCustomSyntaxEditor &, const QStringList &, QPoint) { reported = true; };
    QMimeData data;
    // No text is set; QMimeData itself gives the address list as text when asked for it. As the
    // address names no local file, the file handler is passed over and the drop counts as text,
    // answered with a move.
    data.setUrls({QUrl(QStringLiteral("https://example.org/a.html"))});
    EXPECT_EQ(DropOn(*w.Other, &data, TDragWindow::PointOf(*w.Other, 3)), Qt::MoveAction);
    EXPECT_FALSE(reported);
    EXPECT_EQ(w.Other->Core().Text(), QStringLiteral("onehttps://example.org/a.html two"));
}

TEST(SyntaxEditorDragDrop, HugeBinaryTextAndManyFilesGoInWholeAsOneUndoStep)
{
    TDragWindow w;
    TDragWindow::SetText(*w.Other, QStringLiteral("one two"));
    QString huge;
    for (int i = 0; i < 300000; ++i)
        huge += QChar(char16_t(i % 7 == 0 ? 0 : 'a' + i % 26));
    auto data = TextData(huge);
    EXPECT_EQ(DropOn(*w.Other, data.get(), TDragWindow::PointOf(*w.Other, 3)), Qt::MoveAction);
    EXPECT_EQ(w.Other->Core().Text(), QStringLiteral("one") + huge + QStringLiteral(" two"));
    w.Other->Core().Undo();
    EXPECT_EQ(w.Other->Core().Text(), QStringLiteral("one two"));

    w.Other->SetOptions(w.Other->Options() | smoProcessDroppedFiles);
    QList<QUrl> urls;
    QStringList names;
    // No handler clears stLeaveHTML in this test, so the paths are reported and also inserted.
    for (int i = 0; i < 2000; ++i) {
        names << QStringLiteral("/tmp/file%1.htm").arg(i);
        urls << QUrl::fromLocalFile(names.back());
    }
    QStringList reported;
    w.Other->OnFilesDropped = [&](TCustomSyntaxEditor &, const QStringList &files, QPoint) { reported = files; };
    QMimeData files;
    files.setUrls(urls);
    EXPECT_EQ(DropOn(*w.Other, &files, TDragWindow::PointOf(*w.Other, 3)), Qt::CopyAction);
    EXPECT_EQ(reported, names);
    // One CR between the names from join and one more after the last, as in the smaller file test.
    EXPECT_EQ(w.Other->Core().Text(), QStringLiteral("one") + names.join(u'\r') + QStringLiteral("\r two"));
    w.Other->Core().Undo();
    EXPECT_EQ(w.Other->Core().Text(), QStringLiteral("one two"));
}

TEST(SyntaxEditorDragDrop, TheDragOverShowsTheDropCaretAndTheHandlerMayRefuse)
{
    TDragWindow w;
    TDragWindow::SetText(*w.Other, QStringLiteral("one two"));
    auto data = TextData(QStringLiteral("XYZ"));
    const QPoint at = TDragWindow::PointOf(*w.Other, 4);
    QPoint point;
    EXPECT_FALSE(w.Other->DragDropPoint(point));
    // The events are sent one by one here instead of through DropOn, because the state between
    // them is what the test looks at.
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w.Other->viewport(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::MoveAction);

    const QMimeData *seenData = nullptr;
    int seenEffect = -1;
    w.Other->OnOLEDragOver = [&](TCustomSyntaxEditor &, const QMimeData *d, QPoint, int &effect) {
        seenData = d;
        seenEffect = effect;
        // Setting the effect to zero refuses this position; the control must then leave the move
        // event unaccepted.
        effect = 0;
    };
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::ControlModifier);
    QCoreApplication::sendEvent(w.Other->viewport(), &move);
    EXPECT_EQ(seenData, data.get());
    EXPECT_EQ(seenEffect, 1); // Ctrl: copy
    EXPECT_FALSE(move.isAccepted());
    // The drop caret is still shown although the handler refused, and its point is that of the
    // character, not the mouse position, which lies a pixel right and half a row lower.
    ASSERT_TRUE(w.Other->DragDropPoint(point));
    EXPECT_EQ(point, w.Other->OffsetToPoint(4));

    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(w.Other->viewport(), &leave);
    EXPECT_FALSE(w.Other->DragDropPoint(point));
    EXPECT_EQ(w.Other->Core().Text(), QStringLiteral("one two"));
}

TEST(SyntaxEditorDragDrop, AControlWhoseOptionsComeFromItsSchemeTakesATextDrop)
{
    TDragWindow w;
    TFakeScheme scheme;
    // The scheme's options replace those of the control, so the drag source option set by
    // TDragWindow is gone afterwards. The drop must work without it, as dragging out and dropping
    // in are separate matters.
    scheme.Settings().Options = smoSyntaxHighlight;
    w.Other->SetParser(1, &scheme);
    w.Other->SetActiveParser(1);
    TDragWindow::SetText(*w.Other, QStringLiteral("one two"));
    EXPECT_EQ(w.Other->Options(), quint32(smoSyntaxHighlight));
    EXPECT_TRUE(w.Other->acceptDrops());
    EXPECT_TRUE(w.Other->viewport()->acceptDrops());
    auto data = TextData(QStringLiteral("XYZ"));
    EXPECT_EQ(DropOn(*w.Other, data.get(), TDragWindow::PointOf(*w.Other, 3)), Qt::MoveAction);
    EXPECT_EQ(w.Other->Core().Text(), QStringLiteral("oneXYZ two"));
    // The scheme is declared after the window and so is destroyed first; detaching it keeps the
    // control from holding a pointer to it by then.
    w.Other->SetParser(1, nullptr);
}
