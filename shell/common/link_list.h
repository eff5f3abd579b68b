// The links collected from a site's documents: one line per link, each with the
// record of where it was found and where it points. The list owns the records.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace orv {

// One link: the document holding it (the start file for the start entry), the
// resolved target ("" for the start entry) and its line in the source (0 for the start entry).
struct TMsgInfo {
    QString Source;
    QString Target;
    int Line = 0;
    // Written without a scheme ("//host/path") and given https: as a guess.
    bool SchemeGuessed = false;
};

class TLinkList {
public:
    void Add(const QString &line, TMsgInfo info)
    {
        FLines << line;
        FIndex.insert(line);
        FObjects.push_back(std::make_unique<TMsgInfo>(std::move(info)));
    }
    int Count() const { return int(FLines.size()); }
    const QStringList &Lines() const { return FLines; }
    const TMsgInfo &Objects(int i) const { return *FObjects[size_t(i)]; }
    // Exact, letter case included; a hash lookup, so big sites stay linear.
    bool Contains(const QString &line) const { return FIndex.contains(line); }
    void Clear()
    {
        FLines.clear();
        FIndex.clear();
        FObjects.clear();
    }

private:
    QStringList FLines;
    QSet<QString> FIndex;
    std::vector<std::unique_ptr<TMsgInfo>> FObjects;
};

} // namespace orv
