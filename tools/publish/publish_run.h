// The upload of the publishing window's file list. Not built yet: starting it
// says so, and there is never a connection to end.
#pragma once

#include <QString>

namespace orv {

// The text the window logs and shows.
QString StartPublishRun();
void DisconnectPublishRun();

} // namespace orv
