/*
 * Checks the conversions between the server's text, numbers and JSON and the program's own dates,
 * frame rates, labels, media formats, attributes and markers. Most tests run a table of inputs
 * through one conversion and name the failing row in the message; several also convert back and
 * compare. Labels join many of the tests: makeLabel turns a timecode into a frame count, the label
 * is added to a new clip, and times or markers are then reckoned from its start. Each test builds
 * the edits it needs, so the tests need no set order. The TZ variable is process-wide state,
 * changed only through a scoped object that sets it again at its end.
 */
#include "zbd/Sarn/server/SarnConversions.h"

#include "outside/editing/EditContent.h"
#include "outside/editing/EditManager.h"
#include "outside/utility/StringConversion.h"

#include "support/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

using namespace ZbSarn::Conversions;
using ZbTest::narrow;

namespace {

// Sets TZ for the life of the scope.
class TimeZone
{
public:
   // Copies the earlier value into a string before calling setenv, since the pointer from getenv
   // may no longer be good once the variable is changed.
   explicit TimeZone(const char* zone)
   {
      if (const char* old = std::getenv("TZ"))
         old_ = old;
      setenv("TZ", zone, 1);
      // The C library takes up the new TZ here; without this call some time functions could go on
      // using the zone they read earlier.
      tzset();
   }
   ~TimeZone()
   {
      setenv("TZ", old_.c_str(), 1);
      tzset();
   }

private:
   // Stands when TZ was not set beforehand; the variable is then left as UTC at the end of the
   // scope, not removed.
   std::string old_ = "UTC";
};

TEST(SarnConversions, ServerDatesAreReadAndWrittenInUTC)
{
   // std::tm counts years from 1900 and months from 0, so 2020 reads as 120 and September as 8.
   const std::tm full = parseSarnDateString("2020-09-14T10:20:30Z");
   EXPECT_EQ(full.tm_year, 120);
   EXPECT_EQ(full.tm_mon, 8);
   EXPECT_EQ(full.tm_mday, 14);
   EXPECT_EQ(full.tm_hour, 10);
   EXPECT_EQ(full.tm_min, 20);
   EXPECT_EQ(full.tm_sec, 30);
   EXPECT_EQ(parseSarnDateString("2020-09-14T10:20Z").tm_sec, 0);
   // A date with no time counts as unreadable as a whole: no part of 2020-09-14 may be left in the
   // result, or the sum below would not be 0.
   for (const char* unreadable : {"2020-09-14", "", "yesterday"}) {
      const std::tm zero = parseSarnDateString(unreadable);
      EXPECT_EQ(zero.tm_year + zero.tm_mon + zero.tm_mday + zero.tm_hour, 0) << unreadable;
      EXPECT_EQ(narrow(getDisplayString(zero, true)), "") << "no year, no display text";
   }

   // The first flag asks for the time and the second for the date. The T and the Z appear only
   // when both are wanted.
   EXPECT_EQ(narrow(makeSarnDate(time_t(0), true, true)), "1970-01-01T00:00:00Z");
   EXPECT_EQ(narrow(makeSarnDate(time_t(0), false, true)), "1970-01-01");
   EXPECT_EQ(narrow(makeSarnDate(time_t(0), true, false)), "00:00:00");
   // The uint64_t overload counts ten million ticks to the second. The cast comes before the
   // multiplication because the product, about 1.6e16, does not fit in 32 bits. The wide string on
   // the next line holds plain seconds instead.
   EXPECT_EQ(narrow(makeSarnDate(uint64_t(1600078830) * 10000000u, true, true)), "2020-09-14T10:20:30Z");
   EXPECT_EQ(narrow(makeSarnDate(LightweightString<wchar_t>(L"1600078830"), true, true)), "2020-09-14T10:20:30Z");
   EXPECT_EQ(narrow(makeSarnDate(LightweightString<wchar_t>(), true, true)), "");
   EXPECT_EQ(narrow(getDisplayString(full, true)), "10:20, Sep 14 2020");
   EXPECT_EQ(narrow(getDisplayString(full, false)), "Sep 14 2020");

   // Log times count as timegm does, also for fields out of their usual ranges.
   const int times[][6] = {
      // year - 1900, month - 1, day, hour, minute, second
      {120, 8, 14, 10, 20, 30}, {124, 1, 29, 0, 0, 0}, {69, 11, 31, 23, 59, 59}, {123, 1, 31, 0, 0, 0},
      {116, 11, 31, 23, 59, 60}, {-1900, 0, 1, 0, 0, 0}, {100, 0, 0, 0, 0, 0}, {100, 0, 1, 25, 0, 0},
      {100, 13, 1, 0, 0, 0}, {100, 0, 1, 0, 0, -5}, {8099, 0, 1, 0, 0, 0}, {100, -1, 1, 0, 0, 0},
   };
   // Fields beyond their range must carry over as in timegm: 31 February 2023 becomes 3 March, day
   // 0 of January 2000 becomes 31 December 1999, and month index 13 of 2000 becomes February 2001.
   for (const auto& fields : times) {
      // Zeroes the fields the table does not give, such as tm_isdst, so that neither function sees
      // stray values.
      std::tm time{};
      time.tm_year = fields[0];
      time.tm_mon = fields[1];
      time.tm_mday = fields[2];
      time.tm_hour = fields[3];
      time.tm_min = fields[4];
      time.tm_sec = fields[5];
      // timegm normalises the structure it is given, so it works on a copy and leaves the input of
      // makeLogTime as the table has it.
      std::tm copy = time;
      EXPECT_EQ(makeLogTime(time), timegm(&copy)) << fields[0] << "-" << fields[1] << "-" << fields[2];
   }

   // Outside UTC a date written and read back is still the same instant.
   const TimeZone zone("EST5EDT,M3.2.0,M11.1.0");
   // Under the zone's rule the first two instants (September and 12 March 2020) fall in daylight
   // time and instant 0 in standard time. A conversion that slipped into local time would be off
   // by four or five hours.
   for (const time_t instant : {time_t(1600078830), time_t(1584000000), time_t(0)}) {
      const LightweightString<wchar_t> text = makeSarnDate(instant, true, true);
      EXPECT_EQ(makeLogTime(parseSarnDateString(toUTF8(text))), instant) << narrow(text);
   }
}

TEST(SarnConversions, FrameRatesBothWays)
{
   // The fraction is matched by value, not by spelling: 50/2 is 25 and 2997/100 counts as 29.97,
   // while 48/1 lands on 50. Text without a slash and a zero rate give eFrameRateNone.
   const struct
   {
      const char* text;
      Zb::FrameRate rate;
   } cases[] = {
      {"30000/1001", Zb::eFrameRate29_97}, {"30/1", Zb::eFrameRate30}, {"24000/1001", Zb::eFrameRate23_976},
      {"100/1", Zb::eFrameRate100},        {"50/2", Zb::eFrameRate25}, {"2997/100", Zb::eFrameRate29_97},
      {"48/1", Zb::eFrameRate50},          {"30", Zb::eFrameRateNone}, {"", Zb::eFrameRateNone},
      {"0/1", Zb::eFrameRateNone},
   };
   for (const auto& c : cases)
      EXPECT_EQ(convertSarnFrameRate(LightweightString<char>(c.text)), c.rate) << c.text;
   // Going back, the fractional rates are written over 1001 and not as decimals, so 29.97 becomes
   // 30000/1001. No rate gives empty text.
   EXPECT_EQ(narrow(convertZBFrameRate(Zb::eFrameRate29_97)), "30000/1001");
   EXPECT_EQ(narrow(convertZBFrameRate(Zb::eFrameRate100)), "100/1");
   EXPECT_EQ(narrow(convertZBFrameRate(Zb::eFrameRate23_976)), "24000/1001");
   EXPECT_EQ(narrow(convertZBFrameRate(Zb::eFrameRateNone)), "");
   // This function takes decimal text, not a fraction, and 29 is not rounded to a nearby rate.
   EXPECT_EQ(convertFrameRate("29.97"), Zb::eFrameRate29_97);
   EXPECT_EQ(convertFrameRate("29"), Zb::eFrameRateNone);
}

TEST(SarnConversions, TimecodesBecomeLabels)
{
   // Starts are frame counts. One hour at 25 is 3600 * 25 = 90000. Drop-frame counting at 29.97
   // skips two numbers in each minute but every tenth: an hour is 108000 - 54 * 2 = 107892, and
   // 00:01:00:02 is 1800 + 2 - 2 = 1800. The nd suffix clears the drop flag and leaves the count
   // at 107892. A rate of 100/1 is counted at 25, so one second is 25 frames.
   const struct
   {
      const char* text;
      int64_t start;
      Zb::FrameRate rate;
      bool drop;
   } cases[] = {
      {"01:00:00:00:25/1", 90000, Zb::eFrameRate25, false},
      {"01:00:00:00:30000/1001", 107892, Zb::eFrameRate29_97, true},
      {"01:00:00:00:30000/1001 nd", 107892, Zb::eFrameRate29_97, false},
      {"00:01:00:02:30000/1001", 1800, Zb::eFrameRate29_97, true},
      {"00:10:00:00:30000/1001", 17982, Zb::eFrameRate29_97, true},
      {"00:00:01:00:100/1", 25, Zb::eFrameRate25, false},
      {"00:00:01:12:24/1", 36, Zb::eFrameRate24, false},
   };
   for (const auto& c : cases) {
      const EditLabel label = makeLabel(LightweightString<char>(c.text));
      EXPECT_EQ(label.start_, c.start) << c.text;
      EXPECT_EQ(label.rate_, c.rate) << c.text;
      EXPECT_EQ(label.dropFrame_, c.drop) << c.text;
      // A label made from a single timecode has no length; only the form with an out point sets
      // one.
      EXPECT_EQ(label.lengthState_, 0);
   }
   EXPECT_FALSE(makeLabel("").valid());
   EXPECT_FALSE(makeLabel("01:00:00:00").valid()) << "no rate";

   // The out frame is part of the span: the two points lie 25 frames apart, which makes a length
   // of 26.
   const EditLabel second = makeLabel("01:00:00:00:25/1", "01:00:01:00:25/1");
   EXPECT_EQ(second.length_, 26);
   EXPECT_EQ(second.lengthState_, 1);
   EXPECT_TRUE(second.hasLength_);
   EXPECT_EQ(makeLabel("01:00:00:00:25/1", "").length_, 0);
   EXPECT_EQ(makeLabel("01:00:00:00:25/1", "00:59:00:00:25/1").length_, 0) << "an out before the in";
}

// Plain digit fields are read directly; any other spelling (a sign, a blank, ten digits) by
// the C library. Both readings of the same values agree.
TEST(SarnConversions, PlainAndOtherwiseSpeltFieldsReadAlike)
{
   // The left column holds the plain spelling and the right one the same values with a sign, a
   // blank or leading zeros. The last pair also shows that text after the rate's digits is
   // ignored.
   const struct
   {
      const char* plain;
      const char* other;
   } timecodes[] = {
      {"01:00:00:00:25/1", "01:00:00:00:+25/ 1"},
      {"10:20:30:12:30000/1001", "10:20:30:12:30000/+1001"},
      {"00:00:59:29:30000/1001 nd", "00:00:59:29: 30000/1001 nd"},
      {"01:00:00:00:25/1", "0000000001:00:00:00:25/1"},
      {"12345:00:00:00:25/1", "+12345:00:00:00:25/1"},
      {"00:00:01:12:24/1trailing", "00:00:01:12:24/+1trailing"},
   };
   for (const auto& c : timecodes) {
      const EditLabel plain = makeLabel(LightweightString<char>(c.plain));
      const EditLabel other = makeLabel(LightweightString<char>(c.other));
      // Without this check a pair in which neither spelling could be read might still compare
      // equal.
      EXPECT_TRUE(plain.valid()) << c.plain;
      EXPECT_EQ(plain.start_, other.start_) << c.other;
      EXPECT_EQ(plain.rate_, other.rate_) << c.other;
      EXPECT_EQ(plain.dropFrame_, other.dropFrame_) << c.other;
   }
   // Each text breaks the pattern at one point: a missing field, no denominator, a colon in place
   // of the slash, or a letter inside a number.
   for (const char* partial : {"01:00:00", "01:00:00:00:25/", "01:00:00:00:25:1", "1a:00:00:00:25/1"})
      EXPECT_EQ(makeLabel(LightweightString<char>(partial)).valid(), false) << partial;

   const std::tm plain = parseSarnDateString("2020-09-14T10:20:30Z");
   const std::tm other = parseSarnDateString("2020-09-14T10:20:+30Z");
   EXPECT_EQ(makeLogTime(plain), makeLogTime(other));
   EXPECT_EQ(plain.tm_sec, 30);
   EXPECT_EQ(parseSarnDateString("2020-09-14T10:20:30").tm_sec, 30) << "the closing Z is not needed";
   EXPECT_EQ(convertSarnFrameRate(LightweightString<char>("25/1")), convertSarnFrameRate(LightweightString<char>("+25/1")));
   EXPECT_EQ(convertSarnFrameRate(LightweightString<char>("30000/1001x")), Zb::eFrameRate29_97);
}

// Timecodes as a hostile server may write them: a rate that is no rate counts the frames
// at the label's rate (25), and a count no timecode reaches is no label; nothing divides by
// zero or overflows.
TEST(SarnConversions, TimecodesOutOfAnyRangeGiveALabelOrNone)
{
   // With 25 standing in for the unusable rate, 00:10:00:04 is 600 * 25 + 4 = 15004 and
   // 00:00:01:05 is 25 + 5 = 30. The last four rows take a field to an end of the 32-bit range,
   // and the refused label keeps a start of 0.
   const struct
   {
      const char* text;
      bool valid;
      int64_t start;
   } cases[] = {
      {"00:10:00:04:0/51", true, 15004},
      {"00:00:01:05:25/0", true, 30},
      {"00:00:00:05:-25/1", true, 5},
      {"00:00:00:00:0/0", true, 0},
      {"2147483647:00:00:00:25/1", false, 0},
      {"-2147483648:00:00:00:25/1", false, 0},
      {"00:00:00:2147483647:1/2147483647", false, 0},
      {"00:00:00:-2147483648:1/2147483647", false, 0},
   };
   for (const auto& c : cases) {
      const EditLabel label = makeLabel(LightweightString<char>(c.text));
      EXPECT_EQ(label.valid(), c.valid) << c.text;
      EXPECT_EQ(label.start_, c.start) << c.text;
      // Uses the same text as an out point after an in point at frame 0. A start of 15004 gives a
      // length of 15005, as the out frame counts; an invalid out, or one on the in frame itself,
      // gives 0.
      const EditLabel span = makeLabel(LightweightString<char>("00:00:00:00:0/1"), LightweightString<char>(c.text));
      EXPECT_EQ(span.length_, c.valid && c.start > 0 ? c.start + 1 : 0) << c.text;
   }
}

TEST(SarnConversions, TimesInAnEditBecomeServerTimecodes)
{
   // A null edit is accepted and gives empty text.
   EXPECT_EQ(narrow(getSarnTimecodeString(EditPtr(), 1)), "");
   const EditModifier clip = EditManager::makeNewClip(1, 0, 100, Zb::eFrameRate25, Cookie());
   ASSERT_TRUE(clip);
   EXPECT_EQ(narrow(getSarnTimecodeString(clip.getEdit(), 1)), "") << "no user label";

   // The label type and roll are filled in by hand before the label is added. The clip's time 0
   // then reads as 10:00:00:00.
   EditLabel user = makeLabel("10:00:00:00:25/1");
   user.labelType_ = 3;
   user.mediumRoll_ = {1, 2};
   clip->addLabel(user, true);
   // Seconds are rounded to a whole frame before the label's start is added: 1.5 s is 37.5 frames,
   // which becomes 38, or one second and 13 frames. Half a frame before 0 becomes -1, hence
   // 09:59:59:24.
   const struct
   {
      double seconds;
      const char* text;
   } cases[] = {
      {0, "10:00:00:00:25/1"},    {1.5, "10:00:01:13:25/1"},   {-0.02, "09:59:59:24:25/1"},
      {0.02, "10:00:00:01:25/1"}, {-0.06, "09:59:59:23:25/1"}, // -1.5 frames lie on frame -2 (half away from zero)
   };
   for (const auto& c : cases)
      EXPECT_EQ(narrow(getSarnTimecodeString(clip.getEdit(), c.seconds)), c.text) << c.seconds;

   // The label starts at 00:00:59:29, frame 1799, the last number before a minute that skips two.
   // Asking for one frame duration later crosses that boundary.
   const EditModifier drop = EditManager::makeNewClip(1, 0, 100, Zb::eFrameRate29_97, Cookie());
   EditLabel dropLabel = makeLabel("00:00:59:29:30000/1001");
   dropLabel.labelType_ = 3;
   dropLabel.mediumRoll_ = {1, 2};
   drop->addLabel(dropLabel, true);
   EXPECT_EQ(narrow(getSarnTimecodeString(drop.getEdit(), Zb::getFrameDuration(Zb::eFrameRate29_97))), "00:01:00:02:30000/1001")
      << "drop-frame numbers skip 00 and 01 at the minute; ';' is written as ':'";
}

// Each rate the server names exactly is written on timecodes as the same N/D it is read
// from; 100 fps, which the server's timecodes do not count in, gets no rate on them.
TEST(SarnConversions, TimecodeRatesReadBackAsTheirRate)
{
   const struct
   {
      Zb::FrameRate rate;
      const char* suffix;
   } cases[] = {
      {Zb::eFrameRate24, ":24/1"},    {Zb::eFrameRate23_976, ":24000/1001"}, {Zb::eFrameRate25, ":25/1"},
      {Zb::eFrameRate30, ":30/1"},    {Zb::eFrameRate29_97, ":30000/1001"},  {Zb::eFrameRate50, ":50/1"},
      {Zb::eFrameRate60, ":60/1"},    {Zb::eFrameRate59_94, ":60000/1001"},  {Zb::eFrameRate100, ""},
   };
   for (const auto& c : cases) {
      const EditModifier clip = EditManager::makeNewClip(1, 0, 100, c.rate, Cookie());
      ASSERT_TRUE(clip);
      // The label is read at 25 and its rate then replaced, so its frame count stays 90000 for
      // each row and the digits of the written timecode vary with the rate. For that reason only
      // the end of the text is compared.
      EditLabel user = makeLabel("01:00:00:00:25/1");
      user.rate_ = c.rate;
      user.labelType_ = 3;
      user.mediumRoll_ = {1, 2};
      clip->addLabel(user, true);
      const std::string text = narrow(getSarnTimecodeString(clip.getEdit(), 0));
      // Guards the subtraction below: sizes are unsigned, so a text shorter than the suffix would
      // wrap round to a huge offset.
      ASSERT_GE(text.size(), std::strlen(c.suffix)) << text;
      EXPECT_EQ(text.substr(text.size() - std::strlen(c.suffix)), c.suffix) << text;
      // The + 1 steps over the colon, leaving the fraction that convertSarnFrameRate reads. An
      // empty suffix matches the end of any text, so the row without a rate is tested by finding
      // no slash at all.
      if (*c.suffix)
         EXPECT_EQ(convertSarnFrameRate(LightweightString<char>(c.suffix + 1)), c.rate) << c.suffix;
      else
         EXPECT_EQ(std::count(text.begin(), text.end(), '/'), 0) << text;
   }
}

TEST(SarnConversions, MediaFormats)
{
   // The codes are 1 for 4:3 and 2 for 16:9. A ratio that is neither gives 0.
   EXPECT_EQ(convertAspectRatio("4:3"), 1);
   EXPECT_EQ(convertAspectRatio("16:9"), 2);
   EXPECT_EQ(convertAspectRatio("16:10"), 0);
   EXPECT_EQ(convertScanMode("bottom field first"), 2);
   EXPECT_EQ(convertScanMode("Progressive"), 0);

   // With aspect 0 the ratio comes from the size, reduced by the greatest common divisor: 720 and
   // 576 share 144, giving 5:4. A set aspect wins over the size, so the same picture with aspect 2
   // is 16:9. A size of 0 by 0 gives empty text.
   const struct
   {
      uint32_t width, height;
      int aspect;
      const char* text;
   } aspects[] = {{1920, 1080, 0, "16:9"}, {720, 576, 0, "5:4"}, {720, 576, 2, "16:9"}, {0, 0, 0, ""}, {100, 0, 0, "1:0"}};
   for (const auto& a : aspects) {
      ShotVideoMetadata shot(0, a.width, a.height);
      shot.getVideoData().setAspect(a.aspect);
      EXPECT_EQ(narrow(makeSarnAspectRatio(shot)), a.text) << a.width << "x" << a.height;
   }

   const uint32_t avdn = 0x6E645641;
   // The ID hangs on codec, height, scan mode, bit depth and frame rate together, and 0 means that
   // no encoding fits. Code 1235 at 486 lines, for example, gives 956 at 29.97 but 0 at 25.
   const struct
   {
      uint32_t code, height;
      int scan, bits;
      Zb::FrameRate rate;
      int id;
   } encodings[] = {
      {avdn, 1080, 3, 8, Zb::eFrameRate50, 924},       {avdn, 1080, 3, 10, Zb::eFrameRate50, 924},
      {avdn, 1080, 4, 8, Zb::eFrameRate60, 941},       {avdn, 1080, 3, 10, Zb::eFrameRate60, 924},
      {avdn, 720, 3, 8, Zb::eFrameRate59_94, 0},       {avdn, 720, 1, 8, Zb::eFrameRate25, 0},
      {avdn, 1080, 1, 10, Zb::eFrameRate29_97, 931},   {avdn, 720, 3, 10, Zb::eFrameRate23_976, 935},
      {0x35336478, 1080, 1, 8, Zb::eFrameRate25, 408}, {0x35336478, 576, 1, 8, Zb::eFrameRate25, 0},
      {1235, 486, 1, 8, Zb::eFrameRate29_97, 956},     {1235, 486, 1, 8, Zb::eFrameRate25, 0},
      {0x35336478, 720, 1, 10, Zb::eFrameRate50, 410}, {0x35336478, 1080, 3, 8, Zb::eFrameRate25, 409},
      {0x69637662, 486, 1, 10, Zb::eFrameRate29_97, 1400}, {0x12345678, 1080, 3, 8, Zb::eFrameRate25, 0},
      {avdn, 720, 4, 8, Zb::eFrameRate25, 917},        {avdn, 720, 3, 10, Zb::eFrameRate30, 937},
      {avdn, 720, 3, 8, Zb::eFrameRate50, 920},        {avdn, 720, 3, 10, Zb::eFrameRate60, 939},
      {avdn, 1080, 3, 8, Zb::eFrameRate23_976, 906},   {avdn, 1080, 4, 10, Zb::eFrameRate25, 933},
      {avdn, 1080, 3, 8, Zb::eFrameRate30, 912},       {avdn, 1080, 3, 8, Zb::eFrameRate29_97, 0},
      {avdn, 1080, 2, 8, Zb::eFrameRate25, 902},       {avdn, 1080, 1, 8, Zb::eFrameRate50, 0},
      {avdn, 576, 1, 8, Zb::eFrameRate25, 0},
   };
   for (const auto& e : encodings) {
      // The width stays 1920 even for the lower heights, so the expected IDs are told apart by the
      // other values alone.
      ShotVideoMetadata shot(e.code, 1920, e.height);
      shot.getVideoData().setScanMode(e.scan);
      shot.getCoreData().bitsPerComponent = uint16_t(e.bits);
      EXPECT_EQ(encodingID(shot, e.rate), e.id) << e.code << " " << e.height << " " << e.rate;
   }

   // The other direction, from ID to codec code. The result is signed so that -1 can mean unknown,
   // and the cast lets codes be compared as unsigned hex.
   EXPECT_EQ(uint32_t(convertSarnVideoEncoding(2305, "")), 0x52334420u);
   EXPECT_EQ(uint32_t(convertSarnVideoEncoding(101, "")), 0x64737664u);
   // A four-letter text is packed with its first letter in the highest byte: a, b, c, d are 0x61
   // to 0x64. An ID that is not known, such as 9999, falls back on that text, and gives -1 when
   // the text is empty.
   EXPECT_EQ(uint32_t(convertSarnVideoEncoding(405, "abcd")), 0x61626364u) << "the codec's own code";
   EXPECT_EQ(uint32_t(convertSarnVideoEncoding(9999, "abcd")), 0x61626364u);
   EXPECT_EQ(convertSarnVideoEncoding(9999, ""), -1);

   // Names match in either case, as PCM16LE shows, and an unknown name is taken as 16-bit
   // little-endian PCM. The stride is set only where samples sit in wider words: 24 bits in 32
   // gives 4 bytes.
   const struct
   {
      const char* text;
      Aud::Metadata audio; // data type, bits, endian, sign, stride
   } audio[] = {
      {"mp3", {132, 16, 0, 1, 0}},     {"mp2", {132, 16, 0, 1, 0}},       {"pcm16be", {1, 16, 1, 1, 0}},
      {"pcm24le", {1, 24, 0, 1, 0}},   {"pcm24in32le", {1, 24, 0, 1, 4}}, {"pcmf32le", {2, 16, 0, 1, 0}},
      {"pcm8u", {1, 8, 0, 2, 0}},      {"PCM16LE", {1, 16, 0, 1, 0}},     {"aac", {140, 16, 0, 1, 0}},
      {"something", {1, 16, 0, 1, 0}},
   };
   for (const auto& a : audio)
      EXPECT_EQ(convertSarnAudioEncoding(a.text), a.audio) << a.text;
}

TEST(SarnConversions, NamesAndAssetTypes)
{
   // Attribute names, unlike the audio names, must match in case. A name that is not known gives
   // 0.
   EXPECT_EQ(getZbAttribute("clip_name"), 1);
   EXPECT_EQ(getZbAttribute("Clip_Name"), 0);
   EXPECT_EQ(getZbAttribute("take"), 51);
   EXPECT_EQ(getZbAttribute("field_unknown"), 0) << "no custom attribute has that key";

   // The name of attribute 1 depends on whether the edit is a clip or a sequence, so without an
   // edit there is none. Attribute 4 is called scene either way and needs no edit.
   EXPECT_EQ(narrow(getSarnAttributeName(EditPtr(), 1)), "");
   EXPECT_EQ(narrow(getSarnAttributeName(EditPtr(), 4)), "scene");
   const EditModifier clip = EditManager::makeNewClip(1, 0, 10, Zb::eFrameRate25, Cookie());
   EXPECT_EQ(narrow(getSarnAttributeName(clip.getEdit(), 1)), "clip_name");
   EXPECT_EQ(narrow(getSarnAttributeName(clip.getEdit(), 20)), "timecode_start");
   EXPECT_EQ(std::string(getSarnAssetType(clip->getCookie()).c_str()), "clip");
   clip->setStill(true);
   EXPECT_EQ(std::string(getSarnAssetType(clip->getCookie()).c_str()), "image");
   // The still flag set above is left on, which shows that the subclip log types are looked at
   // before it.
   for (const eLogType subclip : {eLogSubclip, eLogDocument}) {
      clip->setLogType(subclip);
      EXPECT_EQ(std::string(getSarnAssetType(clip->getCookie()).c_str()), "subclip") << "a still subclip too";
   }
   // The log type is set on the content here, not on the edit as in the loop, and it switches both
   // attribute names to the sequence's.
   clip->content().setLogType(eLogSequence);
   EXPECT_EQ(narrow(getSarnAttributeName(clip.getEdit(), 1)), "name");
   EXPECT_EQ(narrow(getSarnAttributeName(clip.getEdit(), 20)), "start_timecode");
   EXPECT_EQ(std::string(getSarnAssetType(Cookie('D', 5)).c_str()), "file");

   // The type text decides whether the ID is used: folder gives type 0 and ID -1 even though the
   // JSON holds 7. A known type with no ID in the JSON also ends up with -1.
   const ZbSarn::TypedAssetID sequence = getTypedAsset(JSON::parse("{\"asset_type_text\":\"sequence\",\"asset_type_id\":7}"));
   EXPECT_EQ(sequence.type(), 2);
   EXPECT_EQ(sequence.dbID().id_, 7);
   const ZbSarn::TypedAssetID unknown = getTypedAsset(JSON::parse("{\"asset_type_text\":\"folder\",\"asset_type_id\":7}"));
   EXPECT_EQ(unknown.type(), 0);
   EXPECT_EQ(unknown.dbID().id_, -1);
   EXPECT_EQ(getTypedAsset(JSON::parse("{\"asset_type_text\":\"image\"}")).dbID().id_, -1);
}

TEST(SarnConversions, CustomValues)
{
   EXPECT_EQ(getCustomDataType("QDateTime"), 'M');
   EXPECT_EQ(getCustomDataType("qstring"), 0);
   // The bar separates the choices in the packed text, so a bar inside a choice is written as a
   // colon. An empty choice between others keeps its place as two bars in a row.
   EXPECT_EQ(narrow(packCustomStringChoices(JSON::parse("[\"a|b\",\"\",\"d\"]"))), "a:b||d");
   // An empty choice at the front leaves no bar behind, and an element that is not a string is
   // passed over.
   EXPECT_EQ(narrow(packCustomStringChoices(JSON::parse("[\"\",\"d\",3]"))), "d");
   EXPECT_EQ(narrow(packCustomStringChoices(Zb::Ptr<JSON::Element>())), "");

   // Builds a throwaway custom attribute of the given data type, so that each line below shows
   // only the type letter and the text.
   const auto value = [](char kind, const char* text) {
      const LogAttribute attribute(UIString(), "k", kind, 0, 0, LogAttribute::eType(900));
      return std::string(convertSarnCustomMetadataValue(attribute, text).c_str());
   };
   // A time without seconds is filled up with :00. The two date types become seconds since 1970 in
   // UTC: 2020-09-14 alone means midnight, 1600041600, and 10:20:30 on that day is 37230 s more.
   EXPECT_EQ(value('D', "10:20"), "10:20:00");
   EXPECT_EQ(value('D', "10:20:30"), "10:20:30");
   EXPECT_EQ(value('M', "2020-09-14T10:20:30Z"), "1600078830");
   EXPECT_EQ(value('d', "2020-09-14"), "1600041600");
   EXPECT_EQ(value('A', "as it came"), "as it came");
   EXPECT_EQ(value('M', ""), "");
}

// A clip of 10 s at 25 fps whose user label starts at 10:00:00:00.
EditPtr labelledClip()
{
   const EditModifier clip = EditManager::makeNewClip(1, 0, 10, Zb::eFrameRate25, Cookie());
   EditLabel user = makeLabel("10:00:00:00:25/1");
   user.labelType_ = 3;
   user.mediumRoll_ = {1, 2};
   // 10 s * 25 = 250 frames. Together with the start this bounds the timecodes at which a marker
   // is accepted on the clip.
   user.length_ = 250;
   user.lengthState_ = 1;
   user.hasLength_ = true;
   clip->addLabel(user, true);
   return clip.getEdit();
}

// Lets the tests pass raw literals and joined strings to the parser, which takes the program's own
// string type.
Zb::Ptr<JSON::Element> json(const std::string& text)
{
   return JSON::parse(LightweightString<char>(text.c_str()));
}

TEST(SarnConversions, ClipMarkersArePlacedOnTheClipsLabel)
{
   // A marker's time is its timecode less the label's start: 10:00:02:00 is 50 frames past
   // 10:00:00:00, or 2.0 s.
   const EditPtr clip = labelledClip();
   const Cue placed =
      makeClipMarker(clip, json(R"({"in_time":"10:00:02:00:25/1","out_time":"10:00:03:00:25/1","name":"n","comment":"c",)"
                                R"("log_entry_id":12,"color":"#ff0000","source":"qc","user":"u","comments":[{"comment":"x"}]})"));
   EXPECT_DOUBLE_EQ(placed.getTime(), 2.0);
   EXPECT_DOUBLE_EQ(placed.getOutTime(), 3.0);
   EXPECT_EQ(narrow(placed.getName()), "n");
   EXPECT_EQ(narrow(placed.getComment()), "c");
   EXPECT_EQ(std::string(placed.getServerID().c_str()), "12");
   EXPECT_EQ(placed.getColour(), 0xFF0000u);
   EXPECT_EQ(placed.getFlags(), 14u | Cue::eSourceQC);
   EXPECT_TRUE(placed.getComments().empty()) << "a QC marker's user and comments are not read";
   EXPECT_EQ(narrow(placed.getReviewUser()), "");

   // Fields missing from the JSON show up as marked values, not as zeros: the out time is
   // kUnsetTime and the server ID is -1.
   const Cue noOut = makeClipMarker(clip, json(R"({"in_time":"10:00:02:00:25/1"})"));
   EXPECT_EQ(noOut.getOutTime(), Cue::kUnsetTime);
   EXPECT_EQ(std::string(noOut.getServerID().c_str()), "-1");

   // A marker past the label's end, here 20 s into a 10 s clip, is kept only while the clip is
   // recording. One before the start is refused in both states.
   const struct
   {
      const char* in;
      bool recording;
      bool kept;
   } places[] = {
      {"09:59:59:00:25/1", false, false},
      {"10:00:20:00:25/1", false, false},
      {"10:00:20:00:25/1", true, true},
      {"09:59:59:00:25/1", true, false},
   };
   for (const auto& p : places) {
      clip->setRecording(p.recording);
      const Cue cue = makeClipMarker(clip, json(std::string("{\"in_time\":\"") + p.in + "\"}"));
      // A refused marker still comes back as a Cue; its unset time is the sign to look for.
      EXPECT_EQ(cue.getTime() != Cue::kUnsetTime, p.kept) << p.in << (p.recording ? " recording" : "");
   }
   // Puts back the state the loop left changed, so that the last check differs from the accepted
   // case only by the missing in time.
   clip->setRecording(false);
   EXPECT_EQ(makeClipMarker(clip, json("{}")).getTime(), Cue::kUnsetTime) << "no in time";
}

TEST(SarnConversions, ReviewMarkersCarryTheirThread)
{
   // Sequence markers are placed in the same way, from the sequence's own label: 01:00:04:00 lies
   // 100 frames after 01:00:00:00, which is 4.0 s.
   const EditModifier sequence = EditManager::makeNewClip(1, 0, 60, Zb::eFrameRate25, Cookie());
   sequence->content().setLogType(eLogSequence);
   EditLabel user = makeLabel("01:00:00:00:25/1");
   user.labelType_ = 3;
   user.mediumRoll_ = {8, 1};
   sequence->addLabel(user, true);
   const Cue cue = makeSequenceMarker(
      sequence.getEdit(),
      json(R"({"time_in_sequence":"01:00:04:00:25/1","out_time":"01:00:05:00:25/1","sequence_marker_id":7,)"
           R"("source":"review_approve","approved":false,"user":"jane","created_date":"2020-09-14T10:20:30Z",)"
           R"("comments":[{"comment":"first","comment_id":4,"user":"a","created":"2020-09-14T10:20:30Z"},)"
           R"({"comment":"answer","comment_id":5,"replying_to":4},{"comment":"early","comment_id":6,"replying_to":9},)"
           R"({"comment":"late","comment_id":9}]})"));
   EXPECT_DOUBLE_EQ(cue.getTime(), 4.0);
   EXPECT_DOUBLE_EQ(cue.getOutTime(), 5.0);
   EXPECT_EQ(cue.getFlags(), 14u | Cue::eSourceReview) << "not approved";
   EXPECT_EQ(narrow(cue.getReviewUser()), "jane");
   EXPECT_EQ(cue.getReviewTime(), 1600078830);
   EXPECT_EQ(std::string(cue.getServerID().c_str()), "7");
   // Stops the test if a comment is missing, since the lines below index into the list.
   ASSERT_EQ(cue.getComments().size(), 4u);
   EXPECT_EQ(cue.getComments()[0].created, 1600078830);
   // The server's comment numbers are matched against the comments read so far, in list order.
   // Comment 5 answers 4, which is already there; comment 6 answers 9, which comes after it, and
   // so keeps a null link.
   EXPECT_EQ(cue.getComments()[1].replyTo, cue.getComments()[0].id()) << "a reply to an earlier comment is linked";
   EXPECT_TRUE(cue.getComments()[2].replyTo.isNull()) << "a reply to a later comment is not";
   const Cue::Comment copy = cue.getComments()[0];
   EXPECT_EQ(copy.id(), cue.getComments()[0].id()) << "a copy keeps its identity";
}

TEST(SarnConversions, EntryMarkersArePlacedOnTheirSegment)
{
   const EditModifier edit = EditManager::makeNewClip(1, 0, 60, Zb::eFrameRate25, Cookie());
   // The two segments cover 0 to 4 s and 4 to 10 s of the edit. The second shows its clip from 1 s
   // onwards, so a clip time t appears at t - 1 + 4.
   EditContent::Segment first, second;
   first.start = 0;
   first.end = 4;
   second.start = 4;
   second.end = 10;
   second.sourceStart = 1;
   edit->content().setSegments(0, {first, second});
   // All three entries use clip 5, so only the entry ID can tell a marker's segment. The record
   // has one entry more than the edit has segments.
   const Zb::Ptr<ZbSarn::Sequence> record(new ZbSarn::Sequence(
      json(R"({"sequence_id":3,"entries":[{"clip_id":5,"sequence_entry_id":100},{"clip_id":5,"sequence_entry_id":101},)"
           R"({"clip_id":5,"sequence_entry_id":102}]})")));
   // The clip's timecode_start is the zero point for marker times on an entry: 10:00:03:00 is 3 s
   // into the clip.
   const Zb::Ptr<ZbSarn::Clip> clip(new ZbSarn::Clip(json(R"({"clip_id":5,"metadata":{"timecode_start":"10:00:00:00:25/1"},"video":[{"frame_rate":"25/1"}]})")));
   for (int i = 0; i < 3; ++i)
      record->setSegmentClip(i, clip);

   const Cue placed = makeSequenceMarkerFromSegmentMarker(
      record, edit.getEdit(),
      json(
         R"({"sequence_entry_id":101,"time_in_sequence_entry":"10:00:03:00:25/1","name":"n","sequence_marker_id":8,"comment":"not read"})"));
   EXPECT_DOUBLE_EQ(placed.getTime(), 6.0) << "3 s into the clip, which the segment shows from 1 s, placed at 4 s";
   EXPECT_EQ(narrow(placed.getComment()), "");
   EXPECT_EQ(placed.getFlags(), 14u);
   EXPECT_EQ(std::string(placed.getServerID().c_str()), "8");
   // Entry 999 is not in the record at all; entry 102 is, but as the third entry it has no segment
   // in the edit. Either way the marker stays without a time.
   for (const char* marker : {R"({"sequence_entry_id":999,"time_in_sequence_entry":"10:00:03:00:25/1"})",
                              R"({"sequence_entry_id":102,"time_in_sequence_entry":"10:00:03:00:25/1"})"})
      EXPECT_EQ(makeSequenceMarkerFromSegmentMarker(record, edit.getEdit(), json(marker)).getTime(), Cue::kUnsetTime) << marker;
}

TEST(SarnConversions, MarkerColours)
{
   // With the first character skipped, ff0000 is read as f0000, that is 0x0F0000. When no digits
   // are left the colour is green, 0x00FF00, which is also what a new Cue writes.
   EXPECT_EQ(getMarkerColour("#ff0000"), 0xFF0000u);
   EXPECT_EQ(getMarkerColour("ff0000"), 0x0F0000u) << "the first character is always skipped";
   EXPECT_EQ(getMarkerColour(""), 0x00FF00u);
   EXPECT_EQ(getMarkerColour("#"), 0x00FF00u);
   EXPECT_EQ(narrow(getSarnColourString(Cue())), "#00ff00");
   Cue blue;
   // A small value is padded with zeros to six digits when written.
   blue.setColour(0xff);
   EXPECT_EQ(narrow(getSarnColourString(blue)), "#0000ff");
}

} // namespace
