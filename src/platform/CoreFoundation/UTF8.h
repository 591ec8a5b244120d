#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The one UTF-8 encoder and decoder of the code base. The platform's strings, its text input
// and text layout use it, and so do the OS layer's toUTF8 and fromUTF8 (which the utility's
// conversions forward to). What invalid input becomes is each caller's choice: the encoder
// writes any value it is given, the decoder reports what it read.
namespace utf8 {

// Up to U+10FFFF, surrogates excluded: what UTF-8 may carry.
bool isScalarValue(uint32_t c);

inline bool isContinuation(unsigned char b)
{
   return (b & 0xC0) == 0x80;
}

// Appends the one to four bytes of c, chosen by its value alone (no check).
void append(std::string& out, uint32_t c);

// One lead byte with every continuation byte that follows it, however many; at the start of
// a text, continuation bytes without a lead make a run of their own.
struct Run
{
   // The lead's bits and six bits of each continuation byte, shifted in (modulo 2^32). A
   // lead below 0x80 gives all its bits, 0xC0-0xDF five, 0xE0-0xEF four, 0xF0-0xFF three.
   uint32_t value = 0;
   // Bytes the lead announces: 1 (below 0x80), 2, 3 or 4 (0xF0-0xFF); 0 without a lead.
   uint32_t expected = 0;
   // Bytes of the run.
   uint32_t seen = 0;
   // False for a lead 0xF8-0xFF, which no sequence begins with.
   bool leadValid = false;
};

// The run that begins at `at` (< size).
Run nextRun(const char* text, size_t size, size_t at);

// The least value a sequence of `length` bytes may carry (shorter forms are overlong).
uint32_t minimumForLength(uint32_t length);

// Whether the run is one well-formed sequence: a valid lead, as many bytes as it announces,
// not overlong, a scalar value.
bool isWellFormed(const Run& run);

// The strict reading of the bytes at `at` (< size): one well-formed sequence (a valid lead
// with exactly the continuation bytes it announces, not overlong, a scalar value), or else
// the one byte at `at`, not decoded (`wellFormed` false, `length` 1).
struct Sequence
{
   uint32_t value = 0;
   uint32_t length = 1;
   bool wellFormed = false;
};
Sequence nextSequence(const char* text, size_t size, size_t at);

// UTF-16 units of UTF-8 text, counted by its lead bytes (four-byte leads count two),
// without checking the text.
size_t utf16Length(std::string_view text);

} // namespace utf8
