#pragma once

#include "OS/LightweightString.h"
#include "zbd/Sarn/server/SarnItemBase.h"

namespace ZbSarn {

// An image record of the server.
class Image : public Asset, public RemoteMediaFileHolder
{
public:
   explicit Image(const Zb::Ptr<JSON::Element>& element);

   // "id", "asset", signed.
   LightweightString<wchar_t> makePersistableID() const override;
   LightweightString<wchar_t> getThumbnailPath() const override;

   // -1 each when absent.
   int32_t getWidth() const { return width_; }
   int32_t getHeight() const { return height_; }

private:
   LightweightString<wchar_t> thumbnailPath_;
   int32_t width_ = -1;
   int32_t height_ = -1;
};

} // namespace ZbSarn
