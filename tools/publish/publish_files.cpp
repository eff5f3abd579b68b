/*
 * Turns local file paths into remote ones, picks how a file is transferred, and reads, writes and
 * lists session files. Path mapping works on backslashed text, and a root that is not empty gets a
 * closing backslash so that a prefix ends at a folder's end. The transfer mode rests on the file's
 * type first and, in automatic mode, on the line ends in its first 64 KB. LoadSession and
 * SaveSession share the section and the key names, so a key renamed in one has to be renamed in
 * the other.
 */
#include "tools/publish/publish_files.h"

#include "editor/text/text_file_io.h"
#include "platform/file_names.h"
#include "platform/ini_file.h"
#include "platform/secret_store.h"
#include "platform/text_codec.h"
#include "platform/whole_file.h"
#include "shell/common/file_types.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace orv {

namespace {

const QString kMain = QStringLiteral("main");

QString backslashed(QString path)
{
    return path.replace(QLatin1Char('/'), QLatin1Char('\\'));
}

// An empty root stays empty, because MapRemotePath takes that for "no root". The closing backslash
// keeps "\site" from matching "\site2\a.htm".
QString withTrailingBackslash(const QString &root)
{
    return root.isEmpty() || root.endsWith(QLatin1Char('\\')) ? root : root + QLatin1Char('\\');
}

// "\a\b\" gives "\a\", "\a\" gives "\", "\" and "a\" give "".
QString dropLastFolder(QString root)
{
    if (root.endsWith(QLatin1Char('\\')))
        root.chop(1);
    const qsizetype cut = root.lastIndexOf(QLatin1Char('\\'));
    return cut < 0 ? QString() : root.left(cut + 1);
}

// A value outside 0 to count - 1 becomes 0: with count 3, a stored 3 or -1 reads as the first
// choice.
int boundedIndex(const TIniFile &ini, const char *key, int count)
{
    const int value = ini.ReadInteger(kMain, QLatin1String(key), 0);
    return value >= 0 && value < count ? value : 0;
}

} // namespace

QString MapRemotePath(const QString &file, const TRemotePathOptions &options)
{
    // With local root "/home/u/site", remote root "/www/html" and file "/home/u/img/a.png", each
    // root loses one folder, and "\www\" + "img\a.png" gives "\www\img\a.png".
    QString local = withTrailingBackslash(backslashed(options.LocalRoot));
    QString remote = backslashed(options.RemoteRoot);
    if (remote.startsWith(QLatin1String(".\\")))
        remote.remove(0, 2);
    remote = withTrailingBackslash(remote);
    QString path = backslashed(file);
    // Both roots are ignored here. The bare name is a relative path, which TPublishRun puts below
    // the server's initial folder.
    if (options.AllInInitialDir)
        return path.mid(path.lastIndexOf(QLatin1Char('\\')) + 1);
    if (local.isEmpty()) {
        // The remote root's "\" already stands before the path.
        if (path.startsWith(QLatin1Char('\\')))
            path.remove(0, 1);
        return remote + path;
    }
    const Qt::CaseSensitivity cs = options.CaseSensitiveRoot ? Qt::CaseSensitive : Qt::CaseInsensitive;
    int drops = 0;
    // Ends at the latest with an empty local root, since each pass shortens it. The remote root
    // may run out of folders sooner; it is then empty and the result is a relative path.
    while (!local.isEmpty() && !path.startsWith(local, cs)) {
        local = dropLastFolder(local);
        ++drops;
    }
    for (int i = 0; i < drops; ++i)
        remote = dropLastFolder(remote);
    return remote + path.mid(local.size());
}

