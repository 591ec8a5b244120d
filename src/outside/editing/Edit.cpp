/*
 * Holds an edit's state in memory and writes it whole to a JSON file as it changes. The typical
 * setter takes lock_, changes its field and calls store(), which takes lock_ again, so that lock
 * has to be one a thread can enter twice. store() does nothing until setFile has given a path;
 * after that it either leaves the save to SaveCoalescing or builds the JSON and writes it.
 * Modification records and the tags of open modifiers have a lock of their own, and listeners are
 * told after it is released.
 */
#include "outside/editing/Edit.h"

#include <cstdlib>
#include <string>

#include "outside/editing/CurrentProject.h"
#include "outside/editing/DeepCelIterator.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/EditingFiles.h"
#include "outside/editing/SaveCoalescing.h"
#include "outside/utility/JSON.h"
#include "outside/utility/StringConversion.h"

#include <algorithm>
#include <string>

// The handler holds a bare pointer to this edit, which is enough because cueList_ is a member and
// goes when the edit does.
Edit::Edit(const Cookie& cookie)
   : cookie_(cookie)
{
   // A change of the markers is a change of the edit: written at once like every other.
   cueList_.setChangeHandler([this] { store(); });
}

Edit::~Edit() = default;

// Returned by value, since a reference would be read after the lock is released.
LightweightString<wchar_t> Edit::getName() const
{
   CriticalSectionScope hold(lock_);
   return name_;
}

// The attribute is updated just when one is already kept, so naming an edit does not add one.
// addAttributes does the reverse and carries a type 1 value over to the name.
void Edit::setName(const LightweightString<wchar_t>& name, bool)
{
   CriticalSectionScope hold(lock_);
   name_ = name;
   // The name is the log attribute of type 1 too: a value kept for it follows.
   if (attributes_.contains(LogAttribute(LogAttribute::eType(1))))
      attributes_.add(LogAttribute(LogAttribute::eType(1)), toUTF8(name));
   store();
}

bool Edit::isTemporary() const
{
   CriticalSectionScope hold(lock_);
   return temporary_;
}

void Edit::setTemporary(bool temporary)
{
   CriticalSectionScope hold(lock_);
   temporary_ = temporary;
   store();
}

LightweightString<wchar_t> Edit::getOwner() const
{
   CriticalSectionScope hold(lock_);
   return owner_;
}

void Edit::setOwner(const LightweightString<wchar_t>& owner)
{
   CriticalSectionScope hold(lock_);
   owner_ = owner;
   store();
}

bool Edit::isImported() const
{
   CriticalSectionScope hold(lock_);
   return imported_;
}

void Edit::setImported(bool imported)
{
   CriticalSectionScope hold(lock_);
   imported_ = imported;
   store();
}

uint32_t Edit::getModTime() const
{
   CriticalSectionScope hold(lock_);
   return modTime_;
}

void Edit::setModTime(uint32_t time)
{
   CriticalSectionScope hold(lock_);
   modTime_ = time;
   store();
}

int32_t Edit::getNumVideoTracks() const
{
   CriticalSectionScope hold(lock_);
   return videoTracks_;
}

int32_t Edit::getNumAudioTracks() const
{
   CriticalSectionScope hold(lock_);
   return audioTracks_;
}

double Edit::getLength() const
{
   CriticalSectionScope hold(lock_);
   return length_;
}

Zb::FrameRate Edit::getSourceFrameRate() const
{
   CriticalSectionScope hold(lock_);
   return sourceRate_;
}

void Edit::setSourceFrameRate(Zb::FrameRate rate)
{
   CriticalSectionScope hold(lock_);
   sourceRate_ = rate;
   store();
}

bool Edit::isAudioOnly() const
{
   CriticalSectionScope hold(lock_);
   return audioOnly_;
}

void Edit::setAudioOnly(bool audioOnly)
{
   CriticalSectionScope hold(lock_);
   audioOnly_ = audioOnly;
   store();
}

// With replace, the first label of the same type is overwritten in place, whatever its medium and
// roll; without it, or with no such label, the new one is appended. Labels of types 1, 2, 2 given
// a replacing 2 become 1, new 2, old 2.
void Edit::addLabel(const EditLabel& label, bool replace)
{
   CriticalSectionScope hold(lock_);
   bool replaced = false;
   if (replace) {
      for (EditLabel& existing : labels_) {
         if (existing.labelType_ == label.labelType_) {
            existing = label;
            replaced = true;
            break;
         }
      }
   }
   if (!replaced)
      labels_.push_back(label);
   store();
}

