// The checker's own command line, and the one it hands to tidy.
#pragma once

#include "platform/text_codec.h"

#include <QString>
#include <QStringList>

namespace orv {

struct TCheckerOptions {
    QString SettingsFolder; // -q
    QString IniFile;        // -f
    QString File;           // the page to check, as given
};

// The usage text, after "zlv-wl: " and a complaint.
QString CheckerUsage();

// False with a one-line complaint for an unknown option, an option without its
// value, or not exactly one file. -A and -x <name> are taken and change nothing:
// tidy reports everything it finds.
bool ParseCheckerArguments(const QStringList &args, TCheckerOptions &options, QString &complaint);

// tidy's input encoding option for what DecodeText found in the page's bytes.
QString TidyEncodingOption(TextEncoding encoding);

// The tidy configuration file the ini's [tidy] config names, relative names taken
// from the ini's folder; "" when there is no ini, no such key, or no such file.
QString TidyConfigFile(const QString &iniFile);

// tidy's arguments for one page. The user's configuration comes first, so that
// the options our reading depends on (report only, English, tidy's own line
// format) and the one that keeps the page unwritten win over it.
QStringList TidyArguments(const QString &configFile, TextEncoding encoding, const QString &file);

} // namespace orv
