// The temporary files the program writes for outside programs, deleted at exit.
#pragma once

#include <QString>
#include <QStringList>

namespace orv {

class TTempFileList {
public:
    // The name to write a temporary copy to: the wanted name when it is free or
    // already one of ours, else a free name beside it ("temp-2.htm"), so a file
    // of the user's is never overwritten. The file is created (empty) and listed.
    // Empty when no file can be created there.
    QString Reserve(const QString &wantedName);

    // Lists a file for deletion at exit; a name listed twice is kept once.
    void AddTempFile(const QString &fileName);

    bool Contains(const QString &fileName) const;
    // Absolute, clean names, sorted.
    const QStringList &Files() const { return FFiles; }

    // Deletes every listed file (not folders) and empties the list.
    void DeleteAll();

private:
    QStringList FFiles;
};

} // namespace orv
