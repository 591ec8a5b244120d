/*
 * Converts between the text and JSON that the Sarn server exchanges and the editor's own dates,
 * frame rates, labels, media formats, attributes and cues. The small text parsers feed the marker
 * builders at the end: a marker's times go through makeLabel, its dates through
 * parseSarnDateString and then makeLogTime, and its custom values through
 * convertCustomMetadataToLogAttributes. The timecode writers go the other way and share one rate
 * table with the reader, so that both agree on how a rate is spelled. No state is kept here
 * between calls; custom field keys come from the current Connection. Input that cannot be read
 * mostly gives an empty or default value, not an error.
 */
#include "zbd/Sarn/server/SarnConversions.h"

#include "OS/PathFunctions.h"
#include "outside/editing/CelEventPair.h"
#include "outside/editing/ConvertCookie.h"
#include "outside/editing/CurrentProject.h"
#include "outside/editing/EditInfo.h"
#include "outside/utility/StringConversion.h"
#include "zbd/Sarn/server/SarnConnection.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <initializer_list>
#include <iterator>
#include <map>
#include <string>

namespace ZbSarn::Conversions {

namespace {

// The length test must come first: without it, a text shorter than the suffix would make the
// pointer start before the text.
bool endsWith(const LightweightString<char>& text, const char* suffix)
{
   const std::size_t n = std::strlen(suffix);
   return text.size() >= n && std::strcmp(text.c_str() + text.size() - n, suffix) == 0;
}

// strncmp stops at the terminator, so a text shorter than the prefix simply fails to match and is
// not read past its end.
bool startsWith(const LightweightString<char>& text, const char* prefix)
{
   return std::strncmp(text.c_str(), prefix, std::strlen(prefix)) == 0;
}

// Sets the fields from a text of as many runs of up to nine digits, the i-th run followed by
// separators[i] (the last by anything), as sscanf's %d reads them; false, setting nothing,
// for any other text, which sscanf is then left to read. Every record the server sends has
// such dates and timecodes, and sscanf costs thousands of instructions a call.
bool readDigitFields(const char* text, const char* separators, std::initializer_list<int*> fields)
{
   // Values are gathered here and copied out only once the whole text has matched, so a failed
   // attempt leaves the caller's fields untouched for the sscanf that follows.
   int values[8];
   const std::size_t count = fields.size();
   if (count > std::size(values))
      return false;
   for (std::size_t i = 0; i < count; ++i) {
      int value = 0;
      int digits = 0;
      while (*text >= '0' && *text <= '9') {
         // Nine digits give at most 999999999, which fits an int, so the multiplication below
         // cannot overflow. A longer run is refused here.
         if (++digits > 9)
            return false;
         value = value * 10 + (*text++ - '0');
      }
      // The text pointer moves past a separator only between fields. After the last field nothing
      // is checked, so a closing "Z", a fraction of a second or the " nd" of a timecode does not
      // cause a refusal.
      if (digits == 0 || (i + 1 < count && *text++ != separators[i]))
         return false;
      values[i] = value;
   }
   const int* value = values;
   for (int* field : fields)
      *field = *value++;
   return true;
}

} // namespace

// Dates ------------------------------------------------------------------------------------------

std::tm parseSarnDateString(const LightweightString<char>& text)
{
   // An unreadable or empty text comes back as this zeroed struct, whose tm_year of 0
   // getDisplayString shows as no date.
   std::tm time{};
   if (text.empty())
      return time;
   int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
   // The full form is tried first, then the one without seconds: "2024-05-01T10:30Z" stops after
   // five fields and is read by the second sscanf. A date with no time, such as "2024-05-01",
   // matches neither, which is why convertSarnCustomMetadataValue appends a midnight before
   // calling this.
   if (!readDigitFields(text.c_str(), "--T::", {&year, &month, &day, &hour, &minute, &second}) &&
       std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%dZ", &year, &month, &day, &hour, &minute, &second) != 6) {
      second = 0;
      if (std::sscanf(text.c_str(), "%d-%d-%dT%d:%dZ", &year, &month, &day, &hour, &minute) != 5)
         return std::tm{};
   }
   time.tm_year = year - 1900;
   time.tm_mon = month - 1;
   time.tm_mday = day;
   time.tm_hour = hour;
   time.tm_min = minute;
   time.tm_sec = second;
   time.tm_isdst = 0; // UTC has no daylight saving
   return time;
}

// Turns UTC fields into seconds since 1970 by counting days: 1970-01-02 00:01:00 is 1 day and 60
// seconds, so 86460. The input is taken as UTC whatever tm_isdst says, and is not modified.
time_t makeLogTime(const std::tm& time)
{
   // Dates read from the server are counted directly; anything out of the usual ranges is
   // left to timegm to normalise.
   const auto within = [](int value, int low, int high) { return value >= low && value <= high; };
   // These limits are years 0 to 9999, months counted from 0, and a day that may be 0, which
   // counts as the day before the first of the month. The month has to be in range before it goes
   // into the chrono type below, which does not normalise it.
   if (!within(time.tm_year, -1900, 8099) || !within(time.tm_mon, 0, 11) || !within(time.tm_mday, 0, 31) ||
       !within(time.tm_hour, 0, 23) || !within(time.tm_min, 0, 59) || !within(time.tm_sec, 0, 60)) {
      std::tm copy = time;
      return timegm(&copy);
   }
   // Days past a short month's end carry on into the next, as timegm's do.
   const std::chrono::year_month_day first{std::chrono::year(time.tm_year + 1900), std::chrono::month(unsigned(time.tm_mon + 1)),
                                           std::chrono::day(1)};
   // Only the first of the month is converted through the calendar, since that day exists in every
   // month; the rest is added as a plain count. 31 February 2023 is thus 1 February plus 30 days,
   // 3 March.
   const int64_t days = int64_t(std::chrono::sys_days(first).time_since_epoch().count()) + (time.tm_mday - 1);
   return time_t(days * 86400 + time.tm_hour * 3600 + time.tm_min * 60 + time.tm_sec);
}

// The two flags choose between date and time, date alone and time alone. With both false the last
// branch still runs and gives the time.
LightweightString<wchar_t> makeSarnDate(time_t seconds, bool withTime, bool withDate)
{
   std::tm t{};
   // gmtime_r returns null when the year does not fit the struct's int; the result is then empty.
   if (!gmtime_r(&seconds, &t))
      return {};
   wchar_t text[128];
   if (withTime && withDate)
      std::swprintf(text, 128, L"%04d-%02d-%02dT%02d:%02d:%02dZ", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min,
                    t.tm_sec);
   else if (withDate)
      std::swprintf(text, 128, L"%04d-%02d-%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
   else
      std::swprintf(text, 128, L"%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
   return text;
}

// Here the stamp counts ten million to the second, and the fraction is dropped: 25000000 becomes 2
// seconds. The overloads differ only in the argument's type, so that type alone decides the unit;
// pass a time_t for whole seconds.
LightweightString<wchar_t> makeSarnDate(uint64_t stamp, bool withTime, bool withDate)
{
   return makeSarnDate(time_t(stamp / 10000000u), withTime, withDate);
}

// Takes whole seconds written as decimal text, the form convertSarnCustomMetadataValue produces
// for its date fields. Empty text gives an empty date and not 1970.
LightweightString<wchar_t> makeSarnDate(const LightweightString<wchar_t>& seconds, bool withTime, bool withDate)
{
   if (seconds.empty())
      return {};
   return makeSarnDate(time_t(Zb::IntFromWString(seconds, 0)), withTime, withDate);
}

LightweightString<wchar_t> getDisplayString(const std::tm& time, bool withTime)
{
   // tm_year counts from 1900, so this catches the zeroed struct of a failed parse; as a result,
   // dates in 1900 or earlier show nothing.
   if (time.tm_year <= 0)
      return {};
   char text[64];
   const std::size_t n =
      withTime ? std::strftime(text, 64, "%H:%M, %b %d %Y", &time) : std::strftime(text, 32, "%b %d %Y", &time);
   return Zb::WStringFromAscii(LightweightString<char>(text, unsigned(n)));
}

// Frame rates ------------------------------------------------------------------------------------

namespace {

// The rates the server names by an exact numerator and denominator, for both directions.
// Its timecodes never count at 100 fps (a label read at that rate counts at 25), so a
// timecode written at 100 fps carries no rate.
struct SarnRate
{
   Zb::FrameRate rate;
   int32_t numerator;
   int32_t denominator;
   // Read only when a timecode is written. convertSarnFrameRate ignores it, so "100/1" given as a
   // plain rate still converts to eFrameRate100.
   bool onTimecodes;
};

constexpr SarnRate kSarnRates[] = {
   {Zb::eFrameRate24, 24, 1, true},          {Zb::eFrameRate23_976, 24000, 1001, true},
   {Zb::eFrameRate25, 25, 1, true},          {Zb::eFrameRate30, 30, 1, true},
   {Zb::eFrameRate29_97, 30000, 1001, true}, {Zb::eFrameRate50, 50, 1, true},
   {Zb::eFrameRate60, 60, 1, true},          {Zb::eFrameRate59_94, 60000, 1001, true},
   {Zb::eFrameRate100, 100, 1, false},
};

} // namespace

// Reads "30000/1001" and the like. Both numbers are required, so a bare "25" gives no rate; text
// after the denominator is ignored.
Zb::FrameRate convertSarnFrameRate(const LightweightString<char>& text)
{
   int numerator = 0, denominator = 0;
   if (text.empty() ||
       (!readDigitFields(text.c_str(), "/", {&numerator, &denominator}) &&
        std::sscanf(text.c_str(), "%d/%d", &numerator, &denominator) != 2))
      return Zb::eFrameRateNone;
   return convertSarnFrameRate(numerator, denominator);
}

// Tries an exact match of the pair, then a match by value, then the nearest thing
// getEquivalentZbFrameRate offers. A pair such as 50/2 is not in the table but comes to 25.0, so
// it goes on to the comparison by value. The sign check also keeps the division from meeting a
// zero.
Zb::FrameRate convertSarnFrameRate(int32_t numerator, int32_t denominator)
{
   if (numerator <= 0 || denominator <= 0)
      return Zb::eFrameRateNone;
   for (const SarnRate& known : kSarnRates)
      if (known.numerator == numerator && known.denominator == denominator)
         return known.rate;
   const double fps = double(numerator) / denominator;
   // Walks the enum by its numeric values 1 to 10, so it depends on the enum's numbering; a value
   // whose frames per second is 0 is passed over. The tolerance is far below the gap between close
   // rates such as 24 and 23.976.
   for (int32_t value = 1; value <= 10; ++value) {
      const double known = Zb::getFramesPerSecond(Zb::FrameRate(value));
      if (known != 0 && std::fabs(known - fps) < 1e-6)
         return Zb::FrameRate(value);
   }
   return Zb::getEquivalentZbFrameRate(fps);
}

LightweightString<wchar_t> convertZBFrameRate(Zb::FrameRate rate)
{
   if (rate == Zb::eFrameRateNone)
      return {};
   // With the 1001 factor, 30 ticks a second become "30000/1001"; without it, 25 become "25/1".
   // The count is widened before multiplying by 1000 so that the product is computed in 64 bits.
   const unsigned ticks = Zb::getTicksPerSecond(rate);
   if (Zb::has1001Factor(rate))
      return Zb::WStringFromInteger(int64_t(ticks) * 1000) + L"/1001";
   return Zb::WStringFromInteger(ticks) + L"/1";
}

// Reads a rate as it is displayed, not the numerator/denominator form that convertSarnFrameRate
// takes.
Zb::FrameRate convertFrameRate(const LightweightString<char>& text)
{
   return Zb::getFrameRateFromDisplayString(fromUTF8(text));
}

double frameDuration(Zb::FrameRate rate)
{
   return Zb::getFrameDuration(rate);
}

// Timecodes --------------------------------------------------------------------------------------

namespace {

// Small enough for a double to hold it exactly and far inside int64_t, so the cast in makeLabel is
// well defined for each count that passes the limit.
constexpr double kMaxLabelFrames = 1e12;

} // namespace

// Reads "HH:MM:SS:FF:N/D", optionally ending in " nd". All six numbers are required; otherwise the
// default label is returned, so callers should test valid(). Rates that can use drop-frame numbers
// are read as such unless the text ends in " nd"; the others are turned into seconds and then into
// a frame count. "01:00:00:00:30000/1001 nd" is 3600 seconds, or frame 107892 after rounding.
EditLabel makeLabel(const LightweightString<char>& timecode)
{
   EditLabel label;
   int h = 0, m = 0, s = 0, f = 0, n = 0, d = 0;
   if (timecode.empty())
      return label;
   if (!readDigitFields(timecode.c_str(), "::::/", {&h, &m, &s, &f, &n, &d}) &&
       std::sscanf(timecode.c_str(), "%d:%d:%d:%d:%d/%d", &h, &m, &s, &f, &n, &d) != 6)
      return label;
   // A label without a usable rate, or at 100 fps, counts at 25. The frames field still keeps its
   // own scale below: "00:00:01:40:100/1" is 1.4 seconds, which becomes frame 35 at 25 fps.
   Zb::FrameRate rate = convertSarnFrameRate(n, d);
   if (rate == Zb::eFrameRateNone || rate == Zb::eFrameRate100)
      rate = Zb::eFrameRate25;
   // Drop-frame numbering skips some labels, so the text itself is handed over to be decoded and
   // no count is worked out here. Eleven characters are exactly "HH:MM:SS:FF", which cuts off the
   // rate.
   if (Zb::canUseDropFrameTimeCode(rate) && !endsWith(timecode, " nd")) {
      label = editLabFrom(LightweightString<char>(timecode.c_str(), timecode.size() < 11 ? timecode.size() : 11), 1, rate, true);
   } else {
      // Frames over the real time the fields spell: the frames field at N/D frames per
      // second, or at the label's rate when N/D is no rate.
      const double frameSeconds = n > 0 && d > 0 ? double(d) / n : Zb::getFrameDuration(rate);
      const double seconds = f * frameSeconds + h * 3600.0 + m * 60.0 + s;
      const double frames = std::round(seconds / Zb::getFrameDuration(rate));
      // No timecode counts this far (centuries at any rate); past it a count would not fit.
      if (!(std::fabs(frames) <= kMaxLabelFrames))
         return label;
      label = editLabFrom(int64_t(frames), 1, rate, false);
   }
   // One timecode marks a point, without a length. The overload for two timecodes starts from this
   // label and sets the length fields itself.
   label.lengthState_ = 0;
   return label;
}

EditLabel makeLabel(const LightweightString<char>& in, const LightweightString<char>& out)
{
   EditLabel label = makeLabel(in);
   const EditLabel end = makeLabel(out);
   // The out frame is included: in 100 and out 149 give a length of 50. An out that is invalid,
   // equal to the in or before it gives 0, yet the label is still marked as having a length. The
   // two counts are subtracted as they are, so both timecodes should be at the same rate.
   label.length_ = end.valid() && end.start_ > label.start_ ? end.start_ - label.start_ + 1 : 0;
   label.lengthState_ = 1;
   label.hasLength_ = true;
   return label;
}

namespace {

// The edit's user label that server timecodes of it count on.
EditLabel userLabelOf(const EditPtr& edit)
{
   const bool sequence = edit->content().getLogType() == eLogSequence;
   return edit->getLabel(3, sequence ? MediumRollIdent{8, 1} : MediumRollIdent{1, 2});
}

// The server timecode of a time (seconds) in the edit on the label; rated: whether the text
// ends in a rate the server's timecodes count in.
std::string timecodeOn(const EditLabel& label, const EditPtr& edit, double seconds, bool* rated = nullptr)
{
   const double frameTime = edit->getFrameTime();
   // Rounds to the nearest frame, because a time just under a frame boundary would otherwise fall
   // back by one: 1.999999 seconds at 0.04 a frame is frame 50, not 49. A frame time of zero gives
   // frame 0 and avoids the division.
   const int64_t frame = frameTime > 0 ? std::llround(seconds / frameTime) : 0;
   LabelPoint point = Label(label).get_label_point(frame);
   point.removePadding();
   std::string text = point.getText().c_str();
   // makeLabel expects colons between the time fields, so the other separators a label's text may
   // use are changed to match.
   for (char& c : text)
      if (c == '.' || c == ';' || c == '+')
         c = ':';
   const Zb::FrameRate rate = Zb::getNonDecimatedFrameRate(label.rate_);
   for (const SarnRate& known : kSarnRates) {
      if (known.rate == rate && known.onTimecodes) {
         text += ':' + std::to_string(known.numerator) + '/' + std::to_string(known.denominator);
         if (rated)
            *rated = true;
         break;
      }
   }
   return text;
}

} // namespace

// Empty when the edit is null or has no valid user label. The text is returned even when no rate
// could be appended; use getSarnPlaceString where the rate is required.
LightweightString<wchar_t> getSarnTimecodeString(const EditPtr& edit, double seconds)
{
   if (!edit)
      return {};
   const EditLabel label = userLabelOf(edit);
   if (!label.valid())
      return {};
   return fromUTF8(LightweightString<char>(timecodeOn(label, edit, seconds).c_str()));
}

// Differs from getSarnTimecodeString in two ways: an edit without a user label is counted from
// zero, and a text that carries no rate is withheld. A result that is not empty therefore ends in
// a rate.
LightweightString<wchar_t> getSarnPlaceString(const EditPtr& edit, double seconds)
{
   if (!edit)
      return {};
   EditLabel label = userLabelOf(edit);
   if (!label.valid()) // counted from 00:00:00:00, in drop-frame numbers where makeLabel reads them
      label = editLabFrom(0, 1, edit->getFrameRate(), true);
   bool rated = false;
   const std::string text = label.valid() ? timecodeOn(label, edit, seconds, &rated) : std::string();
   return rated ? fromUTF8(LightweightString<char>(text.c_str())) : LightweightString<wchar_t>();
}

// Media formats ----------------------------------------------------------------------------------

int convertAspectRatio(const LightweightString<char>& text)
{
   if (text == "4:3")
      return 1;
   if (text == "16:9")
      return 2;
   return 0;
}

LightweightString<wchar_t> makeSarnAspectRatio(const ShotVideoMetadata& shot)
{
   const int aspect = shot.getVideoData().getAspect();
   if (aspect == 1)
      return L"4:3";
   if (aspect == 2)
      return L"16:9";
   const int64_t width = shot.getCoreData().width;
   const int64_t height = shot.getCoreData().height;
   // The larger side goes into a, so the test below fails only when neither side is above zero,
   // and the later divisions by a cannot divide by zero.
   int64_t a = width > height ? width : height;
   int64_t b = width > height ? height : width;
   if (a <= 0)
      return {}; // no picture: no ratio
   // Euclid's algorithm leaves the greatest common divisor in a. For 1920 by 1080 the remainders
   // are 840, 240, 120 and 0, so a ends at 120 and the ratio is 16:9.
   while (b > 0) {
      const int64_t r = a % b;
      a = b;
      b = r;
   }
   return Zb::WStringFromInteger(width / a) + L":" + Zb::WStringFromInteger(height / a);
}

// The codes match what encodingID reads from getScanMode, where 3 counts as progressive. That
// function accepts 4 as progressive too, but no text here produces it.
int convertScanMode(const LightweightString<char>& text)
{
   if (text == "top field first")
      return 1;
   if (text == "bottom field first")
      return 2;
   if (text == "progressive")
      return 3;
   return 0;
}

namespace {

enum class eScan
{
   eAny,
   eProgressive,
   eInterlaced,
};

// The server's encoding id of a picture format: data format, height (0: any), scan, frame
// rate (none: any), then the id for 8-bit and for 10-bit samples. The first matching row wins.
struct EncodingRow
{
   uint32_t format;
   uint32_t height;
   eScan scan;
   Zb::FrameRate rate;
   int eightBit;
   int tenBit;
};

// These codes hold their first character in the lowest byte: 0x78, at the right, is the "x".
constexpr uint32_t kXD35 = 0x35336478; // xd35
constexpr uint32_t kBVCI = 0x69637662; // bvci
constexpr uint32_t kAVdn = 0x6E645641; // AVdn

constexpr EncodingRow kEncodings[] = {
   {1235, 0, eScan::eAny, Zb::eFrameRate29_97, 956, 956},
   {kXD35, 720, eScan::eAny, Zb::eFrameRateNone, 410, 410},
   {kXD35, 1080, eScan::eProgressive, Zb::eFrameRateNone, 409, 409},
   {kXD35, 1080, eScan::eInterlaced, Zb::eFrameRateNone, 408, 408},
   {kBVCI, 0, eScan::eAny, Zb::eFrameRateNone, 1400, 1400},
   {kAVdn, 720, eScan::eProgressive, Zb::eFrameRate23_976, 915, 935},
   {kAVdn, 720, eScan::eProgressive, Zb::eFrameRate25, 917, 936},
   {kAVdn, 720, eScan::eProgressive, Zb::eFrameRate30, 919, 937},
   {kAVdn, 720, eScan::eProgressive, Zb::eFrameRate50, 920, 938},
   {kAVdn, 720, eScan::eProgressive, Zb::eFrameRate60, 923, 939},
   {kAVdn, 1080, eScan::eProgressive, Zb::eFrameRate23_976, 906, 932},
   {kAVdn, 1080, eScan::eProgressive, Zb::eFrameRate25, 909, 933},
   {kAVdn, 1080, eScan::eProgressive, Zb::eFrameRate30, 912, 934},
   {kAVdn, 1080, eScan::eProgressive, Zb::eFrameRate50, 924, 924},
   {kAVdn, 1080, eScan::eProgressive, Zb::eFrameRate60, 941, 924},
   {kAVdn, 1080, eScan::eInterlaced, Zb::eFrameRate25, 902, 930},
   {kAVdn, 1080, eScan::eInterlaced, Zb::eFrameRate29_97, 904, 931},
};

} // namespace

// Looks for the first row in which each column either matches or is a wildcard, and returns 0 when
// there is none. Any sample depth other than 10 bits takes the 8-bit id.
int encodingID(const ShotVideoMetadata& shot, Zb::FrameRate rate)
{
   const uint32_t height = shot.getCoreData().height;
   const int scan = shot.getVideoData().getScanMode();
   const bool progressive = scan == 3 || scan == 4;
   const bool tenBit = shot.getCoreData().bitsPerComponent == 10;
   const uint32_t format = shot.getDataFormat();
   for (const EncodingRow& row : kEncodings) {
      // eAny has been dealt with before the scan comparison, so what remains is progressive
      // against interlaced. A scan mode other than 3 or 4, including an unknown 0, counts as
      // interlaced here.
      if (row.format == format && (row.height == 0 || row.height == height) &&
          (row.scan == eScan::eAny || (row.scan == eScan::eProgressive) == progressive) &&
          (row.rate == Zb::eFrameRateNone || row.rate == rate))
         return tenBit ? row.tenBit : row.eightBit;
   }
   return 0;
}

// A known id wins over the codec text, which is used only when no range holds the id. The ranges
// include both ends and do not overlap, so their order does not matter; keep it so when adding
// one. With neither a known id nor a codec the result is -1, which none of the table's codes
// equals once cast.
int32_t convertSarnVideoEncoding(int id, const LightweightString<char>& codec)
{
   struct Range
   {
      int first, last;
      uint32_t code;
   };
   static const Range kCodes[] = {
      {100, 101, 0x64737664},   {150, 150, 0x64737664},   {102, 102, 0x32766468},   {103, 103, 0x39766468},
      {104, 104, 0x20637664},   {105, 105, 0x70707664},   {106, 106, 0x30357664},   {107, 107, 0x33766468},
      {108, 108, 0x61766468},   {109, 109, 0x37766468},   {110, 110, 0x38766468},   {151, 152, 0x31687664},
      {200, 200, 0x7035786D},   {201, 201, 0x6E35786D},   {202, 202, 0x7034786D},   {203, 203, 0x6E34786D},
      {204, 204, 0x7033786D},   {205, 205, 0x6E33786D},   {900, 902, 0x6E645641},   {1100, 1102, 0x35637661},
      {1103, 1105, 0x36637661}, {1106, 1106, 0x58637661}, {1200, 1200, 0x68637061}, {1201, 1201, 0x73637061},
      {1202, 1202, 0x6E637061}, {1203, 1203, 0x6F637061}, {1204, 1204, 0x68347061}, {1205, 1205, 0x78347061},
      {1300, 1300, 0x3467706D}, {1400, 1400, 0x34363248}, {2300, 2316, 0x52334420}, {2400, 2400, 0x444E4720},
   };
   for (const Range& range : kCodes)
      if (id >= range.first && id <= range.last)
         return int32_t(range.code);
   if (codec.empty())
      return -1;
   return int32_t(StringAsFourCC(codec));
}

Aud::Metadata convertSarnAudioEncoding(const LightweightString<char>& text)
{
   Aud::Metadata audio;
   // Stands unless digits follow directly after "pcm". A name matched by no branch below also
   // keeps it, along with the default data type.
   audio.bitsPerSample = 16;
   if (endsWith(text, "le"))
      audio.endian = Aud::Metadata::eLittleEndian;
   else if (endsWith(text, "be"))
      audio.endian = Aud::Metadata::eBigEndian;
   if (text == "aac")
      audio.dataType = 140;
   else if (text == "ac3")
      audio.dataType = 150;
   else if (text == "eac3")
      audio.dataType = 151;
   else if (startsWith(text, "pcm")) {
      if (startsWith(text, "pcmf"))
         audio.dataType = Aud::Metadata::eFloatPCM;
      int bits = 0;
      // The number ends at the first character that is not a digit, so "pcm24in32" gives 24 bits
      // per sample; the 32 bits each sample occupies are recorded further down as a stride of 4
      // bytes.
      if (std::sscanf(text.c_str(), "pcm%d", &bits) == 1)
         audio.bitsPerSample = bits;
      if (endsWith(text, "s"))
         audio.sign = Aud::Metadata::eSigned;
      else if (endsWith(text, "u"))
         audio.sign = Aud::Metadata::eUnsigned;
      if (startsWith(text, "pcm24in32"))
         audio.stride = 4;
   } else if (text == "alaw")
      audio.dataType = 241;
   else if (text == "mulaw")
      audio.dataType = 242;
   else if (text == "aes3")
      audio.dataType = 210;
   else if (text == "mp1")
      audio.dataType = 131;
   else if (text == "mp2" || text == "mp3")
      audio.dataType = 132;
   else if (text == "wma")
      audio.dataType = 165;
   return audio;
}

// Names and types --------------------------------------------------------------------------------

LightweightString<wchar_t> getSarnAttributeName(const EditPtr& edit, int attributeType)
{
   const bool clipLike = [&] {
      if (!edit)
         return false;
      const eLogType type = edit->content().getLogType();
      return type == eLogClip || type == eLogSubclip || type == eLogDocument;
   }();
   switch (attributeType) {
   case 1:
      return edit ? LightweightString<wchar_t>(clipLike ? L"clip_name" : L"name") : LightweightString<wchar_t>();
   case 4:
      return L"scene";
   case 7:
      return L"comment";
   case 20:
      return edit ? LightweightString<wchar_t>(clipLike ? L"timecode_start" : L"start_timecode") : LightweightString<wchar_t>();
   case 23:
      return L"tape";
   case 51:
      return L"take";
   case 60:
      return L"project";
   default:
      return {};
   }
}

// The reverse of getSarnAttributeName for its name, scene, comment, tape, take and project
// entries. Its two timecode names are not mapped back and give 0, the value for an unknown name.
int getZbAttribute(const LightweightString<char>& name)
{
   if (name == "clip_name" || name == "clipname" || name == "name")
      return 1;
   if (name == "take")
      return 51;
   if (name == "scene")
      return 4;
   if (name == "comment")
      return 7;
   if (name == "tape")
      return 23;
   if (name == "project")
      return 60;
   // Custom fields have no fixed number: each attribute's key is asked of the connection and
   // compared with the name. convertCustomMetadataToLogAttributes matches on the same keys.
   if (startsWith(name, "field_")) {
      for (const LogAttribute& attribute : Zb::CurrentProject::getCustomAttributes())
         if (Connection::instance()->getCustomMetadataDbKey(attribute.getInternalName()) == name)
            return attribute.getType();
   }
   return 0;
}

// An unknown type gives the default id without reading the number. A known type whose number is
// missing still gives an asset, with the database id -1.
TypedAssetID getTypedAsset(const Zb::Ptr<JSON::Element>& json)
{
   if (!json)
      return TypedAssetID();
   const LightweightString<char> type = json->getString("asset_type_text");
   int32_t assetType = 0;
   if (type == "clip")
      assetType = 1;
   else if (type == "sequence")
      assetType = 2;
   else if (type == "file")
      assetType = 2048;
   else if (type == "image")
      assetType = 4096;
   else
      return TypedAssetID();
   return TypedAssetID(assetType, DatabaseID(int32_t(json->getInt("asset_type_id", -1))));
}

LightweightString<char> getSarnAssetType(const Cookie& cookie)
{
   // Documents by cookie kind are settled before any edit is looked up. An edit whose log type is
   // eLogDocument is a different case and is reported below as a subclip.
   if (cookie.kind() == Cookie::eDocument)
      return "file";
   const EditInfo info(convertCookie(cookie, Cookie::eEdit));
   const eLogType type = info.getLogType();
   // The image flag is consulted only for clips; a subclip of an image is still reported as
   // "subclip".
   if (type == eLogClip)
      return info.getFlags() & EditInfo::eImage ? "image" : "clip";
   if (type == eLogSubclip || type == eLogDocument)
      return "subclip";
   return "sequence";
}

// Custom metadata --------------------------------------------------------------------------------

char getCustomDataType(const LightweightString<char>& type)
{
   static const std::pair<const char*, char> kTypes[] = {
      {"QString", 'A'}, {"QUrl", 'U'},  {"double", 'f'},    {"int", 'n'},         {"bool", 'b'},
      {"QDate", 'd'},   {"QTime", 'D'}, {"QDateTime", 'M'}, {"QVariantMap", 'B'},
   };
   for (const auto& [name, letter] : kTypes)
      if (type == name)
         return letter;
   return 0;
}

// Joins the string children with "|". Since that character is the separator, one inside a value
// becomes a colon, so ["A|B", "C"] packs to "A:B|C". Null children and those that are not strings
// are left out, and empty strings before the first non-empty one leave no separator behind.
LightweightString<wchar_t> packCustomStringChoices(const Zb::Ptr<JSON::Element>& json)
{
   LightweightString<wchar_t> packed;
   if (!json)
      return packed;
   for (const Zb::Ptr<JSON::Element>& child : json->getChildren()) {
      if (!child || child->getType() != JSON::Element::eString)
         continue;
      std::wstring value = child->asWString().c_str();
      for (wchar_t& c : value)
         if (c == L'|')
            c = L':';
      if (!packed.empty())
         packed += L"|";
      packed = packed + LightweightString<wchar_t>(value.c_str(), unsigned(value.size()));
   }
   return packed;
}

// First gathers one text value per name, then looks up each attribute's key among them. Attributes
// without a value are left out of the result, and values that no attribute asks for are dropped.
LogAttributeMap convertCustomMetadataToLogAttributes(const Zb::Ptr<JSON::Element>& custom,
                                                     const std::vector<LogAttribute>& attributes)
{
   LogAttributeMap result;
   if (!custom)
      return result;
   std::map<std::string, LightweightString<char>> values; // the first value of a name wins
   const unsigned count = custom->getNumChildren();
   // One pass per kind makes the kind decide between children of the same name: a string beats a
   // number, a number a boolean, and a boolean an array, wherever they stand. Within a pass the
   // lower index wins.
   for (const JSON::Element::eType kind :
        {JSON::Element::eString, JSON::Element::eNumber, JSON::Element::eBool, JSON::Element::eArray}) {
      for (unsigned i = 0; i < count; ++i) {
         const Zb::Ptr<JSON::Element> child = custom->getChild(int(i));
         if (!child)
            continue;
         const JSON::Element::eType type = child->getType();
         const bool nested = type == JSON::Element::eArray || type == JSON::Element::eObject;
         // Objects are taken in the array pass, since both are packed as lists of strings.
         if (nested ? kind != JSON::Element::eArray : type != kind)
            continue;
         const std::string name = custom->getName(int(i)).c_str();
         // An empty string does take its name and so blocks later kinds. A zero number or an empty
         // list stores nothing, which leaves the name open to another child.
         if (values.count(name))
            continue;
         if (type == JSON::Element::eString)
            values[name] = child->asString();
         else if (type == JSON::Element::eNumber) {
            if (child->asDouble() != 0)
               values[name] = toUTF8(Zb::WStringFromFloat(child->asDouble(), 2, true));
         } else if (type == JSON::Element::eBool)
            values[name] = child->asBool() ? "true" : "false";
         else {
            const LightweightString<wchar_t> packed = packCustomStringChoices(child);
            if (!packed.empty())
               values[name] = toUTF8(packed);
         }
      }
   }
   if (values.empty())
      return result;
   for (const LogAttribute& attribute : attributes) {
      // An attribute the connection has no key for gives an empty key, which must not pick up a
      // child that has an empty name.
      const LightweightString<char> key = Connection::instance()->getCustomMetadataDbKey(attribute.getInternalName());
      const auto found = values.find(key.c_str());
      if (!key.empty() && found != values.end())
         result.add(attribute, convertSarnCustomMetadataValue(attribute, found->second));
   }
   return result;
}

// Brings the server's text into the form the attribute's field type is stored in; types other than
// the three below, and empty values, pass through unchanged.
LightweightString<char> convertSarnCustomMetadataValue(const LogAttribute& attribute, const LightweightString<char>& value)
{
   if (value.empty())
      return value;
   switch (attribute.getFieldType()) {
   case 'D': {
      const std::string text = value.c_str();
      // One colon means hours and minutes only, so "10:30" becomes "10:30:00".
      if (std::count(text.begin(), text.end(), ':') == 1)
         return value + ":00";
      return value;
   }
   case 'M':
      return toUTF8(Zb::WStringFromInteger(makeLogTime(parseSarnDateString(value))));
   case 'd':
      // The date parser insists on a time of day, so midnight UTC is added: "2024-05-01" is stored
      // as "1714521600".
      return toUTF8(Zb::WStringFromInteger(makeLogTime(parseSarnDateString(value + "T00:00:00Z"))));
   default:
      return value;
   }
}

// Markers ----------------------------------------------------------------------------------------

namespace {

// setFlags receives this as the starting set, so fillCommon has to run before fillSourceAndReview,
// which reads the flags back and adds to them.
constexpr uint32_t kMarkerFlags = 14;
// Used when a marker has no readable colour. getSarnColourString writes the same green for a cue
// whose colour is not set, so the two should change together.
constexpr uint32_t kGreen = 0x00FF00;

// Name, comment, flags, colour and server id, as every marker has them.
void fillCommon(Cue& cue, const Zb::Ptr<JSON::Element>& marker, const char* idKey)
{
   cue.setName(marker->getWString("name"));
   cue.setComment(marker->getWString("comment"));
   cue.setFlags(kMarkerFlags);
   cue.setColour(getMarkerColour(marker));
   cue.setServerID(toUTF8(Zb::WStringFromInteger(marker->getInt(idKey, -1))));
}

// Adds to the flags already on the cue. The user, time, approval and comments are read only for a
// marker whose source is "review_approve"; a source not listed leaves the flags as they were.
void fillSourceAndReview(Cue& cue, const Zb::Ptr<JSON::Element>& marker)
{
   const LightweightString<char> source = marker->getString("source");
   uint32_t flags = cue.getFlags();
   if (source == "qc")
      flags |= Cue::eSourceQC;
   else if (source == "video_metadata")
      flags |= Cue::eSourceVideoMetadata;
   else if (source == "audio_metadata")
      flags |= Cue::eSourceAudioMetadata;
   else if (source == "review_approve") {
      flags |= Cue::eSourceReview;
      cue.setReviewUser(marker->getWString("user"));
      cue.setReviewTime(int32_t(makeLogTime(parseSarnDateString(marker->getString("created_date")))));
      if (marker->getBool("approved", false))
         flags |= Cue::eApproved;
      for (const Cue::Comment& comment : getMarkerComments(marker))
         cue.addComment(comment);
   }
   cue.setFlags(flags);
}

// A null "custom" child converts to an empty map, so a marker without custom values sets nothing.
void fillCustom(Cue& cue, const Zb::Ptr<JSON::Element>& marker)
{
   const LogAttributeMap values =
      convertCustomMetadataToLogAttributes(marker->getChild("custom"), Cue::getCustomMetadataDefinitions());
   for (const auto& [attribute, value] : values)
      cue.setCustomMetadata(attribute.getInternalName(), fromUTF8(value));
}

} // namespace

// Returns an empty cue when the marker has no in time, when the clip has no valid label, or when
// the in point lies outside that label, save for the recording case below.
Cue makeClipMarker(const EditPtr& edit, const Zb::Ptr<JSON::Element>& marker)
{
   if (!edit || !marker || !marker->hasString("in_time"))
      return Cue();
   const MediumRollIdent userRoll{1, 2};
   const EditLabel clip = edit->getLabel(3, userRoll);
   const EditLabel in = makeLabel(marker->getString("in_time"));
   if (!clip.valid())
      return Cue();
   if (!clip.contains(in)) {
      // Markers beyond the current end of a clip still being recorded stay.
      if (!(edit->isRecording() && in.valid() && in.start_ > clip.end()))
         return Cue();
   }
   Cue cue;
   fillCommon(cue, marker, "log_entry_id");
   fillSourceAndReview(cue, marker);
   const Label label(clip);
   // The position of the clip's first frame is subtracted from both ends, so cue times count from
   // the start of the clip and not from the start of the roll. The out time is translated on the
   // in label's roll, to keep both ends on one scale.
   const double base = mPosn_Xlate(label.get_abs_posn(0), in.mediumRoll_, 12, edit);
   // With a clip starting at label frame 90000 and a marker at 90250, the offset looked up is 250.
   cue.setTime(mPosn_Xlate(label.get_abs_posn(in.start_ - clip.start_), in.mediumRoll_, 12, edit) - base);
   if (marker->hasString("out_time")) {
      const EditLabel out = makeLabel(marker->getString("out_time"));
      cue.setOutTime(mPosn_Xlate(label.get_abs_posn(out.start_ - clip.start_), in.mediumRoll_, 12, edit) - base);
   }
   fillCustom(cue, marker);
   return cue;
}

// Unlike makeClipMarker, this does not test whether the marker lies inside the sequence, and it
// turns frames into seconds with the edit's frame time directly.
Cue makeSequenceMarker(const EditPtr& edit, const Zb::Ptr<JSON::Element>& marker)
{
   if (!edit || !marker)
      return Cue();
   const EditLabel sequence = edit->getLabel(3, MediumRollIdent{8, 1});
   // A sequence without a valid label is counted from zero. With an origin of 90000, a marker at
   // 90250 and 0.04 seconds a frame, the cue is placed at 10 seconds.
   const int64_t origin = sequence.valid() ? sequence.start_ : 0;
   const EditLabel in = makeLabel(marker->getString("time_in_sequence"));
   Cue cue;
   fillCommon(cue, marker, "sequence_marker_id");
   cue.setTime(edit->getFrameTime() * double(in.start_ - origin));
   fillSourceAndReview(cue, marker);
   if (marker->hasString("out_time"))
      cue.setOutTime(edit->getFrameTime() * double(makeLabel(marker->getString("out_time")).start_ - origin));
   fillCustom(cue, marker);
   return cue;
}

// Places a marker held against a clip's own timecode at the point where the clip's segment shows
// it in the sequence. Only the name, time, flags, colour and id are filled in.
Cue makeSequenceMarkerFromSegmentMarker(const Zb::Ptr<SequenceBase>& sequence, const EditPtr& edit,
                                        const Zb::Ptr<JSON::Element>& marker)
{
   if (!sequence || !edit || !marker)
      return Cue();
   const int index = sequence->findSegmentWithID(int32_t(marker->getInt("sequence_entry_id", -1)));
   if (index < 0)
      return Cue();
   const Zb::Ptr<Clip> clip = sequence->getSegmentClip(index);
   if (!clip)
      return Cue();
   const int64_t clipStart = clip->getStartLabel().start_;
   const int64_t offset = makeLabel(marker->getString("time_in_sequence_entry")).start_;
   // The marker counts in the clip's frames, so the clip's rate is used here and not the edit's,
   // which may differ.
   const double frame = Zb::getFrameDuration(clip->getFrameRate());

   // Steps from the first event pair to the one at the segment's index, which relies on pairs and
   // segments being in the same order. If the pairs run out first, there is no place for the
   // marker and the cue is empty.
   CelEventPair segment(edit, 0, 0);
   for (int i = 0; i < index && segment.valid(); ++i)
      segment = segment.next();
   if (!segment.valid())
      return Cue();
   Cue cue;
   cue.setName(marker->getWString("name"));
   // Takes the time into the clip, subtracts where the segment begins in it and adds where the
   // segment sits in the edit. A marker 100 frames in at 0.04 is at 4 seconds; with a strip time
   // of 3 and an edit time of 20 it lands at 21. The rounding then puts it on the edit's own frame
   // grid.
   cue.setTime(
      frameRound(frame * double(offset - clipStart) - segment.stripTime() + segment.editTime(), edit->getCelResolution()));
   cue.setFlags(kMarkerFlags);
   cue.setColour(getMarkerColour(marker));
   cue.setServerID(toUTF8(Zb::WStringFromInteger(marker->getInt("sequence_marker_id", -1))));
   return cue;
}

// Keeps the server's order. A null marker or one without a thread gives an empty list.
std::vector<Cue::Comment> getMarkerComments(const Zb::Ptr<JSON::Element>& marker)
{
   std::vector<Cue::Comment> comments;
   const Zb::Ptr<JSON::Element> thread = marker ? marker->getChild("comments") : Zb::Ptr<JSON::Element>();
   if (!thread)
      return comments;
   comments.reserve(thread->getNumChildren());
   for (const Zb::Ptr<JSON::Element>& entry : thread->getChildren()) {
      Cue::Comment comment;
      comment.text = entry->getWString("comment");
      comment.user = entry->getWString("user");
      comment.created = makeLogTime(parseSarnDateString(entry->getString("created")));
      comment.commentId = toUTF8(Zb::WStringFromInteger(entry->getInt("comment_id", -1)));
      const int64_t replyingTo = entry->getInt("replying_to", -1);
      // A missing reply id reads as -1 and marks a comment that starts a thread. Only comments
      // already converted are searched, so a reply listed ahead of the one it answers is left
      // without a replyTo.
      if (replyingTo > 0) {
         for (const Cue::Comment& earlier : comments) {
            if (Zb::IntFromWString(fromUTF8(earlier.commentId), 0) == replyingTo) {
               comment.replyTo = earlier.id();
               break;
            }
         }
      }
      comments.push_back(comment);
   }
   return comments;
}

uint32_t getMarkerColour(const Zb::Ptr<JSON::Element>& marker)
{
   return getMarkerColour(marker ? marker->getString("color") : LightweightString<char>());
}

// The first character is skipped unseen, as the place of the "#", so the text must include one:
// "#ff8000" gives 0xff8000. The empty test has to precede that step, and "#" alone falls back to
// green.
uint32_t getMarkerColour(const LightweightString<char>& text)
{
   unsigned colour = 0;
   if (text.empty() || std::sscanf(text.c_str() + 1, "%x", &colour) != 1)
      return kGreen;
   return colour;
}

LightweightString<wchar_t> getSarnColourString(const Cue& cue)
{
   if (!(cue.getFlags() & Cue::eColourSet))
      return L"#00ff00";
   char text[16];
   // Pads to six digits, so 0xff is written as "#0000ff" and not as "#ff". The buffer also has
   // room for a value that uses all eight digits.
   std::snprintf(text, sizeof text, "#%.6x", cue.getColour());
   return Zb::WStringFromAscii(text);
}

} // namespace ZbSarn::Conversions
