// A folder of the test's own put first on PATH, before the system's programs,
// for fake programs (a browser, xdg-open) that the code under test looks up.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

class TProgramsFirstOnPath {
public:
    TProgramsFirstOnPath() { qputenv("PATH", QFile::encodeName(FBin.path()) + ":/usr/bin:/bin"); }
    ~TProgramsFirstOnPath() { qputenv("PATH", FOldPath); }
    TProgramsFirstOnPath(const TProgramsFirstOnPath &) = delete;
    TProgramsFirstOnPath &operator=(const TProgramsFirstOnPath &) = delete;

    QString File(const QString &name) const { return FBin.filePath(name); }

private:
    QByteArray FOldPath = qgetenv("PATH");
    QTemporaryDir FBin;
};
