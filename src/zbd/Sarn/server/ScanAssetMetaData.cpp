/*
 * Carries the metadata to and from JSON: writing leaves out empty texts and ids not above 0, and
 * reading starts from the defaults, so that an absent key keeps its unset value. The "custom"
 * marker is written but not read back.
 */
#include "zbd/Sarn/server/ScanAssetMetaData.h"

#include "outside/utility/UUIDText.h"

namespace {

void addText(JSON::Builder& builder, const char* key, const LightweightString<wchar_t>& text)
{
   if (!text.empty())
      builder.add(key, text);
}

// Leaves uuid as it was when the key is absent or not a string.
void readUUID(const Zb::Ptr<JSON::Element>& element, const char* key, Zb::UUID& uuid)
{
   if (element->hasString(key))
      Zb::UUIDFromString(element->getWString(key), uuid);
}

} // namespace

// An id of 0 makes the record non-null although toJSON writes no id for it: the unset value is -1.
bool ScanAssetMetaData::isNull() const
{
   return clipName_.empty() && scene_.empty() && project_.empty() && take_.empty() && tape_.empty() && comment_.empty() &&
          projectID_ == -1 && projectFolderID_ == -1 && !Zb::isValid(assetUUID_) && !Zb::isValid(assetAssociationUUID_);
}

void ScanAssetMetaData::clear()
{
   *this = ScanAssetMetaData();
}

bool ScanAssetMetaData::toJSON(JSON::Builder& builder) const
{
   addText(builder, "clip_name", clipName_);
   addText(builder, "comment", comment_);
   addText(builder, "scene", scene_);
   addText(builder, "take", take_);
   addText(builder, "tape", tape_);
   addText(builder, "project", project_);
   if (projectID_ > 0)
      builder.add("project_id", projectID_);
   if (projectFolderID_ > 0)
      builder.add("project_folder_id", projectFolderID_);
   addText(builder, "asset_uuid", Zb::UUIDToWString(assetUUID_));
   addText(builder, "asset_association_uuid", Zb::UUIDToWString(assetAssociationUUID_));
   builder.startChild("custom");
   builder.add("sarn-fable-export", true);
   builder.endChild();
   return true;
}

bool ScanAssetMetaData::fromJSON(const Zb::Ptr<JSON::Element>& element)
{
   // Clearing first keeps values of an earlier read from surviving where the element lacks a key;
   // a null element thus gives the cleared record and still counts as success.
   clear();
   if (!element)
      return true;
   clipName_ = element->getWString("clip_name");
   comment_ = element->getWString("comments");
   scene_ = element->getWString("scene");
   take_ = element->getWString("take");
   tape_ = element->getWString("tape");
   project_ = element->getWString("project");
   if (element->hasNum("project_id"))
      projectID_ = int32_t(element->getInt("project_id"));
   if (element->hasNum("project_folder_id"))
      projectFolderID_ = int32_t(element->getInt("project_folder_id"));
   readUUID(element, "asset_uuid", assetUUID_);
   readUUID(element, "asset_association_uuid", assetAssociationUUID_);
   return true;
}
