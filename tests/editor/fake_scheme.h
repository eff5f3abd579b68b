// A scheme built in code with its own settings, recording which controls use it:
// for the tests of what a control takes from its scheme.
#pragma once

#include "editor/control/syntax_editor.h"

#include <set>

class TFakeScheme : public TCustomSyntaxEditorParser {
public:
    TSM_Settings &Settings() override { return FSettings; }
    void AttachEditor(TCustomSyntaxEditor *editor) override { Editors.insert(editor); }
    void DetachEditor(TCustomSyntaxEditor *editor) override { Editors.erase(editor); }
    bool Reading() const override { return false; }
    int NextToken(TTokenScan &, TCustomSyntaxEditor *, TCustomEdStream &, qint64 &length) override
    {
        length = 0;
        return 0;
    }
    TTokenScan StartFromToken(quint8) const override { return {}; }
    void EditProperties() override {}
    std::set<TCustomSyntaxEditor *> Editors;

private:
    TSM_Settings FSettings;
};
