// The tag bars' button pictures: the drawn strip, with the desktop icon theme's
// pictures over it for the commands that have a common one.
#pragma once

#include <QIcon>
#include <QList>
#include <QSize>

namespace orv {

// The picture of command 602 while a macro records.
constexpr int kRecordingImage = 163;

struct TThemeGlyph {
    int Index;        // place in the button image list
    const char *Name; // freedesktop icon name
};

// The pictures the theme may give, by image number.
const QList<TThemeGlyph> &ThemeGlyphs();

// Without a theme of the desktop's (no desktop session, the offscreen platform),
// a common installed theme is chosen, so the buttons still get its pictures.
void EnsureIconTheme();

// Replaces each image of ThemeGlyphs() that the theme has by its picture
// rendered at the size; where it has none, the drawn picture stays.
void ApplyThemeGlyphs(QList<QIcon> &images, QSize size);

} // namespace orv
