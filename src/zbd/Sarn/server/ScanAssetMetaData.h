#pragma once

#include "OS/LightweightString.h"
#include "OS/UUID.h"
#include "outside/utility/JSON.h"

#include <cstdint>

// The metadata that travels with a scan request and inside an upload record. Written with
// "comment", read from "comments" (the server's two spellings).
class ScanAssetMetaData
{
public:
   ScanAssetMetaData() = default;

   // True when every text is empty, both ids are -1 and both UUIDs are null.
   bool isNull() const;
   void clear();
   // Adds the set fields to the caller's open object, then "custom": {"sarn-fable-export": true}.
   bool toJSON(JSON::Builder& builder) const;
   bool fromJSON(const Zb::Ptr<JSON::Element>& element);

   LightweightString<wchar_t> clipName_;
   LightweightString<wchar_t> scene_;
   LightweightString<wchar_t> project_;
   LightweightString<wchar_t> take_;
   LightweightString<wchar_t> tape_;
   LightweightString<wchar_t> comment_;
   Zb::UUID assetUUID_;
   Zb::UUID assetAssociationUUID_;
   int32_t projectID_ = -1;
   int32_t projectFolderID_ = -1;
};