std::vector<EditLabel> Edit::getLabels() const
{
   CriticalSectionScope hold(lock_);
   return labels_;
}

// Type and medium roll must both match, and the first match wins. The fallback serves requests for
// kUserLabel alone, and the label it returns still carries the type kTimecodeLabel. When nothing
// fits, the answer is a default-made label.
EditLabel Edit::getLabel(int32_t labelType, const MediumRollIdent& mediumRoll) const
{
   CriticalSectionScope hold(lock_);
   for (const EditLabel& label : labels_)
      if (label.labelType_ == labelType && label.mediumRoll_ == mediumRoll)
         return label;
   // The user label of a medium the edit keeps none of is its own timecode (every medium
   // runs in real time here).
   if (labelType == kUserLabel)
      for (const EditLabel& label : labels_)
         if (label.labelType_ == kTimecodeLabel && label.valid())
            return label;
   return EditLabel();
}

bool Edit::isStill() const
{
   CriticalSectionScope hold(lock_);
   return still_;
}

void Edit::setStill(bool still)
{
   CriticalSectionScope hold(lock_);
   still_ = still;
   store();
}

bool Edit::isRecording() const
{
   CriticalSectionScope hold(lock_);
   return recording_;
}

// Does not call store(), as the file holds no recording state.
void Edit::setRecording(bool recording)
{
   CriticalSectionScope hold(lock_);
   recording_ = recording;
}

LogAttributeMap Edit::getAttributes() const
{
   CriticalSectionScope hold(lock_);
   return attributes_;
}

void Edit::addAttributes(const LogAttributeMap& attributes)
{
   CriticalSectionScope hold(lock_);
   // The name below is looked up in the incoming map, not in the merged one: a call that brings no
   // type 1 value leaves name_ alone, and an empty value does not blank it.
   attributes_.add(attributes);
   // A value of the log attribute of type 1 names the edit.
   if (const LightweightString<char> name = attributes.find(LogAttribute(LogAttribute::eType(1))); !name.empty())
      name_ = fromUTF8(name);
   store();
}

// Builds a new map without the matching entries instead of erasing from the one being walked. When
// nothing matches, the edit stays as it is and the file is not rewritten. Removing the type 1
// attribute leaves name_ unchanged.
void Edit::remove(const LightweightString<char>& internalName)
{
   CriticalSectionScope hold(lock_);
   LogAttributeMap kept;
   bool removed = false;
   for (const auto& [attribute, value] : attributes_) {
      if (attribute.getInternalName() == internalName)
         removed = true;
      else
         kept.add(attribute, value);
   }
   if (!removed)
      return;
   attributes_ = kept;
   store();
}

// Loads the edit's file into a second Edit and copies that one's state over this one, so pointers
// to this edit stay good. False means that the load failed, with this edit unchanged, or that the
// write at the end failed, with the new state already in memory.
bool Edit::reOpen()
{
   LightweightString<wchar_t> file;
   {
      // Just the path is copied under the lock, so the load does not run with this edit locked.
      CriticalSectionScope hold(lock_);
      file = file_;
   }
   const Zb::Ptr<Edit> fresh = EditManager::loadAny(file);
   if (!fresh)
      return false;
   CriticalSectionScope hold(lock_);
   copyFrom(*fresh, false); // this edit's markers stay, under the stamps they have
   return store();
}

void Edit::setLength(double length)
{
   CriticalSectionScope hold(lock_);
   length_ = length;
   store();
}

// The read-only flag is checked here and not in addAttributes, which changes a read-only edit as
// well.
bool Edit::setAttributes(const LogAttributeMap& attributes)
{
   if (isReadOnly())
      return false;
   addAttributes(attributes);
   return true;
}

// The time is kept as decimal text in config_; text that does not start with a number gives 0, as
// strtoul does.
uint32_t Edit::getCreationTime() const
{
   return uint32_t(std::strtoul(getConfig().read<LightweightString<char>>("creation_time").c_str(), nullptr, 10));
}

