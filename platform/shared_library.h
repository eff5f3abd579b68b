// A shared library opened for one call and closed again.
#pragma once

#include <QString>

namespace orv {

// Opened with RTLD_NOW | RTLD_NODELETE, so that code which used Qt stays mapped
// after the close and nothing of it can crash the program later.
class TSharedLibrary {
public:
    TSharedLibrary() = default;
    ~TSharedLibrary() { Close(); }
    TSharedLibrary(const TSharedLibrary &) = delete;
    TSharedLibrary &operator=(const TSharedLibrary &) = delete;

    // False with ErrorText() set when the file cannot be loaded.
    bool Open(const QString &fileName);
    // Null with ErrorText() set when the library has no such symbol.
    void *Symbol(const QString &name);
    void Close();
    bool IsOpen() const { return FHandle != nullptr; }
    QString ErrorText() const { return FError; }

private:
    void *FHandle = nullptr;
    QString FError;
};

} // namespace orv
