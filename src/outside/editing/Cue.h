#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "misc/Identified.h"
#include "outside/editing/LogAttribute.h"

#include <cstdint>
#include <utility>
#include <vector>

// A marker on the timeline of an edit.
class EDITING_API Cue
{
public:
   // Bits of the flags word.
   enum : uint32_t
   {
      eMarker = 0x2,
      eUserCue = 0x4,
      eHiddenKinds = 0x30, // kinds 16 and 32: never sent to a server
      eColourSet = 0x8,
      // Where a marker came from: quality control, video or audio metadata, a review.
      eSourceQC = 0x100,
      eSourceVideoMetadata = 0x200,
      eSourceAudioMetadata = 0x400,
      eSourceReview = 0x800,
      eSourceMask = 0xF00,
      eApproved = 0x1000
   };

   // An unset time.
   static constexpr double kUnsetTime = 1e99;

   // One comment of a marker's thread; a copy keeps every member, its identity included.
   struct Comment : public Identified
   {
      LightweightString<wchar_t> text;
      LightweightString<wchar_t> user;
      int64_t created = 0;               // epoch seconds
      LightweightString<char> commentId; // the server's comment id, decimal
      IdStamp replyTo;                   // the comment this one answers; null when none
   };

   Cue() = default;
   Cue(const LightweightString<wchar_t>& name, uint32_t flags) : name_(name), flags_(flags) {}

   const LightweightString<wchar_t>& getName() const { return name_; }
   void setName(const LightweightString<wchar_t>& name) { name_ = name; }
   const LightweightString<wchar_t>& getComment() const { return comment_; }
   void setComment(const LightweightString<wchar_t>& comment) { comment_ = comment; }
   uint32_t getFlags() const { return flags_; }
   void setFlags(uint32_t flags) { flags_ = flags; }
   // Whether any of the four source flags is set.
   bool hasSource() const { return (flags_ & eSourceMask) != 0; }

   // Seconds on the edit's timeline; kUnsetTime when unset (a default cue).
   double getTime() const { return time_; }
   void setTime(double time) { time_ = time; }
   double getOutTime() const { return outTime_; }
   void setOutTime(double time) { outTime_ = time; }

   // 0xRRGGBB; setting it sets eColourSet.
   uint32_t getColour() const { return colour_; }
   void setColour(uint32_t colour)
   {
      colour_ = colour;
      flags_ |= eColourSet;
   }

   const LightweightString<char>& getServerID() const { return serverID_; }
   void setServerID(const LightweightString<char>& id) { serverID_ = id; }

   const LightweightString<wchar_t>& getReviewUser() const { return reviewUser_; }
   void setReviewUser(const LightweightString<wchar_t>& user) { reviewUser_ = user; }
   int32_t getReviewTime() const { return reviewTime_; }
   void setReviewTime(int32_t time) { reviewTime_ = time; }
   const std::vector<Comment>& getComments() const { return comments_; }
   void addComment(const Comment& comment) { comments_.push_back(comment); }

   // Custom metadata values by attribute name, in the order they were set (a name set again
   // keeps its place).
   const std::vector<std::pair<LightweightString<char>, LightweightString<wchar_t>>>& getCustomMetadata() const
   {
      return custom_;
   }
   void setCustomMetadata(const LightweightString<char>& name, const LightweightString<wchar_t>& value);
   // The custom attributes markers may carry: those last set for the current project
   // (its "MarkerAttributes.json"), else the project's custom attributes.
   static std::vector<LogAttribute> getCustomMetadataDefinitions();
   // Sets them for the current project (an empty list: markers carry none).
   static bool setCustomMetadataDefinitions(const std::vector<LogAttribute>& definitions);

   // Whether two cues differ in anything a user sees: texts, flags, times, colour, review,
   // comments (by text) and custom metadata; the server id does not count.
   bool operator!=(const Cue& other) const;
   bool operator==(const Cue& other) const { return !(*this != other); }
   std::vector<Comment>& comments() { return comments_; }

private:
   LightweightString<wchar_t> name_;
   LightweightString<wchar_t> comment_;
   uint32_t flags_ = 0;
   double time_ = kUnsetTime;
   double outTime_ = kUnsetTime;
   uint32_t colour_ = 0;
   LightweightString<char> serverID_;
   LightweightString<wchar_t> reviewUser_;
   int32_t reviewTime_ = 0;
   std::vector<Comment> comments_;
   std::vector<std::pair<LightweightString<char>, LightweightString<wchar_t>>> custom_;
};
