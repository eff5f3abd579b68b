// TSM_Base: the base of every scheme object.
#include "editor/scheme/scheme_base.h"

#include "editor/scheme/scheme_strings.h"
#include "editor/text/syntax_editor_error.h"
#include "platform/delphi_format.h"

#include <QBuffer>
#include <QByteArray>

#include <typeinfo>

// Copies scheme objects by writing the source into a memory buffer and reading it back through the
// virtual stream methods, so a subclass that overrides NewInstance, SaveToStream and
// LoadFromStream gets Clone and Assign with no more code. Whatever the stream form leaves out is
// not copied.
std::unique_ptr<TSM_Base> TSM_Base::NewInstance() const
{
    return std::make_unique<TSM_Base>();
}

std::unique_ptr<TSM_Base> TSM_Base::Clone() const
{
    std::unique_ptr<TSM_Base> copy = NewInstance();
    // No class check runs here, so NewInstance must return this object's own class.
    copy->CopyThroughStream(*this);
    return copy;
}

void TSM_Base::Assign(const TSM_Base &source)
{
    // Another class's stream form would be read as this one's and yield garbage.
    if (typeid(source) != typeid(*this))
        throw ESyntaxEditor(orv::Format(QString::fromUtf8(SCannotAssignScheme),
                                        {source.ClassName(), ClassName()}));
    CopyThroughStream(source);
}

void TSM_Base::CopyThroughStream(const TSM_Base &source)
{
    QByteArray bytes;
    {
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        source.SaveToStream(out);
    }
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    LoadFromStream(in);
}

void TSM_Base::SaveToStream(QIODevice &) const {}

void TSM_Base::LoadFromStream(QIODevice &) {}
