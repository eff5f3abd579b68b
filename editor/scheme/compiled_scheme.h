// The compiled form of a scheme: its tokenizer tables and settings as one binary
// property (a table version, the section stream's size, and the section stream in
// the scheme container), with its writer and reader. The scheme component stores
// and copies itself through these two functions.
#pragma once

#include "editor/text/syntax_editor_error.h"

#include <QString>

#include <functional>

class QIODevice;
class QObject;
class TSM_Settings;
class TTokenizerTables;

// A compiled form older than the reader can take, met while the scheme is loaded.
class ESyntaxEditorParserError : public ESyntaxEditor {
public:
    using ESyntaxEditor::ESyntaxEditor;
};

using TVersionErrorEvent =
    std::function<void(QObject *Sender, quint16 VersionEncountered, quint16 VersionExpected)>;

// The version every compiled form is written with.
constexpr quint16 ParserTableVersion = 51;
// Older forms are not read.
constexpr quint16 OldestReadableTableVersion = 50;

// What the reader needs of the scheme it fills.
struct TParserDataContext {
    // The scheme's name, which leads every message.
    QString Name;
    // The scheme is being loaded or read from its stored form: an old version raises.
    bool Loading = false;
    // Passed to OnParserVersionError.
    QObject *Sender = nullptr;
    // Called for an old version when not loading.
    TVersionErrorEvent OnParserVersionError;
    // Shows an information box with an OK button; used for an old version when
    // not loading and no event is assigned.
    std::function<void(const QString &text)> ShowInformation;
};

// Empties the scheme: the tables as TTokenizerTables::ClearTables leaves them and
// the settings' defaults.
void ClearScheme(TTokenizerTables &tables, TSM_Settings &settings);

// Writes the property, built whole before the stream gets it; any failure raises
// ESyntaxEditor "<name>: <message>".
void WriteParserData(QIODevice &stream, const TTokenizerTables &tables, TSM_Settings &settings,
                     const QString &name);

// Empties the scheme, then fills it from the property at the stream's position.
// A version below 50 leaves it empty and raises ESyntaxEditorParserError (loading),
// calls OnParserVersionError, or shows the message. A damaged or truncated
// property raises ESyntaxEditor "<name>: <message>" and leaves the scheme as
// emptying it left it (the settings' defaults keep the gutter font and the
// template keys it had); the settings' StreamVersion always ends at its largest value.
void ReadParserData(QIODevice &stream, TTokenizerTables &tables, TSM_Settings &settings,
                    const TParserDataContext &context);
