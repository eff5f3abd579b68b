// zlv-wl: checks one HTML page with tidy and prints one message a line, each
// located as "<file>(line): ..." so that the validation can mark the line.
//   zlv-wl [-A] [-q settings-folder] [-f ini-file] [-x name]... [--] file
// The page is named in every line as it was given; tidy's messages that only
// say it does not know today's HTML are left out. Exit status: 0 when the page
// was checked (whatever tidy found) or could not be read (one line says why),
// 1 when tidy is missing or failed, 2 for a bad command line.
// It is started once a page, so it uses the C++ library and the system alone:
// loading Qt took longer than tidy's own run.
#include "tools/checker/checker_command_line.h"
#include "tools/checker/current_html.h"
#include "tools/checker/tidy_report.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

using namespace orv;

namespace {

void writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        bytes.remove_prefix(size_t(n));
    }
}

// Every line ends with a line feed: the validation reports a line only when its
// line feed has come.
void printLines(int fd, const std::vector<std::string> &lines)
{
    std::string bytes;
    for (const std::string &line : lines)
        bytes.append(line).append("\n");
    writeAll(fd, bytes);
}

void complain(const std::string &text)
{
    printLines(STDERR_FILENO, {"zlv-wl: " + text});
}

std::string errorText(int error)
{
    return std::strerror(error);
}

// Reads an open file to its end; false with errno on a read error.
bool readAll(int fd, std::string &bytes)
{
    struct stat st;
    size_t size = ::fstat(fd, &st) == 0 && st.st_size > 0 ? size_t(st.st_size) : 0;
    for (;;) {
        // Room for all the file holds, and a little more to see its end.
        const size_t at = bytes.size();
        bytes.resize(at + std::max<size_t>(size, 4096) + 1);
        const ssize_t n = ::read(fd, bytes.data() + at, bytes.size() - at);
        const int error = errno;
        bytes.resize(at + (n > 0 ? size_t(n) : 0));
        if (n < 0 && error == EINTR)
            continue;
        if (n <= 0) {
            errno = error;
            return n == 0;
        }
        size = size > size_t(n) ? size - size_t(n) : 0;
    }
}

// The page's bytes, or false with the reason it cannot be read.
bool readPage(const std::string &name, std::string &bytes, std::string &reason)
{
    struct stat st;
    if (::stat(name.c_str(), &st) != 0) {
        reason = "File not found";
        return false;
    }
    // Also keeps a FIFO from blocking the read.
    if (!S_ISREG(st.st_mode)) {
        reason = "Not a regular file";
        return false;
    }
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        reason = "Cannot open the file: " + errorText(errno);
        return false;
    }
    const bool read = readAll(fd, bytes);
    const int error = errno;
    ::close(fd);
    if (!read) {
        reason = "Cannot read the file: " + errorText(error);
        return false;
    }
    return true;
}

