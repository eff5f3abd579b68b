// The compiled form of a scheme: writer and reader.
#include "editor/scheme/compiled_scheme.h"

#include "editor/scheme/char_group.h"
#include "editor/scheme/code_templates.h"
#include "editor/scheme/scheme_compressor.h"
#include "editor/scheme/scheme_settings.h"
#include "editor/scheme/scheme_stream.h"
#include "editor/scheme/scheme_strings.h"
#include "editor/scheme/tokenizer_tables.h"
#include "platform/delphi_format.h"

#include <QBuffer>
#include <QByteArray>

#include <limits>

namespace {

// The fewest bytes each listed item takes; a count that the rest of the stream
// cannot hold is damage, found before any item is read.
constexpr qint64 GroupBytes = 32 + 4 + 1;
// EndFirst, the group and Kind make 39 bytes. Custom and Number follow only for a nonzero Kind, so
// a minimum cannot count them.
constexpr qint64 PartBytes = 1 + GroupBytes + 1;
// Include, Kind and a zero group count are the shortest case; a nonzero Kind takes 7 bytes.
constexpr qint64 EndPartBytes = 1 + 1 + 1;
// Start part, valid states, body part, end part and token: 39 + 32 + 39 + 3 + 1 = 114.
constexpr qint64 DefinitionBytes = PartBytes + 32 + PartBytes + EndPartBytes + 1;
constexpr qint64 HandlerItemBytes = 1 + PartBytes + EndPartBytes;
constexpr qint64 CharItemBytes = 1 + DefinitionBytes;
constexpr qint64 ContextItemBytes = 1 + 32;
// The token, three 32-byte sets and three single bytes make 100.
constexpr qint64 RecordItemBytes = 1 + 3 * 32 + 3;
// The state byte and the i32 count of its entries, which may be 0.
constexpr qint64 StateItemBytes = 1 + 4;
// The character, its definition and the i32 count of the range list that follows: 1 + 114 + 4 =
// 119.
constexpr qint64 StateEntryBytes = 1 + DefinitionBytes + 4;
constexpr qint64 RangeItemBytes = 2 + 2 + DefinitionBytes;

[[noreturn]] void raiseReadError()
{
    throw EReadError(QString::fromUtf8(SStreamReadError));
}

[[noreturn]] void raiseWriteError()
{
    throw EWriteError(QString::fromUtf8(SStreamWriteError));
}

// Restores the settings' StreamVersion on every way out.
class StreamVersionScope {
public:
    StreamVersionScope(TSM_Settings &settings, qint32 version) : FSettings(settings)
    {
        FSettings.StreamVersion = version;
    }
    // The largest qint32 is the value outside any scope. It is set outright, not restored from a
    // saved value, so scopes on the same settings cannot be nested: the inner one would end the
    // outer one's version too.
    ~StreamVersionScope() { FSettings.StreamVersion = std::numeric_limits<qint32>::max(); }
    StreamVersionScope(const StreamVersionScope &) = delete;
    StreamVersionScope &operator=(const StreamVersionScope &) = delete;

private:
    TSM_Settings &FSettings;
};

QString messageOf(const std::exception &e)
{
    // ESyntaxEditor hands over its text as a QString; what() has to be decoded from the local
    // 8-bit encoding.
    if (const auto *editorError = dynamic_cast<const ESyntaxEditor *>(&e))
        return editorError->Message();
    return QString::fromLocal8Bit(e.what());
}

[[noreturn]] void raiseWrapped(const QString &name, const std::exception &e)
{
    // The caller gets an ESyntaxEditor whatever was caught; the original type is gone and its
    // message lives on inside the new one, next to the scheme's name.
    throw ESyntaxEditor(orv::Format(QString::fromUtf8(SSchemeDataError), {name, messageOf(e)}));
}

// --- writing -------------------------------------------------------------

class SectionWriter {
public:
    // Each method here has a counterpart of the same name in SectionReader that reads the same
    // fields in the same order. The stream has no tags to resynchronise on, so the two must be
    // changed together. Stream and tables are held by reference and must outlive the writer.
    SectionWriter(QIODevice &stream, const TTokenizerTables &tables)
        : FStream(stream), FTables(tables) {}

    // The group's contents are written instead of its id, because ids are positions in one table's
    // own store. An id outside the store raises an error in GetGroup.
    void Group(quint16 id) { FTables.Keywords.Groups().GetGroup(id).SaveToStream(FStream); }

