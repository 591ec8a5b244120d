#pragma once

#include "OS/LightweightString.h"
#include "zbd/Sarn/server/SarnItemBase.h"

namespace ZbSarn {

// A file (document) record; its "asset" block lies inside its "file" block.
class Document : public Asset, public RemoteMediaFileHolder
{
public:
   explicit Document(const Zb::Ptr<JSON::Element>& element);

   LightweightString<wchar_t> getComment() const { return getLogAttribute(7); }
   // "id", "asset", unsigned.
   LightweightString<wchar_t> makePersistableID() const override;
   static LightweightString<wchar_t> makePersistableID(unsigned int id, unsigned int asset);
   // Documents have no server thumbnail.
   LightweightString<wchar_t> getThumbnailPath() const override { return LightweightString<wchar_t>(); }

   // All bits set when the "file" block has no "filesize"; 0 without the block.
   uint64_t getFileSize() const { return fileSize_; }

private:
   uint64_t fileSize_ = 0;
};

} // namespace ZbSarn