void Edit::setCreationTime(uint32_t time)
{
   // Values kept in config_ reach the file through the "config" object of store() and are copied
   // with config_ in copyFrom, so a new one needs no line of its own in either.
   setConfigValue("creation_time", LightweightString<char>(std::to_string(time).c_str()));
}

LightweightString<wchar_t> Edit::getAAFID() const
{
   return fromUTF8(getConfig().read<LightweightString<char>>("aaf_id"));
}

void Edit::setAAFID(const LightweightString<wchar_t>& id)
{
   setConfigValue("aaf_id", toUTF8(id));
}

LightweightString<char> Edit::getAttribute(const LogAttribute& attribute) const
{
   CriticalSectionScope hold(lock_);
   return attributes_.find(attribute);
}

LightweightString<wchar_t> Edit::getMediaFile() const
{
   CriticalSectionScope hold(lock_);
   return mediaFile_;
}

void Edit::setMediaFile(const LightweightString<wchar_t>& path)
{
   CriticalSectionScope hold(lock_);
   mediaFile_ = path;
   store();
}

// Looser than getLabel: the three unnamed parameters are ignored and the first label of the type
// is taken, whatever its medium. When there is none, the blank label returned still carries the
// type asked for.
EditLabel Edit::gropeLabel(int32_t, double, int32_t labelType, const MediumRollIdent&) const
{
   CriticalSectionScope hold(lock_);
   for (const EditLabel& label : labels_)
      if (label.labelType_ == labelType)
         return label;
   EditLabel none;
   none.labelType_ = labelType;
   return none;
}

void Edit::remove_all_labels()
{
   CriticalSectionScope hold(lock_);
   labels_.clear();
   store();
}

eLogType Edit::getLogType() const
{
   return content_.getLogType();
}

// A type without a case here comes back as its number in decimal text, so the result is never
// empty.
LightweightString<char> Edit::log_type_string_get_ms(int32_t type)
{
   switch (type) {
   case eLogClip:
      return "clip";
   case eLogSequence:
      return "sequence";
   case eLogSubclip:
      return "subclip";
   case eLogDocument:
      return "document";
   default:
      return LightweightString<char>(std::to_string(type).c_str());
   }
}

void Edit::setLogType(eLogType type)
{
   CriticalSectionScope hold(lock_);
   // The log type lives in content_ and not in a field of the edit, yet it is written to the same
   // file, as "log_type".
   content_.setLogType(type);
   store();
}

VideoMetadata Edit::getVideoMetadata() const
{
   CriticalSectionScope hold(lock_);
   return videoMetadata_;
}

void Edit::setVideoMetadata(const VideoMetadata& metadata, bool)
{
   CriticalSectionScope hold(lock_);
   videoMetadata_ = metadata;
   store();
}

Medium Edit::getSourceMedium() const
{
   CriticalSectionScope hold(lock_);
   return sourceMedium_;
}

void Edit::setSourceMedium(Medium medium)
{
   CriticalSectionScope hold(lock_);
   sourceMedium_ = medium;
   store();
}

// Tested as "not above zero", so a length that is zero, negative or NaN counts as empty. The
// parameter is ignored.
bool Edit::isEmpty(int32_t) const
{
   return !(getLength() > 0);
}

// Goes by the track counts and looks at neither audioOnly_ nor recording_: 0 video and 2 audio
// tracks give true, 0 and 0 give false.
bool Edit::isAudioOnlyRecording() const
{
   return getNumVideoTracks() == 0 && getNumAudioTracks() > 0;
}

// Changes memory alone, unlike setLength; the new shape reaches the file with the next store().
void Edit::setShape(int32_t videoTracks, int32_t audioTracks, double length)
{
   CriticalSectionScope hold(lock_);
   videoTracks_ = videoTracks;
   audioTracks_ = audioTracks;
   length_ = length;
}

// From here on changes are written, as store() does nothing while the path is empty. Setting the
// path writes nothing itself, so an edit can be filled through its setters first and given its
// path last, without a write for each step.
void Edit::setFile(const LightweightString<wchar_t>& path)
{
   CriticalSectionScope hold(lock_);
   file_ = path;
}

