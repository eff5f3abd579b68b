#include "tools/checker/checker_command_line.h"

#include "platform/ini_file.h"

#include <QDir>
#include <QFileInfo>

namespace orv {

QString CheckerUsage()
{
    return QStringLiteral("usage: zlv-wl [-A] [-q settings-folder] [-f ini-file] [-x name]... [--] file");
}

bool ParseCheckerArguments(const QStringList &args, TCheckerOptions &options, QString &complaint)
{
    options = TCheckerOptions();
    bool haveFile = false;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        const bool isOption = !optionsEnded && arg.size() > 1 && arg.startsWith(u'-');
        if (isOption && arg == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (isOption && arg == QLatin1String("-A"))
            continue;
        if (isOption && (arg == QLatin1String("-q") || arg == QLatin1String("-f") || arg == QLatin1String("-x"))) {
            if (i + 1 >= args.size()) {
                complaint = QStringLiteral("option %1 needs a value").arg(arg);
                return false;
            }
            const QString &value = args[++i];
            if (arg == QLatin1String("-q"))
                options.SettingsFolder = value;
            else if (arg == QLatin1String("-f"))
                options.IniFile = value;
            continue;
        }
        if (isOption) {
            complaint = QStringLiteral("unknown option \"%1\"").arg(arg);
            return false;
        }
        if (haveFile) {
            complaint = QStringLiteral("one file at a time");
            return false;
        }
        if (arg.isEmpty()) {
            complaint = QStringLiteral("empty file name");
            return false;
        }
        options.File = arg;
        haveFile = true;
    }
    if (!haveFile) {
        complaint = QStringLiteral("no file to check");
        return false;
    }
    return true;
}

QString TidyEncodingOption(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8:
        return QStringLiteral("-utf8");
    case TextEncoding::Utf16LE:
        return QStringLiteral("-utf16le");
    case TextEncoding::Utf16BE:
        return QStringLiteral("-utf16be");
    case TextEncoding::Windows1252:
        break;
    }
    return QStringLiteral("-win1252");
}

QString TidyConfigFile(const QString &iniFile)
{
    if (iniFile.isEmpty())
        return QString();
    const QString name = TIniFile(iniFile).ReadString(QStringLiteral("tidy"), QStringLiteral("config"), QString());
    if (name.isEmpty())
        return QString();
    const QFileInfo config(QFileInfo(iniFile).absoluteDir(), name);
    if (!config.isFile())
        return QString();
    return QDir::cleanPath(config.absoluteFilePath());
}

QStringList TidyArguments(const QString &configFile, TextEncoding encoding, const QString &file)
{
    QStringList args;
    if (!configFile.isEmpty())
        args << QStringLiteral("-config") << configFile;
    args << QStringLiteral("-q") << QStringLiteral("-e")
         << QStringLiteral("-language") << QStringLiteral("en")
         << QStringLiteral("--gnu-emacs") << QStringLiteral("no")
         << QStringLiteral("--write-back") << QStringLiteral("no")
         << TidyEncodingOption(encoding)
         // Absolute, so that a name beginning with "-" is no option to tidy.
         << QDir::cleanPath(QFileInfo(file).absoluteFilePath());
    return args;
}

} // namespace orv
