// The tag database module of the writing aids: loads and empties the database
// for the window and answers its "Edit tag" check; Code Quick and the tag
// dialog read it through Database().
#pragma once

#include "aids/tagdb/tag_database.h"
#include "shell/common/service_defaults.h"

namespace orv {

class TTagDatabaseAids : public TDefaultWritingAids {
public:
    explicit TTagDatabaseAids(TShellContext &mainForm) : TDefaultWritingAids(mainForm), FDatabase(mainForm) {}

    void LoadTagDatabase() override { FDatabase.Load(); }
    void ClearTagDatabase() override { FDatabase.Clear(); }
    bool LoadTagDefinition(const QString &tag, bool checkOnly) override
    {
        return FDatabase.LoadTagDefinition(tag, checkOnly);
    }

    TTagDatabase &Database() { return FDatabase; }

private:
    TTagDatabase FDatabase;
};

} // namespace orv
