// Any bytes as a settings file: every section and key the listing calls give can
// be looked up by the other read calls, which agree on its value; the same bytes
// in a file changed long ago, read from a kept copy through its index of
// sections, read as they do in a new file; and a write
// (its section, key and value after the first 0xFF 0xFF of the input, split by
// NUL) either is refused and leaves the file as it was, or reads back as written
// and leaves every other key's value alone.
#include "platform/ini_file.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QString>

#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString &folder()
{
    static const QString dir = [] {
        const QString d = QDir::tempPath() + QStringLiteral("/orv_fuzz_ini_%1").arg(::getpid());
        QDir().mkpath(d);
        return d;
    }();
    return dir;
}

const QString &fileName()
{
    static const QString name = folder() + QStringLiteral("/fuzz.ini");
    return name;
}

const QString &keptFileName()
{
    static const QString name = folder() + QStringLiteral("/kept.ini");
    return name;
}

QByteArray fileBytes()
{
    QFile f(fileName());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void put(const QByteArray &bytes, const QString &name)
{
    QFile f(name);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        __builtin_trap();
}

// The bytes in a file last changed long ago, each input at a time of its own,
// so that its copy is kept and indexed and no earlier input's copy is taken for it.
void putKept(const QByteArray &bytes)
{
    static time_t when = 1000000000;
    put(bytes, keptFileName());
    const struct timespec times[2] = {{when, 0}, {when, 0}};
    ++when;
    if (::utimensat(AT_FDCWD, QFile::encodeName(keptFileName()).constData(), times, 0) != 0)
        __builtin_trap();
}

bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

using Values = QHash<QPair<QString, QString>, QString>;

// Every listed key with its value, checking that the read calls agree.
Values listAndCheck(const orv::TIniFile &ini)
{
    const QString missing = QStringLiteral("\x01missing");
    Values all;
    for (const QString &section : ini.ReadSections()) {
        if (!ini.SectionExists(section))
            __builtin_trap();
        const auto pairs = ini.ReadSectionPairs(section);
        const QStringList keys = ini.ReadSection(section);
        if (keys.size() != pairs.size())
            __builtin_trap();
        const orv::TIniSection whole(ini, section);
        for (qsizetype i = 0; i < pairs.size(); ++i) {
            const auto &[key, value] = pairs[i];
            if (keys[i] != key || !ini.ValueExists(section, key) || !whole.ValueExists(key))
                __builtin_trap();
            if (ini.ReadString(section, key, missing) != value || whole.ReadString(key, missing) != value)
                __builtin_trap();
            if (value.size() > orv::TIniFile::MaxValueLength)
                __builtin_trap();
            all.insert({section, key}, value);
        }
        // Numbered entries read in one walk are those read one at a time.
        for (qsizetype i = 0; i < std::min<qsizetype>(pairs.size(), 20); ++i) {
            QString prefix = pairs[i].first;
            while (!prefix.isEmpty() && prefix.back() >= QLatin1Char('0') && prefix.back() <= QLatin1Char('9'))
                prefix.chop(1);
            if (prefix.isEmpty() || isBlank(prefix.back()))
                continue;
            const QStringList indexed = whole.IndexedValues(prefix, 12, missing);
            if (indexed.size() != 12)
                __builtin_trap();
            for (int n = 1; n <= 12; ++n)
                if (indexed[n - 1] != whole.ReadString(prefix + QString::number(n), missing))
                    __builtin_trap();
        }
    }
    return all;
}

// The value a read gives for what was written.
QString asRead(const QString &written)
{
    qsizetype b = 0, e = written.size();
    while (b < e && isBlank(written[b]))
        ++b;
    while (e > b && isBlank(written[e - 1]))
        --e;
    QString v = written.mid(b, e - b);
    if (v.size() >= 2 && (v[0] == QLatin1Char('"') || v[0] == QLatin1Char('\'')) && v.back() == v[0])
        v = v.mid(1, v.size() - 2);
    if (v.size() > orv::TIniFile::MaxValueLength) {
        v.truncate(orv::TIniFile::MaxValueLength);
        if (v.back().isHighSurrogate())
            v.chop(1);
    }
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype split = input.indexOf("\xFF\xFF");
    const QByteArray content = split < 0 ? input : input.left(split);
    put(content, fileName());
    orv::TIniFile ini(fileName());
    const Values before = listAndCheck(ini);
    putKept(content);
    const orv::TIniFile kept(keptFileName());
    if (kept.ReadSections() != ini.ReadSections() || listAndCheck(kept) != before)
        __builtin_trap();
    for (const QString &section : ini.ReadSections())
        if (kept.ReadSectionPairs(section) != ini.ReadSectionPairs(section))
            __builtin_trap();
    if (split < 0)
        return 0;

    const QList<QByteArray> parts = input.mid(split + 2).split('\0');
    const QString section = QString::fromUtf8(parts.value(0));
    const QString key = QString::fromUtf8(parts.value(1));
    const QString value = QString::fromUtf8(parts.value(2));
    try {
        ini.WriteString(section, key, value);
    } catch (const orv::EIniFileError &) {
        if (fileBytes() != content)
            __builtin_trap();
        return 0;
    }
    if (ini.ReadString(section, key, QStringLiteral("\x01missing")) != asRead(value))
        __builtin_trap();
    const Values after = listAndCheck(ini);
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (QString::compare(it.key().first.trimmed(), section.trimmed(), Qt::CaseInsensitive) == 0
            && QString::compare(it.key().second.trimmed(), key.trimmed(), Qt::CaseInsensitive) == 0)
            continue;
        if (ini.ReadString(it.key().first, it.key().second, QStringLiteral("\x01missing")) != it.value())
            __builtin_trap();
    }
    Q_UNUSED(after);
    return 0;
}
