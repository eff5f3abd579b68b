// A second process for the mapped-file tests.
//
//   helper FILE OFFSET TEXT   maps FILE writable with its own size, prints the
//                             first four bytes it sees, writes TEXT at OFFSET,
//                             and exits 0 (1 with the message on stderr on error)
#include "platform/map_stream.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4)
        return 2;
    try {
        orv::TTextMap map(QString::fromLocal8Bit(argv[1]));
        map.ReadOnly = false;
        map.SetActive(true);
        char head[4] = {};
        map.Read(head, 4);
        std::fwrite(head, 1, 4, stdout);
        std::fflush(stdout);
        const QByteArray text(argv[3]);
        map.Seek(QByteArray(argv[2]).toLongLong(), 0);
        map.Write(text.constData(), text.size());
        map.SetActive(false);
    } catch (const orv::EMemoryMappedFile &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
