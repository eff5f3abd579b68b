// The editor command ids, the default key map, the key-name list and the version text.
#include "editor/scheme/editor_commands.h"

#include "editor/scheme/scheme_strings.h"

#include <algorithm>

using namespace orv;

namespace {

// Indexed by command id, so the order must match the TEditorCommand values: caSETBOOKMARK0 + 3 is
// 23, and entry 23 is "caSETBOOKMARK3". An entry too many fails to compile, but one too few only
// leaves a null pointer at the end.
constexpr const char *kCommandNames[EditorCommandCount] = {
    "caLEFT", "caRIGHT", "caLINEHOME", "caLINEEND", "caUP", "caDOWN", "caPAGEUP", "caPAGEDOWN",
    "caWORDLEFT", "caWORDRIGHT", "caDOCSTART", "caDOCEND", "caCUT", "caCOPY", "caPASTE", "caDELETE",
    "caBACKSPACE", "caBLOCKIND", "caBLOCKUND", "caINSTOGGLE",
    "caSETBOOKMARK0", "caSETBOOKMARK1", "caSETBOOKMARK2", "caSETBOOKMARK3", "caSETBOOKMARK4",
    "caSETBOOKMARK5", "caSETBOOKMARK6", "caSETBOOKMARK7", "caSETBOOKMARK8", "caSETBOOKMARK9",
    "caGOTOBOOKMARK0", "caGOTOBOOKMARK1", "caGOTOBOOKMARK2", "caGOTOBOOKMARK3", "caGOTOBOOKMARK4",
    "caGOTOBOOKMARK5", "caGOTOBOOKMARK6", "caGOTOBOOKMARK7", "caGOTOBOOKMARK8", "caGOTOBOOKMARK9",
    "caDELETELINE", "caUNDO", "caREDO", "caDELPREVWORD", "caPRINTSEL", "caDELNEXTWORD",
    "caSCROLLUP", "caSCROLLDOWN",
};

// First stroke of the two-stroke bindings for block indent, setting bookmarks and printing; the
// second stroke is a plain key without Ctrl.
constexpr TShortCut kCtrlK = scCtrl | 'K';
constexpr TShortCut kCtrlQ = scCtrl | 'Q';

struct DefaultBinding {
    // An int rather than the enum, because sums such as caGOTOBOOKMARK0 + 3 (33) are ints and
    // would not convert back implicitly.
    int command;
    TShortCut first;
    // 0 when one stroke is the whole binding.
    TShortCut second;
};

// In the order they are added, which is the order FindKeysFirst/Next report them.
constexpr DefaultBinding kDefaultBindings[] = {
    {caDELPREVWORD, scCtrl | VK_BACK, 0},
    {caDELNEXTWORD, scCtrl | VK_DELETE, 0},
    {caLEFT, VK_LEFT, 0},
    {caRIGHT, VK_RIGHT, 0},
    {caLINEHOME, VK_HOME, 0},
    {caLINEEND, VK_END, 0},
    {caUP, VK_UP, 0},
    {caDOWN, VK_DOWN, 0},
    {caPAGEUP, VK_PRIOR, 0},
    {caPAGEDOWN, VK_NEXT, 0},
    {caWORDLEFT, scCtrl | VK_LEFT, 0},
    {caWORDRIGHT, scCtrl | VK_RIGHT, 0},
    {caDOCSTART, scCtrl | VK_HOME, 0},
    {caDOCEND, scCtrl | VK_END, 0},
    {caCUT, scCtrl | 'X', 0},
    {caCOPY, scCtrl | 'C', 0},
    {caPASTE, scCtrl | 'V', 0},
    {caDELETE, VK_DELETE, 0},
    {caBACKSPACE, VK_BACK, 0},
    {caBLOCKIND, kCtrlK, 'I'},
    {caBLOCKUND, kCtrlK, 'U'},
    {caINSTOGGLE, VK_INSERT, 0},
    {caSETBOOKMARK0 + 0, kCtrlK, '0'}, {caSETBOOKMARK0 + 1, kCtrlK, '1'},
    {caSETBOOKMARK0 + 2, kCtrlK, '2'}, {caSETBOOKMARK0 + 3, kCtrlK, '3'},
    {caSETBOOKMARK0 + 4, kCtrlK, '4'}, {caSETBOOKMARK0 + 5, kCtrlK, '5'},
    {caSETBOOKMARK0 + 6, kCtrlK, '6'}, {caSETBOOKMARK0 + 7, kCtrlK, '7'},
    {caSETBOOKMARK0 + 8, kCtrlK, '8'}, {caSETBOOKMARK0 + 9, kCtrlK, '9'},
    {caGOTOBOOKMARK0 + 0, kCtrlQ, '0'}, {caGOTOBOOKMARK0 + 1, kCtrlQ, '1'},
    {caGOTOBOOKMARK0 + 2, kCtrlQ, '2'}, {caGOTOBOOKMARK0 + 3, kCtrlQ, '3'},
    {caGOTOBOOKMARK0 + 4, kCtrlQ, '4'}, {caGOTOBOOKMARK0 + 5, kCtrlQ, '5'},
    {caGOTOBOOKMARK0 + 6, kCtrlQ, '6'}, {caGOTOBOOKMARK0 + 7, kCtrlQ, '7'},
    {caGOTOBOOKMARK0 + 8, kCtrlQ, '8'}, {caGOTOBOOKMARK0 + 9, kCtrlQ, '9'},
    {caDELETELINE, scCtrl | 'Y', 0},
    {caUNDO, scCtrl | 'Z', 0},
    {caREDO, scCtrl | scShift | 'Z', 0},
    {caPRINTSEL, kCtrlK, 'P'},
    {caSCROLLUP, scCtrl | VK_UP, 0},
    {caSCROLLDOWN, scCtrl | VK_DOWN, 0},
};

// Returns a new map that the caller owns; DefaultKeyMap puts it in a unique_ptr.
TKeyboardActionContoller *buildDefaultKeyMap()
{
    auto *map = new TKeyboardActionContoller;
    for (int command = 0; command < EditorCommandCount; ++command)
        map->SetCommandName(command, EditorCommandDisplayName(command));
    // AddKey takes the strokes first and the command last, the reverse of the field order in
    // DefaultBinding.
    for (const DefaultBinding &b : kDefaultBindings)
        map->AddKey(b.first, b.second, b.command);
    return map;
}

QList<TKeyName> buildKeyNameList()
{
    QList<TKeyName> names = {
        {QStringLiteral("backspace"), VK_BACK}, {QStringLiteral("delete"), VK_DELETE},
        {QStringLiteral("down"), VK_DOWN},      {QStringLiteral("end"), VK_END},
        {QStringLiteral("home"), VK_HOME},      {QStringLiteral("insert"), VK_INSERT},
        {QStringLiteral("left"), VK_LEFT},      {QStringLiteral("pagedown"), VK_NEXT},
        {QStringLiteral("pageup"), VK_PRIOR},   {QStringLiteral("return"), VK_RETURN},
        {QStringLiteral("right"), VK_RIGHT},    {QStringLiteral("space"), VK_SPACE},
        {QStringLiteral("tab"), VK_TAB},        {QStringLiteral("up"), VK_UP},
    };
    // Relies on the function-key codes being consecutive: n = 12 gives VK_F1 + 11, which is
    // VK_F12.
    for (int n = 1; n <= 12; ++n)
        names.append({QStringLiteral("f%1").arg(n), VK_F1 + n - 1});
    // FindKeyName searches this list by halves, so the order here must come from the same
    // case-insensitive comparison it uses. The order is by text, not by number: f1, f10, f11, f12,
    // f2.
    std::sort(names.begin(), names.end(), [](const TKeyName &a, const TKeyName &b) {
        return QString::compare(a.Name, b.Name, Qt::CaseInsensitive) < 0;
    });
    return names;
}

} // namespace

