#include "outside/editing/LogAttribute.h"

LogAttribute::LogAttribute(eType type)
   : type_(type)
{
}

LogAttribute::LogAttribute(eType type, const UIString& displayName, const LightweightString<char>& internalName)
   : type_(type), displayName_(displayName), internalName_(internalName)
{
}

LogAttribute::LogAttribute(const UIString& displayName, const LightweightString<char>& internalName, int32_t fieldType,
                           uint32_t flags, int32_t width, eType type)
   : type_(type), displayName_(displayName), internalName_(internalName), fieldType_(fieldType), flags_(flags),
     width_(width)
{
}
