#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "OS/iObject.h"
#include "Zb/CriticalSection.h"
#include "outside/editing/CueList.h"
#include "outside/editing/EditModification.h"
#include "outside/editing/EditContent.h"
#include "outside/editing/EditLabel.h"
#include "outside/editing/FrameRate.h"
#include "outside/editing/LogAttributeMap.h"
#include "outside/editing/LogType.h"
#include "outside/editing/Medium.h"
#include "outside/editing/VideoMetadata.h"
#include "outside/utility/Cookie.h"
#include "outside/utility/configb.h"
#include "Zb/CriticalSection.h"

#include <cstdint>
#include <thread>
#include <utility>
#include <vector>

class Cel;
namespace JSON {
class Builder;
class Element;
} // namespace JSON

// An edit (a clip or sequence) of the editing engine. Edits made or opened through
// EditManager live in a file of their project's folder; every change is written to that
// file at once (an edit without a file, such as one made directly, is kept in memory
// only). Safe to use from several threads.
class EDITING_API Edit : public iObject
{
public:
   explicit Edit(const Cookie& cookie);
   ~Edit() override;

   const Cookie& getCookie() const { return cookie_; }

   LightweightString<wchar_t> getName() const;
   // notify: whether listeners of the edit's name should hear of it (none are kept here).
   void setName(const LightweightString<wchar_t>& name, bool notify);

   // A temporary edit stands for an item not yet taken into the project (a browser preview).
   bool isTemporary() const;
   void setTemporary(bool temporary);
   // A hidden edit is not shown in the project's bins.
   bool isHidden() const;
   void setHidden(bool hidden);
   // A read-only edit takes no changes from the user (kept with the edit).
   bool isReadOnly() const;
   void setReadOnly(bool readOnly);
   // An imported edit came from a media repository or an import.
   // The user who holds the edit (its configuration value "OWNER"); empty for nobody.
   LightweightString<wchar_t> getOwner() const;
   void setOwner(const LightweightString<wchar_t>& owner);

   bool isImported() const;
   void setImported(bool imported);
   // Whether the edit is original material (an import), whose media files the project lists.
   bool get_original_material() const { return isImported(); }
   // When the edit last changed as its project knows it (seconds since the epoch); 0 unknown.
   uint32_t getModTime() const;
   void setModTime(uint32_t time);

   int32_t getNumVideoTracks() const;
   int32_t getNumAudioTracks() const;
   // Length in seconds.
   double getLength() const;
   // A new length (seconds) for a clip whose material grew.
   void setLength(double length);
   // The rate the edit's source material is counted in.
   Zb::FrameRate getSourceFrameRate() const;
   void setSourceFrameRate(Zb::FrameRate rate);
   // Set up to play sound only (no picture), synchronised to the source frame rate.
   bool isAudioOnly() const;
   void setAudioOnly(bool audioOnly);

   // Label types: the edit's own timecode, and a user label.
   static constexpr int32_t kTimecodeLabel = 0;
   static constexpr int32_t kUserLabel = 3;
   // Timecode labels, in the order they were added. replace: a label of the same type is
   // replaced rather than kept beside the new one.
   void addLabel(const EditLabel& label, bool replace);
   std::vector<EditLabel> getLabels() const;
   // The label of a type on a medium and roll; the default label (not valid) when none. The
   // user label of a medium and roll the edit has none of is its own valid timecode label (the
   // one an import adds), when it has one.
   EditLabel getLabel(int32_t labelType, const MediumRollIdent& mediumRoll) const;
   // The duration of one frame on the edit's timeline (that of the source frame rate).
   double getFrameTime() const { return getCelResolution(); }
   // A clip of a still picture (an image).
   bool isStill() const;
   // A clip of recorded material (log type 1), images included; subclips and sequences are
   // not shots.
   bool isShot() const { return getLogType() == eLogClip; }
   void setStill(bool still);
   // A clip whose media is still being recorded (it grows).
   bool isRecording() const;
   void setRecording(bool recording);

   // The label of a type (the edit's labels hold for every channel and time); a label of
   // that type and nothing else when the edit has none.
   EditLabel gropeLabel(int32_t channel, double time, int32_t labelType, const MediumRollIdent& ident) const;
   void remove_all_labels();

   // The kind of log (clip, sequence, subclip ...); kept with the edit.
   eLogType getLogType() const;
   void setLogType(eLogType type);
   // The text a log type is stored as in a project's object table ("clip", "sequence" ...;
   // the number for another type).
   static LightweightString<char> log_type_string_get_ms(int32_t type);
   // The attribute of that internal name: a text attribute of its own type, the same for
   // every call with the name.
   static LogAttribute findAttribDefinition(const LightweightString<char>& name);
   // The edit's rate: the source frame rate.
   Zb::FrameRate getFrameRate() const { return getSourceFrameRate(); }
   void setFrameRate(Zb::FrameRate rate) { setSourceFrameRate(rate); }
   VideoMetadata getVideoMetadata() const;
   void setVideoMetadata(const VideoMetadata& metadata, bool notify);
   // The medium the source material was recorded on; 0 none.
   Medium getSourceMedium() const;
   void setSourceMedium(Medium medium);
   // Whether the edit has nothing over its extent (extentType: the engine's; every type
   // is the whole edit here).
   bool isEmpty(int32_t extentType) const;
   // A recording of sound only: audio tracks and no video track.
   bool isAudioOnlyRecording() const;

