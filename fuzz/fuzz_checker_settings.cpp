// Any bytes as the checker's settings file: the value it reads for [tidy] config
// is the one the program's settings reader reads from the same file.
#include "tools/checker/checker_settings.h"

#include "platform/ini_file.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <cstdint>
#include <unistd.h>

namespace {

// The process id in the directory name keeps fuzzers running side by side from overwriting each
// other's file; within one process every input reuses the same path.
const QString &fileName()
{
    static const QString name = [] {
        const QString dir = QDir::tempPath() + QStringLiteral("/orv_fuzz_checker_ini_%1").arg(::getpid());
        QDir().mkpath(dir);
        return dir + QStringLiteral("/zlv-wl.ini");
    }();
    return name;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QFile f(fileName());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        __builtin_trap();
    // Closing flushes QFile's buffer; both readers below open the file by name and could otherwise
    // see it cut short.
    f.close();
    // Returned when the key is missing, so an empty value stays distinct from none. The literal is
    // split because "\x01ab" would read as one hex escape.
    const QString absent = QStringLiteral("\x01" "absent");
    const QString expected = orv::TIniFile(fileName()).ReadString(QStringLiteral("tidy"), QStringLiteral("config"), absent);
    const std::string file = orv::ReadSettingsBytes(fileName().toStdString());
    // Compared before parsing, so a later mismatch lies in the parsing.
    if (file != bytes.toStdString())
        __builtin_trap();
    const std::optional<std::string> got = orv::ReadSettingsValue(file, "tidy", "config");
    if (got.has_value() != (expected != absent))
        __builtin_trap();
    if (got && *got != expected.toStdString())
        __builtin_trap();
    return 0;
}
