#pragma once

#include "OS/LightweightString.h"
#include "OS/UUID.h"
#include "outside/utility/JSON.h"
#include "zbd/Sarn/server/ScanAssetMetaData.h"

#include <cstdint>
#include <ctime>

// Records of the server's transfer interface.
namespace Transfer {

// One file of an upload job: sent one per file with the request, read back one per file
// from the reply.
class UploadData
{
public:
   UploadData() = default;

   // Adds the record's keys to the object the caller has opened.
   bool toJSON(JSON::Builder& builder) const;
   // False with error set when "file_path" or "resource_type" is missing or empty; the
   // fields read before the failure stay set.
   bool fromJSON(const Zb::Ptr<JSON::Element>& element, LightweightString<wchar_t>& error);

   LightweightString<wchar_t> mediaSpace_;
   LightweightString<wchar_t> filePath_;
   LightweightString<wchar_t> user_;
   int64_t fileSize_ = 0;
   Zb::UUID transfer_;
   Zb::UUID group_;
   LightweightString<wchar_t> groupName_;
   bool failIfExists_ = false;
   LightweightString<wchar_t> resourceType_ = L"asset";
   bool scan_ = true;
   bool updatePMR_ = false;
   LightweightString<wchar_t> protocol_;
   ScanAssetMetaData scanMetaData_;
};

// "%Y-%m-%dT%H:%M:%SZ".
LightweightString<wchar_t> toISODateTime(const tm& time);
// Not supported: always false, time untouched.
bool isoDateTimeFromString(const LightweightString<wchar_t>& text, tm& time);

} // namespace Transfer
