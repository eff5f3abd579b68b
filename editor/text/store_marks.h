// What follows the text of a store besides its rows: the named bookmarks, the
// text tracks, the breakpoints and the code break. The store hands every edit
// to this object; the controls bind its events to their own.
#pragma once

#include "editor/text/bookmarks.h"
#include "editor/text/text_store.h"
#include "editor/text/text_tracks.h"

#include <vector>

class TStoreMarks : public TTextAnnotations {
public:
    explicit TStoreMarks(TTextStore &store) : FStore(store) {}

    void TextDeleted(qint64 from, qint64 to) override;
    void TextInserted(qint64 at, qint64 count) override;
    void TextEmptied() override;
    void AdjustBreakpoints(qint64 start, qint64 extent) override;
    // Breakpoints snap to row starts as they follow an edit.
    bool ReadsRows() override { return Breakpoints.Count() > 0 || CodeBreaks.Data().Enabled(); }

    TCustomBookmarks NamedBookmarks;
    // Filled on demand with every name and its offset.
    std::vector<TBookmarkName> BookmarkNames;
    TTrackList Tracks;
    TSM_Breakpoints Breakpoints;
    TSM_CodeBreak CodeBreaks;

    // The gutter style of the row starting at rowOffset: the code break first,
    // then the breakpoints.
    bool GetLineStyle(qint32 rowOffset, TLineStyle &style);

private:
    TTextStore &FStore;
    // Breakpoints whose whole row lies inside the deletion under way.
    std::vector<const TSM_BreakpointData *> FDoomed;
    qint64 FDeleteFrom = -1, FDeleteTo = -1;
};

// The store's marks, put in place on first use.
TStoreMarks &StoreMarks(TTextStore &store);