namespace {

// The line ends of a file's head tell its form: a page's line ends are alike
// throughout, and a listing must not read each page whole. Empty when the file is
// no readable regular file.
std::optional<TLineEndCount> headLineEnds(const QString &file)
{
    constexpr qint64 kHead = 64 << 10;
    const TFileHead head = ReadFileHead(file, kHead);
    if (!head.ok())
        return std::nullopt;
    QString text = DecodeText(head.Bytes).text;
    if (head.Cut) {
        // The last line may go on past the head, its line end cut in two (CR | LF).
        qsizetype end = text.lastIndexOf(u'\n');
        // Without an LF the text may use bare CRs. A CR at the very end may be half of a CR LF, so
        // the one before it is taken: "a\rb\r" is cut to "a\r".
        if (end < 0) {
            end = text.lastIndexOf(u'\r');
            if (end == text.size() - 1)
                end = text.lastIndexOf(u'\r', end - 1);
        }
        if (end >= 0)
            text.truncate(end + 1);
    }
    return CountLineEnds(text);
}

// A text without line ends has no form to speak of, so Kind is asked before Dominant.
bool unixLineEnds(const TLineEndCount &ends)
{
    return ends.Kind() != TLineEnds::None && ends.Dominant() == TLineEnds::LF;
}

} // namespace

bool HasUnixLineBreaks(const QString &file)
{
    const std::optional<TLineEndCount> ends = headLineEnds(file);
    return ends && unixLineEnds(*ends);
}

int GetTransferMode(const TIniFile &ini, const QString &file, int transferType)
{
    // The type is tested before transferType, so a file of none of these types stays binary even
    // when 2 asks for ASCII.
    if (!IsHtmlFile(ini, file) && !IsPerlFile(ini, file) && !IsJavascriptFile(ini, file))
        return kTransferBinary;
    switch (transferType) {
    case 1:
        return kTransferBinary;
    case 2:
        return kTransferAscii;
    default: {
        // What is no readable regular file goes as it is, unread.
        const std::optional<TLineEndCount> ends = headLineEnds(file);
        // LF text goes out byte for byte. Text with other line ends, or with none, goes as ASCII,
        // where the transfer may convert the ends.
        return !ends || unixLineEnds(*ends) ? kTransferBinary : kTransferAscii;
    }
    }
}

QString GuessLocalRoot(const QStringList &folders, const QString &current)
{
    if (folders.isEmpty())
        return current;
    QString common = folders.first();
    for (const QString &folder : folders) {
        qsizetype n = 0;
        const qsizetype most = std::min(common.size(), folder.size());
        while (n < most && QStringView(common).mid(n, 1).compare(QStringView(folder).mid(n, 1), Qt::CaseInsensitive) == 0)
            ++n;
        common.truncate(n);
    }
    // The common part can stop inside a name: "/home/u/site/" and "/home/u/Site2/" share
    // "/home/u/site", which is cut to "/home/u/". With no "/" at all the text becomes empty and
    // current is returned.
    if (folders.size() > 1)
        common.truncate(common.lastIndexOf(QLatin1Char('/')) + 1);
    return common.isEmpty() ? current : common;
}

bool ValidSessionName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

bool ReadsAsSession(QByteArrayView bytes)
{
    bool content = false;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        // trimmed also takes off the CR of a CR LF line end, so "[main]\r" still matches.
        const QByteArrayView line = bytes.sliced(start, end - start).trimmed();
        start = end + 1;
        if (line.compare("[main]", Qt::CaseInsensitive) == 0)
            return true;
        // Without [main], one line that is neither blank nor a ";" comment decides: "x=1" gives
        // false, while empty bytes or "; note" give true.
        content |= !line.isEmpty() && !line.startsWith(';');
    }
    return !content;
}

