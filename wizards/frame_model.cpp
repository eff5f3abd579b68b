// The Frame wizard's layout and output.
#include "wizards/frame_model.h"

#include "platform/attribute_quotes.h"

#include <QList>

#include <algorithm>
#include <cfenv>
#include <cmath>

namespace orv {

namespace {

// Only ASCII 0 to 9 count, so a sign, a space or a decimal point fails the test. An empty text
// passes; ApplyWidth and ApplyHeight have already returned for one.
bool allDigits(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The typed percentage, or -1 for a text that is no plain number.
int percentOf(const QString &text)
{
    // Six digits at most keep both toInt and the callers' multiplication by 3 or 2 within int:
    // 999999 * 3 is 2999997.
    if (!allDigits(text) || text.size() > 6)
        return -1;
    return text.toInt();
}

// The leading space lets the results be appended one after another behind a tag name.
QString quoted(const char *name, const QString &value)
{
    return u' ' + QLatin1String(name) + u'=' + QuotedAttributeValue(value);
}

// "default" and "no" stand for no colour: neither is written.
bool isColor(const QString &text)
{
    return !text.isEmpty() && text.compare(QLatin1String("no"), Qt::CaseInsensitive) != 0 &&
           text.compare(QLatin1String("default"), Qt::CaseInsensitive) != 0;
}

const QString kCrLf = QStringLiteral("\r\n");

} // namespace

int RoundHalfEven(double value)
{
    // nearbyint follows the rounding mode, which is to nearest, ties to even, unless changed.
    const int mode = std::fegetround();
    // The caller's rounding mode is put back below, so the change lasts for this one conversion.
    if (mode != FE_TONEAREST)
        std::fesetround(FE_TONEAREST);
    const int result = int(std::nearbyint(value));
    if (mode != FE_TONEAREST)
        std::fesetround(mode);
    return result;
}

TFrameModel::TFrameModel()
{
    // The array starts at zero, and a line of no frames would make Rebuild divide by zero and
    // Balance address position 0. One frame per line is the least that works.
    FCounts.fill(1);
}

void TFrameModel::SetCount(int count)
{
    // Lowering the count leaves the frame counts of the dropped lines in FCounts, so they return
    // if the count is raised again.
    FCount = std::clamp(count, 2, kFrameLines);
}

int TFrameModel::FrameCount(int line) const
{
    // The test is against the nine stored lines, not FCount, and keeps the index inside the array.
    return line >= 1 && line <= kFrameLines ? FCounts[line - 1] : 1;
}

int TFrameModel::ClampLine(int line) const
{
    return std::clamp(line, 1, FCount);
}

void TFrameModel::SetFrameCount(int line, int count)
{
    FCounts[ClampLine(line) - 1] = std::clamp(count, 1, kFrameLines);
}

bool TFrameModel::SelectNumber(const QString &text)
{
    // The comparison is between texts, so "07" or an empty text matches nothing, and the current
    // frame then stays as it was.
    for (int a = 1; a <= kFrameLines; ++a)
        for (int b = 1; b <= kFrameLines; ++b)
            if (QString::number(At(a, b).number) == text) {
                CurrentA = a;
                CurrentB = b;
                return true;
            }
    return false;
}

void TFrameModel::Rebuild()
{
    CurrentA = CurrentB = 1;
    // The counts may have shrunk since the last visit. Number 0 takes every record out of use
    // before the loop below numbers the ones now needed.
    for (auto &column : FProps)
        for (TFrameProperties &frame : column) {
            frame.number = 0;
            frame.width = 0;
        }
    int number = 1;
    for (int k = 1; k <= FCount; ++k)
        for (int p = 1; p <= FrameCount(k); ++p) {
            const bool rows = Layout == TFrameLayout::Rows;
            // The first index is always the horizontal one, so the line number k is the second
            // index in rows and the first in columns.
            TFrameProperties &frame = rows ? At(p, k) : At(k, p);
            const TFrameProperties fresh;
            // Everything typed for a frame earlier is dropped here, not only its size.
            frame = fresh;
            frame.number = number++;
            // Eight frames in a row give 300 / 8 = 37.5, rounded to 38. Seven of them use 266
            // pixels, and Balance leaves 34 for the last.
            frame.width = RoundHalfEven(double(kPreviewWidth) / (rows ? FrameCount(k) : FCount));
            frame.height = RoundHalfEven(double(kPreviewHeight) / (rows ? FCount : FrameCount(k)));
        }
    Balance();
}

QString TFrameModel::WidthText() const
{
    // 300 pixels stand for 100 percent, so one percent is 3 pixels wide; in height it is 2 of 200.
    // A width of 100 reads as 33.
    return QString::number(RoundHalfEven(Current().width / 3.0));
}

QString TFrameModel::HeightText() const
{
    return QString::number(RoundHalfEven(Current().height / 2.0));
}

// Rows: the first later frame of the row that keeps 2 pixels takes the difference.
bool TFrameModel::moveWidthAlongRow(int newWidth)
{
    const int a = CurrentA, b = CurrentB;
    const int d = newWidth - At(a, b).width;
    // Widths 100, 100, 100 with 150 wanted for the first give d = 50 and end as 150, 50, 100. With
    // 240 wanted, d is 140, no later frame can pay, and nothing changes. The last frame of a row
    // has no later one and is refused.
    for (int next = a + 1; next <= FrameCount(b); ++next)
        if (At(next, b).width - d >= 2) {
            At(a, b).width = newWidth;
            At(next, b).width -= d;
            return true;
        }
    return false;
}

// Rows: the whole line gives height to or takes it from the next line.
bool TFrameModel::moveHeightToNextLine(int newHeight)
{
    const int b = CurrentB;
    const int d = newHeight - At(CurrentA, b).height;
    if (b + 1 > FCount || At(1, b + 1).height - d < 1)
        return false;
    for (int a = 1; a <= FrameCount(b); ++a)
        At(a, b).height += d;
    for (int a = 1; a <= FrameCount(b + 1); ++a)
        At(a, b + 1).height -= d;
    return true;
}

// Columns: a column's heights move as a row's widths do.
bool TFrameModel::moveHeightDownColumn(int newHeight)
{
    const int a = CurrentA, b = CurrentB;
    const int d = newHeight - At(a, b).height;
    // Only frames below the current one are asked, so the last frame of a column cannot be resized
    // directly.
    for (int next = b + 1; next <= FrameCount(a); ++next)
        if (At(a, next).height - d >= 2) {
            At(a, b).height = newHeight;
            At(a, next).height -= d;
            return true;
        }
    return false;
}

// Columns: the whole column gives width to or takes it from the next column.
bool TFrameModel::moveWidthToNextColumn(int newWidth)
{
    const int a = CurrentA;
    const int d = newWidth - At(a, CurrentB).width;
    // As with rows, the bound is tested before the neighbour is read, and its first frame speaks
    // for the whole column.
    if (a + 1 > FCount || At(a + 1, 1).width - d < 1)
        return false;
    for (int b = 1; b <= FrameCount(a); ++b)
        At(a, b).width += d;
    for (int b = 1; b <= FrameCount(a + 1); ++b)
        At(a + 1, b).width -= d;
    return true;
}

bool TFrameModel::ApplyWidth(const QString &text)
{
    // A field is empty for a moment while it is being retyped; a refusal here would put the old
    // number back under the user's hands.
    if (text.isEmpty())
        return true;
    const int percent = percentOf(text);
    // Which neighbour pays depends on the layout: width moves inside a row, but between whole
    // columns. A text that is no number gives -1 and never reaches the move.
    const bool taken = percent >= 0 && (Layout == TFrameLayout::Rows ? moveWidthAlongRow(percent * 3)
                                                                      : moveWidthToNextColumn(percent * 3));
    Balance();
    return taken;
}

bool TFrameModel::ApplyHeight(const QString &text)
{
    if (text.isEmpty())
        return true;
    const int percent = percentOf(text);
    const bool taken = percent >= 0 && (Layout == TFrameLayout::Rows ? moveHeightToNextLine(percent * 2)
                                                                      : moveHeightDownColumn(percent * 2));
    Balance();
    return taken;
}

void TFrameModel::TypeWidth(QString &field, const QString &text)
{
    if (text == field)
        return;
    // The text is stored before the rule runs, which is what ends the recursion. For the last
    // frame of a row showing 33, typing 50 is refused, 33 is put back and refused too, and the
    // third call finds 33 already in the field.
    field = text;
    if (!ApplyWidth(text))
        TypeWidth(field, WidthText());
}

void TFrameModel::TypeHeight(QString &field, const QString &text)
{
    if (text == field)
        return;
    field = text;
    if (!ApplyHeight(text))
        TypeHeight(field, HeightText());
}

void TFrameModel::Balance()
{
    // Only sizes along a line are evened out; the heights of rows and the widths of columns are
    // left alone. A line with a single frame gets the full 300 or 200.
    for (int k = 1; k <= FCount; ++k) {
        const int n = FrameCount(k);
        int used = 0;
        if (Layout == TFrameLayout::Rows) {
            for (int a = 1; a < n; ++a)
                used += At(a, k).width;
            At(n, k).width = kPreviewWidth - used;
        } else {
            for (int b = 1; b < n; ++b)
                used += At(k, b).height;
            At(k, n).height = kPreviewHeight - used;
        }
    }
}

QPoint TFrameModel::CellPosition(int a, int b) const
{
    const bool rows = Layout == TFrameLayout::Rows;
    int x = 0, y = 0;
    // In rows the frames to the left may each have their own width, so they are summed in the same
    // row. In columns one frame tells the width of its whole column.
    for (int i = 1; i < a; ++i)
        x += rows ? At(i, b).width : At(i, 1).width;
    for (int i = 1; i < b; ++i)
        y += rows ? At(1, i).height : At(a, i).height;
    return {x, y};
}

QString TFrameModel::frameLine(const TFrameProperties &frame,
                               const std::function<QString(const QString &)> &makeLink) const
{
    QString line = QStringLiteral("\t<FRAME");
    // An unnamed frame is called after its running number, such as FRAME3.
    line += quoted("NAME", frame.name.isEmpty() ? QStringLiteral("FRAME%1").arg(frame.number) : frame.name);
    line += quoted("SRC", makeLink(frame.URL));
    line += quoted("SCROLLING", frame.scrolling.toUpper());
    // An empty margin says nothing either.
    if (frame.marginheight != QLatin1String("0") && !frame.marginheight.isEmpty())
        line += quoted("MARGINHEIGHT", frame.marginheight);
    if (frame.marginwidth != QLatin1String("0") && !frame.marginwidth.isEmpty())
        line += quoted("MARGINWIDTH", frame.marginwidth);
    if (frame.noresize)
        line += QStringLiteral(" NORESIZE");
    if (!frame.frameborder.isEmpty())
        line += quoted("FRAMEBORDER", frame.frameborder.toUpper());
    if (isColor(frame.bordercolor))
        line += quoted("BORDERCOLOR", frame.bordercolor.toUpper());
    if (!frame.framespacing.isEmpty())
        line += quoted("FRAMESPACING", frame.framespacing.toUpper());
    return line + u'>';
}

QString TFrameModel::Output(const TFramesetAttributes &frameset,
                            const std::function<QString(const QString &)> &makeLink) const
{
    const bool rows = Layout == TFrameLayout::Rows;
    // The sizes passed in leave out the last one, whose place the star takes, so rounding errors
    // end up there. Two rows of 100 pixels give 50%,*.
    auto percents = [](const QList<int> &sizes, double per) {
        QString value;
        for (int size : sizes)
            value += QString::number(RoundHalfEven(size / per)) + QStringLiteral("%,");
        return value + u'*';
    };
    QList<int> outer;
    for (int k = 1; k < FCount; ++k)
        outer << (rows ? At(1, k).height : At(k, 1).width);
    QString attributes;
    if (!frameset.Border.isEmpty())
        attributes += quoted("BORDER", frameset.Border.toUpper());
    if (isColor(frameset.BorderColor))
        attributes += quoted("BORDERCOLOR", frameset.BorderColor.toUpper());
    if (!frameset.FrameBorder.isEmpty())
        attributes += quoted("FRAMEBORDER", frameset.FrameBorder.toUpper());

    QString text = QStringLiteral("<FRAMESET") + quoted(rows ? "ROWS" : "COLS", percents(outer, rows ? 2.0 : 3.0)) +
                   attributes + u'>' + kCrLf;
    for (int k = 1; k <= FCount; ++k) {
        const int n = FrameCount(k);
        // A line with one frame needs no inner frameset; its FRAME stands directly in the outer
        // one.
        if (n > 1) {
            QList<int> inner;
            for (int p = 1; p < n; ++p)
                inner << (rows ? At(p, k).width : At(k, p).height);
            // The inner frameset divides the other axis, so both the attribute name and the pixels
            // per percent are swapped. Three frames of 100 pixels in a row give COLS of 33%,33%,*.
            text += QStringLiteral("\t<FRAMESET") + quoted(rows ? "COLS" : "ROWS", percents(inner, rows ? 3.0 : 2.0)) +
                    u'>' + kCrLf;
        }
        for (int p = 1; p <= n; ++p)
            text += frameLine(rows ? At(p, k) : At(k, p), makeLink) + kCrLf;
        if (n > 1)
            text += QStringLiteral("     </FRAMESET>") + kCrLf;
    }
    return text + QStringLiteral("</FRAMESET>") + kCrLf;
}

} // namespace orv
