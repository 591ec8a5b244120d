#include "outside/toolkit/GlobCreationInfo.h"

#include "outside/toolkit/GlobManager.h"
#include "outside/utility/Log.h"
#include "outside/utility/TextFile.h"

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

// Sizes and places a window may have: far beyond any screen, well inside an int.
constexpr long kLargestSide = 100000;

const char* const kOwnKeys[] = {"TYPE", "X", "Y", "WIDTH", "HEIGHT"};

// The whole text as a decimal number in [least, most]; false otherwise.
bool readNumber(const configb& block, const char* key, long least, long most, int& out)
{
   const int index = block.in(key);
   if (index < 0)
      return false;
   const char* text = block.valueAt(index).c_str();
   char* end = nullptr;
   errno = 0;
   const long value = std::strtol(text, &end, 10);
   if (errno != 0 || end == text || *end != 0 || value < least || value > most)
      return false;
   out = int(value);
   return true;
}

// A block's keys ignore letter case: "width" is the size, as the reader takes it, and so
// never a setting of the window too.
bool isOwnKey(const configb::String& key)
{
   static const configb* own = [] {
      configb* block = new configb; // lives as long as the process
      for (const char* name : kOwnKeys)
         block->set(name, "");
      return block;
   }();
   return own->in(key) >= 0;
}

} // namespace

void GlobCreationInfo::writeTo(TextFile& file) const
{
   configb block;
   block.set("TYPE", typeName);
   block.set("X", std::to_string(placement.x).c_str());
   block.set("Y", std::to_string(placement.y).c_str());
   block.set("WIDTH", std::to_string(width).c_str());
   block.set("HEIGHT", std::to_string(height).c_str());
   for (int i = 0; i < config.size(); ++i)
      if (!isOwnKey(config.keyAt(i)))
         block.set(config.keyAt(i), config.valueAt(i));
   block.writeTo(file, 0);
}

void GlobCreationInfo::readAll(std::vector<GlobCreationInfo>& list, const TextFile& file, unsigned line)
{
   while (line < file.getNumLines()) {
      const unsigned start = line;
      configb block;
      if (!block.buildFrom(file, line)) {
         bool onlyBlanks = true;
         for (unsigned k = start; k < line && k < file.getNumLines(); ++k)
            onlyBlanks = onlyBlanks && file.getLine(k).empty();
         if (line >= file.getNumLines() && onlyBlanks)
            break;
         Log("Window record at line %u is malformed or cut short; skipped\n", line + 1);
         if (line >= file.getNumLines())
            break;
         // On to the next block's opening line.
         ++line;
         while (line < file.getNumLines() && file.getLine(line) != LightweightString<wchar_t>(L"{"))
            ++line;
         continue;
      }
      GlobCreationInfo info;
      info.typeName = block.read<configb::String>("TYPE");
      if (!GlobManager::canCreate(info.typeName)) {
         Log("Window record at line %u has the unknown type \"%s\"; skipped\n", start + 1, info.typeName.c_str());
         continue;
      }
      int x = 0, y = 0;
      if (!readNumber(block, "X", -kLargestSide, kLargestSide, x) || !readNumber(block, "Y", -kLargestSide, kLargestSide, y) ||
          !readNumber(block, "WIDTH", 0, kLargestSide, info.width) ||
          !readNumber(block, "HEIGHT", 0, kLargestSide, info.height)) {
         Log("Window record at line %u has a place or size out of range; skipped\n", start + 1);
         continue;
      }
      info.placement = GlobPlacement{GlobPlacement::eNone, x, y, 0, nullptr};
      for (int i = 0; i < block.size(); ++i)
         if (!isOwnKey(block.keyAt(i)))
            info.config.set(block.keyAt(i), block.valueAt(i));
      list.push_back(info);
   }
}
