/*
 * Builds the repository's three own log attributes through one helper, make(). Each accessor keeps
 * its attribute in a function-local static, constructed on the first call, and returns a copy, so
 * callers cannot alter the shared one.
 */
#include "zbd/Melodrift/MelodriftAttributes.h"

namespace {

// Field type 65, flags 1, width 1.
LogAttribute make(const wchar_t* displayName, const char* key, int32_t type)
{
   return LogAttribute(UIString(displayName), key, 65, 1, 1, LogAttribute::eType(type));
}

} // namespace

namespace MelodriftAttributes {

LogAttribute composer()
{
   static const LogAttribute attribute = make(L"Composer", "composer", 1001);
   return attribute;
}

LogAttribute genres()
{
   static const LogAttribute attribute = make(L"Genres", "genres", 1002);
   return attribute;
}

LogAttribute duration()
{
   static const LogAttribute attribute = make(L"Duration", "len", 1003);
   return attribute;
}

} // namespace MelodriftAttributes
