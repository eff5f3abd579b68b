// A shared library opened for one call and closed again.
#include "platform/shared_library.h"

#include <QFile>

#include <dlfcn.h>

namespace orv {

namespace {

QString lastDlError()
{
    const char *e = dlerror();
    return e ? QString::fromLocal8Bit(e) : QString();
}

} // namespace

bool TSharedLibrary::Open(const QString &fileName)
{
    // One object holds one library at a time, so opening a second releases the first, even if the
    // new one then fails to load.
    Close();
    FError.clear();
    // A NUL inside the name would end the C string early and load a different file.
    if (fileName.isEmpty() || fileName.contains(QChar(0))) {
        FError = QStringLiteral("No library file named");
        return false;
    }
    dlerror();
    FHandle = dlopen(QFile::encodeName(fileName).constData(), RTLD_NOW | RTLD_NODELETE);
    if (!FHandle)
        FError = lastDlError();
    return FHandle != nullptr;
}

void *TSharedLibrary::Symbol(const QString &name)
{
    FError.clear();
    if (!FHandle || name.isEmpty() || name.contains(QChar(0))) {
        FError = QStringLiteral("No such symbol");
        return nullptr;
    }
    // Drops any older pending error, so the text read after a failure belongs to this lookup.
    dlerror();
    void *symbol = dlsym(FHandle, name.toUtf8().constData());
    if (!symbol)
        FError = lastDlError();
    return symbol;
}

void TSharedLibrary::Close()
{
    if (FHandle)
        dlclose(FHandle);
    // Clearing the handle makes a repeated Close, or the destructor after it, do nothing.
    FHandle = nullptr;
}

} // namespace orv
