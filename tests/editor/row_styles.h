// The style bytes the store holds, one vector per row (empty for an unscanned row).
#pragma once

#include "editor/text/edit_core.h"

#include <vector>

inline std::vector<std::vector<quint8>> StoredStyles(const TSyntaxEditorCore &core)
{
    const TTextStore &store = core.Store();
    std::vector<std::vector<quint8>> rows;
    for (int r = 0; r < store.RowCount(); ++r) {
        const quint8 *bytes = store.RowStyles(r);
        rows.emplace_back();
        if (bytes)
            rows.back().assign(bytes, bytes + store.RowLength(r));
    }
    return rows;
}
