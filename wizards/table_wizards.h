// The Table editor and the Quick table: a table with per-cell attributes
// built in a grid, and an empty table of a picked size. The outputs are plain
// functions of the values, so tables test them without the dialogs.
#pragma once

#include "wizards/wizard_call.h"

#include <QString>

#include <functional>
#include <vector>

namespace orv {

struct TCellProps {
    QString Align, VAlign, Width, Height, Colspan, Rowspan;
    bool Nowrap = false;
    QString Bgcolor = QStringLiteral("no"), Bordercolor = QStringLiteral("no"),
            Bordercolorlight = QStringLiteral("no"), Bordercolordark = QStringLiteral("no");
    QString Background;
};

// One record per cell of the largest grid, addressed by grid cell from 0.
inline constexpr int kTableCells = 100;

class TCellStore {
public:
    TCellStore();
    TCellProps &At(int column, int row) { return FCells[index(column, row)]; }
    const TCellProps &At(int column, int row) const { return FCells[index(column, row)]; }
    void FillAll(const TCellProps &props);
    // Every field empty, the colours too (which count as not set).
    void Clear();

private:
    static size_t index(int column, int row);
    std::vector<TCellProps> FCells;
};

struct TTableFields {
    QString Caption;
    int Columns = 1, Rows = 1;
    QString Width = QStringLiteral("0"), Height = QStringLiteral("0"), Cellpadding = QStringLiteral("0"),
            Cellspacing = QStringLiteral("0"), Border = QStringLiteral("0");
    QString Align, Valign, Frame, Rules;
    QString BGColor = QStringLiteral("no"), Bordercolor = QStringLiteral("no"),
            Bordercolorlight = QStringLiteral("no"), Bordercolordark = QStringLiteral("no");
    QString Background;
};

// Lines end in CR alone.
QString TableOutput(const TTableFields &table, const TCellStore &cells,
                    const std::function<QString(int column, int row)> &cellText,
                    const std::function<QString(const QString &)> &makeLink);
QString QuickTableOutput(int columns, int rows);

TWizardDialog *CreateTableEditor(QWidget *owner);
TWizardDialog *CreateQuickTable(QWidget *owner);

} // namespace orv
