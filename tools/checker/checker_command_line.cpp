/*
 * Turns the checker's command line into options and prepares the argument list for a tidy run.
 * TidyConfigFile finds the user's tidy configuration through the ini file, and an empty result
 * from it makes TidyArguments leave out the configuration option. Both rely on AbsoluteCleanPath,
 * which works on the text of a name and does not resolve links. Relative names depend on the
 * process's current folder at the time of the call.
 */
#include "tools/checker/checker_command_line.h"

#include "tools/checker/checker_settings.h"
#include "tools/checker/current_html.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {

namespace {

// "" when the current folder has gone.
std::string currentFolder()
{
    std::vector<char> buffer(4096);
    // ERANGE means only that the buffer is too small, so it doubles, from 4096 to 8192 and on; any
    // other error ends the search.
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE)
            return {};
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

} // namespace

std::string CheckerUsage()
{
    return "usage: zlv-wl [-A] [-q settings-folder] [-f ini-file] [-x name]... [--] file";
}

// On false, the complaint says why and the options may already be partly filled. On true, the
// complaint is left untouched. When an option is repeated, its last value counts.
bool ParseCheckerArguments(const std::vector<std::string> &args, TCheckerOptions &options, std::string &complaint)
{
    options = TCheckerOptions();
    bool haveFile = false;
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        // A lone "-" is a file name, and so is anything after "--": the arguments "--" and
        // "-a.html" check the file "-a.html".
        const bool isOption = !optionsEnded && arg.size() > 1 && arg[0] == '-';
        if (isOption && arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (isOption && arg == "-A")
            continue;
        if (isOption && (arg == "-q" || arg == "-f" || arg == "-x")) {
            if (i + 1 >= args.size()) {
                complaint = "option " + arg + " needs a value";
                return false;
            }
            // The next argument is taken as the value whatever it looks like, even "--", and the
            // index moves past it so it is not read again as an option or file. The value of -x is
            // consumed without being stored.
            const std::string &value = args[++i];
            if (arg == "-q")
                options.SettingsFolder = value;
            else if (arg == "-f")
                options.IniFile = value;
            continue;
        }
        if (isOption) {
            complaint = "unknown option \"" + arg + "\"";
            return false;
        }
        if (haveFile) {
            complaint = "one file at a time";
            return false;
        }
        if (arg.empty()) {
            complaint = "empty file name";
            return false;
        }
        options.File = arg;
        haveFile = true;
    }
    if (!haveFile) {
        complaint = "no file to check";
        return false;
    }
    return true;
}

std::string TidyEncodingOption(TPageEncoding encoding)
{
    switch (encoding) {
    case TPageEncoding::Utf8:
        return "-utf8";
    case TPageEncoding::Utf16LE:
        return "-utf16le";
    case TPageEncoding::Utf16BE:
        return "-utf16be";
    case TPageEncoding::Windows1252:
        // Falls out to the shared return, so a value outside the listed encodings also ends up as
        // Windows-1252.
        break;
    }
    return "-win1252";
}

// From the folder /site, "../a/./b//c.html" becomes "/a/b/c.html". An empty path gives the current
// folder. If that folder cannot be found, the name stays relative, and an empty one becomes ".".
std::string AbsoluteCleanPath(const std::string &path)
{
    std::string full = path;
    if (path.empty() || path[0] != '/') {
        const std::string folder = currentFolder();
        if (!folder.empty())
            full = folder + "/" + path;
    }
    const bool absolute = !full.empty() && full[0] == '/';
    // The parts are views into "full", which must stay unchanged until the result is put together.
    std::vector<std::string_view> parts;
    std::string_view rest = full;
    while (!rest.empty()) {
        const size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (part.empty() || part == ".")
            continue;
        // As the program cleans names: ".." above the root stays.
        if (part == ".." && !parts.empty() && parts.back() != "..")
            parts.pop_back();
        else
            parts.push_back(part);
    }
    // A ".." with nothing to remove was kept as a part, so "/../a" comes out unchanged.
    std::string clean = absolute ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            clean += '/';
        clean.append(parts[i]);
    }
    return clean.empty() ? "." : clean;
}

std::string TidyConfigFile(const std::string &iniFile)
{
    if (iniFile.empty())
        return {};
    const std::optional<std::string> name = ReadSettingsValue(ReadSettingsBytes(iniFile), "tidy", "config");
    // A name with a NUL inside is refused because stat would see only the part before it and so
    // test a different file than the one returned.
    if (!name || name->empty() || name->find('\0') != std::string::npos)
        return {};
    std::string path = *name;
    // A relative name counts from the ini file's folder, not the current one: "tidy.cfg" in
    // /etc/z/c.ini means /etc/z/tidy.cfg.
    if (path[0] != '/') {
        const std::string ini = AbsoluteCleanPath(iniFile);
        const std::string folder = ini.substr(0, ini.rfind('/'));
        path = folder + "/" + path;
    }
    // Looked up as written; a link followed by ".." may lead elsewhere than the cleaned name.
    struct stat st;
    // stat follows links, so a link to a regular file is accepted; a folder, a device or a missing
    // file gives "".
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    return AbsoluteCleanPath(path);
}

std::vector<std::string> TidyArguments(const std::string &configFile, TPageEncoding encoding, const std::string &file,
                                       const std::string &errorFile, const TCustomElements &custom)
{
    std::vector<std::string> args;
    if (!configFile.empty())
        args.insert(args.end(), {"-config", configFile});
    // After the user's configuration, whose own new tags stay: tidy adds each list to the last.
    const std::vector<std::string> elements = TidyElementOptions(custom);
    args.insert(args.end(), elements.begin(), elements.end());
    // These follow -config because tidy lets a later option replace an earlier one. In particular,
    // write-back is forced off here, so a user's configuration cannot make tidy overwrite the page
    // being checked.
    args.insert(args.end(), {"-q", "-e", "-language", "en", "--gnu-emacs", "no", "--write-back", "no",
                             // -f: unlike --error-file, it wins over an error-file the configuration names.
                             "-f", errorFile, TidyEncodingOption(encoding),
                             // Absolute, so that a name beginning with "-" is no option to tidy.
                             AbsoluteCleanPath(file)});
    return args;
}

} // namespace orv
