// The snippet module of the writing aids: the snippet library window.
#pragma once

#include "shell/common/service_defaults.h"

#include <functional>

namespace orv {

class TLibForm;

class TSnippetAids : public TDefaultWritingAids {
public:
    explicit TSnippetAids(TShellContext &mainForm);

    // Opens the library on the configuration's snippets and the shared ones,
    // modally, and releases it when it closes.
    void ShowSnippetLibrary() override;
    // Where the shared snippets lie; the program's own rule by default.
    QString ProgramRoot;
};

} // namespace orv