QString EditorCommandName(int command)
{
    if (command < 0 || command >= EditorCommandCount)
        return QString();
    return QString::fromLatin1(kCommandNames[command]);
}

QString EditorCommandDisplayName(int command)
{
    if (command < 0 || command >= EditorCommandCount)
        return QString();
    // The display names must stand in the string table in id order without gaps: caUNDO reads
    // SEditorCommandNameBase + 41.
    return SchemeString(SEditorCommandNameBase + command);
}

const TKeyboardActionContoller &DefaultKeyMap()
{
    // Built on the first call, which is also when the display names are looked up for it, and kept
    // until the program exits, so callers may hold the reference but must not delete the map.
    static const std::unique_ptr<TKeyboardActionContoller> map(buildDefaultKeyMap());
    return *map;
}

const QList<TKeyName> &KeyNameList()
{
    static const QList<TKeyName> names = buildKeyNameList();
    return names;
}

int FindKeyName(const QString &name)
{
    const QList<TKeyName> &names = KeyNameList();
    // Finds the first entry not less than the name, which may be a different key or the end of the
    // list.
    auto it = std::lower_bound(names.begin(), names.end(), name, [](const TKeyName &e, const QString &n) {
        return QString::compare(e.Name, n, Qt::CaseInsensitive) < 0;
    });
    // Hence the test for equality: "F2" matches "f2", while "f13" lands on "f2" as well and gives
    // -1. An empty name lands on "backspace" and also gives -1.
    if (it == names.end() || QString::compare(it->Name, name, Qt::CaseInsensitive) != 0)
        return -1;
    return it->Code;
}

const QString &SyntaxEditorVersionText()
{
    // Static so that the returned reference stays valid after the call.
    static const QString text = QStringLiteral("<TSyntaxEditor>:3.00.39");
    return text;
}
