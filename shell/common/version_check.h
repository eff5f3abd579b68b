// The check for a newer version: the service's answer page, the dotted version
// compare, and the request component the main window and the About box share.
#pragma once

#include "platform/http_get.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace orv {

// Answers longer than this are no answer of the service.
inline constexpr qint64 kVersionAnswerCap = 64 * 1024;
// A version service that has not answered by then is given up.
inline constexpr int kVersionCheckTimeout = 15000;
// A version text longer than this is cut where it is shown.
inline constexpr qsizetype kShownVersionLength = 40;

// "%d.%d.%d.%d" of a dotted version, missing parts 0: "0.8" gives "0.8.0.0".
QString FourPartVersion(const QString &dotted);
// The parts of a dotted version; nullopt when a part is no decimal number.
std::optional<QList<int>> ParseDottedVersion(const QString &version);
// Part by part, missing parts 0: below zero when a is older, zero when equal.
int CompareVersions(const QList<int> &a, const QList<int> &b);

// The facts of the service's page: each line with a META HTTP-EQUIV of one of
// the info tags ("kmr-version", ...) and a CONTENT on the same line, keyed by
// the tag in lower case.
QHash<QString, QString> ReadVersionFacts(const QByteArray &page);
// Only http and https addresses are offered to the browser.
bool IsWebAddress(const QString &address);

struct TVersionAnswer {
    enum Kind { NoConnection, NotValid, NotNewer, Newer };
    Kind Outcome = NoConnection;
    QString Reason;   // NoConnection and NotValid: why
    QString Version;  // the service's version
    QString ReadMe;   // kmr-readme, kmr-download: web addresses only, else empty
    QString Download;
};
// What a finished request says against our own version.
TVersionAnswer JudgeVersionAnswer(const THttpResult &result, const QString &ownVersion);

// The remote file information component: one request at a time, run to its
// end while window events keep running.
class TWebFileInfo : public QObject {
    Q_OBJECT
public:
    explicit TWebFileInfo(QObject *parent = nullptr);

    bool Running() const { return FGet.Running(); }
    // Starts the GET and returns at once; Finished follows. False when one
    // runs already or the address is refused.
    bool Start(const QString &url);
    // Ends a running request; the check reports the reason as its connection failure.
    void Abort(const QString &reason);
    // GET of the address; false without a request when one runs already or the
    // address is refused (answer says why then).
    bool Check(const QString &url, const QString &ownVersion, TVersionAnswer &answer);

signals:
    void Finished(const orv::THttpResult &result);

private:
    THttpGet FGet;
    QString FAbortReason;
};

} // namespace orv
