// A program and its arguments as the null-ended array that exec and spawn take,
// each string in the file system's encoding, made before any fork.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <vector>

namespace orv {

class TArgumentVector {
public:
    TArgumentVector(const QString &program, const QStringList &args)
    {
        FStrings.push_back(QFile::encodeName(program));
        for (const QString &arg : args)
            FStrings.push_back(QFile::encodeName(arg));
        for (QByteArray &s : FStrings)
            FPointers.push_back(s.data());
        FPointers.push_back(nullptr);
    }
    TArgumentVector(const TArgumentVector &) = delete;
    TArgumentVector &operator=(const TArgumentVector &) = delete;

    const char *Program() const { return FPointers.front(); }
    char *const *Argv() const { return FPointers.data(); }

private:
    std::vector<QByteArray> FStrings;
    std::vector<char *> FPointers;
};

} // namespace orv
