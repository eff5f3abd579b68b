// The editor component's exception base; every editor error derives from it.
#pragma once

#include <QString>
#include <stdexcept>

class ESyntaxEditor : public std::runtime_error {
public:
    explicit ESyntaxEditor(const QString &message)
        : std::runtime_error(message.toStdString()), FMessage(message) {}
    const QString &Message() const { return FMessage; }

private:
    QString FMessage;
};