bool Edit::store() const
{
   CriticalSectionScope hold(lock_);
   // An edit without a file lives in memory only; that counts as success, so true does not prove
   // that a file exists.
   if (file_.empty())
      return true;
   // A save taken over by holdSave counts as done: its log record is noted at once, although the
   // JSON is not built here. An edit without holdSaves_ skips the question and is written
   // directly.
   if (holdSaves_ && SaveCoalescing::holdSave(*this)) {
      EditManager::noteLogRecord(file_, cookie_, modTime_);
      return true;
   }
   JSON::Builder builder;
   // The object is built anew each time, so a field that is to outlive the process must be added
   // here. recording_ and dirty_ are left out and last only as long as the edit in memory.
   builder.startChild("");
   builder.add("cookie", cookie_.asString());
   builder.add("name", name_);
   builder.add("temporary", temporary_);
   builder.add("hidden", hidden_);
   builder.add("read_only", readOnly_);
   builder.add("imported", imported_);
   // Widened so that a uint32_t above 2147483647 stays positive in the file.
   builder.add("mod_time", int64_t(modTime_));
   builder.add("OWNER", owner_);
   builder.startChild("config");
   for (int i = 0; i < config_.size(); ++i)
      builder.add(config_.keyAt(i).c_str(), config_.valueAt(i));
   builder.endChild();
   builder.add("audio_only", audioOnly_);
   builder.add("still", still_);
   builder.add("video_tracks", videoTracks_);
   builder.add("audio_tracks", audioTracks_);
   builder.add("length", length_);
   builder.add("source_rate", int32_t(sourceRate_));
   builder.startArray("labels");
   for (const EditLabel& label : labels_) {
      builder.startChild("");
      builder.add("type", label.labelType_);
      builder.add("start", label.start_);
      builder.add("rate", int32_t(label.rate_));
      builder.add("scan_mode", label.scanMode_);
      builder.add("drop_frame", label.dropFrame_);
      builder.add("medium", label.mediumRoll_.medium);
      builder.add("roll", label.mediumRoll_.roll);
      // Left out when the label has no length, which keeps "none" distinct from a length of 0.
      if (label.hasLength_)
         builder.add("length", label.length_);
      builder.add("recorded_medium", label.medium_);
      builder.add("tc_kind", label.tcKind_);
      builder.endChild();
   }
   builder.endArray();
   builder.startArray("attributes");
   for (const auto& [attribute, value] : attributes_) {
      builder.startChild("");
      // An attribute is stored by its type number and value, without its internal name, so a
      // reader has to get the definition back from the type.
      builder.add("type", int32_t(attribute.getType()));
      builder.add("value", value);
      builder.endChild();
   }
   builder.endArray();
   builder.add("media_file", mediaFile_);
   builder.add("log_type", int32_t(content_.getLogType()));
   builder.startChild("video");
   builder.add("rate", int32_t(videoMetadata_.frameRate));
   builder.add("width", int64_t(videoMetadata_.width));
   builder.add("height", int64_t(videoMetadata_.height));
   builder.add("format", int64_t(videoMetadata_.format));
   builder.endChild();
   builder.add("medium", sourceMedium_);
   builder.startArray("events");
   for (const StripEvent& event : events_) {
      builder.startChild("");
      builder.add("channel", event.channel);
      builder.add("strip", event.strip.asString());
      builder.add("time", event.time);
      builder.endChild();
   }
   builder.endArray();
   storeCues(builder, cueList_.kept());
   builder.endChild();
   // On this path the log record follows a successful write, so a failed one does not announce a
   // state the file does not hold.
   if (!EditingFiles::writeText(file_, toUTF8(builder.getOutput())))
      return false;
   EditManager::noteLogRecord(file_, cookie_, modTime_);
   return true;
}

