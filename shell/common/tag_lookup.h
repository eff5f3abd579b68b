// What the writing aids read of the tag database: its entries' fields, the tag
// tree with one tag's definition or with all tag names, and its loads.
#pragma once

#include "shell/common/tag_tree.h"

#include <QString>

#include <functional>

namespace orv {

class TTagLookup {
public:
    virtual ~TTagLookup() = default;

    // A field of a definition line ("name", "support", "hint", "long", "spacer",
    // "closingtag"); "XXXX" for any other field name.
    virtual QString GetTagInfo(const QString &line, const QString &field) const = 0;
    // Whether the database offers the tag; unless checkOnly, the tag tree then
    // holds "Root", the tag and what passes the tag mask of its definition. A
    // second call for the same tag (case counts) returns false and keeps the tree.
    virtual bool LoadTagDefinition(const QString &tag, bool checkOnly) = 0;
    // The tag tree holds tagonly.dat's root line and every tag that passes the mask.
    virtual void LoadAllTagNames() = 0;
    virtual const TTagTree &TagTree() const = 0;

    // Run first by every load of the database, so that lists made from the old one go.
    std::function<void()> OnLoad;
};

} // namespace orv
