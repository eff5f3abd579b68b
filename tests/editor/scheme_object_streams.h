// Test helpers: a scheme object's stream form as bytes, and loading it back.
#pragma once

#include "editor/scheme/scheme_base.h"

#include <QBuffer>
#include <QByteArray>

inline QByteArray streamOf(const TSM_Base &object)
{
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    object.SaveToStream(out);
    return bytes;
}

inline void loadInto(TSM_Base &object, QByteArray bytes)
{
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    object.LoadFromStream(in);
}