    void Part(const TParserPart &part)
    {
        WriteU8(FStream, part.EndFirst);
        Group(part.Group);
        WriteU8(FStream, part.Kind);
        // Kind tells the reader whether Custom and Number follow, so for Kind 0 their values are
        // not stored.
        if (part.Kind != 0) {
            WriteU8(FStream, part.Custom);
            WriteI32(FStream, part.Number);
        }
    }

    void EndPart(const TParserEndPart &end)
    {
        WriteU8(FStream, end.Include);
        WriteU8(FStream, end.Kind);
        // An end part carries either Custom and Number or a list of groups; the early return keeps
        // the group count out of the first form.
        if (end.Kind != 0) {
            WriteU8(FStream, end.Custom);
            WriteI32(FStream, end.Number);
            return;
        }
        // A longer sequence could not be read back into the part.
        if (end.Count > TParserEndPart::MaxGroups)
            raiseWriteError();
        WriteU8(FStream, end.Count);
        for (int i = 0; i < end.Count; ++i)
            Group(end.Groups[size_t(i)]);
    }

    void Definition(const TTokenDefinition &definition)
    {
        Part(definition.StartPart);
        WriteSet(FStream, definition.ValidStates);
        Part(definition.BodyPart);
        EndPart(definition.EndPart);
        WriteU8(FStream, definition.Token);
    }

    void Ranges(const std::vector<TRangeEntry> &ranges)
    {
        WriteI32(FStream, qint32(ranges.size()));
        for (const TRangeEntry &range : ranges) {
            WriteU16(FStream, range.Low);
            WriteU16(FStream, range.High);
            Definition(range.Definition);
        }
    }

    template <class T>
    static qint32 PresentCount(const std::array<std::optional<T>, 256> &table)
    {
        // Empty slots are not stored. This count tells the reader how many items follow, and each
        // item starts with its own index.
        qint32 n = 0;
        for (const auto &entry : table)
            if (entry)
                ++n;
        return n;
    }

    void Sections()
    {
        // The keywords come first, so that on reading their store is loaded before the groups of
        // the later sections are added to it.
        FTables.Keywords.SaveToStream(FStream);

        WriteI32(FStream, PresentCount(FTables.HandlerTable));
        for (int token = 0; token < 256; ++token)
            if (const auto &entry = FTables.HandlerTable[size_t(token)]) {
                WriteU8(FStream, quint8(token));
                Part(entry->StartPart);
                EndPart(entry->EndPart);
            }

        WriteI32(FStream, PresentCount(FTables.DefaultTable));
        for (int c = 0; c < 256; ++c)
            if (const auto &definition = FTables.DefaultTable[size_t(c)]) {
                WriteU8(FStream, quint8(c));
                Definition(*definition);
            }

        // A set equal to the start states reads back empty, which means the same.
        qint32 contexts = 0;
        for (const TByteSet &states : FTables.ContextState)
            if (states != FTables.StartStates)
                ++contexts;
        // The counting loop above and the writing loop below must use the same test. If they
        // disagreed, the reader would take too many or too few items and misread everything after
        // them.
        WriteI32(FStream, contexts);
        for (int token = 0; token < 256; ++token)
            if (FTables.ContextState[size_t(token)] != FTables.StartStates) {
                WriteU8(FStream, quint8(token));
                WriteSet(FStream, FTables.ContextState[size_t(token)]);
            }

        WriteI32(FStream, PresentCount(FTables.TokenRecords));
        for (int token = 0; token < 256; ++token)
            if (const auto &record = FTables.TokenRecords[size_t(token)]) {
                WriteU8(FStream, quint8(token));
                WriteSet(FStream, record->ValidIn);
                WriteSet(FStream, record->Add);
                WriteSet(FStream, record->Remove);
                WriteU8(FStream, record->Container);
                WriteU8(FStream, record->NoStateChange);
                WriteU8(FStream, record->StackFlags);
            }

        // StateTables holds pointers, not optionals, so PresentCount does not fit and the tables
        // are counted here.
        qint32 states = 0;
        for (const auto &table : FTables.StateTables)
            if (table)
                ++states;
        WriteI32(FStream, states);
        for (int state = 0; state < 256; ++state) {
            const TStateTable *table = FTables.StateTables[size_t(state)].get();
            if (!table)
                continue;
            // Each table writes its state, the number of its definitions and then the definitions
            // with their characters. A table without definitions takes the 5 bytes of
            // StateItemBytes.
            WriteU8(FStream, quint8(state));
            WriteI32(FStream, PresentCount(table->Definitions));
            // The range list follows every entry; a reader keeps the last one.
            for (int c = 0; c < 256; ++c)
                if (const auto &definition = table->Definitions[size_t(c)]) {
                    WriteU8(FStream, quint8(c));
                    Definition(*definition);
                    Ranges(table->Ranges);
                }
        }

        // These sets and the flag are present in each stream, so they have neither count nor
        // index.
        WriteSet(FStream, FTables.AnchorSet);
        WriteSet(FStream, FTables.BoundStates);
        WriteSet(FStream, FTables.StartStates);
        WriteU8(FStream, FTables.NeedsCustomParse);
    }

private:
    QIODevice &FStream;
    const TTokenizerTables &FTables;
};

// --- reading -------------------------------------------------------------

class SectionReader {
public:
    SectionReader(QIODevice &stream, TTokenizerTables &tables) : FStream(stream), FTables(tables) {}

