// The table of preferences the settings dialog shows.
#include "settings_dialog/settings_table.h"

namespace orv {

namespace {

using T = TPreferenceType;

// Holds the preferences as one constant table and derives the list of pages from it.
// PreferenceTable builds the rows on its first call and hands out the same list afterwards;
// PreferencePages walks those rows and collects the page names, so the row order settles the page
// order too. A row gives section, key, type, default, page and caption. The default for linked
// files stands apart as one string of tag,attribute pairs, in which a semicolon must end a literal
// before the next is joined on.
const char *const kLinkedFiles =
    "a,href;body,background;img,src;img,lowsrc;frame,src;applet,src;area,href;bgsound,src;embed,src;"
    "iframe,src;layer,background;ilayer,background;layer,src;link,href;script,src;table,background;"
    "td,background;th,background";

} // namespace

const QList<TPreference> &PreferenceTable()
{
    // Defaults are text whatever the type: a Bool holds "0" or "1", an Int its decimal digits.
    // Section and page are independent, so Language lies in section Options yet shows on page
    // General. Makebackup falls back to 10 for maxnum and 3 for maxsize, the same values as these
    // rows, so change both places together.
    static const QList<TPreference> table{
        {"General", "VarHomeDir", T::Bool, "1", "General", "Remember the last folder"},
        {"General", "TreeExpandLevel", T::Int, "0", "General", "Folder levels expanded at start"},
        {"General", "Multilinetabs", T::Bool, "0", "General", "Document tabs without scroll buttons"},
        {"General", "SnoozeTimer", T::Int, "60", "General", "Seconds without a key before the project timer pauses"},
        {"Options", "Language", T::Int, "1", "General", "Interface language (0 source texts, 1, 2 dictionary languages)"},

        {"General", "DefExt", T::Text, "htm", "Editing", "Default extension of new documents"},
        {"General", "UppercaseTags", T::Bool, "0", "Editing", "Write tags in upper case"},
        {"General", "closingP", T::Bool, "0", "Editing", "Paragraph command writes the closing </P>"},
        {"General", "closingBR", T::Bool, "0", "Editing", "Line break command writes a closing tag"},
        {"General", "UndoAfterSave", T::Bool, "1", "Editing", "Keep the undo history when saving"},
        {"General", "namesizeasalttext", T::Bool, "1", "Editing", "Picture name and size as alternative text"},
        {"General", "TagMask", T::Int, "0", "Editing", "Code Quick tag set (0 every tag, 1 HTML 4.01 Strict, 2 Transitional, 4 Frameset, 8 HTML, the current standard)"},
        {"General", "cqdelay", T::Int, "800", "Editing", "Code Quick delay in milliseconds"},
        {"General", "LinkedFiles", T::Text, kLinkedFiles, "Editing", "Tags and attributes that link files"},

        {"backup", "active", T::Bool, "1", "Backups", "Keep backups of saved files"},
        {"backup", "maxnum", T::Int, "10", "Backups", "Backups kept of each file"},
        {"backup", "maxsize", T::Int, "3", "Backups", "Size of the backup folder in MB"},

        {"browse", "opera", T::Text, "", "Browsers", "Browser 1"},
        {"browse", "netscape", T::Text, "", "Browsers", "Browser 2"},
        {"browse", "IExplorer", T::Text, "", "Browsers", "Browser 3"},
        {"browse", "Hidefilepanel", T::Bool, "0", "Browsers", "Hide the file pane while the internal browser shows"},
        {"browse", "HideMsgpanel", T::Bool, "0", "Browsers", "Hide the message pane while the internal browser shows"},

        {"Filetypes", "HTML", T::Text, "*.htm;*.html;*.shtm;*.shtml;*.asp;*.css;", "File types", "HTML files"},
        {"Filetypes", "Perl", T::Text, "*.pl;*.cgi;", "File types", "Perl files"},
        {"Filetypes", "Javascript", T::Text, "*.js;", "File types", "JavaScript files"},
        {"Filetypes", "Multimedia", T::Text, "*.mid;*.wav;", "File types", "Multimedia files"},

        {"Printing", "BandW", T::Bool, "0", "Printing", "Print HTML documents in black and white"},
        {"Printing", "BandWP", T::Bool, "0", "Printing", "Print Perl documents in black and white"},

        {"proxy", "proxyhost", T::Text, "", "Proxy", "Proxy host (empty: no proxy)"},
        {"proxy", "proxyport", T::Text, "80", "Proxy", "Proxy port"},
        {"proxy", "proxyusername", T::Text, "", "Proxy", "User name"},
        {"proxy", "proxypw", T::Password, "", "Proxy", "Password"},
    };
    // The list is a function-local static, so the reference stays good after the return.
    return table;
}

// A page enters the list at its first row: the five General rows give one entry, then DefExt adds
// Editing as the second.
QStringList PreferencePages()
{
    QStringList pages;
    // The comparison is exact, so a page name in another letter case would count as a separate
    // page.
    for (const TPreference &p : PreferenceTable())
        if (!pages.contains(QLatin1String(p.Page)))
            pages << QLatin1String(p.Page);
    return pages;
}

} // namespace orv
