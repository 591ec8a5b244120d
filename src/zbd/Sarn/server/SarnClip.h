/*
 * Keeps what a server's JSON record says of a clip or subclip as plain values behind const
 * getters. The constructor takes the record, and the private helpers work on its tracks. No public
 * method declared here changes a clip once it is built.
 */
#pragma once

#include "OS/LightweightString.h"
#include "outside/editing/EditLabel.h"
#include "zbd/Sarn/server/SarnItemBase.h"

#include <vector>

namespace ZbSarn {

// A clip or subclip record of the server.
class Clip : public Asset, public RemoteMediaFileHolder
{
public:
   explicit Clip(const Zb::Ptr<JSON::Element>& element);

   // "id", "capture", "asset", "md", signed.
   LightweightString<wchar_t> makePersistableID() const override;
   // Needs no Clip, so an ID can be made from its parts alone. All four parameters have one type:
   // the compiler will not notice two that are swapped.
   static LightweightString<wchar_t> makePersistableID(const LightweightString<wchar_t>& id,
                                                       const LightweightString<wchar_t>& capture,
                                                       const LightweightString<wchar_t>& asset,
                                                       const LightweightString<wchar_t>& md);
   LightweightString<wchar_t> getThumbnailPath() const override;

   // Seconds of the start label's first frame.
   double getStartTime() const;
   // The exact opposite of isPlaceholder(), as both read placeholder_; a clip counts as captured
   // unless that flag has been set.
   bool isCaptured() const { return !placeholder_; }
   bool isPlaceholder() const { return placeholder_; }
   bool isVirtualSubclip() const { return isVirtualSubclip_; }
   bool isRecording() const { return isRecording_; }
   bool hasIndexFile() const { return hasIndexFile_; }
   bool proxyHasIndexFile() const { return proxyHasIndexFile_; }

   // "virtual_parent_clip_id" when present, else "parent_clip_id"; 1 or more for a subclip.
   DatabaseID getParentClipID() const { return parentClipID_; }
   DatabaseID getCaptureID() const { return captureID_; }
   DatabaseID getMetadataID() const { return metadataID_; }
   // A reference into this clip, as with the getters below: copy the value if it must outlive the
   // clip.
   const EditLabel& getStartLabel() const { return startEndLabel_; }
   const EditLabel& getInOutLabel() const { return inOutLabel_; }
   const LightweightString<wchar_t>& getMediaFileName() const { return mediaFileName_; }
   const LightweightString<wchar_t>& getOwner() const { return owner_; }

private:
   void setVideoFormat(const Zb::Ptr<JSON::Element>& track);
   // Returns nothing in spite of its name, so callers must read the outcome from the clip.
   void getIsPlaceholder(const Zb::Ptr<JSON::Element>& track);
   void getMediaFilesFromJSON(const JSON::Element::Children& tracks);

   LightweightString<wchar_t> mediaFileName_;
   LightweightString<wchar_t> thumbnailPath_;
   // The flags start as false because a bool without an initialiser would hold an undefined value
   // wherever the record gave none.
   bool hasIndexFile_ = false;
   bool proxyHasIndexFile_ = false;
   bool isRecording_ = false;
   DatabaseID captureID_;
   DatabaseID metadataID_;
   EditLabel startEndLabel_;
   EditLabel inOutLabel_;
   bool placeholder_ = false;
   DatabaseID parentClipID_;
   bool isVirtualSubclip_ = false;
   LightweightString<wchar_t> owner_;
};

} // namespace ZbSarn
