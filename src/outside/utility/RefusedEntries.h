#pragma once

#include "outside/utility/Log.h"

#include <cstdint>
#include <string>
#include <vector>

// Entries of an archive refused on the way, told in one line however many they are: their
// count and the first few names, each cut short and escaped (logName).
class RefusedEntries
{
public:
   static constexpr size_t kNamed = 3;
   static constexpr size_t kNameShown = 64;

   // why: what follows the name, such as " (a link)".
   template <typename Name>
   void add(const Name& name, const char* why = "")
   {
      if (named_.size() < kNamed)
         named_.push_back(std::string(logName(name, kNameShown).c_str()) + why);
      ++count_;
   }
   uint64_t count() const { return count_; }
   // "1 entry: a (a link)" or "3 entries, the first: a (a link), b, c"; empty when none.
   std::string text() const
   {
      if (count_ == 0)
         return std::string();
      std::string text = std::to_string(count_) + (count_ == 1 ? " entry: " : " entries, the first: ");
      for (size_t i = 0; i < named_.size(); ++i)
         text += (i ? ", " : "") + named_[i];
      return text;
   }

private:
   uint64_t count_ = 0;
   std::vector<std::string> named_;
};
