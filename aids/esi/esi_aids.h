// The ESI module of the writing aids: the edit of an escaped value at the caret, and
// the state of a compile run for the engine (esi_engine.h).
#pragma once

#include "aids/esi/esi_engine.h"
#include "shell/common/service_defaults.h"

#include <functional>
#include <memory>

namespace orv {

class TEsiAids : public TDefaultWritingAids {
public:
    explicit TEsiAids(TShellContext &mainForm);

    // The escaped ESI value at the caret (esi_string_edit.cpp).
    bool startesistringedit(bool checkOnly) override;
    // The value editor startesistringedit opens; the program's own by default.
    std::function<bool(const QString &value, bool quoted, QString &replacement)> OnEditEsiValue;

    // The variables and file stack of the compile run in progress; none outside a run.
    std::unique_ptr<TEsiSession> EsiSession;
};

} // namespace orv
