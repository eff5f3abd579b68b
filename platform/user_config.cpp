/*
 * Works out the path of the per-user configuration folder, ignoring a relative XDG_CONFIG_HOME,
 * without creating anything on disk.
 */
#include "platform/user_config.h"

#include <QDir>

namespace orv {

QString UserConfigBase()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(base + QStringLiteral("/orvanehtml"));
}

} // namespace orv
