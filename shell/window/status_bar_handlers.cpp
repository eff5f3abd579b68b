// The main window's status bar: its six panels, the owner-drawn caret position,
// project timer and status message, and the double-click zones.
#include "shell/window/main_form.h"

#include "editor/control/syntax_editor.h"
#include "platform/status_bar.h"
#include "platform/translation.h"
#include "platform/win_colors.h"
#include "shell/common/editor_events.h"

#include <QAction>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace orv {

namespace {

enum TStatusZone { szNone, szCaret, szLineEnds, szTimer };

// The timer's state dot: stopped, running, paused.
constexpr TColor kTimerStateColors[3] = {0x0000FF, 0x008000, 0x00FFFF};

// Text at a panel's left, centred in its height.
void drawPanelText(QPainter &painter, const QRect &rect, int left, const QString &text)
{
    painter.drawText(QRect(rect.left() + left, rect.top(), rect.width() - left, rect.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

} // namespace

void TMainForm::createStatusBar()
{
    StatusBar1 = new TStatusBar(this);
    QList<TStatusPanel> panels(6);
    const int widths[6] = {100, kPositionPanelWidth, 50, 110, 1, 50};
    for (int i = 0; i < 6; ++i)
        panels[i].Width = widths[i];
    panels[1].Style = panels[3].Style = panels[5].Style = psOwnerDraw;
    panels[2].Alignment = Qt::AlignHCenter;
    panels[4].Bevel = pbNone;
    StatusBar1->SetPanels(panels);
    StatusBar1->OnDrawPanel = [this](TStatusBar &sender, int panel, QPainter &painter, const QRect &rect) {
        StatusBar1DrawPanel(sender, panel, painter, rect);
    };
    StatusBar1->OnMouseDown = [this](TStatusBar &, Qt::MouseButton, int x, int) { StatusBar1MouseDown(x); };
    StatusBar1->OnDblClick = [this](TStatusBar &) { StatusBar1DblClick(); };
    setStatusBar(StatusBar1);
}

QString TMainForm::StatusPanelText(int panel) const
{
    return StatusBar1 ? StatusBar1->PanelText(panel) : QString();
}

void TMainForm::SetStatusPanelText(int panel, const QString &text)
{
    if (!StatusBar1)
        return;
    if (panel == PositionPanel)
        fitPositionPanel(text);
    StatusBar1->SetPanelText(panel, text);
}

void TMainForm::fitPositionPanel(const QString &text)
{
    // Wide enough for the document's largest line or row number with a four-digit
    // column, in bold (the display-row form), and for the text itself.
    qint64 largest = 1;
    if (TSyntaxEditor *editor = CurrentEditor())
        largest = std::max<qint64>(editor->Store().RowCount(), editor->Store().LineEndCount() + 1);
    QFont font = StatusBar1->font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    const QString widest = QString(QString::number(largest).size(), u'8') + QStringLiteral(" : 8888");
    const int needed = std::max(metrics.horizontalAdvance(widest), metrics.horizontalAdvance(text)) + 8;
    StatusBar1->SetPanelWidth(PositionPanel, std::max(kPositionPanelWidth, needed));
}

void TMainForm::ShowStatusMessage(const QString &text)
{
    if (!StatusBar1)
        return;
    StatusMessageShown = true;
    StatusBar1->SetPanelText(5, QStringLiteral(" ") + text);
    // At once: a long job that follows may keep the event loop from painting.
    StatusBar1->repaint(StatusBar1->PanelRect(5));
}

void TMainForm::ResetStatusFlag()
{
    if (!StatusMessageShown)
        return;
    StatusMessageShown = false;
    StatusBar1->repaint(StatusBar1->PanelRect(5));
}

void TMainForm::StatusBar1DrawPanel(TStatusBar &sender, int panel, QPainter &painter, const QRect &rect)
{
    const QPalette &palette = sender.palette();
    QFont font = sender.font();
    painter.setPen(palette.color(QPalette::WindowText));
    switch (panel) {
    case 1:
        font.setBold(!EditorEvents.ShowUnwrappedRowCol);
        painter.setFont(font);
        drawPanelText(painter, rect, 2, sender.PanelText(1));
        break;
    case 3: {
        if (!ShowTimer1 || !ShowTimer1->isChecked())
            break;
        const QColor dot = ColorToQColor(kTimerStateColors[qMin<int>(ProjectTimerState, 2)]);
        painter.setPen(Qt::NoPen);
        painter.setBrush(dot);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.drawEllipse(QRectF(rect.left() + 2, rect.top() + 3, 10, 10));
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(palette.color(QPalette::WindowText));
        // The panel keeps its width; a font wider than the one it was laid out for draws smaller.
        const QString text = sender.PanelText(3);
        QFont small = painter.font();
        const int room = rect.width() - 17 - 2;
        while (QFontMetrics(small).horizontalAdvance(text) > room && small.pointSizeF() > 6)
            small.setPointSizeF(small.pointSizeF() - 0.5);
        painter.setFont(small);
        drawPanelText(painter, rect, 17, text);
        break;
    }
    case 5:
        painter.fillRect(rect, ColorToQColor(StatusMessageShown ? clBtnShadow : clBtnFace, palette));
        font.setBold(StatusMessageShown);
        painter.setFont(font);
        drawPanelText(painter, rect, 0, sender.PanelText(5));
        break;
    default:
        break;
    }
}

void TMainForm::StatusBar1MouseDown(int x)
{
    // The zones lie inside the panels, clear of their bevels.
    if (x >= 103 && x <= 174)
        FStatusZone = szCaret;
    else if (x >= 178 && x <= 221)
        FStatusZone = szLineEnds;
    else if (x >= 231 && x <= 339)
        FStatusZone = szTimer;
    else
        FStatusZone = szNone;
}

void TMainForm::StatusBar1DblClick()
{
    switch (FStatusZone) {
    case szCaret: {
        bool &unwrapped = EditorEvents.ShowUnwrappedRowCol;
        unwrapped = !unwrapped;
        ShowStatusMessage(Translate(unwrapped ? QStringLiteral("Showing unwrapped row/column numbers")
                                              : QStringLiteral("Showing wrapped row/column numbers")));
        UpdateStatusPosition();
        StatusBar1->update();
        break;
    }
    case szLineEnds:
        ExecuteCommand(34);
        break;
    case szTimer:
        if (!ShowTimer1 || !ShowTimer1->isChecked())
            break;
        ProjectTimerState = quint8((ProjectTimerState + 1) % 3);
        // Running always counts: the tick follows the state as "Start timer" switches it.
        if (ProjectTimerState == 1)
            WorkTimer->SetEnabled(true);
        else if (ProjectTimerState == 0)
            WorkTimer->SetEnabled(false);
        StatusBar1->update();
        break;
    default:
        break;
    }
}

} // namespace orv
