#pragma once

#include "OS/LightweightString.h"
#include "outside/editing/EditLabel.h"
#include "outside/editing/FrameRate.h"

#include <cstdint>
#include <ctime>

// Server values in editor form: frame rates and timecodes. Free functions, stateless, safe
// from any thread. The dates, the encodings and the custom metadata come with their users.
namespace ZbSarn::Conversions {

// The editor rate of a server rate numerator/denominator: the exact rates first (24000/1001,
// 25/1 ...), else the nearest known rate; none for a denominator or numerator of 0 or less.
Zb::FrameRate convertSarnFrameRate(int32_t numerator, int32_t denominator);

// The rate of "N/D"; none when the text is not such a pair.
Zb::FrameRate convertSarnFrameRate(const LightweightString<char>& text);

// The broken-down UTC time of "YYYY-MM-DDTHH:MM:SSZ" or "YYYY-MM-DDTHH:MMZ"; every member 0
// for an empty text or any other form.
std::tm parseSarnDateString(const LightweightString<char>& text);
// Epoch seconds of a broken-down UTC time; the record itself is not normalised.
time_t makeLogTime(const std::tm& time);

// 1 for "4:3", 2 for "16:9", 0 otherwise.
int convertAspectRatio(const LightweightString<char>& text);
// 1 top field first, 2 bottom field first, 3 progressive, 0 otherwise.
int convertScanMode(const LightweightString<char>& text);

// Seconds per frame of a rate; 0 for none.
double frameDuration(Zb::FrameRate rate);

// The label of a server timecode "HH:MM:SS:FF:N/D" (optionally followed by " nd"): its start
// is the frame count at that rate, dropped frames counted for the 1001 rates unless " nd"
// follows. A text that is not such a timecode (minutes or seconds above 59, hours above 9999,
// frames not below the rate) gives the default label (no rate).
EditLabel makeLabel(const LightweightString<char>& timecode);

} // namespace ZbSarn::Conversions
