#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "OS/iDiskDrive.h"
#include "Zb/CriticalSection.h"
#include "Zb/LightweightVector.h"
#include "outside/editing/Edit.h"
#include "outside/editing/FrameRate.h"
#include "outside/plugins/ShotVideoMetadata.h"
#include "outside/utility/Cookie.h"
#include "outside/utility/configb.h"

#include <cstdint>
#include <memory>
#include <vector>

// What kind of thing an import item is.
enum ZbImportFormat : int
{
   eImportArchive = 0,
   eImportLegacyProject = 5,
   eImportMediaFile = 6,
   eImportMultiSource = 7, // one item made of several source files
   eImportEDL = 8,
   eImportUnknown = 12
};

// How an item is imported: 0 and 1 keep the media as they are (1 copies them to the import
// drive), 2 transcodes them.
enum eImportMode : int
{
   eImportLink = 0,
   eImportCopy = 1,
   eImportTranscode = 2
};

// Why an item cannot be imported; 1 means it can.
enum eImportability : int
{
   eImportable = 1,
   eImportUnreadable = 2001,
   eImportUnknownType = 2002,
   eImportNoFrameRate = 2003,
   eImportNoStreams = 2004,
   eImportUnsupportedVideo = 2005,
   eImportUnsupportedAudio = 2006,
   eImportPartial = 2007
};

using CookieVec = std::vector<Cookie>;

// The picture format of an item's video and the rate it is counted in.
struct IMPORTEXPORT_API ImportVideoDescription
{
   ShotVideoMetadata format;
   Zb::FrameRate frameRate = Zb::eFrameRateNone;
   LightweightString<char> codec; // the decoder's name, UTF-8

   int getWidth() const { return int(format.getCoreData().width); }
   int getHeight() const { return int(format.getCoreData().height); }
   // "1920x1080p h264 25".
   LightweightString<wchar_t> getDisplayText() const;
   void setVideoFormatUID(uint32_t uid) { format.setDataFormat(uid); }
};

// One audio stream of an item.
struct ImportAudioStream
{
   int channels = 0;
   int sampleRate = 0; // Hz
   int bitsPerSample = 0;
   LightweightString<char> format; // the decoder's name, UTF-8
};
using ImportAudioDescription = std::shared_ptr<const std::vector<ImportAudioStream>>;

// The rate and medium sound-only material is synchronised in (medium 3: the 1001 variant).
struct AudioImportSync
{
   AudioImportSync() = default;
   AudioImportSync(int type, Zb::FrameRate rate, int medium, int label) : type(type), rate(rate), medium(medium), label(label) {}
   int type = 0;
   Zb::FrameRate rate = Zb::eFrameRateNone;
   int medium = 2;
   int label = 0;
   bool operator==(const AudioImportSync&) const = default;
};

// One file to import and what the importer learns of it. Also an entry of an archive's
// contents (name, id, size and kind).
class IMPORTEXPORT_API ImportFileInfoRep : public iObject
{
public:
   // path: the file; number: its place in a batch; cookie: the log to import into (null:
   // a new one); logType: the kind of log to make; text: a description.
   ImportFileInfoRep(const LightweightString<wchar_t>& path, int number, const Cookie& cookie, int logType,
                     const LightweightString<wchar_t>& text);
   explicit ImportFileInfoRep(const LightweightString<wchar_t>& path);

   const LightweightString<wchar_t>& getPath() const { return path_; }
   const LightweightString<wchar_t>& name() const { return path_; }
   int getNumber() const { return number_; }
   const Cookie& getCookie() const { return cookie_; }
   int getLogType() const { return logType_; }
   const LightweightString<wchar_t>& getText() const { return text_; }

   // The drive media go to (an archive's restore); empty until set.
   const Zb::Ptr<iDiskDrive>& getDestDrive() const { return destDrive_; }
   void setDestDrive(const Zb::Ptr<iDiskDrive>& drive) { destDrive_ = drive; }

   // Set by Importer::gatherMetadataForFile.
   bool hasMetadata() const { return hasMetadata_; }
   void setHasMetadata(bool has) { hasMetadata_ = has; }

   // The first column's text: the file's name without its folder unless set.
   LightweightString<wchar_t> getDisplayName() const;
   void setDisplayName(const LightweightString<wchar_t>& name) { displayName_ = name; }

   bool getTag() const { return tag_; }
   void setTag(bool tag) { tag_ = tag; }

   int getImportFormat() const { return importFormat_; }
   void setImportFormat(int format) { importFormat_ = format; }

   // The files the item is made of (index 0: all of them).
   const std::vector<LightweightString<wchar_t>>& getSourceFile(int) const { return sources_; }
   void setSourceFiles(const std::vector<LightweightString<wchar_t>>& files) { sources_ = files; }

