// The tag database: tag.dat's definition lines, the index tagonly.dat, and the
// tag tree that lookups fill with one tag's definition or with every tag name.
#pragma once

#include "aids/tagdb/tag_index.h"
#include "shell/common/tag_lookup.h"
#include "shell/common/tag_tree.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace orv {

class TShellContext;

class TTagDatabase final : public TTagLookup {
public:
    // The files lie in the configuration folder's "tags/"; TagMask, closingP and
    // closingBR come from the settings at each use.
    explicit TTagDatabase(TShellContext &mainForm);

    // OnLoad, then tag.dat afresh through the inverted map. A file that cannot
    // be mapped (missing, unreadable, empty) is reported once and leaves no lines.
    void Load();
    void Clear();
    // tag.dat's lines in file order, TABs included.
    const QStringList &Lines() const { return FLines; }
    // What the tag tree holds: a tag name as asked for, or "!!!alltags!!!".
    const QString &TagTreeKey() const { return FTagTreeKey; }

    QString GetTagInfo(const QString &line, const QString &field) const override;
    bool LoadTagDefinition(const QString &tag, bool checkOnly) override;
    void LoadAllTagNames() override;
    const TTagTree &TagTree() const override { return FTree; }

private:
    // tagonly.dat into FIndex once per load; empty when it cannot be read,
    // which is told once per run.
    void readIndex();
    int tagMask() const;
    bool passes(const QString &line, int mask) const;
    QString tagsFolder() const;

    TShellContext &MainForm;
    QStringList FLines;
    // The first tag line of tag.dat for each tag line in lower case.
    QHash<QString, qsizetype> FTagLineAt;
    QString FTagTreeKey;
    TTagTree FTree;
    bool FIndexFailureShown = false;
    bool FIndexRead = false;
    TTagIndex FIndex;
};

} // namespace orv
