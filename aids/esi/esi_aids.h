// The ESI module of the writing aids: for now the edit of an escaped value at the caret.
#pragma once

#include "shell/common/service_defaults.h"

#include <functional>

namespace orv {

class TEsiAids : public TDefaultWritingAids {
public:
    explicit TEsiAids(TShellContext &mainForm);

    // The escaped ESI value at the caret (esi_string_edit.cpp).
    bool startesistringedit(bool checkOnly) override;
    // The value editor startesistringedit opens; the program's own by default.
    std::function<bool(const QString &value, bool quoted, QString &replacement)> OnEditEsiValue;
};

} // namespace orv
