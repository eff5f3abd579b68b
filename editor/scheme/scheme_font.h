// TSchemeFont: a font as a scheme stores it (face name, size, character set,
// colour, style bits), with a change event for those that paint with it.
#pragma once

#include "platform/win_colors.h"

#include <QString>

#include <functional>

// Font style bits, as stored.
constexpr quint8 fsBold = 1;
constexpr quint8 fsItalic = 2;
constexpr quint8 fsUnderline = 4;
constexpr quint8 fsStrikeOut = 8;

// The character set that stands for "whatever the system uses"; stored, else ignored.
constexpr quint8 DEFAULT_CHARSET = 1;

class TSchemeFont {
public:
    // The face name is kept as given; platform/font_names.h resolves it for drawing.
    QString Name() const { return FName; }
    qint32 Size() const { return FSize; }
    quint8 CharSet() const { return FCharSet; }
    orv::TColor Color() const { return FColor; }
    quint8 Style() const { return FStyle; }

    void SetName(const QString &name) { setAll(name, FSize, FCharSet, FColor, FStyle); }
    void SetSize(qint32 size) { setAll(FName, size, FCharSet, FColor, FStyle); }
    void SetCharSet(quint8 charSet) { setAll(FName, FSize, charSet, FColor, FStyle); }
    void SetColor(orv::TColor color) { setAll(FName, FSize, FCharSet, color, FStyle); }
    void SetStyle(quint8 style) { setAll(FName, FSize, FCharSet, FColor, style); }
    // All five at once, with one change event.
    void Set(const QString &name, qint32 size, quint8 charSet, orv::TColor color, quint8 style)
    {
        setAll(name, size, charSet, color, style);
    }

    // Fired after a change of any of the values; not when a value is set to itself.
    std::function<void()> OnChange;

private:
    void setAll(const QString &name, qint32 size, quint8 charSet, orv::TColor color, quint8 style)
    {
        if (name == FName && size == FSize && charSet == FCharSet && color == FColor && style == FStyle)
            return;
        FName = name;
        FSize = size;
        FCharSet = charSet;
        FColor = color;
        FStyle = style;
        if (OnChange)
            OnChange();
    }

    QString FName = QStringLiteral("MS Sans Serif");
    qint32 FSize = 8;
    quint8 FCharSet = DEFAULT_CHARSET;
    orv::TColor FColor = orv::clWindowText;
    quint8 FStyle = 0;
};
