// Wildcard masks for file names: "*" any run of characters, "?" one character.
#include "platform/file_masks.h"

#include <algorithm>

namespace orv {

void ParseMaskList(const QString &masks, TMaskList &list)
{
    list.clear();
    if (masks.isEmpty()) {
        list << QStringLiteral("*");
        return;
    }
    QString all = masks;
    if (!all.endsWith(u';'))
        all += u';';
    list = all.toLower().split(u';');
    list.removeLast(); // what follows the final ";"
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
}

bool MatchMask(QStringView name, QStringView mask)
{
    if (mask.isEmpty())
        return false;
    // After a "*", a mismatch moves the start of the text that "*" covers on by one.
    qsizetype n = 0, m = 0;
    qsizetype starMask = -1, starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == u'*') {
            starMask = m++;
            starName = n;
        } else if (m < mask.size() && (mask[m] == u'?' || mask[m] == name[n])) {
            ++m;
            ++n;
        } else if (starMask >= 0) {
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == u'*')
        ++m;
    return m == mask.size();
}

bool MatchesMaskList(const QString &name, const TMaskList &list)
{
    if (list.isEmpty())
        return true;
    const QString lower = name.toLower();
    const bool noDot = !lower.contains(u'.');
    const QString dotted = noDot ? lower + u'.' : QString();
    for (const QString &mask : list) {
        if (MatchMask(lower, mask) || (noDot && MatchMask(dotted, mask)))
            return true;
    }
    return false;
}

} // namespace orv
