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
#include "tools/checker/page_parts.h"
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
    // As much as the program itself opens as a document.
    constexpr off_t kPageLimit = off_t(2) << 30;
    if (st.st_size > kPageLimit) {
        reason = "The file is larger than 2 GiB and is not read";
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

// A file of ours that tidy opens by name: /proc/self/fd/N of a nameless file
// whose descriptor it is passed, else (no /proc) a named one removed after the run.
struct TPassedFile {
    int Fd = -1;
    std::string Name;
    std::string NamedFile;

    ~TPassedFile()
    {
        if (Fd >= 0)
            ::close(Fd);
        if (!NamedFile.empty())
            ::unlink(NamedFile.c_str());
    }

    bool Open(const std::string &folder)
    {
        Fd = unnamedFile(folder);
        if (Fd < 0)
            return false;
        Name = "/proc/self/fd/" + std::to_string(Fd);
        struct stat st;
        if (::stat(Name.c_str(), &st) == 0)
            return ::fcntl(Fd, F_SETFD, 0) == 0;
        std::string name = folder + "/zlv-wl-XXXXXX";
        const int named = ::mkostemp(name.data(), O_CLOEXEC);
        if (named < 0)
            return false;
        ::close(Fd);
        Fd = named;
        Name = NamedFile = name;
        return true;
    }
};

// tidy writes to standard error a character at a time, 12,000 writes for a
// page and most of its time; to the file -f names it writes in blocks. Standard
// output and error keep what tidy says before it opens that file (about its
// configuration), so they are read first.
struct TTidyOutput {
    int Console = -1;
    TPassedFile Report;

    ~TTidyOutput()
    {
        if (Console >= 0)
            ::close(Console);
    }

    bool Open(const std::string &folder)
    {
        Console = unnamedFile(folder);
        return Console >= 0 && Report.Open(folder);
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

bool writeTo(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

// One run of tidy over input (a file tidy reads), its report lines added to lines.
int runTidy(const std::string &tidy, const std::string &configFile, TPageEncoding encoding, const std::string &file,
            const std::string &input, TCurrentHtmlFilter &filter, const TCustomElements &custom,
            std::vector<int> lineMap, std::vector<std::string> &lines)
{
    TTidyOutput output;
    if (!output.Open(temporaryFolder())) {
        complain("no file for tidy's report: " + errorText(errno));
        return 1;
    }
    std::vector<std::string> args{tidy};
    for (std::string &arg : TidyArguments(configFile, encoding, input, output.Report.Name, custom))
        args.push_back(std::move(arg));
    std::vector<char *> argv;
    for (std::string &arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    const int nothing = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    int startError = nothing < 0 ? errno : 0;
    const pid_t pid = nothing < 0 ? -1 : startProgram(argv.data(), nothing, output.Console, startError);
    if (nothing >= 0)
        ::close(nothing);
    int status = 0;
    while (pid > 0 && ::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (startError != 0) {
        complain("tidy could not be started: execvp: " + errorText(startError));
        return 1;
    }

    std::string said, report;
    readFrom(output.Console, said);
    readFrom(output.Report.Fd, report);
    // One stream, as tidy wrote it: a line it began on standard error may end in the report.
    TTidyReport reader(file, &filter, std::move(lineMap));
    const auto take = [&](std::vector<std::string> more) { lines.insert(lines.end(), more.begin(), more.end()); };
    take(reader.Add(said));
    take(reader.Add(report));
    take(reader.Finish());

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

// Parts in parts in parts…: past this depth the innermost stay unchecked.
constexpr int kPartDepth = 16;

// Checks the page: itself when it has no parts to check apart, else the page
// with its parts blanked, then the page of its parts, and so on for theirs.
// The lines are printed at the end, a line that names no line of the page once.
int checkPage(const std::string &tidy, const std::string &configFile, TPageEncoding encoding,
              const std::string &file, std::string bytes)
{
    std::string markup = PageMarkup(bytes, encoding);
    std::vector<TPagePart> parts = SeparateParts(markup);
    if (parts.empty())
        bytes = std::string(); // not needed while tidy runs
    std::vector<int> lineMap;
    std::vector<std::string> lines;
    size_t pageLines = 0; // the lines of the run over the page itself
    int status = 0;
    for (int depth = 0; status == 0; ++depth) {
        const bool last = parts.empty() || depth == kPartDepth;
        TPassedFile input;
        std::string text = depth == 0 && parts.empty() ? std::string() : BlankParts(bytes, encoding, parts);
        if (!text.empty()) {
            if (!input.Open(temporaryFolder()) || !writeTo(input.Fd, text)) {
                complain("no file for tidy to check: " + errorText(errno));
                return 1;
            }
            markup = PageMarkup(std::move(text), encoding);
        }
        const TCustomElements custom = CustomElements(markup);
        TCurrentHtmlFilter filter(MenuItems(markup), CanvasParagraphs(markup, custom.Block), depth > 0);
        status = runTidy(tidy, configFile, encoding, file, input.Fd >= 0 ? input.Name : file, filter, custom,
                         lineMap, lines);
        if (depth == 0)
            pageLines = lines.size();
        if (last)
            break;
        TPartsPage page = PartsPage(bytes, PageMarkup(bytes, encoding), encoding, parts);
        if (!lineMap.empty())
            for (int &line : page.PageLine)
                line = lineMap[size_t(line) < lineMap.size() ? size_t(line) : lineMap.size() - 1];
        lineMap = std::move(page.PageLine);
        bytes = std::move(page.Bytes);
        markup = PageMarkup(bytes, encoding);
        parts = SeparateParts(markup);
    }
    std::vector<std::string> printed;
    const std::string whole = file + ": ";
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i >= pageLines && lines[i].compare(0, whole.size(), whole) == 0 &&
            std::find(printed.begin(), printed.end(), lines[i]) != printed.end())
            continue;
        printed.push_back(std::move(lines[i]));
    }
    printLines(STDOUT_FILENO, printed);
    return status;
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
    return checkPage(tidy, TidyConfigFile(options.IniFile), encoding, options.File, std::move(bytes));
}
