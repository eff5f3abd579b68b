// The editor control's 48 command ids with their names and display names, and the
// unit-wide objects built from them once: the default key map, the key-name list
// and the version text.
#pragma once

#include "editor/scheme/key_map.h"

#include <QList>
#include <QString>

enum TEditorCommand : int {
    caLEFT = 0,
    caRIGHT = 1,
    caLINEHOME = 2,
    caLINEEND = 3,
    caUP = 4,
    caDOWN = 5,
    caPAGEUP = 6,
    caPAGEDOWN = 7,
    caWORDLEFT = 8,
    caWORDRIGHT = 9,
    caDOCSTART = 10,
    caDOCEND = 11,
    caCUT = 12,
    caCOPY = 13,
    caPASTE = 14,
    caDELETE = 15,
    caBACKSPACE = 16,
    caBLOCKIND = 17,
    caBLOCKUND = 18,
    caINSTOGGLE = 19,
    caSETBOOKMARK0 = 20, // to caSETBOOKMARK9 = 29
    caGOTOBOOKMARK0 = 30, // to caGOTOBOOKMARK9 = 39
    caDELETELINE = 40,
    caUNDO = 41,
    caREDO = 42,
    caDELPREVWORD = 43,
    caPRINTSEL = 44,
    caDELNEXTWORD = 45,
    caSCROLLUP = 46,
    caSCROLLDOWN = 47,
};

constexpr int EditorCommandCount = 48;

// "caLEFT" ... "caSCROLLDOWN"; "" for an id outside 0 to 47.
QString EditorCommandName(int command);
// The command's display name from the string table ("Cursor left").
QString EditorCommandDisplayName(int command);

// The key map every scheme's settings start from.
const TKeyboardActionContoller &DefaultKeyMap();

struct TKeyName {
    QString Name;
    int Code;
};
// The names of the trigger keys of auto-replace entries, sorted by name.
const QList<TKeyName> &KeyNameList();
// The virtual-key code of a name of the list (any letter case); -1 when not listed.
int FindKeyName(const QString &name);

// What SEM_VERSION returns.
const QString &SyntaxEditorVersionText();
