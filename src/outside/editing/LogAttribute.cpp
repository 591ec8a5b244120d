#include "outside/editing/LogAttribute.h"

LogAttribute::LogAttribute(eType type)
   : type_(type)
{
}

LogAttribute::LogAttribute(eType type, const UIString& displayName, const LightweightString<char>& internalName)
   : type_(type), displayName_(displayName), internalName_(internalName)
{
}
