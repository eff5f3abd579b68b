// A scheme's tokenizer tables: what the script compiler builds, the compiled form
// stores and the tokenizer reads. Plain data; group ids refer to the group manager
// of the scheme's word trie.
#pragma once

#include "editor/scheme/byte_set.h"
#include "editor/scheme/keywords.h"

#include <QtGlobal>

#include <array>
#include <memory>
#include <optional>
#include <vector>

// The start or body of a token or of a keyword handler.
struct TParserPart {
    // The end sequence is tested before the first body step.
    quint8 EndFirst = 0;
    // Used when Kind is 0: the one character must be in this group.
    quint16 Group = 0;
    // 0: one character of Group; otherwise a handler.
    quint8 Kind = 0;
    // The handler is the custom-parse callback, else a built-in.
    quint8 Custom = 0;
    // A built-in number (10 to 20) in a token's start part; a handler-table
    // position (0 to 13) in body parts; either in a keyword handler's start part.
    qint32 Number = 0;
};

struct TParserEndPart {
    static constexpr int MaxGroups = 4;

    // A matched end sequence becomes part of the token.
    quint8 Include = 0;
    // 0: a sequence of character groups; otherwise a handler (Custom, Number).
    quint8 Kind = 0;
    quint8 Custom = 0;
    qint32 Number = 0;
    // Number of groups in the sequence, one per character.
    quint8 Count = 0;
    std::array<quint16, MaxGroups> Groups{};

    bool IsEmpty() const { return Kind == 0 && Count == 0; }
};

// How the text after a keyword of one token value is read.
struct THandlerEntry {
    TParserPart StartPart;
    TParserEndPart EndPart;
};

struct TTokenDefinition {
    TParserPart StartPart;
    // The states in which the definition applies.
    TByteSet ValidStates;
    TParserPart BodyPart;
    TParserEndPart EndPart;
    // The token value produced.
    quint8 Token = 0;
};

// A range list entry of a state table. The tokenizer never consults range lists;
// they are kept so that a compiled scheme reads back as it was written.
struct TRangeEntry {
    quint16 Low = 0;
    quint16 High = 0;
    TTokenDefinition Definition;
};

// Token definitions by character, used instead of the default table while its
// state is the lowest active state that has a table.
struct TStateTable {
    std::array<std::optional<TTokenDefinition>, 256> Definitions;
    std::vector<TRangeEntry> Ranges;
};

struct TTokenRecord {
    enum : quint8 { PushBefore = 1, PopBefore = 2, PushAfter = 4, PopAfter = 8 };

    // The states in which the token is valid.
    TByteSet ValidIn;
    TByteSet Add;
    TByteSet Remove;
    quint8 Container = 0;
    quint8 NoStateChange = 0;
    quint8 StackFlags = 0;
};

class TTokenizerTables {
public:
    TTokenizerTables();
    TTokenizerTables(const TTokenizerTables &) = delete;
    TTokenizerTables &operator=(const TTokenizerTables &) = delete;

    // Makes these tables an exact copy of the source's.
    void Assign(const TTokenizerTables &source);

    // Empties every table, the word trie and every context set; StartStates and
    // AnchorSet become {0}, the bound states empty.
    void ClearTables();

    // The state's table, made empty on first use; the state joins StatesWithTables.
    TStateTable &MakeStateTable(quint8 state);
    // Registers the group in the word trie's group manager and returns its id.
    quint16 AddGroup(const TSM_CharGroup &group);

    // Counts the changes that what the tokenizer works out of the tables once
    // must follow: the methods here count theirs, and whoever writes the fields
    // directly once a scan may have run calls Changed().
    void Changed() { ++FChanges; }
    quint64 Changes() const { return FChanges; }

    // The scheme's word list; its group manager holds every group the tables name.
    TSyntaxKeywords Keywords;

    // By token value: how the text after a keyword of that value is read.
    std::array<std::optional<THandlerEntry>, 256> HandlerTable;
    // By character (above U+00FF as 0xFF).
    std::array<std::optional<TTokenDefinition>, 256> DefaultTable;
    // By state; null for a state without a table.
    std::array<std::unique_ptr<TStateTable>, 256> StateTables;
    TByteSet StatesWithTables;
    // By token value.
    std::array<std::optional<TTokenRecord>, 256> TokenRecords;
    // By token value: the states a scan resumes in after such a token; an empty
    // set means StartStates.
    std::array<TByteSet, 256> ContextState;
    // Token values at which the highlighting scan may restart.
    TByteSet AnchorSet;
    // States in which the highlighting scan must not stop early.
    TByteSet BoundStates;
    TByteSet StartStates;
    // The scheme's tokens need the custom-parse callback.
    quint8 NeedsCustomParse = 0;
    // The case flag that keyword tables are matched with. The compiled form does
    // not carry it, so a scheme read back has it 0.
    quint8 LanguageCase = 0;

private:
    quint64 FChanges = 0;
};
