/*
 * Converts upload records to and from the JSON of the transfer interface, and formats times for
 * it. Writing leaves out optional values that are unset, and reading puts a default in place of
 * most optional keys that are absent. Only the file path and the resource type are required, and
 * reading stops at the first of them that fails.
 */
#include "zbd/Sarn/server/TransferData.h"

#include "outside/utility/StringConversion.h"
#include "outside/utility/UUIDText.h"

#include <ctime>

namespace Transfer {

namespace {

// Leaves value alone when the key is absent or holds something other than a boolean, so the caller
// must set the default beforehand.
void readBool(const Zb::Ptr<JSON::Element>& element, const char* key, bool& value)
{
   const Zb::Ptr<JSON::Element> child = element->getChild(key);
   if (child && child->getType() == JSON::Element::eBool)
      value = child->asBool();
}

// A required, non-empty text; error names the key otherwise.
bool readRequired(const Zb::Ptr<JSON::Element>& element, const char* key, LightweightString<wchar_t>& value,
                  LightweightString<wchar_t>& error)
{
   const LightweightString<wchar_t> name = fromUTF8(LightweightString<char>(key));
   // A value of another type, such as a number, is reported as not specified, just like an absent
   // key.
   if (!element->hasString(key)) {
      error = LightweightString<wchar_t>(L"'") + name + L"' was not specified";
      return false;
   }
   value = element->getWString(key);
   if (value.empty()) {
      error = LightweightString<wchar_t>(L"'") + name + L"' was empty";
      return false;
   }
   return true;
}

} // namespace

bool UploadData::toJSON(JSON::Builder& builder) const
{
   builder.add("mediaspace", mediaSpace_);
   builder.add("file_path", filePath_);
   builder.add("fail_if_exists", failIfExists_);
   builder.add("scan", scan_);
   builder.add("update_pmr", updatePMR_);
   builder.add("resource_type", resourceType_);
   if (!user_.empty())
      builder.add("user", user_);
   builder.add("file_size_bytes", fileSize_);
   if (Zb::isValid(transfer_))
      builder.add("transfer", Zb::UUIDToWString(transfer_));
   if (Zb::isValid(group_))
      builder.add("group", Zb::UUIDToWString(group_));
   if (!groupName_.empty())
      builder.add("group_name", groupName_);
   if (!protocol_.empty())
      builder.add("protocol", protocol_);
   if (!scanMetaData_.isNull()) {
      builder.startChild("scan_meta_data");
      scanMetaData_.toJSON(builder);
      builder.endChild();
   }
   return true;
}

bool UploadData::fromJSON(const Zb::Ptr<JSON::Element>& element, LightweightString<wchar_t>& error)
{
   if (!element) {
      error = L"'file_path' was not specified";
      return false;
   }
   mediaSpace_ = element->getWString("mediaspace");
   if (!readRequired(element, "file_path", filePath_, error) || !readRequired(element, "resource_type", resourceType_, error))
      return false;
   // Defaults come first because readBool writes only what it finds; without them a record read a
   // second time would keep the flags of the earlier reply.
   failIfExists_ = false;
   scan_ = true;
   updatePMR_ = true;
   readBool(element, "fail_if_exists", failIfExists_);
   readBool(element, "scan", scan_);
   readBool(element, "update_pmr", updatePMR_);
   user_ = element->getWString("user");
   fileSize_ = element->hasNum("file_size_bytes") ? element->getInt("file_size_bytes") : 0;
   // Cleared first so that ids from an earlier read do not survive a reply without these keys.
   transfer_ = Zb::UUID();
   group_ = Zb::UUID();
   if (element->hasString("transfer"))
      Zb::UUIDFromString(element->getWString("transfer"), transfer_);
   if (element->hasString("group"))
      Zb::UUIDFromString(element->getWString("group"), group_);
   groupName_ = element->getWString("group_name");
   if (element->has("scan_meta_data"))
      scanMetaData_.fromJSON(element->getChild("scan_meta_data"));
   return true;
}

LightweightString<wchar_t> toISODateTime(const tm& time)
{
   char text[64];
   // No time zone conversion happens here and the Z is plain text, so the caller must pass a time
   // already in UTC. A four-digit year gives 20 characters, as in 2024-03-05T07:08:09Z, well
   // within the buffer.
   const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &time);
   return fromUTF8(LightweightString<char>(text, unsigned(n)));
}

bool isoDateTimeFromString(const LightweightString<wchar_t>&, tm&)
{
   return false;
}

} // namespace Transfer
