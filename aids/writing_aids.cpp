#include "aids/writing_aids.h"

namespace orv {

TWritingAids::TWritingAids(TMainForm &form) : TDefaultWritingAids(form) {}

} // namespace orv
