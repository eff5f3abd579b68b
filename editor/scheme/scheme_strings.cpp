// The editor's string-table texts for schemes, key maps and editor commands.
#include "editor/scheme/scheme_strings.h"

#include <algorithm>
#include <iterator>

namespace {

// One row of the lookup table. The text is stored as UTF-8, and any %s or %d in it is returned
// unfilled for the caller to format.
struct StringEntry {
    int id;
    const char *text;
};

// Sorted by id.
constexpr StringEntry kStrings[] = {
    {4128, "<Custom language>"},
    {4129, "%s: DFM file saved by different version of TSyntaxEditorParser.\n\r"
           "Recompile script to update DFM file.\n\r"
           "Expected version was %d read version was %d"},
    {4146, "Cursor left"},
    {4147, "Cursor right"},
    {4148, "Line start"},
    {4149, "Line end"},
    {4150, "Up one line"},
    {4151, "Down one line"},
    {4152, "Up one page"},
    {4153, "Down one page"},
    {4154, "Move to word before"},
    {4155, "Move to word after"},
    {4156, "Document start"},
    {4157, "Document end"},
    {4158, "Cut to clipboard"},
    {4159, "Copy to clipboard"},
    {4160, "Paste from clipboard"},
    {4161, "Delete character at cursor"},
    {4162, "Delete character before caret"},
    {4163, "Indent selected block"},
    {4164, "Un-indent selected block"},
    {4165, "Toggle insert/overwrite mode"},
    {4166, "Set Bookmark 0"},
    {4167, "Set Bookmark 1"},
    {4168, "Set Bookmark 2"},
    {4169, "Set Bookmark 3"},
    {4170, "Set Bookmark 4"},
    {4171, "Set Bookmark 5"},
    {4172, "Set Bookmark 6"},
    {4173, "Set Bookmark 7"},
    {4174, "Set Bookmark 8"},
    {4175, "Set Bookmark 9"},
    {4176, "Goto Bookmark 0"},
    {4177, "Goto Bookmark 1"},
    {4178, "Goto Bookmark 2"},
    {4179, "Goto Bookmark 3"},
    {4180, "Goto Bookmark 4"},
    {4181, "Goto Bookmark 5"},
    {4182, "Goto Bookmark 6"},
    {4183, "Goto Bookmark 7"},
    {4184, "Goto Bookmark 8"},
    {4185, "Goto Bookmark 9"},
    {4186, "Delete current line"},
    {4187, "Undo"},
    {4188, "Redo"},
    {4189, "Delete previous word"},
    {4190, "Print selection"},
    {4191, "Delete next word"},
    {4192, "Scroll display up one line"},
    {4193, "Scroll display down one line"},
    {4201, "Stack underflow"},
    {4202, "Duplicate keyword - '%s'"},
    {4257, "Bad key specifier"},
};

} // namespace

QString SchemeString(int id)
{
    // The binary search finds the first row whose id is not below the wanted one. It depends on
    // the ascending order of the table: a row added out of place can hide itself or its
    // neighbours.
    auto it = std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                               [](const StringEntry &e, int v) { return e.id < v; });
    // The ids have gaps, so the row found may belong to another id: 4130 lands on the row of 4146
    // and must give an empty text. An id above 4257 lands on the end, which has to be tested
    // before the row is read.
    if (it == std::end(kStrings) || it->id != id)
        return QString();
    // For a command name the id is the base plus the command id: command 12 gives 4146 + 12 =
    // 4158, "Cut to clipboard".
    return QString::fromUtf8(it->text);
}
