#pragma once

#include "outside/editing/LogAttribute.h"

// The log attributes the Melodrift repository shows and fills: the editing engine's
// standard ones by type number, and three of its own, each built once and handed out as
// copies.
namespace MelodriftAttributes {

enum eStandardType : int32_t
{
   eTitle = 1,
   eArtist = 6,
   eDescription = 7,
   eExternalID = 23,
   ePrice = 59
};

LogAttribute composer(); // "Composer", key "composer", type 1001
LogAttribute genres();   // "Genres", key "genres", type 1002
LogAttribute duration(); // "Duration", key "len", type 1003

// The standard attribute of type.
inline LogAttribute standard(eStandardType type)
{
   return LogAttribute(LogAttribute::eType(type));
}

} // namespace MelodriftAttributes
