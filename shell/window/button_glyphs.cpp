// The tag bars' button pictures.
#include "shell/window/button_glyphs.h"

#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QStandardPaths>

namespace orv {

const QList<TThemeGlyph> &ThemeGlyphs()
{
    // Numbers left out have no theme picture and keep the drawn one. The order is free, since
    // ApplyThemeGlyphs enlarges its list as needed.
    static const QList<TThemeGlyph> glyphs = {
        {0, "document-new"},
        {6, "document-open"},
        {7, "document-save"},
        {9, "format-text-bold"},
        {10, "format-text-italic"},
        {11, "format-text-underline"},
        {18, "edit-undo"},
        {19, "edit-redo"},
        {20, "edit-find"},
        {21, "edit-find-replace"},
        {22, "web-browser"},
        {24, "preferences-system"},
        {32, "window-close"},
        {35, "edit-cut"},
        {36, "edit-copy"},
        {37, "edit-paste"},
        {38, "edit-delete"},
        {39, "format-indent-more"},
        {40, "format-indent-less"},
        {41, "changes-prevent"},
        {42, "document-print"},
        {43, "help-browser"},
        {44, "document-save-as"},
        {45, "media-record"},
        {46, "media-playback-start"},
        {47, "view-refresh"},
        {48, "format-justify-center"},
        {49, "format-justify-right"},
        {50, "format-justify-fill"},
        {51, "insert-image"},
        {52, "insert-link"},
        {53, "go-previous"},
        {54, "go-next"},
        {55, "process-stop"},
        {56, "edit-select-all"},
        {57, "go-jump"},
        {58, "tools-check-spelling"},
        {59, "application-exit"},
        {60, "document-page-setup"},
        {61, "system-search"},
    };
    return glyphs;
}

void EnsureIconTheme()
{
    const QString current = QIcon::themeName();
    // hicolor is only the fallback theme that others build on, so having it counts as having none.
    // Any other theme is the desktop's choice and stays.
    if (!current.isEmpty() && current.compare(QLatin1String("hicolor"), Qt::CaseInsensitive) != 0)
        return;
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString &dir :
         QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                   QStandardPaths::LocateDirectory)) {
        const QString clean = QDir::cleanPath(dir);
        // Both spellings are compared, so a folder listed with a trailing slash is not added a
        // second time.
        if (!paths.contains(clean) && !paths.contains(clean + u'/'))
            paths << clean;
    }
    QIcon::setThemeSearchPaths(paths);
    // The themes are in order of preference and form the outer loop: Adwaita in the last folder
    // wins over breeze in the first. If none is installed, the theme name stays unchanged.
    for (const char *theme : {"Adwaita", "breeze", "Tango", "oxygen"})
        for (const QString &dir : std::as_const(paths))
            if (QFileInfo::exists(dir + u'/' + QLatin1String(theme) + QStringLiteral("/index.theme"))) {
                QIcon::setThemeName(QLatin1String(theme));
                return;
            }
}

void ApplyThemeGlyphs(QList<QIcon> &images, QSize size)
{
    EnsureIconTheme();
    for (const TThemeGlyph &glyph : ThemeGlyphs()) {
        const QString name = QLatin1String(glyph.Name);
        if (!QIcon::hasThemeIcon(name))
            continue;
        // One picture at the bar's size, so that every button looks alike and
        // the disabled look is derived from it.
        QPixmap picture = QIcon::fromTheme(name).pixmap(size);
        if (picture.isNull())
            continue;
        // A theme may give a smaller picture than asked for. The scaling counts device pixels, so
        // a size of 16 by 16 at ratio 2 asks for 32 by 32, and a picture that is not square keeps
        // its proportions.
        if (picture.deviceIndependentSize().toSize() != size)
            picture = picture.scaled(size * picture.devicePixelRatio(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // Growing the list fills the gap with empty icons: with 10 images, index 18 makes it 19
        // long.
        if (images.size() <= glyph.Index)
            images.resize(glyph.Index + 1);
        images[glyph.Index] = QIcon(picture);
    }
}

} // namespace orv