void Edit::storeCues(JSON::Builder& builder, const std::vector<Cue>& cues)
{
   builder.startArray("cues");
   for (const Cue& cue : cues) {
      builder.startChild("");
      builder.add("name", cue.getName());
      builder.add("comment", cue.getComment());
      builder.add("flags", cue.getFlags());
      // An unset time is left out instead of being written as its marker value; readCues sets a
      // time only where the file has a number. The out time below works the same way.
      if (cue.getTime() != Cue::kUnsetTime)
         builder.add("time", cue.getTime());
      if (cue.getOutTime() != Cue::kUnsetTime)
         builder.add("out_time", cue.getOutTime());
      builder.add("colour", cue.getColour());
      builder.add("server_id", cue.getServerID());
      builder.add("review_user", cue.getReviewUser());
      builder.add("review_time", cue.getReviewTime());
      builder.startArray("comments");
      const std::vector<Cue::Comment>& comments = cue.getComments();
      for (const Cue::Comment& comment : comments) {
         builder.startChild("");
         builder.add("text", comment.text);
         builder.add("user", comment.user);
         builder.add("created", comment.created);
         builder.add("comment_id", comment.commentId);
         // The comment it answers, by its place among the cue's comments: stamps do not
         // outlive the process.
         const auto answered = std::find_if(comments.begin(), comments.end(),
                                            [&comment](const Cue::Comment& c) { return !comment.replyTo.isNull() && c.id() == comment.replyTo; });
         // An answer to the first comment is written as 0. A comment that answers none, or one
         // that is not in this cue's list, gets no "reply_to", which readCues reads as -1.
         if (answered != comments.end())
            builder.add("reply_to", int32_t(answered - comments.begin()));
         builder.endChild();
      }
      builder.endArray();
      builder.startArray("custom");
      for (const auto& [name, value] : cue.getCustomMetadata()) {
         builder.startChild("");
         builder.add("name", name);
         builder.add("value", value);
         builder.endChild();
      }
      builder.endArray();
      builder.endChild();
   }
   builder.endArray();
}

// Adds the cues found under "cues" to the list given, without clearing it; a root that has no such
// entry adds none. The keys must match those that storeCues writes.
void Edit::readCues(const JSON::Element& root, CueList& cues)
{
   const Zb::Ptr<JSON::Element> list = root.getChild("cues");
   if (!list)
      return;
   for (const Zb::Ptr<JSON::Element>& item : list->getChildren()) {
      Cue cue(item->getWString("name"), 0);
      cue.setComment(item->getWString("comment"));
      if (item->hasNum("time"))
         cue.setTime(item->getDouble("time"));
      if (item->hasNum("out_time"))
         cue.setOutTime(item->getDouble("out_time"));
      cue.setColour(uint32_t(item->getInt("colour")));
      cue.setFlags(uint32_t(item->getInt("flags"))); // after the colour, which sets a flag of its own
      cue.setServerID(item->getString("server_id"));
      cue.setReviewUser(item->getWString("review_user"));
      cue.setReviewTime(int32_t(item->getInt("review_time")));
      // The places are collected first and turned into ids after the loop, because a comment's id
      // can be looked up only once it is in the cue, and an answer may point to a later comment.
      std::vector<int64_t> answers;
      if (const Zb::Ptr<JSON::Element> comments = item->getChild("comments"))
         for (const Zb::Ptr<JSON::Element>& entry : comments->getChildren()) {
            Cue::Comment comment;
            comment.text = entry->getWString("text");
            comment.user = entry->getWString("user");
            comment.created = entry->getInt("created");
            comment.commentId = entry->getString("comment_id");
            cue.addComment(comment);
            answers.push_back(entry->getInt("reply_to", -1));
         }
      std::vector<Cue::Comment>& comments = cue.comments();
      // Pairs answers[i] with comments[i], so it relies on addComment adding one comment at the
      // end for each entry read. Places -1, 0, 0 make the second and third comments answer the
      // first; a place outside the list, such as 5 among three comments, leaves the comment
      // answering none.
      for (size_t i = 0; i < comments.size(); ++i)
         if (answers[i] >= 0 && size_t(answers[i]) < comments.size())
            comments[i].replyTo = comments[size_t(answers[i])].id();
      if (const Zb::Ptr<JSON::Element> custom = item->getChild("custom"))
         for (const Zb::Ptr<JSON::Element>& value : custom->getChildren())
            cue.setCustomMetadata(value->getString("name"), value->getWString("value"));
      cues.addCue(cue);
   }
}

bool Edit::isHidden() const
{
   CriticalSectionScope hold(lock_);
   return hidden_;
}

void Edit::setHidden(bool hidden)
{
   CriticalSectionScope hold(lock_);
   hidden_ = hidden;
   store();
}

bool Edit::isReadOnly() const
{
   CriticalSectionScope hold(lock_);
   return readOnly_;
}

