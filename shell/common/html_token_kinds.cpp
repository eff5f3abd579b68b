// The HTML scheme's tag token kinds, one row per display element.
#include "shell/common/html_token_kinds.h"

#include <array>

namespace orv {

namespace {

struct TTagKindRow {
    quint8 Opening;
    quint8 Closing;
    quint8 AlsoClosing; // 0: none
    bool SelfClosing;
};

constexpr TTagKindRow kTagKinds[] = {
    {5, 6, 0, false},      // HTML Tags
    {10, 11, 0, false},    // Script Tags
    {12, 12, 14, true},    // Comments
    {51, 52, 0, false},    // HTML Anchor Tags
    {53, 53, 0, true},     // ESI Tags
    {56, 56, 0, true},     // Webplus Tags
    {57, 57, 0, true},     // Webplus Tags
    {61, 62, 0, false},    // HTML Table Tags
    {71, 72, 0, false},    // HTML Image Tags
    {81, 82, 0, false},    // Allaire Cold Fusion Tags
    {106, 106, 0, true},   // Comments
    {107, 107, 0, true},   // SSI Tags
    {120, 121, 0, false},  // HTML Style Tags: "<style" and "</style", as the shipped scheme marks them
};

enum : quint8 { kOpens = 1, kCloses = 2, kSelfCloses = 4 };

// Kind -> its roles, and kind -> its closing kind; built once from the rows.
struct TKindTables {
    std::array<quint8, 256> Roles{};
    std::array<quint8, 256> Closing{};
    TKindTables()
    {
        Closing.fill(kNoClosingKind);
        for (const TTagKindRow &row : kTagKinds) {
            Roles[row.Opening] |= kOpens;
            Roles[row.Closing] |= kCloses;
            if (row.AlsoClosing)
                Roles[row.AlsoClosing] |= kCloses;
            if (row.SelfClosing)
                Roles[row.Opening] |= kSelfCloses;
            Closing[row.Opening] = row.Closing;
        }
    }
};

const TKindTables &tables()
{
    static const TKindTables t;
    return t;
}

} // namespace

bool IsOpeningTokenKind(quint8 kind) { return tables().Roles[kind] & kOpens; }
bool IsClosingTokenKind(quint8 kind) { return tables().Roles[kind] & kCloses; }
bool IsSelfClosingTokenKind(quint8 kind) { return tables().Roles[kind] & kSelfCloses; }
quint8 ClosingTokenKind(quint8 kind) { return tables().Closing[kind]; }

} // namespace orv
