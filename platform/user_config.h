// The per-user folder the program keeps its files in when nothing can be written
// beside it, and where the secret store keeps its key.
#pragma once

#include <QString>

namespace orv {

// $XDG_CONFIG_HOME/orvanehtml (by default ~/.config/orvanehtml), without a trailing slash.
QString UserConfigBase();

} // namespace orv
