// Stand-ins of the settings module for the window's tests; ORV_SETTINGS_MODE picks
// what the dialog "did": 1 changed the file it was given, 2 switched to another
// file, 3 has no entry point, 4 gave an empty name, 5 a name in a missing folder.
#include "platform/general_settings.h"
#include "platform/ini_file.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Appends a section, as the real dialog's writes would show.
[[maybe_unused]] void append(const std::string &file, const char *text)
{
    if (FILE *f = std::fopen(file.c_str(), "a")) {
        std::fputs(text, f);
        std::fclose(f);
    }
}

[[maybe_unused]] void setName(char *iniName, int size, const std::string &name)
{
    std::snprintf(iniName, size_t(size), "%s", name.c_str());
}

} // namespace

#if ORV_SETTINGS_MODE == 3
extern "C" ORV_SETTINGS_EXPORT void SomethingElse(void *, int *result, char *, int)
{
    *result = 1;
}
#else
void GeneralSettings(void *parent, int *result, char *iniName, int iniNameSize)
{
    // The caller's window and a name it can take back in the buffer it gave.
    if (!parent || *result != 0 || iniName[0] != '/' || iniNameSize < 256)
        return;
    const std::string name(iniName);
    const std::string folder = name.substr(0, name.rfind('/'));
#if ORV_SETTINGS_MODE == 1
    orv::TIniFile(QString::fromStdString(name)).WriteInteger(QStringLiteral("panel0"), QStringLiteral("num"), 2);
    *result = 1;
#elif ORV_SETTINGS_MODE == 2
    append(folder + "/other.ini", "[panel0]\nnum=1\nid0=3\n");
    setName(iniName, iniNameSize, folder + "/other.ini");
#elif ORV_SETTINGS_MODE == 4
    setName(iniName, iniNameSize, "");
    *result = 1;
#elif ORV_SETTINGS_MODE == 5
    setName(iniName, iniNameSize, folder + "/no such folder/x.ini");
#endif
}
#endif
