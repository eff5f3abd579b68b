// The writing aids as the program runs them. Each operation answers through the
// shell's default until its window is built here.
#pragma once

#include "shell/common/service_defaults.h"

#include <functional>

namespace orv {

class TWritingAids : public TDefaultWritingAids {
public:
    explicit TWritingAids(TMainForm &form);

    // The escaped ESI value at the caret (esi_string_edit.cpp).
    bool startesistringedit(bool checkOnly) override;
    // The value editor startesistringedit opens; the program's own by default.
    std::function<bool(const QString &value, bool quoted, QString &replacement)> OnEditEsiValue;
};

} // namespace orv
