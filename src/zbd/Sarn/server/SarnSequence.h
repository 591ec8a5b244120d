#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "outside/editing/EditLabel.h"
#include "zbd/Sarn/server/SarnClip.h"

#include <utility>
#include <vector>

namespace ZbSarn {

// A sequence record: its entries (segments), each covering frames [start, end) and tied to
// a clip record once the REST client attaches it.
class SequenceBase : public Asset
{
public:
   explicit SequenceBase(const Zb::Ptr<JSON::Element>& element);

   // "id", "asset", unsigned (an id of -1 is written 4294967295).
   LightweightString<wchar_t> makePersistableID() const override;
   static LightweightString<wchar_t> makePersistableID(unsigned int id, unsigned int asset);
   LightweightString<wchar_t> getThumbnailPath() const override { return thumbnailURL_; }

   uint16_t getNumSegments() const { return uint16_t(entries_.size()); }
   DatabaseID getSegmentClipID(int index) const;
   DatabaseID getSegmentID(int index) const;
   Zb::Ptr<Clip> getSegmentClip(int index) const;
   // The entry's range in its clip, in seconds, ordered; (-1, -1) out of range, without a
   // sequence rate or without an attached clip.
   std::pair<double, double> getSegmentClipRegion(int index) const;
   // Index of the first entry with that entry id among the first 65535; -1 when none.
   int findSegmentWithID(int32_t entryID) const;
   // Attaches the clip when the index is in range and the clip is the entry's.
   void setSegmentClip(int index, const Zb::Ptr<Clip>& clip);

   struct ClipReference
   {
      DatabaseID clipID;
      DatabaseID entryID;
      int32_t start = 0;
      int32_t end = 0;
      Zb::Ptr<Clip> clip;
   };
   const std::vector<ClipReference>& getEntries() const { return entries_; }

private:
   bool inRange(int index) const { return index >= 0 && index < int(getNumSegments()); }

   std::vector<ClipReference> entries_;
   LightweightString<wchar_t> thumbnailURL_;
};

class Sequence : public SequenceBase
{
public:
   explicit Sequence(const Zb::Ptr<JSON::Element>& element);

   const LightweightString<wchar_t>& getProxyPath() const { return proxyPath_; }
   // Once the server's proxy is dropped.
   void clearProxyPath() { proxyPath_ = LightweightString<wchar_t>(); }
   const LightweightString<wchar_t>& getOwnerName() const { return ownerName_; }
   const EditLabel& getStartLabel() const { return startEndLabel_; }

private:
   LightweightString<wchar_t> proxyPath_;
   LightweightString<wchar_t> ownerName_;
   EditLabel startEndLabel_;
};

} // namespace ZbSarn