void Edit::setReadOnly(bool readOnly)
{
   CriticalSectionScope hold(lock_);
   readOnly_ = readOnly;
   store();
}

configb Edit::getConfig() const
{
   CriticalSectionScope hold(lock_);
   return config_;
}

void Edit::setConfigValue(const LightweightString<char>& key, const LightweightString<char>& value)
{
   CriticalSectionScope hold(lock_);
   config_.set(key, value);
   store();
}

// Gives one entry at most. A sample rate that is absent, not a number or not above zero gives an
// empty list, even when a bit depth is stored. Both values are read from one copy of the config,
// so they belong to the same state.
std::vector<Edit::AudioMetadata> Edit::getAudioMetadata() const
{
   const configb config = getConfig();
   AudioMetadata metadata;
   metadata.sampleRate = int32_t(std::strtol(config.read<LightweightString<char>>("audio_sample_rate").c_str(), nullptr, 10));
   metadata.bitDepth = uint16_t(std::strtoul(config.read<LightweightString<char>>("audio_bit_depth").c_str(), nullptr, 10));
   if (metadata.sampleRate <= 0)
      return {};
   return {metadata};
}

void Edit::setAudioMetadata(const AudioMetadata& metadata)
{
   CriticalSectionScope hold(lock_);
   // Both values are set under one hold of the lock and stored once; two calls of setConfigValue
   // would store twice and could let a reader see the new rate with the old depth.
   config_.set("audio_sample_rate", LightweightString<char>(std::to_string(metadata.sampleRate).c_str()));
   config_.set("audio_bit_depth", LightweightString<char>(std::to_string(metadata.bitDepth).c_str()));
   store();
}

// Lists each material once, in order of first use: the segments channel by channel, then the
// strips of the events. The parameter is ignored.
std::vector<Cookie> Edit::getReferences(int32_t) const
{
   std::vector<Cookie> references;
   auto add = [&references](const Cookie& material) {
      // The upper 32 bits of the number are the word that VUtr::secondWord reads, so the cookies
      // made by VUtr::fillerCookie are dropped here, whatever their first word.
      if (!material.isNull() && (material.number() >> 32) != VUtr::kFillerWord &&
          std::find(references.begin(), references.end(), material) == references.end())
         references.push_back(material);
   };
   const EditContent& edited = content();
   for (int32_t chan = 0; chan < edited.getNumChans(); ++chan)
      for (const EditContent::Segment& segment : edited.getSegments(chan))
         add(segment.material);
   CriticalSectionScope hold(lock_);
   for (const StripEvent& event : events_)
      add(event.strip);
   return references;
}

bool Edit::refersToCookie(const Cookie& cookie, bool) const
{
   // The 2 has no effect, as getReferences ignores its argument. Null and filler cookies are never
   // in that list, so the answer for them is false.
   const std::vector<Cookie> references = getReferences(2);
   return std::find(references.begin(), references.end(), cookie) != references.end();
}

EditPtr::EditPtr() = default;

EditPtr::EditPtr(const Zb::Ptr<Edit>& edit) : edit_(edit)
{
}

EditPtr::EditPtr(const EditPtr& other) = default;

EditPtr& EditPtr::operator=(const EditPtr& other) = default;

EditPtr::~EditPtr() = default;

// Whatever openEdit returns takes the place of the edit held before.
void EditPtr::i_open(const Cookie& cookie, eOpenFlags flags)
{
   *this = EditManager::openEdit(cookie, flags);
}

// Gives up this pointer's hold and writes nothing; changes were passed to store() when they were
// made.
void EditPtr::i_close()
{
   edit_ = nullptr;
}

// Looks nothing up: a definition is made on each call from the name, which serves both as its UI
// text and as its internal name, so an unknown name yields one too.
LogAttribute Edit::findAttribDefinition(const LightweightString<char>& name)
{
   return LogAttribute::makeCustom(UIString(fromUTF8(name)), name, 'A', 0, 1, 0);
}

bool Edit::isDirty() const
{
   CriticalSectionScope hold(lock_);
   return dirty_;
}

// A flag in memory that the caller manages; store() neither writes nor clears it.
void Edit::setDirty(bool dirty)
{
   CriticalSectionScope hold(lock_);
   dirty_ = dirty;
}

