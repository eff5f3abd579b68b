// The tag dialog module of the writing aids: "Edit tag" on the tag at the
// caret, and the help pages of the tag references.
#pragma once

#include "shell/common/service_defaults.h"

#include <QString>

namespace orv {

class TTagLookup;

class TTagDialogAids : public TDefaultWritingAids {
public:
    TTagDialogAids(TShellContext &mainForm, TTagLookup &tags);

    void EditTagAtCaret(const TTagDialogSetup &setup) override;
    void ShowTagHelp(int reference) override;

private:
    TTagLookup &FTags;
};

} // namespace orv