TSessionLoad LoadSession(const QString &path)
{
    TSessionLoad load;
    // A session file is a few hundred bytes; more than this is none. A pipe or
    // a device is not read at all.
    if (QFileInfo(path).exists() || QFileInfo(path).isSymLink()) {
        // isSymLink is asked as well because exists() is false for a link whose target is gone. A
        // path with nothing at it skips the check and yields the defaults.
        const TWholeFile file = ReadWholeFile(path, 1024 * 1024);
        if (!file.ok() || !ReadsAsSession(file.Bytes)) {
            load.Damaged = true;
            load.Problem = file.Error;
            return load;
        }
    }
    const TIniFile ini(path);
    TPublishSession &s = load.Session;
    s.FTPServer = ini.ReadString(kMain, QStringLiteral("ftpserver"), QString());
    s.Port = ini.ReadString(kMain, QStringLiteral("port"), QStringLiteral("21"));
    s.Username = ini.ReadString(kMain, QStringLiteral("username"), QString());
    // KeepStoredPassword stays false here even when PasswordLost is set; a caller that wants the
    // sealed value to outlive the next save has to set it.
    s.Password = UnprotectSecret(ini.ReadString(kMain, QStringLiteral("password"), QString()), &load.PasswordLost);
    s.Localroot = ini.ReadString(kMain, QStringLiteral("localroot"), QString());
    s.Remoteroot = ini.ReadString(kMain, QStringLiteral("remoteroot"), QString());
    s.Overwrite = boundedIndex(ini, "overwrite", 3);
    s.Transfertype = boundedIndex(ini, "transfertype", 3);
    s.deleteall = ini.ReadBool(kMain, QStringLiteral("deleteall"), false);
    s.noconfirm = ini.ReadBool(kMain, QStringLiteral("noconfirm"), false);
    // Two keys are named unlike their fields: "donodirs" holds dirlist and "caselocal" holds
    // RootCase.
    s.dirlist = ini.ReadBool(kMain, QStringLiteral("donodirs"), false);
    s.RootCase = ini.ReadBool(kMain, QStringLiteral("caselocal"), false);
    s.PinnedKey = ini.ReadString(kMain, QStringLiteral("pinnedkey"), QString());
    s.PlainOk = ini.ReadBool(kMain, QStringLiteral("plainok"), false);
    return load;
}

QString SaveSession(const QString &path, const TPublishSession &s)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    QList<QPair<QString, QString>> values{
        {QStringLiteral("ftpserver"), s.FTPServer},
        {QStringLiteral("port"), s.Port},
        {QStringLiteral("username"), s.Username},
    };
    QString error;
    const QString sealed = ProtectSecret(s.Password, &error);
    // Written when password and sealed text are both empty or both filled. An empty password thus
    // replaces the stored one, unless KeepStoredPassword is set; a password that could not be
    // sealed is not written as an empty one.
    if (sealed.isEmpty() == s.Password.isEmpty() && !(s.Password.isEmpty() && s.KeepStoredPassword))
        values.append({QStringLiteral("password"), sealed});
    values << QPair<QString, QString>{QStringLiteral("localroot"), s.Localroot}
           << QPair<QString, QString>{QStringLiteral("remoteroot"), s.Remoteroot}
           << QPair<QString, QString>{QStringLiteral("overwrite"), QString::number(s.Overwrite)}
           << QPair<QString, QString>{QStringLiteral("transfertype"), QString::number(s.Transfertype)}
           << QPair<QString, QString>{QStringLiteral("deleteall"), flag(s.deleteall)}
           << QPair<QString, QString>{QStringLiteral("noconfirm"), flag(s.noconfirm)}
           << QPair<QString, QString>{QStringLiteral("donodirs"), flag(s.dirlist)}
           << QPair<QString, QString>{QStringLiteral("caselocal"), flag(s.RootCase)}
           << QPair<QString, QString>{QStringLiteral("pinnedkey"), s.PinnedKey}
           << QPair<QString, QString>{QStringLiteral("plainok"), flag(s.PlainOk)};
    TIniFile(path).WriteValues(kMain, values);
    return error;
}

QStringList ListSessions(const QString &sessionsFolder)
{
    QStringList names;
    static const QRegularExpression leftOver(QStringLiteral("^.+\\.ini\\.[A-Za-z0-9]{6}$"));
    // The name filter is loose and the pattern decides: "a.ini.k3Xp9Q" is removed, "a.ini.old"
    // stays. Hidden is needed for names that begin with a dot.
    for (const QFileInfo &fi : QDir(sessionsFolder).entryInfoList({QStringLiteral("*.ini.*")}, QDir::Files | QDir::Hidden))
        if (!fi.isSymLink() && leftOver.match(fi.fileName()).hasMatch())
            QFile::remove(fi.filePath());
    const QFileInfoList files = QDir(sessionsFolder).entryInfoList({QStringLiteral("*.ini")}, QDir::Files);
    // completeBaseName takes off just the last extension, so "my.site.ini" is listed as "my.site".
    for (const QFileInfo &fi : files)
        names << fi.completeBaseName();
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

} // namespace orv
