#pragma once

#include "OS/LightweightString.h"
#include "zbd/Sarn/server/SarnAsset.h"

#include <cstdint>

namespace ZbSarn {

// A search as the repository asks it: the JSON body (empty for a free-text search), the
// URL options (without '?') and the key, the two joined; requests compare by key.
class CachedSearchRequest
{
public:
   CachedSearchRequest(const LightweightString<wchar_t>& body, const LightweightString<wchar_t>& options)
      : body_(body), options_(options), key_(body + options)
   {
   }
   const LightweightString<wchar_t>& body() const { return body_; }
   const LightweightString<wchar_t>& options() const { return options_; }
   const LightweightString<wchar_t>& key() const { return key_; }
   bool operator<(const CachedSearchRequest& other) const { return key_ < other.key_; }

private:
   LightweightString<wchar_t> body_;
   LightweightString<wchar_t> options_;
   LightweightString<wchar_t> key_;
};

// A result set the server keeps: its cache id (empty: none) and its result count (-1 when
// the server did not say).
struct CachedSearch
{
   LightweightString<wchar_t> cacheID_;
   int32_t count_ = 0;
};

// One hit: the typed id and, for a clip, the position of the hit in seconds.
class SearchResult : public TypedAssetID
{
public:
   SearchResult(const TypedAssetID& id, double time) : TypedAssetID(id.type(), id.dbID()), time_(time) {}
   double time_ = 0;
};

// One segment of a simplified sequence edit, as its server entry is written: the clip's
// name and server id, and its source range as server timecodes.
struct SequenceSegment
{
   LightweightString<wchar_t> name_;
   LightweightString<wchar_t> clipID_; // empty: the segment is skipped
   LightweightString<wchar_t> start_;
   LightweightString<wchar_t> end_;
};

} // namespace ZbSarn
