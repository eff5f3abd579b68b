// TSM_Base: the base of every scheme object, which copies itself through its own
// stream form.
#pragma once

#include <QIODevice>
#include <QString>

#include <memory>

class TSM_Base {
public:
    TSM_Base() = default;
    virtual ~TSM_Base() = default;

    // A new object of the same class carrying the same data.
    virtual std::unique_ptr<TSM_Base> Clone() const;
    // Copies the data of a scheme object of the same class; another class raises
    // ESyntaxEditor "Cannot assign a %s to %s".
    virtual void Assign(const TSM_Base &source);
    // The base writes and reads nothing.
    virtual void SaveToStream(QIODevice &stream) const;
    virtual void LoadFromStream(QIODevice &stream);

    virtual QString ClassName() const { return QStringLiteral("TSM_Base"); }

protected:
    // Value copies only for small scheme objects that allow them (a character
    // group); a scheme object is otherwise copied with Assign or Clone.
    TSM_Base(const TSM_Base &) = default;
    TSM_Base &operator=(const TSM_Base &) = default;

    // A fresh object of this object's own class, made by its own constructor.
    virtual std::unique_ptr<TSM_Base> NewInstance() const;
    // Writes the source into a memory stream and reads it back into this object.
    void CopyThroughStream(const TSM_Base &source);
};

// Clone with the object's own type.
template <class T>
std::unique_ptr<T> CloneOf(const T &object)
{
    return std::unique_ptr<T>(static_cast<T *>(object.Clone().release()));
}