// Takes over the other edit's state but not its cookie_, file_, temporary_ or dirty_, so this edit
// keeps its identity and its place on disk. Fields are copied one by one, so a new one must be
// added here to be carried over. The caller stores the result where needed, as reOpen does.
void Edit::copyFrom(const Edit& other, bool withCues)
{
   // The copy's own content is made from the shape on first use.
   CriticalSectionScope from(other.lock_);
   CriticalSectionScope hold(lock_);
   name_ = other.name_;
   hidden_ = other.hidden_;
   readOnly_ = other.readOnly_;
   imported_ = other.imported_;
   modTime_ = other.modTime_;
   owner_ = other.owner_;
   config_ = other.config_;
   audioOnly_ = other.audioOnly_;
   recording_ = other.recording_;
   still_ = other.still_;
   videoTracks_ = other.videoTracks_;
   audioTracks_ = other.audioTracks_;
   length_ = other.length_;
   sourceRate_ = other.sourceRate_;
   labels_ = other.labels_;
   attributes_ = other.attributes_;
   mediaFile_ = other.mediaFile_;
   videoMetadata_ = other.videoMetadata_;
   sourceMedium_ = other.sourceMedium_;
   events_ = other.events_;
   // Just the log type is taken from the other edit's content; its segments are not copied here.
   content_.setLogType(other.content_.getLogType());
   // The cues are added to those already in the list, which is not cleared first.
   if (withCues)
      for (const auto& [id, cue] : other.cueList_.snapshot())
         cueList_.addCue(cue);
}

// Needs no store() of its own, because the change handler set in the constructor writes the edit.
IdStamp Edit::addCue(const Cue& cue, bool)
{
   return cueList_.addCue(cue);
}

void Edit::addModification(const EditModifications& modifications, bool notify)
{
   // Copied because the origin may have to be filled in: a modification without one gets the tag
   // of the innermost modifier open on this thread, or stays without when none is open.
   EditModifications recorded = modifications;
   if (recorded.getOrigin().empty())
      recorded.setOrigin(getModifierTag());
   {
      CriticalSectionScope hold(modificationsLock_);
      // Kept whether or not notify is set; notify decides just about the report below.
      modifications_.push_back(recorded);
   }
   // Reported with no lock of the edit held: listeners read the edit and change others.
   if (notify)
      SaveCoalescing::reportModification(EditManager::Modification(EditPtr(Zb::Ptr<Edit>(this)), recorded));
}

// Tags of all threads share one vector, each beside its thread's id, and act as a stack per
// thread. The id returned must be handed back to closeModifier, which can therefore run on another
// thread than the one that opened the tag.
std::thread::id Edit::openModifier(const LightweightString<wchar_t>& tag)
{
   const std::thread::id thread = std::this_thread::get_id();
   CriticalSectionScope hold(modificationsLock_);
   modifierTags_.emplace_back(thread, tag);
   return thread;
}

void Edit::closeModifier(const LightweightString<wchar_t>& tag, std::thread::id thread)
{
   CriticalSectionScope hold(modificationsLock_);
   // Searched from the end, so that of two equal tags opened on a thread the later one is closed
   // first. When no entry matches, nothing happens.
   for (auto open = modifierTags_.rbegin(); open != modifierTags_.rend(); ++open)
      if (open->first == thread && open->second == tag) {
         // base() of a reverse iterator lies one past its element, hence the extra step: for the
         // entry at index 2, open.base() is index 3 and std::next(open).base() is index 2.
         modifierTags_.erase(std::next(open).base());
         // The erase invalidates open, so the loop must not go on.
         return;
      }
}

// Gives the tag opened last on the calling thread and not yet closed: with A and then B open it is
// B, and once B is closed it is A again. Tags of other threads are passed over, and with none open
// the text is empty.
LightweightString<char> Edit::getModifierTag() const
{
   const std::thread::id thread = std::this_thread::get_id();
   CriticalSectionScope hold(modificationsLock_);
   for (auto open = modifierTags_.rbegin(); open != modifierTags_.rend(); ++open)
      if (open->first == thread)
         return toUTF8(open->second);
   return LightweightString<char>();
}

// Hands out a copy, so the caller can walk the records while other threads add more.
std::vector<EditModifications> Edit::getModificationRecords() const
{
   CriticalSectionScope hold(modificationsLock_);
   return modifications_;
}
