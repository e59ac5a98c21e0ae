#pragma once
// Builds the 80-character object descriptor of one "[object]" section of a
// layout source, so that the stored descriptors are valid by construction.
#include <QString>

#include "resources/mktables/textsource.h"

namespace pv::mktables {

struct BuiltObject
{
    QString descriptor; // 80 characters
    QString slotText;   // text, rich text or picture file name; empty for N and S
    int x = 0, y = 0, w = 0, h = 0;
};

// The 51-character font description string in point-size form:
// "!" + size in 4 + weight in 3 + italic + underline + face in 32 + RRRGGGBBB.
QString fontString(int points, int weight, bool italic, bool underline, const QString &face,
                   int red, int green, int blue);

// False with a message when a key is missing or a value is out of range.
bool buildObject(const Section &section, BuiltObject &out, QString &error);

} // namespace pv::mktables
