/*
 * Packs a list of texts into one string and reads it back: the parts "ab" and "" become "2:ab0:".
 */
#include "outside/utility/MultiPartMessage.h"

#include <string>

LightweightString<char> MultiPartMessage::getPart(unsigned index) const
{
   return index < parts_.size() ? parts_[index] : LightweightString<char>();
}

LightweightString<char> MultiPartMessage::toString() const
{
   std::string text;
   for (const LightweightString<char>& part : parts_) {
      text += std::to_string(part.size());
      text += ':';
      text.append(part.c_str(), part.size());
   }
   return LightweightString<char>(text.c_str());
}

bool MultiPartMessage::fromString(const LightweightString<char>& text)
{
   parts_.clear();
   const std::string all(text.c_str(), text.size());
   size_t at = 0;
   while (at < all.size()) {
      size_t length = 0;
      size_t digits = 0;
      // Ten digits at most keep the length from overflowing a 64-bit size_t; an eleventh is then
      // refused because it is not the colon.
      while (at < all.size() && all[at] >= '0' && all[at] <= '9' && digits < 10) {
         length = length * 10 + size_t(all[at] - '0');
         ++at;
         ++digits;
      }
      // The end of the text is tested first, so the subtraction cannot wrap below zero.
      if (digits == 0 || at >= all.size() || all[at] != ':' || all.size() - at - 1 < length) {
         parts_.clear();
         return false;
      }
      ++at;
      parts_.push_back(LightweightString<char>(all.substr(at, length).c_str()));
      at += length;
   }
   return true;
}