    // The caller passes the smallest size of one item. A count of 1000 handler items, for example,
    // needs 43000 more bytes; a negative or larger count than the stream can hold raises an error
    // before the loop starts.
    qint32 Count(qint64 itemBytes)
    {
        const qint32 n = ReadI32(FStream);
        if (n < 0 || !StreamCanHold(FStream, n, itemBytes))
            raiseReadError();
        return n;
    }

    quint16 Group()
    {
        TSM_CharGroup group;
        group.LoadFromStream(FStream);
        // AddGroup returns the id of an equal group if there is one, so repeated groups share an
        // id. Ids are given out anew here and may differ from those in the tables that were
        // written.
        const int id = FTables.Keywords.Groups().AddGroup(group);
        // The tables keep 16-bit ids.
        if (id > std::numeric_limits<quint16>::max())
            raiseReadError();
        return quint16(id);
    }

    TParserPart Part()
    {
        TParserPart part;
        part.EndFirst = ReadU8(FStream);
        part.Group = Group();
        part.Kind = ReadU8(FStream);
        // For Kind 0 nothing more is in the stream, and Custom and Number keep the values of a new
        // TParserPart.
        if (part.Kind != 0) {
            part.Custom = ReadU8(FStream);
            part.Number = ReadI32(FStream);
        }
        return part;
    }

    TParserEndPart EndPart()
    {
        TParserEndPart end;
        end.Include = ReadU8(FStream);
        end.Kind = ReadU8(FStream);
        if (end.Kind != 0) {
            end.Custom = ReadU8(FStream);
            end.Number = ReadI32(FStream);
            return end;
        }
        end.Count = ReadU8(FStream);
        // The count is a byte from the stream and may be as high as 255, so it is tested before it
        // is used to index Groups.
        if (end.Count > TParserEndPart::MaxGroups)
            raiseReadError();
        for (int i = 0; i < end.Count; ++i)
            end.Groups[size_t(i)] = Group();
        return end;
    }

    TTokenDefinition Definition()
    {
        TTokenDefinition definition;
        // The stream order is fixed by reading each field in a statement of its own; as arguments
        // of a single call they could be evaluated in any order.
        definition.StartPart = Part();
        definition.ValidStates = ReadSet(FStream);
        definition.BodyPart = Part();
        definition.EndPart = EndPart();
        definition.Token = ReadU8(FStream);
        return definition;
    }

    std::vector<TRangeEntry> Ranges()
    {
        // Each range takes at least 118 bytes, so an absurd count is refused before the vector
        // begins to grow.
        const qint32 n = Count(RangeItemBytes);
        std::vector<TRangeEntry> ranges;
        for (qint32 i = 0; i < n; ++i) {
            TRangeEntry range;
            range.Low = ReadU16(FStream);
            range.High = ReadU16(FStream);
            range.Definition = Definition();
            ranges.push_back(std::move(range));
        }
        return ranges;
    }

