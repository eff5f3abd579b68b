// tagdb_tool: checks the tag database's source, writes tag.dat and tagonly.dat
// from it, and reads a tag.dat back.
//   tagdb_tool check SOURCE            report the source's errors
//   tagdb_tool encode SOURCE FOLDER    write FOLDER/tag.dat and FOLDER/tagonly.dat
//   tagdb_tool expand SOURCE           print the definition lines the source gives
//   tagdb_tool decode TAGDAT           print the lines of a stored tag.dat
// Exit codes: 0 done, 1 the source has errors (nothing is written then),
// 2 bad arguments or an unreadable file, 3 a file could not be written.
#include "aids/tag_data/tag_source.h"
#include "platform/tag_file_codec.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <cstdio>

using namespace orv;

namespace {

void print(FILE *to, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), to);
}

void printLines(const QStringList &lines)
{
    for (const QString &line : lines)
        print(stdout, line + u'\n');
}

bool readFile(const QString &name, QByteArray &bytes)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        print(stderr, QStringLiteral("%1: %2\n").arg(name, file.errorString()));
        return false;
    }
    bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        print(stderr, QStringLiteral("%1: %2\n").arg(name, file.errorString()));
        return false;
    }
    return true;
}

// Reads and checks a source; its errors go to stderr. 0 when it is usable.
int readSource(const QString &name, TTagSource &source)
{
    QByteArray bytes;
    if (!readFile(name, bytes))
        return 2;
    source = ReadTagSource(bytes);
    for (const TTagSourceError &e : std::as_const(source.Errors))
        print(stderr, FormatTagSourceError(name, e) + u'\n');
    return source.ok() ? 0 : 1;
}

// Both files are complete before either replaces an older one.
int writeFiles(const QString &folder, const TTagSource &source)
{
    if (!QDir().mkpath(folder)) {
        print(stderr, QStringLiteral("%1: cannot create the folder\n").arg(folder));
        return 3;
    }
    QSaveFile tagDat(folder + QStringLiteral("/tag.dat"));
    QSaveFile tagOnly(folder + QStringLiteral("/tagonly.dat"));
    const QByteArray tagBytes = EncodeTagDatabase(source.Lines);
    const QByteArray onlyBytes = JoinTagLines(source.TagOnlyLines());
    for (auto [file, bytes] : {std::pair{&tagDat, &tagBytes}, std::pair{&tagOnly, &onlyBytes}}) {
        if (!file->open(QIODevice::WriteOnly) || file->write(*bytes) != bytes->size()) {
            print(stderr, QStringLiteral("%1: %2\n").arg(file->fileName(), file->errorString()));
            return 3;
        }
    }
    for (QSaveFile *file : {&tagOnly, &tagDat})
        if (!file->commit()) {
            print(stderr, QStringLiteral("%1: %2\n").arg(file->fileName(), file->errorString()));
            return 3;
        }
    return 0;
}

int usage()
{
    print(stderr, QStringLiteral("usage: tagdb_tool check SOURCE\n"
                                 "       tagdb_tool encode SOURCE FOLDER\n"
                                 "       tagdb_tool expand SOURCE\n"
                                 "       tagdb_tool decode TAGDAT\n"));
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString &command = args[0];

    if (command == QLatin1String("decode") && args.size() == 2) {
        QByteArray bytes;
        if (!readFile(args[1], bytes))
            return 2;
        printLines(DecodeTagDatabase(bytes));
        return 0;
    }
    const bool encode = command == QLatin1String("encode") && args.size() == 3;
    if (!encode && !((command == QLatin1String("check") || command == QLatin1String("expand")) && args.size() == 2))
        return usage();

    TTagSource source;
    if (const int status = readSource(args[1], source))
        return status;
    if (command == QLatin1String("expand"))
        printLines(source.Lines);
    if (encode)
        return writeFiles(args[2], source);
    return 0;
}
