// The check for a newer version.
#include "shell/common/version_check.h"

#include "platform/translation.h"

#include <QEventLoop>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace orv {

namespace {

// The http-equiv names that count as facts, all in lower case because ReadVersionFacts lowers a
// tag before looking it up here. A name missing from this list is skipped even when the page has
// it.
const QStringList &infoTags()
{
    static const QStringList tags{QStringLiteral("kmr-orvanehtml"), QStringLiteral("kmr-version"),
                                  QStringLiteral("kmr-date"),       QStringLiteral("kmr-author"),
                                  QStringLiteral("kmr-download"),   QStringLiteral("kmr-readme")};
    return tags;
}

// Takes the first name="value" on the line, in any letter case and with blanks allowed around the
// equals sign. Only double quotes are recognised. A missing attribute and an empty one both give
// an empty string. The name goes into the pattern unescaped, so it must hold no regular expression
// characters.
QString attribute(const QString &line, const QString &name)
{
    const QRegularExpression re(QStringLiteral("\\b") + name + QStringLiteral("\\s*=\\s*\"([^\"]*)\""),
                                QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(line);
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace

std::optional<QList<int>> ParseDottedVersion(const QString &version)
{
    const QString trimmed = version.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    QList<int> parts;
    // Empty parts are kept by the split, so "1..2" and "1." are refused. A part too large for an
    // int fails in toInt and refuses the whole text as well.
    for (const QString &part : trimmed.split(u'.')) {
        bool ok = false;
        const int value = part.toInt(&ok);
        // Digits only: no sign, no blank, no hexadecimal.
        if (!ok || part.isEmpty() || !std::all_of(part.begin(), part.end(), [](QChar c) { return c.isDigit(); }))
            return std::nullopt;
        parts << value;
    }
    return parts;
}

int CompareVersions(const QList<int> &a, const QList<int> &b)
{
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const int x = a.value(i, 0), y = b.value(i, 0);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

QString FourPartVersion(const QString &dotted)
{
    const QList<int> parts = ParseDottedVersion(dotted).value_or(QList<int>{});
    return QString::asprintf("%d.%d.%d.%d", parts.value(0, 0), parts.value(1, 0), parts.value(2, 0),
                             parts.value(3, 0));
}

QHash<QString, QString> ReadVersionFacts(const QByteArray &page)
{
    QHash<QString, QString> facts;
    for (const QString &line : QString::fromUtf8(page).split(u'\n')) {
        if (!line.contains(QLatin1String("meta"), Qt::CaseInsensitive))
            continue;
        const QString tag = attribute(line, QStringLiteral("http-equiv")).toLower();
        // The first line naming a tag wins; later duplicates are ignored.
        if (!infoTags().contains(tag) || facts.contains(tag))
            continue;
        // A tag without content is still entered, with an empty value. JudgeVersionAnswer then
        // finds the version key but refuses its text as no dotted number.
        facts.insert(tag, attribute(line, QStringLiteral("content")).trimmed());
    }
    return facts;
}

bool IsWebAddress(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
           && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

TVersionAnswer JudgeVersionAnswer(const THttpResult &result, const QString &ownVersion)
{
    TVersionAnswer answer;
    // Tested before Done, so that an answer over the cap is reported as not valid, whatever else
    // the result says, and not as a failed connection.
    if (result.TooLarge) {
        answer.Outcome = TVersionAnswer::NotValid;
        answer.Reason = TranslateFormat(QStringLiteral("the answer is longer than %d KB"), {int(kVersionAnswerCap / 1024)});
        return answer;
    }
    if (!result.Done) {
        answer.Outcome = TVersionAnswer::NoConnection;
        answer.Reason = result.Error;
        return answer;
    }
    // Set ahead of the checks below, so each early return leaves NotValid with its own reason;
    // only a version that parses replaces it.
    answer.Outcome = TVersionAnswer::NotValid;
    if (result.Status != 200) {
        answer.Reason = TranslateFormat(QStringLiteral("the service answered with status %d"), {int(result.Status)});
        return answer;
    }
    const QHash<QString, QString> facts = ReadVersionFacts(result.Body);
    const auto version = facts.constFind(QStringLiteral("kmr-version"));
    if (version == facts.constEnd()) {
        answer.Reason = Translate(QStringLiteral("the answer names no kmr-version"));
        return answer;
    }
    // Shown in a box: a version of thousands of characters would fill the screen.
    answer.Version = version->size() > kShownVersionLength ? version->left(kShownVersionLength) + QChar(0x2026)
                                                           : *version;
    // Parses the full text, not the copy cut for display, whose added ellipsis would make it fail.
    const std::optional<QList<int>> theirs = ParseDottedVersion(*version);
    if (!theirs) {
        answer.Reason = TranslateFormat(QStringLiteral("the version \"%s\" is not a dotted number"), {answer.Version});
        return answer;
    }
    // An own version that does not parse becomes an empty list and compares as 0, so a service
    // version with a part above zero counts as newer.
    const QList<int> ours = ParseDottedVersion(ownVersion).value_or(QList<int>{});
    answer.Outcome = CompareVersions(*theirs, ours) > 0 ? TVersionAnswer::Newer : TVersionAnswer::NotNewer;
    const QString readMe = facts.value(QStringLiteral("kmr-readme"));
    const QString download = facts.value(QStringLiteral("kmr-download"));
    answer.ReadMe = IsWebAddress(readMe) ? readMe : QString();
    answer.Download = IsWebAddress(download) ? download : QString();
    return answer;
}

TWebFileInfo::TWebFileInfo(QObject *parent) : QObject(parent)
{
    FGet.SetMaxBytes(kVersionAnswerCap);
    FGet.SetTimeout(kVersionCheckTimeout);
    // Finished is passed on from a copy, because an aborted request gets its error text replaced
    // here. JudgeVersionAnswer later shows that text as the reason of a NoConnection outcome.
    connect(&FGet, &THttpGet::Finished, this, [this](const THttpResult &r) {
        THttpResult result = r;
        if (result.Aborted)
            result.Error = FAbortReason.isEmpty() ? Translate(QStringLiteral("the check was cancelled")) : FAbortReason;
        emit Finished(result);
    });
}

void TWebFileInfo::Abort(const QString &reason)
{
    if (!Running())
        return;
    // Stored before the abort, so that the handler in the constructor finds it even if Finished
    // arrives from inside the call.
    FAbortReason = reason;
    FGet.Abort();
}

bool TWebFileInfo::Start(const QString &url)
{
    // Tested before the reason is cleared: a refused second start must not wipe the reason of the
    // request still running.
    if (Running())
        return false;
    FAbortReason.clear();
    return FGet.Start(url);
}

// Turns the asynchronous request into a blocking call by running a local event loop until Finished
// arrives. Other events are handled meanwhile, so the caller can be entered again; a second Check
// is then turned away with its answer untouched. True means only that a request ran to its end: a
// failed one also returns true, with the failure in the answer.
bool TWebFileInfo::Check(const QString &url, const QString &ownVersion, TVersionAnswer &answer)
{
    if (Running())
        return false;
    THttpResult result;
    QEventLoop loop;
    // The handler writes to locals of this call, so the connection is cut on both ways out.
    const QMetaObject::Connection done = connect(this, &TWebFileInfo::Finished, &loop, [&](const THttpResult &r) {
        result = r;
        loop.quit();
    });
    if (!Start(url)) {
        disconnect(done);
        // A fresh answer has the outcome NoConnection; only the reason has to be filled in.
        answer = TVersionAnswer{};
        answer.Reason = TranslateFormat(QStringLiteral("%s is no web address"), {url});
        return false;
    }
    loop.exec();
    disconnect(done);
    answer = JudgeVersionAnswer(result, ownVersion);
    return true;
}

} // namespace orv
