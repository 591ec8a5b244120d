/*
 * Reads one clip object of the server's JSON into a record. The constructor does the reading, and
 * its order matters: the start and end label comes before the tracks, because the frame rate may
 * fall back on it, and the tracks come before the remote locations, which are written from the
 * media files collected on the way. The functions at the end derive the persistable id, the
 * thumbnail's address and the start time from the finished fields.
 */
#include "zbd/Sarn/server/SarnClip.h"

#include "outside/utility/StringConversion.h"
#include "outside/utility/URIBuilder.h"
#include "zbd/Sarn/server/SarnConversions.h"
#include "zbd/Sarn/server/SarnServer.h"

#include <algorithm>

namespace ZbSarn {

namespace {

// The rate of a label's timecode; none when it has none.
Zb::FrameRate rateOfLabel(const EditLabel& label)
{
   return Conversions::frameDuration(label.rate_) != 0 ? label.rate_ : Zb::eFrameRateNone;
}

} // namespace

Clip::Clip(const Zb::Ptr<JSON::Element>& element) : Asset(element)
{
   id_ = numberOr(element, "clip_id", -1);
   if (!element)
      return;
   // A virtual parent takes precedence: when both numbers are present, parent_clip_id is ignored.
   // Only this branch marks the clip as a virtual subclip, which later decides where its in and
   // out points come from.
   if (element->hasNum("virtual_parent_clip_id")) {
      parentClipID_ = numberOr(element, "virtual_parent_clip_id", -1);
      isVirtualSubclip_ = true;
   } else if (element->hasNum("parent_clip_id")) {
      parentClipID_ = numberOr(element, "parent_clip_id", -1);
   }
   const Zb::Ptr<JSON::Element> metadata = element->getChild("metadata");
   const Zb::Ptr<JSON::Element> video = element->getChild("video");
   const Zb::Ptr<JSON::Element> audio = element->getChild("audio");
   const Zb::Ptr<JSON::Element> capture = element->getChild("capture");
   const Zb::Ptr<JSON::Element> asset = element->getChild("asset");
   const Zb::Ptr<JSON::Element> proxyDetails = element->getChild("proxy_details");
   // A record without metadata ends here with its ids and parent only; names, labels, tracks and
   // attributes are not read.
   if (!metadata)
      return;

   mediaFileName_ = metadata->getWString("clip_name_with_extension");
   name_ = metadata->getWString("clip_name");
   proxyPath_ = element->getWString("proxy_path");
   if (proxyDetails)
      proxyHeight_ = uint16_t(numberOr(proxyDetails, "height", 0));
   metadataID_ = numberOr(metadata, "metadata_id", -1);
   proxyHasIndexFile_ = element->getBool("proxy_has_index_file", false);
   hasIndexFile_ = element->getBool("has_index_file", false);
   isRecording_ = element->getBool("is_recording", false);
   if (const Zb::Ptr<JSON::Element> owner = element->getChild("owner")) {
      // The owner is the first child that is a string, whatever its key; children of other types
      // are passed over.
      for (const Zb::Ptr<JSON::Element>& value : owner->getChildren()) {
         if (value->getType() == JSON::Element::eString) {
            owner_ = value->asWString();
            break;
         }
      }
   }
   // The end timecodes give the clip's and the subclip's lengths; a record without one keeps
   // a label without a length (open to every later frame), as before.
   const auto range = [&metadata](const char* in, const char* out) {
      const LightweightString<char> end = metadata->getString(out);
      return end.empty() ? Conversions::makeLabel(metadata->getString(in)) : Conversions::makeLabel(metadata->getString(in), end);
   };
   startEndLabel_ = range("timecode_start", "timecode_end");
   // Only a virtual subclip has in and out points of its own. If it starts at 10:00:00:00 and has
   // a timecode_in of 10:00:10:00, the two labels differ by ten seconds; for other clips they are
   // equal.
   inOutLabel_ = isVirtualSubclip_ ? range("timecode_in", "timecode_out") : startEndLabel_;
   if (asset)
      thumbnailPath_ = asset->getWString("thumbnail_path");

   if (video) {
      numVideoTracks_ = uint8_t(video->getNumChildren());
      if (numVideoTracks_ != 0) {
         // The first video track alone decides the format and the placeholder state, while the
         // media files are gathered from all the video tracks.
         setVideoFormat(video->getChild(0));
         getIsPlaceholder(video->getChild(0));
         getMediaFilesFromJSON(video->getChildren());
      }
   }
   if (audio) {
      numAudioTracks_ = uint8_t(audio->getNumChildren());
      if (numAudioTracks_ != 0) {
         const Zb::Ptr<JSON::Element> first = audio->getChild(0);
         audioBitDepth_ = uint16_t(numberOr(first, "bit_depth", 0xFFFF));
         audioSampleRate_ = numberOr(first, "sample_rate", -1);
         audioCompression_ = first->getString("compression");
         // A missing or zero count leaves the field as it was, so zero is not recorded as a known
         // length.
         if (first->hasNum("sample_count") && first->getDouble("sample_count") != 0)
            audioSampleCount_ = uint64_t(first->getDouble("sample_count"));
         getMediaFilesFromJSON(audio->getChildren());
         // Without video the first audio track decides whether the clip is a placeholder, and the
         // rate can come only from the timecode label.
         if (numVideoTracks_ == 0) {
            getIsPlaceholder(first);
            frameRate_ = rateOfLabel(startEndLabel_);
         }
      }
   }

   created_ = metadata->hasString("captured") ? Conversions::parseSarnDateString(metadata->getString("captured")) : lastModified_;
   addLogAttribute(4, metadata->getString("scene"));
   addLogAttribute(51, metadata->getString("take"));
   addLogAttribute(58, proxyPath_.empty() ? "no" : "yes");
   addLogAttribute(1, toUTF8(name_));
   setStatus(element->getString("status_text"));
   if (capture) {
      addLogAttribute(23, capture->getString("tape"));
      addLogAttribute(60, capture->getString("project"));
      captureID_ = numberOr(capture, "capture_id", -1);
      markers_ = capture->getChild("markers");
   }
   // The remote locations are kept even when empty.
   attributes_.add(LogAttribute(LogAttribute::eType(56)), getMediaFilesAsString());
   // Replaces the name taken from the metadata. Locations are sorted with online ones first, so a
   // file lying both nearline and online gives its online path here. Video tracks were read before
   // audio, so the front file is a video track's if one had a usable id.
   if (!mediaFiles_.empty() && !mediaFiles_.front().locations.empty())
      mediaFileName_ = mediaFiles_.front().locations.begin()->path;
   addBlob(RemoteFileBlob(element->getWString("aaf_filename"), RemoteFileBlob::eAAF));
}

void Clip::setVideoFormat(const Zb::Ptr<JSON::Element>& track)
{
   // The track's own rate wins; the label's rate is used only when the track's text yields none.
   frameRate_ = Conversions::convertSarnFrameRate(track->getString("frame_rate"));
   if (frameRate_ == Zb::eFrameRateNone)
      frameRate_ = rateOfLabel(startEndLabel_);
}

void Clip::getIsPlaceholder(const Zb::Ptr<JSON::Element>& track)
{
   if (const Zb::Ptr<JSON::Element> file = track->getChild("file"))
      placeholder_ = file->getBool("is_placeholder", false);
}

void Clip::getMediaFilesFromJSON(const JSON::Element::Children& tracks)
{
   for (const Zb::Ptr<JSON::Element>& track : tracks) {
      const int32_t id = numberOr(track, "file_id", 0);
      const bool known =
         std::any_of(mediaFiles_.begin(), mediaFiles_.end(), [id](const RemoteMediaFile& f) { return f.fileID == id; });
      // Tracks often share a file, and the list is kept across the video and audio calls. A video
      // track with file_id 7 followed by audio tracks with 7, 7 and 8 gives two entries, 7 and 8.
      // An absent id falls back to 0 and is skipped as well.
      if (id <= 0 || known)
         continue;
      RemoteMediaFile file = getMediaFile(track->getChild("file"));
      file.fileID = id;
      mediaFiles_.push_back(file);
   }
}

LightweightString<wchar_t> Clip::makePersistableID() const
{
   // All four arguments have the same type, so the compiler would not notice a swap: the order is
   // id, capture, asset, metadata.
   return makePersistableID(id_.asWString(), captureID_.asWString(), assetID_.asWString(), metadataID_.asWString());
}

LightweightString<wchar_t> Clip::makePersistableID(const LightweightString<wchar_t>& id,
                                                   const LightweightString<wchar_t>& capture,
                                                   const LightweightString<wchar_t>& asset, const LightweightString<wchar_t>& md)
{
   LightweightVector<Zb::AttribValuePair> pairs;
   pairs.push_back(Zb::AttribValuePair(LightweightString<wchar_t>(L"id"), id, '='));
   pairs.push_back(Zb::AttribValuePair(LightweightString<wchar_t>(L"capture"), capture, '='));
   pairs.push_back(Zb::AttribValuePair(LightweightString<wchar_t>(L"asset"), asset, '='));
   pairs.push_back(Zb::AttribValuePair(LightweightString<wchar_t>(L"md"), md, '='));
   return CompoundID::generate(pairs);
}

LightweightString<wchar_t> Clip::getThumbnailPath() const
{
   // Joined at each call, so the address follows the server's current end point; the record keeps
   // only the path.
   return URIBuilder::join(Server::getEndPoint(eStoredFiles), thumbnailPath_);
}

double Clip::getStartTime() const
{
   // Start frame times frame duration: frame 250 at 0.04 gives 10. The clip's rate is used, which
   // may come from the video track rather than from the label.
   return double(startEndLabel_.start_) * Conversions::frameDuration(frameRate_);
}

} // namespace ZbSarn
