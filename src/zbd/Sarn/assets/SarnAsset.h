#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "edit/iMediaFileRepository.h"
#include "misc/Identified.h"
#include "outside/editing/EditLabel.h"
#include "outside/editing/FrameRate.h"
#include "outside/utility/JSON.h"
#include "zbd/Sarn/assets/SarnID.h"

#include <cstdint>
#include <vector>

// The server's records of its assets, as far as the server access reads them: ids, the
// parent of a subclip, the timecode range of a clip, the entries of a sequence. Built once
// from the record's JSON; shared, never copied.
namespace ZbSarn {

// A file kept by the server beside a record.
struct RemoteFileBlob
{
   enum eType
   {
      eNone = 0,
      eShared = 1, // the native edit file, under the file kind "shared"
      eAAF = 2,
      eXML = 3
   };
};

// The base of the records.
class Asset : public virtual iObject
{
public:
   // The record's own id, from idKey of element; the asset id from its "asset" block.
   Asset(const Zb::Ptr<JSON::Element>& element, const char* idKey, const Zb::Ptr<JSON::Element>& assetBlock);

   DatabaseID getDatabaseID() const { return id_; }
   DatabaseID getAssetID() const { return assetID_; }
   Zb::FrameRate getFrameRate() const { return frameRate_; }
   const Zb::Ptr<JSON::Element>& getJSON() const { return json_; }

protected:
   Zb::FrameRate frameRate_ = Zb::eFrameRateNone;
   DatabaseID id_;
   DatabaseID assetID_;
   Zb::Ptr<JSON::Element> json_;
};

class Clip : public Asset
{
public:
   explicit Clip(const Zb::Ptr<JSON::Element>& element);

   // "virtual_parent_clip_id" when present, else "parent_clip_id"; 1 or more for a subclip.
   DatabaseID getParentClipID() const { return parentClipID_; }
   // The range from "timecode_start" of "metadata".
   const EditLabel& getStartLabel() const { return startLabel_; }

private:
   DatabaseID parentClipID_;
   EditLabel startLabel_;
};

class SequenceBase : public Asset
{
public:
   SequenceBase(const Zb::Ptr<JSON::Element>& element);

   uint16_t getNumSegments() const { return uint16_t(entries_.size()); }
   DatabaseID getSegmentClipID(int index) const;
   DatabaseID getSegmentID(int index) const;
   Zb::Ptr<Clip> getSegmentClip(int index) const;
   // Attaches the clip when the index is in range and the clip is the entry's.
   void setSegmentClip(int index, const Zb::Ptr<Clip>& clip);
   int findSegmentWithID(int32_t entryID) const;

private:
   struct ClipReference
   {
      DatabaseID clipID;
      DatabaseID entryID;
      Zb::Ptr<Clip> clip;
   };
   bool inRange(int index) const { return index >= 0 && std::size_t(index) < entries_.size(); }

   std::vector<ClipReference> entries_;
};

class Sequence : public SequenceBase
{
public:
   explicit Sequence(const Zb::Ptr<JSON::Element>& element) : SequenceBase(element) {}
};

class Document : public Asset
{
public:
   explicit Document(const Zb::Ptr<JSON::Element>& element);
};

class Image : public Asset
{
public:
   explicit Image(const Zb::Ptr<JSON::Element>& element);
};

} // namespace ZbSarn
