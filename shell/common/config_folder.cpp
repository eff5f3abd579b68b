// The configuration folder and the defaults a first run writes into it.
#include "shell/common/config_folder.h"

#include "platform/file_replacement.h"
#include "platform/translation.h"
#include "platform/whole_file.h"
#include "shell/common/program_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {

namespace {

using Values = QList<QPair<QString, QString>>;

// Prepares the configuration folder at program start and fills it with defaults. InitSettings
// fixes the paths, creates the folders and then calls WriteDefaultSettings, which copies missing
// data files on every start and writes the default settings until the settings file carries this
// version text. An unusable settings file is moved or copied aside before the defaults are
// written, and the notice about it travels back in TConfigFolder. The tables below are the source
// of those defaults, and their row order decides the numbers in the stored keys.
const char *const kFirstVersion = "0.8";

void add(Values &values, const QString &key, const QString &value)
{
    values.append(qMakePair(key, value));
}

// A copied data file must stay writable for the user, whatever the installed copy's mode.
void copyIfMissing(const QString &from, const QString &to)
{
    // A file already at the target is left as it is, so the user's changes survive each start. A
    // source that is missing or no regular file is passed over without an error.
    if (QFileInfo::exists(to) || !QFileInfo(from).isFile())
        return;
    if (QFile::copy(from, to))
        QFile::setPermissions(to, QFile::permissions(to) | QFile::WriteOwner | QFile::WriteUser);
}

// User functions of an older command file: sections 100000 to 100200 whose type is set.
void carryOverUserFunctions(const QString &oldFile, const QString &newFile)
{
    // The whole section is carried over, not just its type, and it is written after the installed
    // copy was put in place. The default -1 makes a missing section and one without a type look
    // alike, and both are skipped.
    const TIniFile from(oldFile);
    TIniFile to(newFile);
    for (int n = 100000; n <= 100200; ++n) {
        const QString section = QString::number(n);
        if (from.ReadInteger(section, QStringLiteral("type"), -1) != -1)
            to.WriteValues(section, from.ReadSectionPairs(section));
    }
}

// One row of the file filter list: the patterns, separated by ";", and the text shown for them.
// They are stored in two sections under the same number.
struct Filter {
    const char *patterns, *description;
};

// A row's position is its stored number, counted from 1: the image patterns are filter 5.
// Inserting a row renumbers the ones after it.
constexpr Filter kFilters[] = {
    {"*.htm;*.html;*.shtm;*.shtml;*.asp;*.css;*.pl;*.cgi;*.js;", "HTML, Perl, Javascript, ASP files, CSS files"},
    {"*.htm;*.html;*.shtm;*.shtml;*.asp;*.css;", "HTML, ASP, CSS files"},
    {"*.pl;*.cgi;", "Perl files"},
    {"*.js;", "Javascript files"},
    {"*.jpg;*.jpeg;*.gif;*.png;", "Image files"},
    {"*.mid;*.wav;", "Multimedia files"},
    {"*.htm;*.html;*.shtm;*.shtml;*.asp;*.css;*.pl;*.cgi;*.js;*.jpg;*.jpeg;*.gif;*.png;*.mid;*.wav;",
     "All supported files"},
    {"*.*", "All files"},
};

// The first name of a pair is stored under "c" and the second under "cn", both with the row
// number, so the first row becomes c1=clBlue and cn1=blue.
constexpr const char *kColors[][2] = {
    {"clBlue", "blue"},   {"clfuchsia", "fuchsia"}, {"clgreen", "green"}, {"clyellow", "yellow"},
    {"clwhite", "white"}, {"clteal", "teal"},       {"clpurple", "purple"}, {"clolive", "olive"},
    {"cllime", "lime"},   {"clblack", "black"},     {"claqua", "aqua"},   {"clgray", "gray"},
    {"clmaroon", "maroon"}, {"clnavy", "navy"},     {"clred", "red"},     {"clsilver", "silver"},
};

// One row of the plugin table that pluginTable spreads over numbered keys. The group, caption and
// placement end up joined in a single value.
struct Plugin {
    int id;
    const char *function;
    int ftype;
    const char *group, *caption;
    int placement;
    const char *editName, *tag;
    int image; // -1: not written
};

// The key suffix comes from the row position and not from the id: 5017 stands in the tenth row and
// is stored as ID10. The ids also appear in the default button panels, so changing one here means
// changing it there.
constexpr Plugin kPlugins[] = {
    {5001, "BODY", 0, "&Standard", "&Body expert...", 0, "E&xpertEdit body tag", "body", -1},
    {5002, "FONT", 0, "&Standard", "&Font expert...", 0, "E&xpertEdit font tag", "font", -1},
    {5003, "LINK", 1, "&Standard experts", "&Link expert...", 0, "E&xpertEdit link tag", "a", 22},
    {5004, "ANCHOR", 1, "&Standard", "&Anchor expert...", 0, "E&xpertEdit anchor tag", "a name", -1},
    {5005, "IMAGE", 0, "&Standard", "&Image expert...", 0, "E&xpertEdit image tag", "img", 21},
    {5006, "EMAIL", 1, "&Standard", "&E-mail link...", 0, "E&xpertEdit E-mail link tag", "a href=\"mailto:", 0},
    {5007, "BASEFONT", 0, "&Standard", "&Basefont expert...", 0, "E&xpertEdit basefont tag", "basefont", -1},
    {5008, "COLOR", 0, "&Standard", "&Color picker...", 0, "E&xpertEdit color value", "", -1},
    {5009, "TABLE", 0, "&Standard", "&Table expert...", 0, "", "", -1},
    {5017, "QTABLE", 0, "&Standard", "&Quick table...", 0, "", "", -1},
    {5010, "QLIST", 1, "&Standard", "&Quick list...", 0, "", "", -1},
    {5018, "FRAME", 0, "&Standard", "&Frames expert...", 0, "", "", -1},
    {5011, "FORM", 0, "&Forms", "&Form expert...", 1, "E&xpertEdit form tag", "form", -1},
    {5015, "CHECKBOX", 0, "&Forms", "&Checkbox expert...", 1, "", "", -1},
    {5016, "RADIOBUTTON", 0, "&Forms", "&Radiobutton expert...", 1, "", "", -1},
    {5013, "TEXTAREA", 0, "&Forms", "&Textarea expert...", 1, "", "", -1},
    {5012, "TEXTINPUT", 0, "&Forms", "&Text input expert...", 1, "", "", -1},
    {5014, "DROPDOWN", 0, "&Forms", "&Dropdown expert...", 1, "", "", -1},
};

// The wizard library as this system ships it; older tables naming "pelkor.dll" still find it.
const char *const kWizardLibrary = "libPelkor.so";

// Both ends are included, so range(115, 129) gives 15 numbers. The list is empty when from is
// greater than to.
QList<int> range(int from, int to)
{
    QList<int> r;
    for (int n = from; n <= to; ++n)
        r.append(n);
    return r;
}

// Builds the values of the "Plugins" section in memory, so that the caller writes them in one
// call.
Values pluginTable()
{
    // The count is taken from the table itself, 18 at present, so it stays in step when rows are
    // added.
    Values v{{"Standard tags", "1"}, {"ExpertCount", QString::number(std::size(kPlugins))}};
    int i = 0;
    for (const Plugin &p : kPlugins) {
        // Raised before use, so the keys start at ID1 and the last suffix equals ExpertCount.
        const QString n = QString::number(++i);
        add(v, "ID" + n, QString::number(p.id));
        add(v, "Dll" + n, kWizardLibrary);
        add(v, "Fname" + n, p.function);
        add(v, "Ftype" + n, QString::number(p.ftype));
        // The three parts are joined with "|": the first row gives "&Standard|&Body expert...|0".
        // A group or caption must therefore contain no "|" of its own.
        add(v, "MenuName" + n, QString::fromLatin1(p.group) + '|' + p.caption + '|' + QString::number(p.placement));
        add(v, "EditName" + n, p.editName);
        add(v, "Tag" + n, p.tag);
        // Image 0 is a real index and is written, as for 5006; with -1 the key is left out
        // altogether.
        if (p.image >= 0)
            add(v, "ImgIndex" + n, QString::number(p.image));
    }
    add(v, "Esi tags", "1");
    add(v, "SSI tags", "1");
    add(v, "Zope DTML tags", "1");
    return v;
}

// Sets up the spelling checker beside the settings file. Without the dictionary in the program
// folder no configuration is written, so nothing points to a file that is not there.
void writeSpellingConfiguration(const QString &iniFileName, const QString &programDir)
{
    const QString dictionary = programDir + QStringLiteral("/dicts/American.dct");
    if (!QFileInfo::exists(dictionary))
        return;
    const QString settingsDir = QFileInfo(iniFileName).absolutePath() + QLatin1Char('/');
    TIniFile cfg(settingsDir + QStringLiteral("addict.cfg"));
    cfg.WriteValues(QStringLiteral("default"), {
                                                   {"U_MU_DCT_ListCount", "1"},
                                                   {"U_MU_DCT_0", "T" + dictionary},
                                                   {"M_DCT_ListCount", "1"},
                                                   {"M_DCT_0", "American English (US)"},
                                                   {"U_DCT_ListCount", "1"},
                                                   {"U_DCT_0", "T" + settingsDir + "default.udt"},
                                               });
}

// Writes the default sections one after another, with the version marker at the end. Since an
// interrupted run starts again from the top, each step must stand being repeated. A browser that
// is not on PATH gets an empty string as its program.
void writeFirstRunDefaults(TIniFile &ini, const QString &iniFileName, const QString &programDir)
{
    ini.WriteString(QStringLiteral("README"), QStringLiteral("MESSAGE"), QStringLiteral("none"));
    // There is no installer that chose a language: the interface starts in English.
    ini.WriteInteger(QStringLiteral("Options"), QStringLiteral("Language"), 1);

    Values filters, descriptions;
    int n = 0;
    for (const Filter &f : kFilters) {
        // The number is raised here and used again for the description, which keeps the patterns
        // and their text under the same key.
        add(filters, QString::number(++n), f.patterns);
        add(descriptions, QString::number(n), f.description);
    }
    // After the loop n is the number of the last row, which is also the count: 8 for the present
    // table.
    add(filters, "num", QString::number(n));
    ini.WriteValues(QStringLiteral("Filters"), filters);
    ini.WriteValues(QStringLiteral("FiltersDesc"), descriptions);

    Values colors{{"num", QString::number(std::size(kColors))}};
    // The counter was left at the number of filters and must start again for the colours.
    n = 0;
    for (const auto &c : kColors) {
        add(colors, "c" + QString::number(++n), c[0]);
        add(colors, "cn" + QString::number(n), c[1]);
    }
    ini.WriteValues(QStringLiteral("LastColors"), colors);

    // The panels written next name commands by number, and the experts among them are the ids of
    // this table.
    ini.WriteValues(QStringLiteral("Plugins"), pluginTable());
    WriteDefaultButtonPanels(ini);

    // The browser keys keep their names; each names the nearest program found on PATH.
    ini.WriteValues(QStringLiteral("browse"), {
                                                  {"opera", QStandardPaths::findExecutable("opera")},
                                                  {"netscape", QStandardPaths::findExecutable("firefox")},
                                                  {"IExplorer", QStandardPaths::findExecutable("chromium")},
                                              });
    writeSpellingConfiguration(iniFileName, programDir);

    // Written last: a first run that stopped on a refused write runs again next time.
    ini.WriteString(QStringLiteral("General"), QStringLiteral("firstversion"), QString::fromLatin1(kFirstVersion));
}

// Before the defaults go into a settings file that has content but never got
// its first-run marker (binary, cut short), the old bytes are kept beside it.
// A file that cannot be read, or is no regular file, is left to the writes,
// which refuse it.
QString keepDamagedSettings(const TIniFile &ini)
{
    const QString name = ini.FileName();
    const QFileInfo info(name);
    // A missing or empty file is an ordinary first run with nothing to keep. A file that has the
    // marker with another value is not damaged either, so it gets the defaults without a copy.
    if (!info.isFile() || info.size() == 0
        || ini.ValueExists(QStringLiteral("General"), QStringLiteral("firstversion")))
        return QString();
    // The bytes are read from the file itself and not through ini, so the copy also holds what the
    // settings parser could not make sense of.
    const TWholeFile file = ReadWholeFile(name, kOwnFileReadLimit);
    const QByteArray &bytes = file.Bytes;
    if (!file.ok() || bytes.isEmpty())
        return QString();
    // The name is fixed, so a second damaged file replaces the copy of the first. setAsideOversize
    // numbers its names instead.
    const QString bad = name + QStringLiteral(".bad");
    TReplaceFailure failure;
    // If the copy fails, the exception stops the start before the defaults are written over the
    // only copy of the old content.
    if (!ReplaceFileBytes(bad, bytes, failure))
        throw EIniFileError(TranslateFormat(QStringLiteral("Unable to write to %s"), {bad}));
    return TranslateFormat(QStringLiteral("The settings file %s was damaged. Its old content was kept as %s, "
                                          "and the default settings were written."),
                           {name, bad});
}

// A settings file too large to be read is no settings file: it goes aside under
// a name of its own, never over another file, and the defaults take its place.
QString setAsideOversize(const QString &name)
{
    // A file of exactly kOwnFileReadLimit bytes still counts as readable; one byte more sends it
    // aside.
    const QFileInfo info(name);
    if (!info.isFile() || info.size() <= kOwnFileReadLimit)
        return QString();
    // The system calls take bytes, so both names go through Qt's file name encoding.
    const QByteArray from = QFile::encodeName(name);
    // The names tried are ".bad", ".bad2" and so on up to ".bad999".
    for (int i = 1; i < 1000; ++i) {
        const QString bad = name + QStringLiteral(".bad") + (i == 1 ? QString() : QString::number(i));
        // A link made anew fails where the name is taken; the old name goes after it.
        if (::link(from.constData(), QFile::encodeName(bad).constData()) == 0) {
            ::unlink(from.constData());
            return TranslateFormat(QStringLiteral("The settings file %s was damaged. Its old content was kept as %s, "
                                                  "and the default settings were written."),
                                   {name, bad});
        }
        // A taken name leads to the next number. Any other error, such as a file system without
        // hard links, would come back for every name, so the search ends.
        if (errno != EEXIST)
            break;
    }
    // Reached when no name was free or the link failed. Throwing keeps the oversized file in place
    // under its own name and stops the start.
    throw EIniFileError(TranslateFormat(QStringLiteral("Unable to read %s"), {name}) + QStringLiteral(". ")
                        + TooLargeText(name, kOwnFileReadLimit));
}

} // namespace

