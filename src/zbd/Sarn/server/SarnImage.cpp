/*
 * Builds an image record from its JSON and gives its persistent id and thumbnail URL. The base
 * constructor reads the "asset" block first; the constructor here then adds the image's own
 * fields, its media file and the attributes made from them.
 */
#include "zbd/Sarn/server/SarnImage.h"

#include "outside/utility/URIBuilder.h"
#include "zbd/Sarn/server/SarnServer.h"

namespace ZbSarn {

Image::Image(const Zb::Ptr<JSON::Element>& element) : Asset(element)
{
   // Set before the null check: numberOr accepts a null element, so the id becomes -1 instead of
   // keeping the base's 0.
   id_ = numberOr(element, "image_id", -1);
   if (!element)
      return;
   if (const Zb::Ptr<JSON::Element> asset = element->getChild("asset"))
      thumbnailPath_ = asset->getWString("thumbnail_path");
   width_ = numberOr(element, "width", -1);
   height_ = numberOr(element, "height", -1);
   name_ = element->getWString("display_name");
   // The base constructor has already read this date from the "asset" block; it is all zero when
   // there was none.
   created_ = lastModified_;
   if (const Zb::Ptr<JSON::Element> file = element->getChild("file"))
      mediaFiles_.push_back(getMediaFile(file));
   frameRate_ = Zb::FrameRate(3); // 25 frames per second, as images are shown
   numVideoTracks_ = 1;
   proxyHeight_ = 0;
   // Must follow the push_back above, as the text is made from mediaFiles_; without a file it is
   // empty and adds no attribute.
   addLogAttribute(56, getMediaFilesAsString());
   setStatus(element->getString("status_text"));
}

LightweightString<wchar_t> Image::makePersistableID() const
{
   return makeIdAssetID(id_.id_, assetID_.id_);
}

LightweightString<wchar_t> Image::getThumbnailPath() const
{
   return URIBuilder::join(Server::getEndPoint(eStoredFiles), thumbnailPath_);
}

} // namespace ZbSarn
