#pragma once
// A file operation was asked for while no server is open. Its message is
// "Not connected to any server"; shown as text it reads
// "Bad state: Not connected to any server" (what()).
#include <QString>
#include <stdexcept>

class NotConnectedError : public std::logic_error
{
public:
    NotConnectedError() : std::logic_error("Bad state: Not connected to any server") {}
    static QString message() { return QStringLiteral("Not connected to any server"); }
};
