#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/ZbExport.h"
#include "outside/utility/Cookie.h"

#include <utility>
#include <vector>

// The external ids of the current project's items: for each provider (a media repository,
// named by its id), the id that the provider knows a local item by. Kept in the file
// "ExternalIDs.json" of the project's folder (Zb::CurrentProject), read when the project
// changes and written on every change (under a ProjDbModificationCoalescer of the changing
// thread, once at its end, or when the project changes before). Safe from any thread.
class EDITING_API ExtIDMgr
{
public:
   // The id under which provider knows cookie; empty when none.
   static LightweightString<wchar_t> getAssociatedID(const Cookie& cookie, const LightweightString<wchar_t>& provider);
   // The local item that provider knows by id; the null cookie when none.
   static Cookie getAssociatedCookie(const LightweightString<wchar_t>& provider, const LightweightString<wchar_t>& id);
   // Associates cookie with id under provider, replacing the cookie's earlier id there and
   // any other cookie's claim on the same id; an empty id removes the association. False
   // when the association cannot be stored.
   static bool associate(const Cookie& cookie, const LightweightString<wchar_t>& provider,
                         const LightweightString<wchar_t>& id);

   // A number that changes whenever the ids of the current project may have changed (an
   // association made or removed, another project's ids read): indexes compare it.
   static uint64_t getRevision();
   // The external-id text of an id of provider: the provider's prefix, then the id.
   static LightweightString<wchar_t> makeProviderPrefix(const LightweightString<wchar_t>& provider);
   static LightweightString<wchar_t> makeExtID(const LightweightString<wchar_t>& provider, const LightweightString<wchar_t>& id);
   // Forgets every id of cookie, under every provider.
   static void removeItem(const Cookie& cookie);

   // Every item provider knows, with its id, in cookie order.
   static std::vector<std::pair<Cookie, LightweightString<wchar_t>>> getAssociations(const LightweightString<wchar_t>& provider);

private:
   ExtIDMgr() = default;
};