   // Channels of a type (3 or 127: any) and sub-type (15: any), by index; 0x8000 for none.
   int32_t getFirstChan(int32_t type, int32_t subType) const;
   int32_t getNextChan(int32_t channel, int32_t type, int32_t subType) const;
   // The number of channels of a type (1 video, 2 audio, 3 or 127 both).
   int32_t getNumChans(int32_t type) const;
   // Whether the channel at index is of a type (1 video, 2 audio, 3 or 127 either).
   bool chanValid(int32_t channel, int32_t type) const;
   // Adds count channels of a type (1 video or 2 audio) over the edit's length, after those
   // of that type; the edit keeps the new track counts. The stamp names a group to join
   // (ignored here), notify as for names; length -1 means the edit's length.
   void addChans(int32_t type, int32_t count, const IdStamp& stamp, bool notify, double length);
   // Makes every channel end at the edit's length (a channel's last segment grows or is cut,
   // segments past it go); true when a channel changed.
   bool verifyClipLength();
   // The cel of a channel: its events, each the source material (a strip cookie) it shows
   // from a strip time. Kept with the edit.
   Cel get_edit_cel_p(int32_t channel) const;
   // Adds an event at the end of the channel's cel.
   void addStripEvent(int32_t channel, const Cookie& strip, double stripTime);

   // Log attribute values (UTF-8). add: sets every value of attributes, keeping others.
   LogAttributeMap getAttributes() const;
   void addAttributes(const LogAttributeMap& attributes);
   LightweightString<char> getAttribute(const LogAttribute& attribute) const;
   // Drops the value of the attribute of that internal name.
   void remove(const LightweightString<char>& internalName);
   // Reads the edit's file again, taking everything it holds but the cookie and the markers
   // (the file may have been replaced by another edit's): the edit's markers stay, under
   // their stamps, and are written back.
   bool reOpen();
   // The edit's set-attributes operation: sets every value of attributes; false when the
   // edit is read-only (nothing changes then).
   bool setAttributes(const LogAttributeMap& attributes);
   // Whether the edit keeps the attribute in its configuration block rather than its log
   // record (the project's custom attributes).
   static bool isStoredInConfigb(const LogAttribute& attribute) { return attribute.isCustomAttribute(); }
   // When the edit's material was made (seconds since the epoch; configuration value
   // "creation_time"); 0 unknown.
   uint32_t getCreationTime() const;
   void setCreationTime(uint32_t time);
   // The id of the edit's material in an interchange file (configuration value "aaf_id").
   LightweightString<wchar_t> getAAFID() const;
   void setAAFID(const LightweightString<wchar_t>& id);

   // The edit's configuration block (keyed texts such as "OWNER" or "ExportSource"), kept in
   // its file.
   configb getConfig() const;
   void setConfigValue(const LightweightString<char>& key, const LightweightString<char>& value);

   // The format of the edit's sound as its media records it.
   struct AudioMetadata
   {
      int32_t sampleRate = 0;
      uint16_t bitDepth = 0;
   };
   // One record per audio format of the edit's media; empty when none is recorded. Kept in
   // the configuration block ("audio_sample_rate", "audio_bit_depth").
   std::vector<AudioMetadata> getAudioMetadata() const;
   void setAudioMetadata(const AudioMetadata& metadata);

   // The items the edit uses, each once, in the order first used: the material of its
   // segments (filler left out) and of its channels' events. kind: the engine's reference
   // kind (2 clips, 3 material with media files); here every kind gives the same list.
   std::vector<Cookie> getReferences(int32_t kind) const;
   // Whether the edit uses the item of cookie (getReferences); deep: the engine would also
   // look through the items it uses, which here refer to nothing further.
   bool refersToCookie(const Cookie& cookie, bool deep) const;
   // The edit's extent in seconds: from 0 to its length.
   double getStartTime() const { return 0; }
   double getEndTime() const { return getLength(); }

   // The file that plays for the edit (its proxy or linked media); empty when none.
   LightweightString<wchar_t> getMediaFile() const;
   void setMediaFile(const LightweightString<wchar_t>& path);

