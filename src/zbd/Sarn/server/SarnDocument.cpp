/*
 * Builds a document record from JSON whose outer element holds the name, status and media
 * locations, and whose "file" block holds the ids, date and size. The base constructor gets that
 * inner block, since it looks for "asset" directly inside what it is given. The record's id and
 * asset id together make its persistent text.
 */
#include "zbd/Sarn/server/SarnDocument.h"

#include "zbd/Sarn/server/SarnConversions.h"

namespace ZbSarn {

namespace {

Zb::Ptr<JSON::Element> fileBlockOf(const Zb::Ptr<JSON::Element>& element)
{
   return element ? element->getChild("file") : Zb::Ptr<JSON::Element>();
}

} // namespace

Document::Document(const Zb::Ptr<JSON::Element>& element) : Asset(fileBlockOf(element))
{
   if (!element)
      return;
   const Zb::Ptr<JSON::Element> file = fileBlockOf(element);
   name_ = element->getWString("display_name");
   const LightweightString<wchar_t> fileType = element->getWString("display_filetype");
   if (!fileType.empty())
      name_ = name_ + L'.' + fileType;
   mediaFiles_.push_back(getMediaFile(element));
   setStatus(element->getString("status_text"));
   // Without the block the id stays 0; a block that lacks "file_id" makes it -1.
   if (!file)
      return;
   created_ = Conversions::parseSarnDateString(file->getString("created"));
   id_ = numberOr(file, "file_id", -1);
   // Read as a double because numberOr would cut the size to 32 bits.
   fileSize_ = file->hasNum("filesize") ? uint64_t(file->getDouble("filesize")) : ~uint64_t(0);
}

LightweightString<wchar_t> Document::makePersistableID() const
{
   // The casts make an absent id of -1 print as 4294967295 rather than "-1".
   return makePersistableID(unsigned(id_.id_), unsigned(assetID_.id_));
}

LightweightString<wchar_t> Document::makePersistableID(unsigned int id, unsigned int asset)
{
   return makeIdAssetID(id, asset);
}

} // namespace ZbSarn
