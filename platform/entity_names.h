// The named entities of the Latin-1 characters 161 to 255, shared by the entity
// editing of the documents and the special-character conversion.
#pragma once

#include <QString>
#include <QStringView>

#include <array>

namespace orv {

constexpr int FirstEntityChar = 161;
constexpr int LastEntityChar = 255;

// "&iexcl" to "&yuml": each entity with its "&" and without its ";", in character order.
const std::array<const char *, LastEntityChar - FirstEntityChar + 1> &SpecialCharEntities();

// The entity of a character from 161 to 255 ("&eacute" for 233); empty for any other.
QString EntityOfChar(char16_t c);
// The character of an entity given with its "&" and without its ";", matched in
// exact letter case ("&Eacute" 201, "&eacute" 233); 0 when it is none of the table.
char16_t CharOfEntity(QStringView entity);

} // namespace orv
