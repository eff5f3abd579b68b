// The index tagonly.dat in memory: its text held once, its lines as offsets into
// it in tag order (CompareTagText), so a file of millions of names costs little
// more than its own size and sorts without a string for each line.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <vector>

namespace orv {

class TTagIndex {
public:
    // The file's bytes, read as the program's data files are (UTF-8, else
    // Windows-1252), up to the first NUL, split at CR, LF or CR LF as
    // SplitTagLines splits them.
    void Assign(QByteArray bytes);
    void Clear();
    bool IsEmpty() const { return FSorted.empty(); }
    qsizetype Count() const { return qsizetype(FSorted.size()); }

    // The first line in tag order that does not come before key; null when none does.
    QString LowerBound(QStringView key) const;
    // Every line in file order.
    void ForEachLine(const std::function<void(const QString &)> &take) const;
    // The lines in tag order.
    QStringList SortedLines() const;

private:
    // The first 16 sort keys of a line, a byte each, so most comparisons need
    // no look at the text; Start's top bit says the key holds the whole line.
#pragma pack(push, 4)
    struct TLine {
        quint64 Key0, Key1;
        quint32 Start;
    };
#pragma pack(pop)
    static constexpr quint32 kWhole = 0x80000000u;

    template <typename Unit>
    void build(const Unit *units, qsizetype size);
    const char16_t *textUnits() const { return reinterpret_cast<const char16_t *>(FText.constData()); }
    QString lineText(quint32 start) const;
    int compareLines(quint32 a, quint32 b) const;
    int compareWith(quint32 start, QStringView key) const;

    // The text itself when all its bytes are ASCII, else the decoded text.
    QByteArray FAscii;
    QString FText;
    std::vector<TLine> FSorted;
};

} // namespace orv