   int importability() const { return importability_; }
   void setImportability(int result) { importability_ = result; }

   // Bit 0 video, bit 1 audio; 9 is video with its further material.
   int getContent() const { return content_; }
   void setContent(int content) { content_ = content; }
   int getFurtherVideo() const { return furtherVideo_; }
   void setFurtherVideo(int value) { furtherVideo_ = value; }

   bool hasVideoStream() const { return hasVideo_; }
   bool hasAudioStream() const { return hasAudio_; }
   void setStreams(bool video, bool audio)
   {
      hasVideo_ = video;
      hasAudio_ = audio;
   }

   // The clip already made of the item, if any.
   const EditPtr& getOpenEdit() const { return openEdit_; }
   void setOpenEdit(const EditPtr& edit) { openEdit_ = edit; }

   // Read under getLock().
   ImportVideoDescription& videoDescription() { return video_; }
   const ImportVideoDescription& videoDescription() const { return video_; }
   void setVideoFormatUID(uint32_t uid) { video_.setVideoFormatUID(uid); }

   // A transcode's output.
   int getCompressionFormat() const { return compression_; }
   const configb& getCompressionSettings() const { return compressionSettings_; }
   void setCompression(int format, const configb& settings)
   {
      compression_ = format;
      compressionSettings_ = settings;
   }
   const LightweightString<char>& getTranscodeFileType() const { return transcodeFileType_; }
   void setTranscodeFileType(const LightweightString<char>& type) { transcodeFileType_ = type; }

   int getImportMode() const { return importMode_; }
   void setImportMode(int mode) { importMode_ = mode; }
   int getTranscodeOnly() const { return transcodeOnly_; }
   void setTranscodeOnly(int only) { transcodeOnly_ = only; }

   const AudioImportSync& getAudioImportSettings() const { return audioSync_; }
   void setAudioImportSettings(const AudioImportSync& sync) { audioSync_ = sync; }
   const ImportAudioDescription& getAudioDescription() const { return audio_; }
   void setAudioDescription(const ImportAudioDescription& audio) { audio_ = audio; }

   void setVideoTransferSettings(uint16_t a, uint32_t b, uint32_t c)
   {
      transfer_[0] = a;
      transfer_[1] = b;
      transfer_[2] = c;
   }
   uint32_t getVideoTransferSetting(int index) const { return transfer_[index]; }

   configb& accessAttribs() { return attribs_; }
   const configb& accessAttribs() const { return attribs_; }

   int getEDLFormatIndex() const { return edlFormat_; }
   void setEDLFormatIndex(int index) { edlFormat_ = index; }

   // An archive's chosen contents; empty: all of them.
   const CookieVec& cookies() const { return cookies_; }
   void cookies(const CookieVec& chosen) { cookies_ = chosen; }

   uint64_t size() const { return size_; }
   void setStoredSize(uint64_t size) { size_ = size; }

   // An archive entry: its id and kind (kNotListed: never listed or counted).
   static constexpr int kNotListed = 256;
   const Cookie& id() const { return id_; }
   void setId(const Cookie& id) { id_ = id; }
   int getKind() const { return kind_; }
   void setKind(int kind) { kind_ = kind; }

   CriticalSection& getLock() const { return lock_; }

private:
   LightweightString<wchar_t> path_;
   int number_ = 0;
   Cookie cookie_;
   int logType_ = 0;
   LightweightString<wchar_t> text_;
   bool hasMetadata_ = false;
   Zb::Ptr<iDiskDrive> destDrive_;

   LightweightString<wchar_t> displayName_;
   bool tag_ = false;
   int importFormat_ = eImportUnknown;
   std::vector<LightweightString<wchar_t>> sources_;
   int importability_ = eImportable;
   int content_ = 0;
   int furtherVideo_ = 0;
   bool hasVideo_ = false;
   bool hasAudio_ = false;
   EditPtr openEdit_;
   ImportVideoDescription video_;
   int compression_ = 0;
   configb compressionSettings_;
   LightweightString<char> transcodeFileType_;
   int importMode_ = eImportLink;
   int transcodeOnly_ = 0;
   AudioImportSync audioSync_;
   ImportAudioDescription audio_;
   uint32_t transfer_[3] = {0, 0, 0};
   configb attribs_;
   int edlFormat_ = 0;
   CookieVec cookies_;
   uint64_t size_ = 0;
   Cookie id_;
   int kind_ = 0;
   mutable CriticalSection lock_;
};

using ImportItems = LightweightVector<Zb::Ptr<ImportFileInfoRep>>;
