#pragma once

// What the synchronisation's entry, folder and marker code shares.

#include "outside/editing/BinManager.h"
#include "outside/editing/ContainerModifier.h"
#include "outside/importexport/RepositorySyncer.h"
#include "outside/utility/Cookie.h"
#include "outside/utility/JSON.h"

namespace ZbSarn::Sync {

// Whether the cookie names a local item (not the null or invalid cookie).
inline bool isLocalCookie(const Cookie& cookie)
{
   return !cookie.isNull() && cookie.kind() != Cookie::eInvalid;
}

// Records now as the last synchronisation of the open project.
inline void stamp()
{
   RepositorySyncer::updateLastSyncTime();
}

// A notice's "value"; null without one.
inline Zb::Ptr<JSON::Element> valueOf(const Zb::Ptr<JSON::Element>& message)
{
   return message ? message->getChild("value") : Zb::Ptr<JSON::Element>();
}

inline LightweightString<char> keyOf(const Zb::Ptr<JSON::Element>& message)
{
   return message ? message->getString("key") : LightweightString<char>();
}

inline bool endsWith(const LightweightString<char>& text, const char* ending)
{
   const std::string whole(text.c_str(), text.size());
   const std::string end(ending);
   return whole.size() >= end.size() && whole.compare(whole.size() - end.size(), end.size(), end) == 0;
}

// An id member of a notice value: the number truncated toward zero; -1 when absent.
inline int32_t idOf(const Zb::Ptr<JSON::Element>& value, const char* name)
{
   return value && value->hasNum(name) ? int32_t(value->getInt(name, -1)) : -1;
}

} // namespace ZbSarn::Sync

namespace ZbSarn::Sync {

// Before a bin whose server folder went is destroyed: its items the server never knew
// (no "Sarn" external id) move to the project's root bin, so destroying it loses none.
void moveLocalOnlyItemsToRoot(const Cookie& bin);

} // namespace ZbSarn::Sync
