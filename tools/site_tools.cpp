#include "tools/site_tools.h"

namespace orv {

TSiteTools::TSiteTools(TMainForm &form) : TDefaultSiteTools(form) {}

} // namespace orv