    void Sections()
    {
        // Loading the keywords first fills the group store that Group then adds to, matching the
        // order in SectionWriter::Sections.
        FTables.Keywords.LoadFromStream(FStream);

        for (qint32 i = Count(HandlerItemBytes); i > 0; --i) {
            // Tables have 256 slots and indexes are single bytes, so no index from the stream can
            // fall outside. If a token occurs twice, the later entry replaces the earlier one.
            const quint8 token = ReadU8(FStream);
            THandlerEntry entry;
            entry.StartPart = Part();
            entry.EndPart = EndPart();
            FTables.HandlerTable[token] = entry;
        }

        for (qint32 i = Count(CharItemBytes); i > 0; --i) {
            const quint8 c = ReadU8(FStream);
            FTables.DefaultTable[c] = Definition();
        }

        for (qint32 i = Count(ContextItemBytes); i > 0; --i) {
            const quint8 token = ReadU8(FStream);
            // A token that is not listed keeps the set it has after the tables were cleared; the
            // start states themselves come further on in the stream.
            FTables.ContextState[token] = ReadSet(FStream);
        }

        for (qint32 i = Count(RecordItemBytes); i > 0; --i) {
            const quint8 token = ReadU8(FStream);
            TTokenRecord record;
            record.ValidIn = ReadSet(FStream);
            record.Add = ReadSet(FStream);
            record.Remove = ReadSet(FStream);
            record.Container = ReadU8(FStream);
            record.NoStateChange = ReadU8(FStream);
            record.StackFlags = ReadU8(FStream);
            FTables.TokenRecords[token] = record;
        }

        for (qint32 i = Count(StateItemBytes); i > 0; --i) {
            const quint8 state = ReadU8(FStream);
            TStateTable &table = FTables.MakeStateTable(state);
            // The range list is read after each definition, as the writer repeats it there, and
            // each reading replaces the one before. Skipping it would leave the stream in the
            // middle of an item.
            for (qint32 j = Count(StateEntryBytes); j > 0; --j) {
                const quint8 c = ReadU8(FStream);
                table.Definitions[c] = Definition();
                table.Ranges = Ranges();
            }
        }

        FTables.AnchorSet = ReadSet(FStream);
        FTables.BoundStates = ReadSet(FStream);
        FTables.StartStates = ReadSet(FStream);
        FTables.NeedsCustomParse = ReadU8(FStream);
        // Called last, when all the tables hold their new contents.
        FTables.Changed();
    }

private:
    QIODevice &FStream;
    TTokenizerTables &FTables;
};

// What the settings record sets but the settings' defaults leave alone; a failed
// read puts it back, so that the scheme is left as emptying it left it.
class KeptSettings {
public:
    // The values are copied, not referred to, because the reading that follows writes into the
    // same font, template and auto-replace objects.
    explicit KeptSettings(const TSM_Settings &settings)
        : FFontName(settings.GutterFont().Name()), FFontSize(settings.GutterFont().Size()),
          FFontCharSet(settings.GutterFont().CharSet()), FFontColor(settings.GutterFont().Color()),
          FFontStyle(settings.GutterFont().Style()), FTemplatesKey(settings.CodeTemplates().HotKey),
          FTemplatesEnabled(settings.CodeTemplates().Enabled), FReplaceKey(settings.AutoReplace().HotKey),
          FReplaceEnabled(settings.AutoReplace().Enabled)
    {
    }

    // This sets just the gutter font and the hot key and Enabled of both word lists; the rest is
    // left to ClearScheme, which ReadParserData calls first.
    void Restore(TSM_Settings &settings) const
    {
        settings.GutterFont().Set(FFontName, FFontSize, FFontCharSet, FFontColor, FFontStyle);
        settings.CodeTemplates().HotKey = FTemplatesKey;
        settings.CodeTemplates().Enabled = FTemplatesEnabled;
        settings.AutoReplace().HotKey = FReplaceKey;
        settings.AutoReplace().Enabled = FReplaceEnabled;
    }

private:
    QString FFontName;
    qint32 FFontSize;
    quint8 FFontCharSet;
    orv::TColor FFontColor;
    quint8 FFontStyle;
    orv::TShortCut FTemplatesKey;
    quint8 FTemplatesEnabled;
    orv::TShortCut FReplaceKey;
    quint8 FReplaceEnabled;
};

void readProperty(QIODevice &stream, quint16 version, TTokenizerTables &tables, TSM_Settings &settings)
{
    // WriteParserData puts the uncompressed size here. It is read to move past it; the real length
    // is whatever the decompressor delivers.
    ReadI32(stream);

    // Everything is unpacked into memory before parsing, so that the count checks compare against
    // the bytes that are really left.
    QByteArray sections;
    {
        // The inner block destroys this buffer, and so closes it, before another one opens the
        // same array for reading. StreamMode and Method must equal those set in WriteParserData.
        QBuffer out(&sections);
        out.open(QIODevice::WriteOnly);
        TCompressor compressor;
        compressor.StreamMode = 1;
        compressor.Method = TCompressor::MethodBlock;
        compressor.InputStream = &stream;
        compressor.OutputStream = &out;
        compressor.Decompress();
    }

    QBuffer in(&sections);
    in.open(QIODevice::ReadOnly);
    {
        // The settings see the version of the stream while they load. The scope ends before the
        // tables are read, which do not depend on StreamVersion here.
        StreamVersionScope scope(settings, version);
        settings.LoadFromStream(in);
    }
    SectionReader(in, tables).Sections();
}

} // namespace

