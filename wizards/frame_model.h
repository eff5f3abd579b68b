// The Frame wizard's layout without its window: up to nine rows or columns of
// up to nine frames each, their sizes in preview pixels (300 x 200), the rules
// that move size between neighbours, and the frameset the choices give.
#pragma once

#include <QPoint>
#include <QString>

#include <array>
#include <functional>

namespace orv {

struct TFrameProperties {
    int number = 0; // running number in output order; 0: not in use
    int width = 0;  // of 300
    int height = 0; // of 200
    QString URL;
    QString marginwidth = QStringLiteral("0");
    QString marginheight = QStringLiteral("0");
    QString scrolling = QStringLiteral("Auto");
    bool noresize = false;
    QString name;
    QString frameborder;
    QString bordercolor = QStringLiteral("no");
    QString framespacing;
};

enum class TFrameLayout { Rows, Columns };

struct TFramesetAttributes {
    QString Border, BorderColor, FrameBorder;
};

inline constexpr int kFrameLines = 9;
inline constexpr int kPreviewWidth = 300;
inline constexpr int kPreviewHeight = 200;

class TFrameModel {
public:
    TFrameModel();

    TFrameLayout Layout = TFrameLayout::Rows;

    // Step 1's count of rows or columns, held within 2 to 9.
    int Count() const { return FCount; }
    void SetCount(int count);
    // Step 2: frames of line 1..Count, held within 1 to 9; a line outside the
    // count is none.
    int FrameCount(int line) const;
    void SetFrameCount(int line, int count);
    int ClampLine(int line) const;

    // Records [a][b], both 1 to 9: in rows, a the position in row b; in
    // columns, a the column and b the position in it.
    TFrameProperties &At(int a, int b) { return FProps[a - 1][b - 1]; }
    const TFrameProperties &At(int a, int b) const { return FProps[a - 1][b - 1]; }

    int CurrentA = 1, CurrentB = 1;
    TFrameProperties &Current() { return At(CurrentA, CurrentB); }
    const TFrameProperties &Current() const { return At(CurrentA, CurrentB); }
    // The first record, a then b, whose number reads as the text; false when none.
    bool SelectNumber(const QString &text);

    // Entering step 3: every frame afresh from the counts, the first current.
    void Rebuild();

    // A typed Width [%] or Height [%]: true when taken (an empty text changes
    // nothing and is taken), false when refused and the field should show the
    // frame's size again. The preview is balanced after each.
    bool ApplyWidth(const QString &text);
    bool ApplyHeight(const QString &text);
    // A size field as the dialog holds it: a new text runs the rule, and a
    // refusal puts the frame's size back, which runs it again; the text the
    // field already holds runs nothing, so this ends.
    void TypeWidth(QString &field, const QString &text);
    void TypeHeight(QString &field, const QString &text);
    // What the fields show of the current frame.
    QString WidthText() const;
    QString HeightText() const;

    // The last frame of each row (columns: of each column) fills it up.
    void Balance();
    // A record's place on the preview, from (0, 0).
    QPoint CellPosition(int a, int b) const;

    // The frameset, CR LF after every line; makeLink gives a frame's SRC.
    QString Output(const TFramesetAttributes &frameset, const std::function<QString(const QString &)> &makeLink) const;

private:
    bool moveWidthAlongRow(int newWidth);
    bool moveHeightToNextLine(int newHeight);
    bool moveHeightDownColumn(int newHeight);
    bool moveWidthToNextColumn(int newWidth);
    QString frameLine(const TFrameProperties &frame, const std::function<QString(const QString &)> &makeLink) const;

    int FCount = 2;
    std::array<int, kFrameLines> FCounts {};
    std::array<std::array<TFrameProperties, kFrameLines>, kFrameLines> FProps {};
};

// Half to the even neighbour: 37.5 gives 38, 12.5 gives 12.
int RoundHalfEven(double value);

} // namespace orv
