#pragma once

// What the kill-during-save test writes: generation k of each file is a text (or picture)
// made from k alone, of a length that changes with k, so that a file cut short, or made of
// two generations, is told apart from every whole one.

#include <cstdint>
#include <string>

namespace ZbKillTest {

// "<k>:<letters>:<k>", between 1,000 and 41,000 letters long.
inline std::string stateText(uint32_t k)
{
   std::string text = std::to_string(k) + ":";
   const uint32_t letters = 1000 + k * 7919 % 40000;
   uint32_t x = k * 2654435761u + 1;
   for (uint32_t i = 0; i < letters; ++i) {
      x = x * 1664525u + 1013904223u;
      text += char('a' + x % 26);
   }
   return text + ":" + std::to_string(k);
}

// The generation a state text names, or -1 when it is not one.
inline int64_t generationOf(const std::string& text)
{
   const size_t colon = text.find(':');
   if (colon == 0 || colon == std::string::npos || colon > 9)
      return -1;
   const int64_t k = std::stoll(text.substr(0, colon));
   return text == stateText(uint32_t(k)) ? k : -1;
}

// Picture k: a width that changes with k, every pixel opaque and made from k, x and y.
inline int pictureWidth(uint32_t k)
{
   return 64 + int(k % 97);
}

constexpr int kPictureHeight = 48;

inline uint32_t picturePixel(uint32_t k, int x, int y)
{
   return 0xFF000000u | ((k * 40503u + uint32_t(x) * 97u + uint32_t(y) * 13u) & 0xFFFFFFu);
}

} // namespace ZbKillTest
