#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/ZbExport.h"

#include <cstdint>
#include <vector>

namespace Zb {

// The editor's frame rates. 0 means no rate.
enum FrameRate : int32_t
{
   eFrameRateNone = 0,
   eFrameRate24 = 1,
   eFrameRate23_976 = 2, // 24000/1001
   eFrameRate25 = 3,
   eFrameRate30 = 4,
   eFrameRate29_97 = 5, // 30000/1001
   eFrameRate50 = 8,
   eFrameRate60 = 9,
   eFrameRate59_94 = 10, // 60000/1001
   eFrameRate100 = 43
};

// The whole-number rate a rate is counted in: the 1001 rates give their rounded rate
// (23.976 gives 24, 29.97 gives 30, 59.94 gives 60); every other value is returned as it is.
EDITING_API FrameRate getBaseFrameRate(FrameRate rate);

// Frames per second of a rate, exactly (30000/1001 for 29.97); 0 for no rate.
EDITING_API double getFramesPerSecond(FrameRate rate);
// Whether the rate is a whole-number rate slowed by 1000/1001 (23.976, 29.97, 59.94).
EDITING_API bool has1001Factor(FrameRate rate);
// Whether a whole-number rate has a rate slowed by 1000/1001 (24, 30 and 60), and that rate
// (the rate itself for the others).
EDITING_API bool has1001Variant(FrameRate rate);
EDITING_API FrameRate get1001Variant(FrameRate rate);
// Whether timecode at the rate may drop frame numbers (29.97 and 59.94).
EDITING_API bool canUseDropFrameTimeCode(FrameRate rate);
// The rate a decimated rate is taken from; the rates here are all their own.
EDITING_API FrameRate getNonDecimatedFrameRate(FrameRate rate);
// The known rate nearest to framesPerSecond; none for a value of 0 or less.
EDITING_API FrameRate getEquivalentZbFrameRate(double framesPerSecond);
// The rate of a display text (getDisplayString's form); none for any other text.
EDITING_API FrameRate getFrameRateFromDisplayString(const LightweightString<wchar_t>& text);

// The rates a project can have, in the order the editor offers them.
EDITING_API std::vector<FrameRate> getProjectFrameRates();
// A rate as the user reads it ("25", "29.97").
EDITING_API LightweightString<wchar_t> getDisplayString(FrameRate rate);

} // namespace Zb
