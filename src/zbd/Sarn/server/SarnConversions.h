#pragma once

#include "OS/LightweightStringFwd.h"
#include "outside/editing/Cue.h"
#include "outside/editing/Edit.h"
#include "outside/editing/EditLabel.h"
#include "outside/editing/FrameRate.h"
#include "outside/editing/LogAttribute.h"
#include "outside/editing/LogAttributeMap.h"
#include "outside/plugins/AudMetadata.h"
#include "outside/plugins/ShotVideoMetadata.h"
#include "outside/utility/Cookie.h"
#include "outside/utility/JSON.h"
#include "zbd/Sarn/server/SarnAsset.h"

#include <cstdint>
#include <ctime>
#include <vector>

// Server values in editor form and back: dates, frame rates, timecodes, media formats,
// attribute names, asset types, custom metadata and markers. Free functions that keep no
// state, safe from any thread; those that read custom attributes read the connection's
// cached database keys.
//
// Server dates end in "Z" and are UTC both ways: a date read is broken down in UTC and turned
// into epoch seconds as UTC (makeLogTime), so a date written and read back is the same
// instant in every time zone.
namespace ZbSarn::Conversions {

// Dates ------------------------------------------------------------------------------------------
// The broken-down UTC time of "YYYY-MM-DDTHH:MM:SSZ" or "YYYY-MM-DDTHH:MMZ"; every member 0
// for an empty text or any other form.
std::tm parseSarnDateString(const LightweightString<char>& text);
// Epoch seconds of a broken-down UTC time; the record itself is not normalised.
time_t makeLogTime(const std::tm& time);
// "YYYY-MM-DDTHH:MM:SSZ" with both flags, "YYYY-MM-DD" with the date only, "HH:MM:SS" with the
// time only, of epoch seconds in UTC.
LightweightString<wchar_t> makeSarnDate(time_t seconds, bool withTime, bool withDate);
// The same for an editor time stamp (iFileManager::timeNow units).
LightweightString<wchar_t> makeSarnDate(uint64_t stamp, bool withTime, bool withDate);
// The same for a decimal text of epoch seconds; empty for an empty text.
LightweightString<wchar_t> makeSarnDate(const LightweightString<wchar_t>& seconds, bool withTime, bool withDate);
// "%H:%M, %b %d %Y" or "%b %d %Y"; empty when the year member is not positive.
LightweightString<wchar_t> getDisplayString(const std::tm& time, bool withTime);

// Frame rates ------------------------------------------------------------------------------------
// The rate of "N/D"; none when the text is not such a pair.
Zb::FrameRate convertSarnFrameRate(const LightweightString<char>& text);
// The exact rates first (24000/1001, 25/1 ...), then a rate of equal frames per second, then
// the nearest known rate; none for a numerator or denominator of 0 or less.
Zb::FrameRate convertSarnFrameRate(int32_t numerator, int32_t denominator);
// "24000/1001" for 23.976, "25/1" for 25; empty for no rate.
LightweightString<wchar_t> convertZBFrameRate(Zb::FrameRate rate);
// The rate of an editor display text ("29.97").
Zb::FrameRate convertFrameRate(const LightweightString<char>& text);
// Seconds per frame of a rate; 0 for none.
double frameDuration(Zb::FrameRate rate);

// Timecodes --------------------------------------------------------------------------------------
// The label of a server timecode "HH:MM:SS:FF:N/D", optionally followed by " nd": drop-frame
// numbers at 29.97 and 59.94 unless " nd" follows, whose count is then taken from the time
// the fields spell in real seconds. No rate and 100/1 are read at 25. Medium roll (1, 1),
// length state 0. Any other text gives the default label (no rate).
EditLabel makeLabel(const LightweightString<char>& timecode);
// The label of in, with the length out - in + 1 frames when out is valid and later, else 0.
EditLabel makeLabel(const LightweightString<char>& in, const LightweightString<char>& out);
// The server timecode of a time (seconds) in an edit, on its user label of type 3: medium
// roll (8, 1) for a sequence, (1, 2) otherwise; empty without an edit or such a label.
LightweightString<wchar_t> getSarnTimecodeString(const EditPtr& edit, double seconds);
// Where a time (seconds) in an edit lies as the server reads a marker's time: its server
// timecode on that label, or for an edit without one, counted from 00:00:00:00 at the
// edit's frame rate (the server's start of an item without a timecode). Empty when the rate
// is none the server's timecodes count in: the time has no place there.
LightweightString<wchar_t> getSarnPlaceString(const EditPtr& edit, double seconds);

// Media formats ----------------------------------------------------------------------------------
// 1 for "4:3", 2 for "16:9", 0 otherwise.
int convertAspectRatio(const LightweightString<char>& text);
// "4:3", "16:9", or the picture's reduced width:height; empty for a picture of no size.
LightweightString<wchar_t> makeSarnAspectRatio(const ShotVideoMetadata& shot);
// 1 top field first, 2 bottom field first, 3 progressive, 0 otherwise.
int convertScanMode(const LightweightString<char>& text);
// The server's video encoding id of a shot at a rate; 0 when it has none.
int encodingID(const ShotVideoMetadata& shot, Zb::FrameRate rate);
// The image-format code of a server encoding id; -1 when unknown and codec is empty.
int32_t convertSarnVideoEncoding(int id, const LightweightString<char>& codec);
Aud::Metadata convertSarnAudioEncoding(const LightweightString<char>& text);

// Names and types --------------------------------------------------------------------------------
LightweightString<wchar_t> getSarnAttributeName(const EditPtr& edit, int attributeType);
// The log attribute type of a server field name; 0 when none.
int getZbAttribute(const LightweightString<char>& name);
TypedAssetID getTypedAsset(const Zb::Ptr<JSON::Element>& json);
// "file", "image", "clip", "subclip" or "sequence".
LightweightString<char> getSarnAssetType(const Cookie& cookie);

// Custom metadata --------------------------------------------------------------------------------
// The value kind letter of a server field type; 0 when unknown.
char getCustomDataType(const LightweightString<char>& type);
LogAttributeMap convertCustomMetadataToLogAttributes(const Zb::Ptr<JSON::Element>& custom,
                                                     const std::vector<LogAttribute>& attributes);
LightweightString<wchar_t> packCustomStringChoices(const Zb::Ptr<JSON::Element>& json);
LightweightString<char> convertSarnCustomMetadataValue(const LogAttribute& attribute, const LightweightString<char>& value);

// Markers ----------------------------------------------------------------------------------------
// A cue of a clip's marker ("in_time" on the clip's user label); a default cue when it lies
// before the label or after its end (unless the clip is still recording).
Cue makeClipMarker(const EditPtr& edit, const Zb::Ptr<JSON::Element>& marker);
// A cue of a sequence's marker ("time_in_sequence" on the sequence's user label).
Cue makeSequenceMarker(const EditPtr& edit, const Zb::Ptr<JSON::Element>& marker);
// A cue of a marker on a sequence entry, placed on the edit's segment of the entry's index; a
// default cue when the entry, its clip or the segment is missing.
Cue makeSequenceMarkerFromSegmentMarker(const Zb::Ptr<SequenceBase>& sequence, const EditPtr& edit,
                                        const Zb::Ptr<JSON::Element>& marker);
// The marker's comment thread in order, replies linked to earlier comments they answer.
std::vector<Cue::Comment> getMarkerComments(const Zb::Ptr<JSON::Element>& marker);
uint32_t getMarkerColour(const Zb::Ptr<JSON::Element>& marker);
// The number after the text's first character, in hexadecimal; green for an empty text or
// no digits.
uint32_t getMarkerColour(const LightweightString<char>& text);
// "#rrggbb" of a cue's colour; "#00ff00" when it has none.
LightweightString<wchar_t> getSarnColourString(const Cue& cue);

} // namespace ZbSarn::Conversions
