// The message line's runs and their painting.
#include "shell/common/message_panel.h"

#include "shell/common/message_lists.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRect>

namespace orv {

QList<TMessageRun> MessageRuns(const QString &line, int kind, bool selected, qsizetype nameLength)
{
    QString shown = line;
    if (line.size() > kMessageShownLength) {
        // A pair of surrogates stays whole.
        const qsizetype cut = line.at(kMessageShownLength - 1).isHighSurrogate() ? kMessageShownLength - 1
                                                                                 : kMessageShownLength;
        shown = line.left(cut) + QChar(0x2026);
    }
    const TMessageLineParts parts = SplitMessageLine(shown, kind, nameLength);
    QList<TMessageRun> runs;
    auto add = [&runs](const QString &text, const QColor &color, bool bold) {
        if (!text.isEmpty())
            runs.append(TMessageRun{text, color, bold});
    };
    // The tab's own text colour stays the row's; only the four coloured tabs set one.
    const TColor location = LocationColor(kind);
    const bool coloured = kind >= mkSearchResults && kind < mkPerlMessages;
    add(parts.Location, selected || !coloured ? QColor() : ColorToQColor(location), false);
    if (parts.Alarm) {
        add(parts.Message, selected ? QColor() : QColor(Qt::red), false);
    } else if (parts.BoldLength > 0) {
        add(parts.Message.left(parts.BoldStart), QColor(), false);
        add(parts.Message.mid(parts.BoldStart, parts.BoldLength), QColor(), true);
        add(parts.Message.mid(parts.BoldStart + parts.BoldLength), QColor(), false);
    } else {
        add(parts.Message, QColor(), false);
    }
    return runs;
}

void PaintMessageRuns(QPainter &painter, const QRect &rect, const QList<TMessageRun> &runs, int shift)
{
    painter.save();
    const QColor textColor = painter.pen().color();
    QFont normal = painter.font();
    normal.setBold(false);
    QFont bold = normal;
    bold.setBold(true);
    const QFontMetrics normalMetrics(normal), boldMetrics(bold);
    const int baseline = rect.top() + (rect.height() + normalMetrics.ascent() - normalMetrics.descent()) / 2;
    int x = rect.left() + 2 - shift;
    for (const TMessageRun &run : runs) {
        if (x > rect.right())
            break;
        const QFontMetrics &metrics = run.Bold ? boldMetrics : normalMetrics;
        // Runs wholly left of the row are measured only; of a run that reaches
        // past its right edge only the part that shows is measured and drawn.
        // (A character is at least a pixel wide.)
        QStringView text(run.Text);
        const qsizetype room = qsizetype(rect.right()) - x + 1;
        if (text.size() > room + 1) {
            qsizetype keep = room + 1;
            if (text[keep - 1].isHighSurrogate())
                ++keep;
            text = text.left(keep);
        }
        const int width = metrics.horizontalAdvance(text.toString());
        if (x + width >= rect.left()) {
            painter.setFont(run.Bold ? bold : normal);
            painter.setPen(run.Color.isValid() ? run.Color : textColor);
            painter.drawText(QPoint(x, baseline), text.toString());
        }
        x += width;
    }
    painter.restore();
}

} // namespace orv
