// The plain routines the wizard dialogs share: interface language, translation,
// link paths, the open-dialog filter, the edited tag taken apart, the recent
// colours, paths beside the document, help, and the colour and number texts
// the dialogs read and write. Each opens the settings file by the name it is
// given, for this use only.
#pragma once

#include "platform/html_colors.h"
#include "platform/ini_lists.h"
#include "platform/translation.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace orv {

// A sorted list of the edited tag's attributes as written ("href=\"x\"",
// "nowrap"); entries compare without regard to case and an equal one is not
// added twice, nor an empty one.
class TAttributeList {
public:
    // The entries joined to the list in one sort; of entries that compare
    // equal the first one stays, one already listed before any new one.
    void Add(QStringList entries);
    // The entry's index, or -1.
    int IndexOf(const QString &entry) const;
    // The index of the first entry that begins with prefix, or -1. Sorted, the
    // list holds such entries side by side.
    int IndexOfFirstStartingWith(const QString &prefix) const;
    void Delete(int index) { FItems.removeAt(index); }
    const QStringList &Entries() const { return FItems; }
    int Count() const { return int(FItems.size()); }

private:
    // The first entry that does not sort before text.
    int LowerBound(const QString &text) const;

    QStringList FItems; // sorted ignoring case
};

// [Options] Language, default 1.
int ReadUiLanguage(const QString &iniFileName);

// The dictionary's text in its current language; the text itself when it has none.
QString DictTranslate(const TTranslationDictionary &dictionary, const QString &text);

// The link text for target written into the document, with the settings'
// [General] Pathstyle, LowerAllFiles and AutoConvSlash read for this call.
// Addresses of any scheme pass unchanged; an empty target links to "".
QString MakeLinkPath(const QString &iniFileName, const QString &documentFileName, const QString &target);

// "description (masks)|masks|..." of [Filters] and [FiltersDesc].
QString BuildOpenDialogFilter(const QString &iniFileName);

// The content of an element as the program selected it: everything between
// the opening tag's end (its first ">" outside a quoted value) and the closing
// tag of the same name that ends the text, markup and line breaks kept;
// without such a closing tag, everything after the opening tag.
QString GetElementText(const QString &elementText);

// The attributes of the tag text, up to its last ">"; a text without ">" adds none.
void SplitTagAttributes(const QString &tagText, TAttributeList &list);

// The value of the first entry "name=..." (the name in any letter case), one
// pair of enclosing quotes of either kind taken off; the entry leaves the
// list. Empty, and the list unchanged, when there is none.
QString TakeAttribute(TAttributeList &list, const QString &name);

// True when the bare attribute was there (any letter case); it leaves the list.
bool TakeFlagAttribute(TAttributeList &list, const QString &name);

// [LastColors]: the stored pairs in order, at most 50; a colour text that is
// neither a name nor a number is skipped, a name already listed too.
QList<TColorListItem> LoadColorHistory(const QString &iniFileName);
// Stores the first 50 items but "default" and "no", and their count, in one
// rewrite. Throws EIniFileError when the file refuses the write.
void SaveColorHistory(const QList<TColorListItem> &items, const QString &iniFileName);

// The output text as the program reads it back from the exchange file, where
// CR LF is one line end: a CR and the LFs right after it become one CR. The
// result reads back as itself, so a split position in it counts what the
// program gets.
QString AsReadBack(const QString &text);

// An address stays as it is; a relative path is joined to the document's
// folder and made a full name; an empty or absolute path is kept.
QString ResolveDocumentPath(const QString &path, const QString &documentFileName);

// A number typed into a free-text field. Leniently: no number gives minimum,
// a fraction is cut, the value kept within minimum and maximum. Strictly:
// false for anything but a whole number.
int LenientInteger(const QString &text, int minimum, int maximum);
bool StrictInteger(const QString &text, int &value);

// The program's dictionary file and help map, found beside the program as the
// program finds them.
QString ProgramDictionaryFile();
QString HelpMapFile();

// Opens the topic's page of the help map ([Map], default "index.htm") in the
// browser; a page that is not there is named in a message. Always true.
bool ShowHelpTopic(int command, int topic, const QString &iniFileName);

} // namespace orv
