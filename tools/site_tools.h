// The search, project and site tools as the program runs them. Each operation
// answers through the shell's default until its window is built here.
#pragma once

#include "shell/common/service_defaults.h"

namespace orv {

class TSiteTools : public TDefaultSiteTools {
public:
    explicit TSiteTools(TMainForm &form);
};

} // namespace orv
