// Colour values and their text form in settings.
#include "platform/colour_text.h"

#include "platform/ini_file.h"

namespace orv {

namespace {

// The value is unsigned so that system colours, whose top bit is set, fit the table without a
// narrowing error; both lookups cast it to qint32.
struct NamedColor {
    const char *name;
    quint32 value;
};

// The sixteen colours, the system colours in the system's own index order, and clNone.
constexpr NamedColor kColors[] = {
    {"clBlack", 0x000000},     {"clMaroon", 0x000080},     {"clGreen", 0x008000},
    {"clOlive", 0x008080},     {"clNavy", 0x800000},       {"clPurple", 0x800080},
    {"clTeal", 0x808000},      {"clGray", 0x808080},       {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},       {"clLime", 0x00FF00},       {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},      {"clFuchsia", 0xFF00FF},    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clScrollBar", 0x80000000},           {"clBackground", 0x80000001},
    {"clActiveCaption", 0x80000002},       {"clInactiveCaption", 0x80000003},
    {"clMenu", 0x80000004},                {"clWindow", 0x80000005},
    {"clWindowFrame", 0x80000006},         {"clMenuText", 0x80000007},
    {"clWindowText", 0x80000008},          {"clCaptionText", 0x80000009},
    {"clActiveBorder", 0x8000000A},        {"clInactiveBorder", 0x8000000B},
    {"clAppWorkSpace", 0x8000000C},        {"clHighlight", 0x8000000D},
    {"clHighlightText", 0x8000000E},       {"clBtnFace", 0x8000000F},
    {"clBtnShadow", 0x80000010},           {"clGrayText", 0x80000011},
    {"clBtnText", 0x80000012},             {"clInactiveCaptionText", 0x80000013},
    {"clBtnHighlight", 0x80000014},        {"cl3DDkShadow", 0x80000015},
    {"cl3DLight", 0x80000016},             {"clInfoText", 0x80000017},
    {"clInfoBk", 0x80000018},
    {"clNone", 0x1FFFFFFF},
};

} // namespace

// Blanks around the name are ignored, and color is written only on a match, so a failed lookup
// leaves the caller's value as it was.
bool IdentToColor(const QString &name, qint32 &color)
{
    const QString n = name.trimmed();
    // Every name starts with a letter: a number is not compared with each.
    if (n.isEmpty() || !n.front().isLetter())
        return false;
    for (const NamedColor &c : kColors)
        if (n.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0) {
            // The cast makes a system colour negative: clWindow, 0x80000005, becomes -2147483643.
            color = qint32(c.value);
            return true;
        }
    return false;
}

bool ColorToIdent(qint32 color, QString &name)
{
    // No value stands twice in the table, so the order of its rows does not decide which name is
    // found.
    for (const NamedColor &c : kColors)
        if (qint32(c.value) == color) {
            name = QLatin1String(c.name);
            return true;
        }
    return false;
}

QString ColorToString(qint32 color)
{
    QString name;
    if (ColorToIdent(color, name))
        return name;
    // Going through quint32 keeps a minus sign out of the digits: -1 gives "$FFFFFFFF", and
    // 0x123456 is padded to "$00123456".
    return QLatin1Char('$') + QString::number(quint32(color), 16).toUpper().rightJustified(8, QLatin1Char('0'));
}

bool TryStringToColor(const QString &text, qint32 &color)
{
    // The name goes first, and the number parser runs only when no constant matches. IdentToColor
    // trims for itself, so only the parser needs trimmed text.
    return IdentToColor(text, color) || ParseIniInteger(text.trimmed(), color);
}

} // namespace orv
