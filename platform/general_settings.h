// The entry point of the general settings module libSETTINGS.so, shared by the
// program that calls it and the module that implements it.
#pragma once

// The module exports this one name; everything else in it stays hidden.
#define ORV_SETTINGS_EXPORT __attribute__((visibility("default")))

extern "C" {

// Shows the settings dialog over parent (a QWidget *, may be null). result
// starts at 0 and becomes 1 when settings changed. iniName holds the settings
// file's name as NUL-terminated UTF-8 in a buffer of iniNameSize bytes; the
// module may write another name there, NUL-terminated within the buffer.
ORV_SETTINGS_EXPORT void GeneralSettings(void *parent, int *result, char *iniName, int iniNameSize);

typedef void (*TGeneralSettingsProc)(void *parent, int *result, char *iniName, int iniNameSize);
}

// Room for a settings file name, the NUL included.
inline constexpr int kSettingsNameBufferSize = 4096;
