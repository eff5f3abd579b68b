// Any bytes as a closed file the ESI file elements read: its lines taken in two
// passes, range by range, are those of its whole text as a document loads it.
#include "aids/esi/esi_file_lines.h"

#include "platform/text_codec.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace orv;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    static const QString name = QDir::tempPath() + QStringLiteral("/fuzz_esi_file_lines.%1.csv").arg(::getpid());
    {
        QFile out(name);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
            return 0;
    }
    const QString text = DecodeText(bytes).text;
    TEsiFileLines file;
    if (!file.Open(name))
        std::abort();
    const int count = EsiRangeOfText(text, 1, 0).Count;
    // The ranges the elements ask for, and some from the input's first bytes.
    const int a = size > 0 ? data[0] % (count + 2) : 0, b = size > 1 ? data[1] % (count + 2) : 0;
    const std::pair<int, int> ranges[] = {{1, 0}, {0, 0}, {count, count}, {a, b}, {a, 0}, {0, b}};
    for (const auto &[first, last] : ranges) {
        TEsiLines lines;
        if (!file.Read(first, last, lines))
            std::abort();
        const TEsiLines expected = EsiRangeOfText(text, first, last);
        if (lines.Count != expected.Count || lines.First != expected.First || lines.Lines != expected.Lines)
            std::abort();
    }
    QFile::remove(name);
    return 0;
}