   // The tracks, segments, cues and audio mix (in memory; made on first use from the shape,
   // with a cue point at each of the edit's markers).
   EditContent& content() const;
   // The ids of the tracks of a kind (1 video, 2 audio, 3 both) and sub-type, in order.
   void getChans(std::vector<IdStamp>& channels, int32_t kind, int32_t subType) const;
   // A track's name as its strip shows it: "V" or "A" and its number among the tracks of its
   // type ("V1", "A2"); `full` spells the type out ("Video 1"). Empty for no such track.
   LightweightString<wchar_t> getChanDisplayName(const IdStamp& channel, bool full) const;
   // The markers with their details, kept in the edit's file: every change of the list is
   // written at once.
   CueList& getCueList() const { return cueList_; }
   CueList& getCues() const { return cueList_; }
   // Adds a copy of the cue, written at once (notify: whether the edit's listeners hear of
   // it; none are kept here); its stamp in the list.
   IdStamp addCue(const Cue& cue, bool notify);
   // Records what a modifier changed in the edit. The records are kept in memory, oldest
   // first, for those who read what changed; modifications without an origin take the tag
   // of the edit's modifier on this thread (getModifierTag). With notify the modification
   // is reported to the project listeners (ProjectListener).
   void addModification(const EditModifications& modifications, bool notify);
   std::vector<EditModifications> getModificationRecords() const;
   // The modifiers open on the edit (EditModifier): opening one on the calling thread gives
   // that thread; closing names the tag and thread it was opened with.
   std::thread::id openModifier(const LightweightString<wchar_t>& tag);
   void closeModifier(const LightweightString<wchar_t>& tag, std::thread::id thread);
   // The tag of the latest modifier open on the edit on the calling thread; empty for none.
   LightweightString<char> getModifierTag() const;
   // Whether the edit has changes its file has not taken yet; set by code that changed
   // something the file keeps.
   bool isDirty() const;
   void setDirty(bool dirty);
   // The duration of one frame of the source frame rate; 0 without a rate.
   double getCelResolution() const;
   // Writes a description of the edit to path (fileType: the engine's file type, kept in
   // the file); false when it cannot be written.
   bool writeToFile(const LightweightString<wchar_t>& path, int32_t fileType) const;

private:
   friend class EditManager;
   friend class ce_handle;
   friend struct SaveCoalescing;

   struct StripEvent
   {
      int32_t channel = 0;
      Cookie strip;
      double time = 0;
   };
   // The n-th event of a channel; false when there is none.
   bool getStripEvent(int32_t channel, size_t n, StripEvent& event) const;
   void setStripTime(int32_t channel, size_t n, double time);
   void setStripCookie(int32_t channel, size_t n, const Cookie& strip);

   // The fields EditManager sets when it makes or reads the edit.
   void setShape(int32_t videoTracks, int32_t audioTracks, double length);
   void setFile(const LightweightString<wchar_t>& path);
   // Writes the edit to its file; false when it has one and the write failed.
   bool store() const;
   // The markers as the edit's file keeps them ("cues"), every detail of each.
   static void storeCues(JSON::Builder& builder, const std::vector<Cue>& cues);
   static void readCues(const JSON::Element& root, CueList& cues);
   // Copies everything but the cookie and the file from another edit; its markers too when
   // withCues (added to this edit's).
   void copyFrom(const Edit& other, bool withCues = true);

   Cookie cookie_;
   mutable CriticalSection lock_;
   LightweightString<wchar_t> file_; // empty: not stored
   // Made under a ProjDbModificationCoalescer: saves wait for EditManager::flushChanges or
   // the coalescer's end (SaveCoalescing).
   bool holdSaves_ = false;
   LightweightString<wchar_t> name_;
   bool temporary_ = false;
   bool hidden_ = false;
   bool readOnly_ = false;
   bool imported_ = false;
   uint32_t modTime_ = 0;
   LightweightString<wchar_t> owner_;
   configb config_;
   bool audioOnly_ = false;
   bool recording_ = false;
   bool still_ = false;
   int32_t videoTracks_ = 0;
   int32_t audioTracks_ = 0;
   double length_ = 0;
   Zb::FrameRate sourceRate_ = Zb::eFrameRateNone;
   std::vector<EditLabel> labels_;
   LogAttributeMap attributes_;
   LightweightString<wchar_t> mediaFile_;
   VideoMetadata videoMetadata_;
   Medium sourceMedium_ = 0;
   std::vector<StripEvent> events_;
   mutable EditContent content_;
   mutable bool contentMade_ = false;
   mutable CueList cueList_;
   mutable CriticalSection modificationsLock_;
   std::vector<EditModifications> modifications_;
   std::vector<std::pair<std::thread::id, LightweightString<wchar_t>>> modifierTags_; // oldest first
   bool dirty_ = false;
};

// How an edit is opened.
enum eOpenFlags : uint32_t
{
   eOpenNormal = 0
};

// A counted handle on an open edit; the last handle closes the edit. An empty handle
// stands for an edit that could not be opened.
class EDITING_API EditPtr
{
public:
   EditPtr();
   explicit EditPtr(const Zb::Ptr<Edit>& edit);
   EditPtr(const EditPtr& other);
   EditPtr& operator=(const EditPtr& other);
   ~EditPtr();

   // Opens the edit of cookie in the current project (EditManager::openEdit); the handle
   // is empty when it cannot be opened.
   void i_open(const Cookie& cookie, eOpenFlags flags);
   // Lets go of the edit (the handle becomes empty).
   void i_close();

   bool isNull() const { return !edit_; }
   explicit operator bool() const { return bool(edit_); }
   Edit* get() const { return edit_.get(); }
   Edit* operator->() const { return edit_.get(); }

private:
   Zb::Ptr<Edit> edit_;
};
