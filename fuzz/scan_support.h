// Shared by the fuzz targets that colour text: a core whose edits are coloured
// by a highlighting scan with one scheme, and the styles a fresh scan gives.
#pragma once

#include "editor/scheme/highlight_scan.h"
#include "editor/scheme/tokenizer.h"
#include "editor/text/edit_core.h"

#include <QString>

#include <vector>

namespace orvfuzz {

// One entry per character, -1 for one whose row was never scanned. Flat, since
// edits may cut a long line into other rows than a fresh load does.
using TStyles = std::vector<int>;

inline TStyles StoredStyles(const TSyntaxEditorCore &core)
{
    const TTextStore &store = core.Store();
    TStyles styles;
    for (int r = 0; r < store.RowCount(); ++r) {
        const quint8 *bytes = store.RowStyles(r);
        for (int i = 0; i < store.RowLength(r); ++i)
            styles.push_back(bytes ? int(bytes[i]) : -1);
    }
    return styles;
}

struct TScanned {
    TSyntaxEditorCore Core;
    THighlightScan Scan{Core};
    THighlightHooks Hooks{Scan};

    explicit TScanned(const TSchemeTokenizer &scheme)
    {
        Scan.Parsers[0] = &scheme;
        Core.SetHooks(&Hooks);
    }
    ~TScanned() { Core.SetHooks(nullptr); }
    TScanned(const TScanned &) = delete;
    TScanned &operator=(const TScanned &) = delete;

    void Load(const QString &text)
    {
        Core.SetSelection(-1, 0, true);
        Core.InsertText(text);
        Core.SetModified(false);
        Core.SetSelection(0, 0, true);
        Scan.RescanAll();
    }
};

inline TStyles FreshStyles(const TSchemeTokenizer &scheme, const QString &text)
{
    TScanned fresh(scheme);
    fresh.Load(text);
    return StoredStyles(fresh.Core);
}

} // namespace orvfuzz
