// The preview's address and the outside browser's command line.
#include "shell/common/preview_address.h"

#include "platform/process_runner.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace orv {

// Works out what a browser is given to open and which program opens it. A file name may first be
// mapped to an address on the local server; PreviewUrlOf then makes a URL of either form, and the
// outside browser gets that URL as its last argument. The functions share no state.
bool MapToServer(const QString &name, const TServerMapping &mapping, QString &address)
{
    address = name;
    if (!mapping.UseHttpd)
        return true;
    if (mapping.HttpdDir.trimmed().isEmpty())
        return false;
    // Exact, on absolute clean paths: "/srv/web" serves "/srv/web/a.htm", never "/srv/website/a.htm".
    QString folder = QDir::cleanPath(QDir(mapping.HttpdDir).absolutePath());
    // cleanPath drops a trailing slash except from the root folder, so "/" must not get a second
    // one.
    if (!folder.endsWith(u'/'))
        folder += u'/';
    const QString file = QDir::cleanPath(QFileInfo(name).absoluteFilePath());
    if (!file.startsWith(folder))
        return true;
    QString server = mapping.HttpdIP.trimmed();
    if (!server.startsWith(QLatin1String("http://"), Qt::CaseInsensitive))
        server.prepend(QLatin1String("http://"));
    if (!server.endsWith(u'/'))
        server += u'/';
    // Encoding the whole path would turn its slashes into %2F. By segment, "my dir/a.htm" becomes
    // "my%20dir/a.htm".
    QStringList segments = file.mid(folder.size()).split(u'/');
    for (QString &segment : segments)
        segment = QString::fromLatin1(QUrl::toPercentEncoding(segment));
    address = server + segments.join(u'/');
    return true;
}

QUrl PreviewUrlOf(const QString &address)
{
    // Two letters at least, so that nothing looks like a scheme by accident.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    if (scheme.match(address).hasMatch())
        return QUrl(address);
    return QUrl::fromLocalFile(QFileInfo(address).absoluteFilePath());
}

QStringList OutsideBrowserArguments(const QString &browser, bool useProfile, const QString &profile,
                                    const QString &address)
{
    QStringList args;
    if (browser == QLatin1String("Netscape") && useProfile && !profile.isEmpty())
        args << QStringLiteral("-P") << profile;
    args << PreviewUrlOf(address).toString(QUrl::FullyEncoded);
    return args;
}

QString BrowserSettingKey(const QString &browser)
{
    return browser == QLatin1String("Internet Explorer") ? QStringLiteral("IExplorer") : browser;
}

QString ResolveBrowserProgram(const QString &setting, bool &viaDesktop)
{
    viaDesktop = false;
    const QString path = setting.trimmed();
    if (path.isEmpty()) {
        // Says that the desktop's handler was asked for, not that it was found: the result can
        // still be empty.
        viaDesktop = true;
        return FindOnPath(QStringLiteral("xdg-open"));
    }
    // A slash makes the setting a path, and a relative one counts from the current folder. Folders
    // can carry the execute permission too, hence the isFile test.
    if (path.contains(u'/')) {
        const QFileInfo info(path);
        return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
    }
    return FindOnPath(path);
}

bool IsDesktopHandlerWithoutBrowser(const QString &program, bool ended, int exitCode)
{
    // Another browser may end with code 3 for reasons of its own, so the program's file name has
    // to match as well.
    return ended && exitCode == 3 && QFileInfo(program).fileName() == QLatin1String("xdg-open");
}

QString NoBrowserMessage()
{
    return QStringLiteral("No web browser is installed; set one in Tools \u203a General settings\u2026, Browsers.");
}

} // namespace orv
