/*
 * Encodes code points as UTF-8 and reads them back in two ways. nextRun gathers a lead and all
 * continuation bytes after it without judging them, leaving the verdict to isWellFormed;
 * nextSequence judges as it reads and falls back to a single byte. Both readings share the same
 * tests for overlong forms and scalar values, and no state is kept between calls.
 */
#include "platform/CoreFoundation/UTF8.h"

namespace utf8 {

bool isScalarValue(uint32_t c)
{
   return c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
}

void append(std::string& out, uint32_t c)
{
   if (c < 0x80) {
      out += char(c);
   } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
   } else if (c < 0x10000) {
      // U+20AC splits into 0x2, 0x02 and 0x2C, giving E2 82 AC.
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
   } else {
      out += char(0xF0 | (c >> 18));
      out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
   }
}

Run nextRun(const char* text, size_t size, size_t at)
{
   const auto* bytes = reinterpret_cast<const unsigned char*>(text);
   Run run;
   const unsigned char lead = bytes[at];
   if (!isContinuation(lead)) {
      if (lead < 0x80) {
         run.value = lead;
         run.expected = 1;
      } else if (lead <= 0xDF) {
         run.value = lead & 0x1F;
         run.expected = 2;
      } else if (lead <= 0xEF) {
         run.value = lead & 0x0F;
         run.expected = 3;
      } else {
         run.value = lead & 0x07;
         run.expected = 4;
      }
      run.leadValid = lead < 0xF8;
      run.seen = 1;
      ++at;
   }
   // Does not stop at the announced length: C3 A9 A9 ends with seen 3 against expected 2, which
   // isWellFormed refuses.
   for (; at < size && isContinuation(bytes[at]); ++at, ++run.seen)
      run.value = (run.value << 6) | (bytes[at] & 0x3F);
   return run;
}

uint32_t minimumForLength(uint32_t length)
{
   // Indexed by length. C0 80 carries 0 in two bytes, below 0x80, and so counts as overlong.
   static const uint32_t minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
   return length < 5 ? minimum[length] : 0;
}

bool isWellFormed(const Run& run)
{
   return run.leadValid && run.seen == run.expected && run.value >= minimumForLength(run.expected) &&
          isScalarValue(run.value);
}

Sequence nextSequence(const char* text, size_t size, size_t at)
{
   const auto* bytes = reinterpret_cast<const unsigned char*>(text);
   const unsigned char lead = bytes[at];
   Sequence sequence;
   uint32_t count = 0;
   if (lead < 0x80) {
      count = 1;
      sequence.value = lead;
   } else if (lead >= 0xC2 && lead <= 0xDF) {
      // C0 and C1 could begin only overlong forms, and leads above F4 only values past U+10FFFF;
      // for these count stays 0.
      count = 2;
      sequence.value = lead & 0x1F;
   } else if (lead >= 0xE0 && lead <= 0xEF) {
      count = 3;
      sequence.value = lead & 0x0F;
   } else if (lead >= 0xF0 && lead <= 0xF4) {
      count = 4;
      sequence.value = lead & 0x07;
   }
   // Checked before the loop so that a sequence cut off by the end of the text is not read past
   // it.
   bool ok = count != 0 && count <= size - at;
   for (uint32_t k = 1; ok && k < count; ++k) {
      ok = isContinuation(bytes[at + k]);
      sequence.value = (sequence.value << 6) | (bytes[at + k] & 0x3F);
   }
   if (ok && sequence.value >= minimumForLength(count) && isScalarValue(sequence.value)) {
      sequence.length = count;
      sequence.wellFormed = true;
   } else {
      // Drops the partly shifted value; length keeps its default of 1. In E2 82 41, E2 is reported
      // alone and a caller stepping by length meets 82 next.
      sequence.value = lead;
   }
   return sequence;
}

size_t utf16Length(std::string_view text)
{
   size_t units = 0;
   for (const char c : text) {
      const auto b = static_cast<unsigned char>(c);
      if (isContinuation(b))
         continue;
      // Four-byte leads stand for characters from U+10000 up, which take a surrogate pair.
      units += b >= 0xF0 ? 2 : 1;
   }
   return units;
}

} // namespace utf8
