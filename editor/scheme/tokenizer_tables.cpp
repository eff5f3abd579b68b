// A scheme's tokenizer tables.
#include "editor/scheme/tokenizer_tables.h"

// Fills, empties and copies the tables that a scan reads. Construction goes through ClearTables,
// so a new object already has state 0 as its start state and token 0 as its anchor. Every method
// here that alters the tables also moves the change count, which tells whoever cached something
// worked out from them that it is stale.
TTokenizerTables::TTokenizerTables()
{
    ClearTables();
}

void TTokenizerTables::ClearTables()
{
    Changed();
    StartStates = TByteSet{0};
    for (auto &entry : HandlerTable)
        entry.reset();
    for (auto &definition : DefaultTable)
        definition.reset();
    for (auto &record : TokenRecords)
        record.reset();
    for (auto &table : StateTables)
        table.reset();
    for (TByteSet &states : ContextState)
        states.Clear();
    StatesWithTables.Clear();
    BoundStates.Clear();
    AnchorSet = TByteSet{0};
    Keywords.Clear();
    LanguageCase = 0;
    NeedsCustomParse = 0;
}

void TTokenizerTables::Assign(const TTokenizerTables &source)
{
    if (&source == this)
        return;
    // This object's own count moves on; the source's is not copied, since caches compare against
    // the count of the tables they were made from.
    Changed();
    Keywords.AssignWords(source.Keywords);
    HandlerTable = source.HandlerTable;
    DefaultTable = source.DefaultTable;
    // Each state table has a single owner, so it is cloned; a state without one in the source
    // loses its table here.
    for (size_t state = 0; state < StateTables.size(); ++state)
        StateTables[state] = source.StateTables[state]
                                 ? std::make_unique<TStateTable>(*source.StateTables[state])
                                 : nullptr;
    StatesWithTables = source.StatesWithTables;
    TokenRecords = source.TokenRecords;
    ContextState = source.ContextState;
    AnchorSet = source.AnchorSet;
    BoundStates = source.BoundStates;
    StartStates = source.StartStates;
    NeedsCustomParse = source.NeedsCustomParse;
    LanguageCase = source.LanguageCase;
}

TStateTable &TTokenizerTables::MakeStateTable(quint8 state)
{
    Changed();
    std::unique_ptr<TStateTable> &table = StateTables[state];
    if (!table)
        table = std::make_unique<TStateTable>();
    StatesWithTables.Include(state);
    return *table;
}

quint16 TTokenizerTables::AddGroup(const TSM_CharGroup &group)
{
    Changed();
    return quint16(Keywords.Groups().AddGroup(group));
}
