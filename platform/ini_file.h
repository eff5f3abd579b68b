// A settings file with profile-file semantics, shared by the program and its modules.
//
// No cache of values: every read looks at the file as it is on disk (a private
// copy of its bytes and of where its sections start, reused only while the file
// is provably unchanged), every write rewrites it atomically, so two objects (or
// a module and the program) on one file see each other's writes at once.
// Section and key names compare without regard to case (ASCII names by ASCII
// rules, others by Unicode case folding); where a name
// occurs more than once the first occurrence in the file wins, and the keys of
// repeated sections count as one section. Lines that are neither a section
// header "[name]", a "key=value" pair, a ";" comment nor blank are skipped on
// reading and kept as they are on writing.
#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

namespace orv {

// A write the system refused, or a name or value the file format cannot hold.
class EIniFileError : public std::runtime_error {
public:
    explicit EIniFileError(const QString &message)
        : std::runtime_error(message.toStdString()), text(message) {}
    QString text;
};

class TIniFile {
public:
    static constexpr int MaxValueLength = 2047;
    static constexpr int MaxSectionNamesLength = 16383;

    explicit TIniFile(const QString &fileName);

    const QString &FileName() const { return FFileName; }

    // Reads never fail: a missing file, section or key gives the default, and
    // what is no regular file (a folder, FIFO, socket or device) reads as empty.
    // Blanks around the value and one pair of enclosing quotes (" or ') are
    // dropped, and at most MaxValueLength characters are returned.
    QString ReadString(const QString &section, const QString &ident, const QString &def) const;
    // Decimal, or "$" / "0x" followed by up to eight hex digits; anything else gives def.
    qint32 ReadInteger(const QString &section, const QString &ident, qint32 def) const;
    // Any integer other than 0 is true; a value that is no integer gives def.
    bool ReadBool(const QString &section, const QString &ident, bool def) const;

    // Throw EIniFileError "Unable to read %s" when the file exists but cannot be
    // read, "Unable to write to %s" when it cannot be written or is no regular file,
    // or when a name or value holds what the file cannot store (a line break,
    // "=" or a leading "[" or ";" in a key, "]" in a section name).
    void WriteString(const QString &section, const QString &ident, const QString &value);
    void WriteInteger(const QString &section, const QString &ident, qint32 value);
    void WriteBool(const QString &section, const QString &ident, bool value);
    // Several keys of one section in one rewrite of the file.
    void WriteValues(const QString &section, const QList<QPair<QString, QString>> &values);

    // Key names of the section, in file order.
    QStringList ReadSection(const QString &section) const;
    // Section names in file order, up to MaxSectionNamesLength characters
    // counting one terminator per name; a name that does not fit is left out.
    QStringList ReadSections() const;
    // "key=value" for every key of the section, values read as ReadString reads them.
    QStringList ReadSectionValues(const QString &section) const;
    QList<QPair<QString, QString>> ReadSectionPairs(const QString &section) const;
    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &ident) const;

    // Remove every occurrence of the section, or of the key within the section.
    void EraseSection(const QString &section);
    void DeleteKey(const QString &section, const QString &ident);

    // Nothing is buffered; kept so callers written against buffered files compile.
    void UpdateFile() {}

private:
    QString FFileName;
};

// One section read in a single pass, for many lookups by key (names compared
// without regard to case, the first occurrence winning, values as ReadString gives them).
class TIniSection {
public:
    TIniSection(const TIniFile &ini, const QString &section);

    QString ReadString(const QString &ident, const QString &def) const;
    qint32 ReadInteger(const QString &ident, qint32 def) const;
    bool ReadBool(const QString &ident, bool def) const;
    bool ValueExists(const QString &ident) const;
    // The values of "<prefix>1" to "<prefix><count>", def where one is missing:
    // ReadString of each, in one walk over the section.
    QStringList IndexedValues(const QString &prefix, int count, const QString &def) const;
    // The highest n for which "<prefix><n>" is present, 0 when none is.
    int HighestIndex(const QString &prefix) const;
    // A stored count cut to the highest entry present, so a damaged count cannot run away.
    int Count(const QString &countIdent, const QString &entryPrefix) const;

private:
    // A name's folded key lies in FKeys; entries keep file order, and a later
    // name equal to an earlier one but for case is marked dropped.
    struct Entry {
        QString value;
        qint32 keyAt = 0;
        qint32 keySize = 0; // -1 once dropped
    };
    QStringView keyOf(const Entry &e) const { return QStringView(FKeys).mid(e.keyAt, std::max(e.keySize, 0)); }
    const Entry *find(const QString &ident) const;

    QString FKeys;
    std::vector<Entry> FEntries;
    // Open addressing over FEntries by key, -1 for a free slot: a section of many
    // keys costs no allocation a key.
    std::vector<qint32> FSlots;
};

// The integer forms a settings value may take; false for anything else.
bool ParseIniInteger(const QString &text, qint32 &value);

} // namespace orv
