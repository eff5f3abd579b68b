// The checker's own command line, and the one it hands to tidy. Names are bytes
// as the system gives them; the checker's texts are UTF-8.
#pragma once

#include "tools/checker/checker_text.h"
#include "tools/checker/current_html.h"

#include <string>
#include <vector>

namespace orv {

struct TCheckerOptions {
    std::string SettingsFolder; // -q
    std::string IniFile;        // -f
    std::string File;           // the page to check, as given
};

// The usage text, after "zlv-wl: " and a complaint.
std::string CheckerUsage();

// False with a one-line complaint for an unknown option, an option without its
// value, or not exactly one file. -A and -x <name> are taken and change nothing:
// tidy reports everything it finds.
bool ParseCheckerArguments(const std::vector<std::string> &args, TCheckerOptions &options, std::string &complaint);

// tidy's input encoding option for what the page's bytes are.
std::string TidyEncodingOption(TPageEncoding encoding);

// The path made absolute against the current folder and cleaned: no "." or ".."
// parts, no doubled or trailing "/".
std::string AbsoluteCleanPath(const std::string &path);

// The tidy configuration file the ini's [tidy] config names, relative names taken
// from the ini's folder; "" when there is no ini, no such key, or no such file.
std::string TidyConfigFile(const std::string &iniFile);

// tidy's arguments for one page. The user's configuration comes first, then the
// declarations of today's elements and of the page's custom ones
// (TidyElementOptions), so that
// the options our reading depends on (report only, English, tidy's own line
// format, the report in errorFile) and the one that keeps the page unwritten win
// over it. tidy writes its report buffered to a file, one write a character to
// standard error.
std::vector<std::string> TidyArguments(const std::string &configFile, TPageEncoding encoding, const std::string &file,
                                       const std::string &errorFile, const TCustomElements &custom = {});

} // namespace orv
