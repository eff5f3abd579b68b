// The address a preview hands to a browser, and how an outside browser is started:
// the local web server's mapping, the URL of a file, the program and its arguments.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace orv {

struct TServerMapping {
    bool UseHttpd = false;
    QString HttpdDir; // the folder the local server serves
    QString HttpdIP;  // with or without "http://"
};

// The server's address of a file below HttpdDir, each path segment
// percent-encoded; a name outside the folder (or with the mapping off) stays as
// it is. False, with name untouched, when the mapping is on but no folder is set.
bool MapToServer(const QString &name, const TServerMapping &mapping, QString &address);

// An address with a scheme ("http://", "file:") as it stands; anything else is a
// file name, made absolute.
QUrl PreviewUrlOf(const QString &address);

// "-P" and the profile as two items (Netscape only, when asked for and set), then the address.
QStringList OutsideBrowserArguments(const QString &browser, bool useProfile, const QString &profile,
                                    const QString &address);

// The settings key of a browser's program path: "IExplorer" for "Internet Explorer".
QString BrowserSettingKey(const QString &browser);

// The absolute path of the program a browser setting names: a path of an
// executable file, or a bare name found in PATH's absolute folders. An empty
// setting gives the desktop's handler xdg-open (viaDesktop set). Empty when no
// such program is there.
QString ResolveBrowserProgram(const QString &setting, bool &viaDesktop);

// What the user is told when the desktop has no browser to hand an address to
// (no xdg-open, or xdg-open found none); untranslated.
QString NoBrowserMessage();

// Whether a program that ended (not by a signal) with exitCode was the
// desktop's handler saying it found no browser (xdg-open's code 3).
bool IsDesktopHandlerWithoutBrowser(const QString &program, bool ended, int exitCode);

} // namespace orv
