/*
 * Looks up a compiled scheme by component name in a fixed table and reads its bytes from an
 * embedded Qt resource. Loading wraps those bytes in a memory buffer and hands it to the
 * compiled-scheme reader, which fills the caller's tables and settings. Names must match exactly,
 * including case.
 */
#include "editor/scheme/shipped/shipped_schemes.h"

#include "editor/scheme/compiled_scheme.h"
#include "editor/text/syntax_editor_error.h"

#include <QBuffer>
#include <QFile>

#include <array>

namespace {

struct TShippedScheme {
    const char *Name;
    const char *Resource;
};

constexpr std::array<TShippedScheme, 4> Schemes{{
    {"HTMLParser", ":/schemes/html.parser"},
    {"JavascriptParser", ":/schemes/javascript.parser"},
    {"PerlParser", ":/schemes/perl.parser"},
    {"PlainTextParser", ":/schemes/plain_text.parser"},
}};

const TShippedScheme *findScheme(const QString &name)
{
    for (const TShippedScheme &scheme : Schemes)
        if (name == QLatin1String(scheme.Name))
            return &scheme;
    return nullptr;
}

} // namespace

QStringList ShippedSchemeNames()
{
    QStringList names;
    for (const TShippedScheme &scheme : Schemes)
        names << QString::fromLatin1(scheme.Name);
    return names;
}

QByteArray ShippedSchemeData(const QString &name)
{
    const TShippedScheme *scheme = findScheme(name);
    if (!scheme)
        return QByteArray();
    QFile file(QString::fromLatin1(scheme->Resource));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

void LoadShippedScheme(const QString &name, TTokenizerTables &tables, TSM_Settings &settings)
{
    QByteArray data = ShippedSchemeData(name);
    // Empty data stands for an unknown name, and equally for a resource that cannot be opened or
    // holds nothing; all of these raise the same error.
    if (data.isEmpty())
        throw ESyntaxEditor(QStringLiteral("No shipped scheme \"%1\"").arg(name));
    // The buffer reads straight from data, so data has to stay alive and unchanged until
    // ReadParserData returns.
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    TParserDataContext context;
    context.Name = name;
    context.Loading = true;
    ReadParserData(buffer, tables, settings, context);
}