// InitSettings compares these names with "backups" to choose the folder's access rights, so
// renaming that entry means changing the comparison as well.
QStringList ConfigSubfolders()
{
    return {"settings", "template", "backups", "bookmark", "projects", "tags", "sessions", "temp", "macros", "snippets"};
}

// Panels 0 and 1 are the small bars, and 2 to 12 belong to tabs 0 to 10 as PanelOfTab counts them.
// The order within a list is the order of the buttons. A command may stand on several panels, as
// 5001 does on 2 and 7.
QList<TDefaultPanel> DefaultButtonPanels()
{
    return {
        {0, {1, 2, 6, 8, 3, 5, 80, 81, 82, 43, 44}},
        {1, {22, 23, 24, 25, 27, 28, 29, 20, 21, 42, 45}},
        {2, {5001, 90, 91, 92, 93, 94, 95, 97, 130, 5003, 5004, 5005, 5008, 5017, 101, 100, 5002, 98, 99, 96}},
        {3, {90, 91, 92, 98, 99, 5002, 5007, 108, 109, 110, 111, 112, 113, 114, 132, 133, 134, 135, 136}},
        {4, {5009, 5017, 100, 101, 5010, 102, 103, 104, 105, 106, 107}},
        {5, {137, 138, 139, 5011, 5012, 5013, 5014, 5015, 5016, 140, 141}},
        {6, range(115, 129) << 142},
        {7, {5001, 5002, 5007, 5003, 5004, 5005, 5006, 5008, 5011, 5012, 5013, 5014, 5015, 5016, 5009, 5010, 5017,
             5018, 5019, 5020}},
        {8, {331, 332, 333, 361, 362, 363, 341, 342, 343, 321, 322, 323, 301, 302, 303, 311, 312, 313, 351, 352,
             353, 391, 392, 393}},
        {9, {602, 600, 601, 701, 702, 250, 241, 242, 656}},
        {10, {211, 212, 213, 221, 222, 223, 100000}},
        {11, range(11192, 11223)},
        {12, range(11224, 11255)},
    };
}

