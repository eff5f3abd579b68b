#include "tools/publish/publish_run.h"

#include "platform/translation.h"

namespace orv {

QString StartPublishRun()
{
    return Translate(QStringLiteral("Not available yet: %1")).arg(Translate(QStringLiteral("Publishing run")));
}

void DisconnectPublishRun() {}

} // namespace orv