bool isExecutableFile(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The folder of this program's file, where a tidy of its own comes first.
std::string programFolder()
{
    std::string path(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
    if (n <= 0 || size_t(n) >= path.size())
        return {};
    path.resize(size_t(n));
    return path.substr(0, path.rfind('/'));
}

// tidy beside this program, else the first on PATH; "" when there is none.
std::string findTidy()
{
    std::vector<std::string> folders{programFolder()};
    if (const char *path = std::getenv("PATH")) {
        std::string_view rest = path;
        for (;;) {
            const size_t colon = rest.find(':');
            folders.emplace_back(rest.substr(0, colon));
            if (colon == std::string_view::npos)
                break;
            rest.remove_prefix(colon + 1);
        }
    }
    for (const std::string &folder : folders) {
        if (folder.empty() || folder[0] != '/')
            continue;
        const std::string tidy = AbsoluteCleanPath(folder + "/tidy");
        if (isExecutableFile(tidy))
            return tidy;
    }
    return {};
}

// A file of our own for tidy's output that no other program sees: nameless where
// the file system allows, else removed at once; -1 with errno when none can be made.
int unnamedFile(const std::string &folder)
{
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0)
        return fd;
    std::string name = folder + "/zlv-wl-XXXXXX";
    const int named = ::mkostemp(name.data(), O_CLOEXEC);
    if (named >= 0)
        ::unlink(name.c_str());
    return named;
}

// tidy writes to standard error a character at a time, 12,000 writes for a
// page and most of its time; to the file -f names it writes in blocks. Standard
// output and error keep what tidy says before it opens that file (about its
// configuration), so they are read first.
struct TTidyOutput {
    int Console = -1;
    int Report = -1;
    std::string ReportName;
    std::string NamedFile; // to remove after the run, where /proc is missing

    ~TTidyOutput()
    {
        if (Console >= 0)
            ::close(Console);
        if (Report >= 0)
            ::close(Report);
        if (!NamedFile.empty())
            ::unlink(NamedFile.c_str());
    }

    bool Open(const std::string &folder)
    {
        Console = unnamedFile(folder);
        Report = Console < 0 ? -1 : unnamedFile(folder);
        if (Report < 0)
            return false;
        // tidy opens the file by name; its descriptor is passed on to it.
        ReportName = "/proc/self/fd/" + std::to_string(Report);
        struct stat st;
        if (::stat(ReportName.c_str(), &st) == 0)
            return ::fcntl(Report, F_SETFD, 0) == 0;
        std::string name = folder + "/zlv-wl-XXXXXX";
        const int named = ::mkostemp(name.data(), O_CLOEXEC);
        if (named < 0)
            return false;
        ::close(Report);
        Report = named;
        ReportName = NamedFile = name;
        return true;
    }
};

// Starts argv[0] reading input and writing to console; error is set when it
// could not run (its process, if any, still to be reaped). With vfork the child
// borrows our memory until it runs the program, so nothing is copied; posix_spawn
// would also reset every signal handler in it, a hundred calls that this
// program, having set none, can spare.
pid_t startProgram(char *const *argv, int input, int console, int &error)
{
    volatile int childError = 0;
    const pid_t pid = ::vfork();
    if (pid == 0) {
        if (::dup2(input, STDIN_FILENO) >= 0 && ::dup2(console, STDOUT_FILENO) >= 0
            && ::dup2(console, STDERR_FILENO) >= 0)
            ::execve(argv[0], argv, environ);
        childError = errno;
        ::_exit(127);
    }
    error = pid < 0 ? errno : childError;
    return pid;
}

// TMPDIR, or /tmp when that names no folder.
std::string temporaryFolder()
{
    const char *folder = std::getenv("TMPDIR");
    struct stat st;
    if (folder && *folder && ::stat(folder, &st) == 0 && S_ISDIR(st.st_mode))
        return AbsoluteCleanPath(folder);
    return "/tmp";
}

bool readFrom(int fd, std::string &bytes)
{
    return ::lseek(fd, 0, SEEK_SET) == 0 && readAll(fd, bytes);
}

int runTidy(const std::string &tidy, const std::string &configFile, TPageEncoding encoding, const std::string &file,
            TCurrentHtmlFilter &filter, const TCustomElements &custom)
{
    TTidyOutput output;
    if (!output.Open(temporaryFolder())) {
        complain("no file for tidy's report: " + errorText(errno));
        return 1;
    }
    std::vector<std::string> args{tidy};
    for (std::string &arg : TidyArguments(configFile, encoding, file, output.ReportName, custom))
        args.push_back(std::move(arg));
    std::vector<char *> argv;
    for (std::string &arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    const int input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    int startError = input < 0 ? errno : 0;
    const pid_t pid = input < 0 ? -1 : startProgram(argv.data(), input, output.Console, startError);
    if (input >= 0)
        ::close(input);
    int status = 0;
    while (pid > 0 && ::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (startError != 0) {
        complain("tidy could not be started: execvp: " + errorText(startError));
        return 1;
    }

    std::string said, report;
    readFrom(output.Console, said);
    readFrom(output.Report, report);
    // One stream, as tidy wrote it: a line it began on standard error may end in the report.
    TTidyReport reader(file, &filter);
    std::vector<std::string> lines = reader.Add(said);
    const auto take = [&](std::vector<std::string> more) { lines.insert(lines.end(), more.begin(), more.end()); };
    take(reader.Add(report));
    take(reader.Finish());
    printLines(STDOUT_FILENO, lines);

    // 1 and 2 are tidy's warnings and errors, the page's business.
    if (!WIFEXITED(status)) {
        complain("tidy stopped before the end of its report");
        return 1;
    }
    if (WEXITSTATUS(status) > 2) {
        complain("tidy ended with exit status " + std::to_string(WEXITSTATUS(status)));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    TCheckerOptions options;
    std::string complaint;
    if (!ParseCheckerArguments(std::vector<std::string>(argv + 1, argv + argc), options, complaint)) {
        complain(complaint + "; " + CheckerUsage());
        return 2;
    }

    std::string bytes, reason;
    if (!readPage(options.File, bytes, reason)) {
        printLines(STDOUT_FILENO, {options.File + ": " + reason});
        return 0;
    }

    const std::string tidy = findTidy();
    if (tidy.empty()) {
        complain("tidy was not found on PATH; install it with \"sudo apt-get install tidy\"");
        return 1;
    }
    const TPageEncoding encoding = PageEncoding(bytes);
    TCurrentHtmlFilter filter;
    TCustomElements custom;
    {
        // The page's bytes go before tidy runs.
        const std::string markup = PageMarkup(std::move(bytes), encoding);
        custom = CustomElements(markup);
        filter = TCurrentHtmlFilter(MenuItems(markup), CanvasParagraphs(markup, custom.Block));
    }
    return runTidy(tidy, TidyConfigFile(options.IniFile), encoding, options.File, filter, custom);
}