void ClearScheme(TTokenizerTables &tables, TSM_Settings &settings)
{
    tables.ClearTables();
    settings.SetDefaults();
}

// The property is built in memory and handed to the stream in one piece at the end, so an error
// while collecting or compressing leaves the stream untouched. The settings are not const because
// their StreamVersion is changed for the time of saving.
void WriteParserData(QIODevice &stream, const TTokenizerTables &tables, TSM_Settings &settings,
                     const QString &name)
{
    try {
        QByteArray sections;
        {
            QBuffer out(&sections);
            out.open(QIODevice::WriteOnly);
            {
                // The settings are saved in the form of the version that is written in front of
                // the data, which the reader passes back to them.
                StreamVersionScope scope(settings, ParserTableVersion);
                settings.SaveToStream(out);
            }
            SectionWriter(out, tables).Sections();
        }

        QByteArray property;
        QBuffer out(&property);
        out.open(QIODevice::WriteOnly);
        // Version and uncompressed size stay outside the compressed part, so a reader can turn
        // down an old version without decompressing anything.
        WriteU16(out, ParserTableVersion);
        WriteI32(out, qint32(sections.size()));
        QBuffer in(&sections);
        in.open(QIODevice::ReadOnly);
        TCompressor compressor;
        compressor.StreamMode = 1;
        compressor.Method = TCompressor::MethodBlock;
        compressor.InputStream = &in;
        compressor.OutputStream = &out;
        compressor.Compress();
        out.close();

        WriteBytes(stream, property.constData(), property.size());
    } catch (const std::exception &e) {
        raiseWrapped(name, e);
    }
}

void ReadParserData(QIODevice &stream, TTokenizerTables &tables, TSM_Settings &settings,
                    const TParserDataContext &context)
{
    // Emptying comes first, so a stream of too old a version also leaves an empty scheme instead
    // of the previous one.
    ClearScheme(tables, settings);
    // Taken after ClearScheme, so these are the values that emptying left in place, which a failed
    // read must bring back.
    const KeptSettings kept(settings);
    quint16 version = 0;
    try {
        version = ReadU16(stream);
        // For an older version nothing beyond the two version bytes is read here; the rest of the
        // stream is left where it is.
        if (version >= OldestReadableTableVersion)
            readProperty(stream, version, tables, settings);
    } catch (const std::exception &e) {
        // A failure may come halfway through the tables, so they are emptied again. Restore has to
        // come second, as it puts back what the defaults do not reset.
        ClearScheme(tables, settings);
        kept.Restore(settings);
        raiseWrapped(context.Name, e);
    }
    if (version >= OldestReadableTableVersion)
        return;

    // The version is reported outside the try block, so the parser error thrown below is not
    // caught there and wrapped as a data error.
    const QString text = orv::Format(SchemeString(SParserVersionError),
                                     {context.Name, int(ParserTableVersion), int(version)});
    // While loading, the old version is an error for the caller. Otherwise the handler is told, or
    // failing that the message is shown; with neither set, the function returns silently with the
    // scheme empty.
    if (context.Loading)
        throw ESyntaxEditorParserError(text);
    if (context.OnParserVersionError)
        context.OnParserVersionError(context.Sender, version, ParserTableVersion);
    else if (context.ShowInformation)
        context.ShowInformation(text);
}
