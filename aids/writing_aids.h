// The writing aids as the program runs them. Each operation answers through the
// shell's default until its window is built here.
#pragma once

#include "shell/service_defaults.h"

namespace orv {

class TWritingAids : public TDefaultWritingAids {
public:
    explicit TWritingAids(TMainForm &form);
};

} // namespace orv
