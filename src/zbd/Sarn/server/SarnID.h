#pragma once

#include "OS/LightweightStringFwd.h"
#include "Zb/LightweightVector.h"
#include "misc/Identified.h"
#include "outside/utility/AttribValuePair.h"
#include "outside/utility/Cookie.h"

#include <cstdint>

// How the plug-in names server records: database ids, ids typed by asset kind, and the
// compound ids ("id=12|asset=40") stored as the "Sarn" external ids of local items.
namespace ZbSarn {

// The server's id of one record; -1 for none.
struct DatabaseID
{
   int32_t id_ = -1;
   DatabaseID() = default;
   DatabaseID(int32_t id) : id_(id) {}
   // Decimal text; anything else, a number beyond 32 bits included, gives -1.
   explicit DatabaseID(const LightweightString<wchar_t>& text);
   operator int32_t() const { return id_; }

   LightweightString<wchar_t> asWString() const;
   LightweightString<char> asString() const;
};

// An asset type (iMediaFileRepository::eRemoteAssetType) and a record id; ordered by type,
// then id (the stamp of Identified takes no part).
class TypedAssetID : public Identified
{
public:
   TypedAssetID() = default;
   TypedAssetID(int32_t type, DatabaseID id) : type_(type), id_(id) {}

   int32_t type() const { return type_; }
   DatabaseID dbID() const { return id_; }

   bool operator<(const TypedAssetID& other) const
   {
      return type_ != other.type_ ? type_ < other.type_ : id_.id_ < other.id_.id_;
   }
   bool operator==(const TypedAssetID& other) const { return type_ == other.type_ && id_.id_ == other.id_.id_; }

private:
   int32_t type_ = 0;
   DatabaseID id_;
};

// Compound ids: key=value components joined by '|', in the order given. Nothing is escaped,
// so generate refuses (empty text, a log line) any key or value that holds '=' or '|'.
namespace CompoundID {

// The provider name under which compound ids are stored in the external-id manager.
inline constexpr const wchar_t* kProvider = L"Sarn";

LightweightString<wchar_t> generate(const LightweightVector<Zb::AttribValuePair>& pairs);
LightweightString<wchar_t> generate(const Zb::AttribValuePair& pair);
LightweightString<wchar_t> generate(const LightweightString<wchar_t>& key, const LightweightString<wchar_t>& value);

LightweightVector<Zb::AttribValuePair> getComponents(const LightweightString<wchar_t>& id);
// The text after the first "key=" up to the next '|' or the end; empty when absent. The
// search is plain text: "id" also matches inside "fid=7".
LightweightString<wchar_t> getComponent(const LightweightString<wchar_t>& id, const LightweightString<wchar_t>& key);
// Whether the first occurrence of component in id is a whole component.
bool contains(const LightweightString<wchar_t>& id, const LightweightString<wchar_t>& component);
bool contains(const LightweightString<wchar_t>& id, const LightweightString<wchar_t>& key, DatabaseID recordID);
// The integer value of one component of the cookie's "Sarn" external id; -1 when the cookie
// is invalid, has no id, or the component is absent or not a number.
int32_t getSarnID(const Cookie& cookie, const wchar_t* key);

} // namespace CompoundID

} // namespace ZbSarn
