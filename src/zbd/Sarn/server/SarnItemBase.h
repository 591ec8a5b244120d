#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "edit/MountPointInfo.h"
#include "outside/editing/FrameRate.h"
#include "outside/editing/LogAttribute.h"
#include "outside/editing/LogAttributeMap.h"
#include "outside/utility/JSON.h"
#include "outside/utility/StringConversion.h"
#include "outside/utility/UUIDText.h"
#include "zbd/Sarn/server/RemoteMediaFile.h"
#include "zbd/Sarn/server/SarnID.h"

#include <cstdint>
#include <ctime>
#include <set>
#include <vector>

// The base of the server's asset records: what every record has (ids, the "asset" block,
// name, rate, tracks, metadata, stored edit files) and the media files of those that have
// them. A record is built once from its JSON and then shared read-only through Zb::Ptr;
// only the owning task changes it (setSegmentClip, removeRemoteBlob).
namespace ZbSarn {

// A number of the record's JSON truncated toward zero; absent when the key holds no number.
inline int32_t numberOr(const Zb::Ptr<JSON::Element>& element, const char* key, int32_t absent)
{
   return element && element->hasNum(key) ? int32_t(element->getInt(key, absent)) : absent;
}

// A file the server keeps beside a record (native edit file, AAF, XML).
struct RemoteFileBlob
{
   enum eType
   {
      eNone = 0,
      eShared = 1, // the native edit file, under the file kind "shared"
      eAAF = 2,
      eXML = 3
   };

   RemoteFileBlob() = default;
   RemoteFileBlob(const LightweightString<wchar_t>& blobName, eType blobType) : type(blobType), name(blobName) {}
   // time is the UTC write time (server dates are UTC); an all-zero time gives 0.
   RemoteFileBlob(const LightweightString<wchar_t>& blobName, eType blobType, const std::tm& writeTime);

   // Newest first; equal times by the smaller type.
   bool operator<(const RemoteFileBlob& other) const { return time != other.time ? time > other.time : type < other.type; }
   bool valid() const { return type != eNone && !name.empty(); }
   // The blob's download URL; an empty kind for type eNone.
   LightweightString<wchar_t> getEndPoint() const;

   eType type = eNone;
   time_t time = 0;
   LightweightString<wchar_t> name;
};

class Asset : public virtual iObject
{
public:
   explicit Asset(const Zb::Ptr<JSON::Element>& element);

   // The record's persistent id: its compound id (wide).
   virtual LightweightString<wchar_t> makePersistableID() const = 0;
   // The URL path of its thumbnail on the server.
   virtual LightweightString<wchar_t> getThumbnailPath() const = 0;

   // Adds the attribute of type with text; an empty text adds nothing.
   void addLogAttribute(int32_t type, const LightweightString<char>& text);
   LightweightString<wchar_t> getLogAttribute(int32_t type) const;
   const LogAttributeMap& getAttributes() const { return attributes_; }
   Zb::FrameRate getFrameRate() const { return frameRate_; }
   // The newest blob of type; an empty blob when there is none.
   RemoteFileBlob getRemoteBlob(RemoteFileBlob::eType type) const;
   // Erases the newest blob of type only.
   void removeRemoteBlob(RemoteFileBlob::eType type);
   const std::set<RemoteFileBlob>& getBlobs() const { return blobs_; }
   // Stores attribute 61: the display words of "online", "offline" and "archived" in text.
   void setStatus(LightweightString<char> text);

   // One media file read from element, with location kinds from the connection's media
   // spaces, or from spaces.
   static RemoteMediaFile getMediaFile(const Zb::Ptr<JSON::Element>& element);
   static RemoteMediaFile getMediaFile(const Zb::Ptr<JSON::Element>& element, const std::vector<MountPointInfo>& spaces);

   DatabaseID getDatabaseID() const { return id_; }
   DatabaseID getAssetID() const { return assetID_; }
   const LightweightString<char>& getUUID() const { return uuid_; }
   // The record stands for the item of another uuid (a rebuild makes a new local item of it).
   void setUUID(const Zb::UUID& uuid) { uuid_ = toUTF8(Zb::UUIDToWString(uuid)); }
   const LightweightString<wchar_t>& getName() const { return name_; }
   uint8_t getNumVideoTracks() const { return numVideoTracks_; }
   uint8_t getNumAudioTracks() const { return numAudioTracks_; }
   const std::tm& getCreated() const { return created_; }
   const std::tm& getLastModified() const { return lastModified_; }
   const Zb::Ptr<JSON::Element>& getMarkers() const { return markers_; }

protected:
   void addBlob(const RemoteFileBlob& blob);
   // The compound id "id=<id>|asset=<asset>" of sequences, images and documents.
   static LightweightString<wchar_t> makeIdAssetID(int64_t id, int64_t asset);

   Zb::FrameRate frameRate_ = Zb::eFrameRateNone;
   LogAttributeMap attributes_;
   DatabaseID id_ = DatabaseID(0);
   DatabaseID assetID_;
   LightweightString<char> uuid_;
   LightweightString<wchar_t> name_;
   uint8_t numVideoTracks_ = 0;
   uint8_t numAudioTracks_ = 0;
   std::tm created_{};
   std::tm lastModified_{};
   std::set<RemoteFileBlob> blobs_;
   Zb::Ptr<JSON::Element> markers_;
};

// Records that have media files.
class RemoteMediaFileHolder : public virtual iObject
{
public:
   // One line per location of the first media file, in location order.
   LightweightString<char> getMediaFilesAsString() const;
   // uuid + the path separator + path; the path alone without a uuid.
   static LightweightString<wchar_t> getMediaLocationAsString(const RemoteMediaFile::Location& location);

   const std::vector<RemoteMediaFile>& getMediaFiles() const { return mediaFiles_; }
   const LightweightString<wchar_t>& getProxyPath() const { return proxyPath_; }
   uint16_t getProxyHeight() const { return proxyHeight_; }
   int32_t getAudioSampleRate() const { return audioSampleRate_; }
   uint16_t getAudioBitDepth() const { return audioBitDepth_; }
   uint64_t getAudioSampleCount() const { return audioSampleCount_; }
   const LightweightString<char>& getAudioCompression() const { return audioCompression_; }

protected:
   std::vector<RemoteMediaFile> mediaFiles_;
   LightweightString<wchar_t> proxyPath_;
   uint16_t proxyHeight_ = 0;
   int32_t audioSampleRate_ = -1;
   uint16_t audioBitDepth_ = 0;
   uint64_t audioSampleCount_ = 0;
   LightweightString<char> audioCompression_;
};

} // namespace ZbSarn