// Uses the keys that PanelButtonCount and GetPanelButtonId read. Panel 0 with its 11 commands gets
// num=11 and id0=1 up to id10=44.
void WriteDefaultButtonPanels(TIniFile &ini)
{
    for (const TDefaultPanel &p : DefaultButtonPanels()) {
        Values v{{"num", QString::number(p.commands.size())}};
        for (qsizetype i = 0; i < p.commands.size(); ++i)
            add(v, "id" + QString::number(i), QString::number(p.commands[i]));
        ini.WriteValues(QStringLiteral("panel") + QString::number(p.panel), v);
    }
}

QString WriteDefaultSettings(const QString &iniFileName, const QString &configDir, const QString &programDir,
                             const QString &systemDataDir)
{
    auto data = [&](const char *relative) {
        return DataFilePath(programDir, QString::fromLatin1(relative), systemDataDir);
    };
    const QString functionDat = configDir + QStringLiteral("settings/function.dat");
    // The older command file is looked at just while the new one is missing. Once it exists, later
    // starts leave it alone, so edited user functions are not overwritten by old ones.
    if (!QFileInfo::exists(functionDat)) {
        // The installed file is copied first. In the other order the carried-over sections would
        // create the target, and copyIfMissing would then skip the standard commands.
        copyIfMissing(data("function.dat"), functionDat);
        const QString older = configDir + QStringLiteral("temp/function.dat");
        if (QFileInfo::exists(older))
            carryOverUserFunctions(older, functionDat);
    }
    copyIfMissing(data("EmptyPro.dat"), configDir + QStringLiteral("projects/project1.dat"));
    copyIfMissing(data("tags/tag.dat"), configDir + QStringLiteral("tags/tag.dat"));
    copyIfMissing(data("tags/tagonly.dat"), configDir + QStringLiteral("tags/tagonly.dat"));

    // Must come before ini is opened on the same name, so that the settings start from a free name
    // instead of a file too large to read.
    const QString setAside = setAsideOversize(iniFileName);
    TIniFile ini(iniFileName);
    // The default template, when it is the standard one and has gone missing.
    const QString standardTemplate = configDir + QStringLiteral("template/Default.htm");
    // A missing key falls back to the standard path, so the template is also copied on a first
    // run. If the user chose another template, a deleted standard one stays deleted.
    const QString defaultTemplate = ini.ReadString(QStringLiteral("Templates"), QStringLiteral("0"), standardTemplate);
    // Both paths are cleaned first, so a doubled "/" or a "./" in the stored one does not make the
    // same file look different.
    if (QDir::cleanPath(defaultTemplate) == QDir::cleanPath(standardTemplate))
        copyIfMissing(data("template/Default.htm"), standardTemplate);

    // The comparison is exact: a missing marker and any other version both lead to the defaults
    // being written.
    if (ini.ReadString(QStringLiteral("General"), QStringLiteral("firstversion"), QString()) == QLatin1String(kFirstVersion))
        return QString();
    // A file set aside for its size has already been kept under another name, so its notice is
    // used and no second copy is attempted.
    const QString notice = setAside.isEmpty() ? keepDamagedSettings(ini) : setAside;
    writeFirstRunDefaults(ini, iniFileName, programDir);
    return notice;
}

TConfigFolder InitSettings(const QString &programDir, const QString &systemDataDir)
{
    TConfigFolder c;
    c.ConfigDir = ConfigDirFor(programDir);
    c.IniFileName = c.ConfigDir + QStringLiteral("settings/ORVHTML.ini");
    c.CurrentDir = StartFolder(programDir);
    // Created when missing, so that a first run and saving with backups never fail for a folder.
    // The backups are copies of the user's pages, also of private ones: for the user alone,
    // whoever else shares the program's folder.
    QDir().mkpath(c.ConfigDir);
    for (const QString &sub : ConfigSubfolders()) {
        const QByteArray path = QFile::encodeName(c.ConfigDir + sub);
        // The mode is given at creation, so the folder is at no moment open to others. A folder
        // that already exists keeps its rights, because mkdir then fails and the result is not
        // looked at.
        if (sub == QLatin1String("backups"))
            ::mkdir(path.constData(), 0700);
        else
            QDir().mkpath(c.ConfigDir + sub);
    }
    // Comes after the folders, since the data files are copied into settings, projects, tags and
    // template, and a copy does not create its folder.
    c.Notice = WriteDefaultSettings(c.IniFileName, c.ConfigDir, programDir, systemDataDir);
    return c;
}

} // namespace orv
