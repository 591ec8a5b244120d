#pragma once

// What the kill-during-save test writes: generation k of each file is a text (or picture)
// made from k alone, of a length that changes with k, so that a file cut short, or made of
// two generations, is told apart from every whole one.

#include "OS/iHostImage.h"
#include "OS/iMediaServices.h"
#include "OS/iOperatingSystem.h"

#include <cstdint>
#include <map>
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

// The number of the project cookie ('U') of generation k of the project kinds: as long as
// the cookies the editor makes.
inline uint64_t projectNumber(uint32_t k)
{
   return 0x1900000000000ull + k;
}

// Picture k: a width that changes with k, every pixel opaque and made from k, x and y.
inline Zb::Ptr<iHostImage> picture(uint32_t k)
{
   const int width = 64 + int(k % 97), height = 48;
   const Zb::Ptr<iHostImage> image = OS()->mediaServices()->createHostSurface(XY<int>(width, height));
   const Zb::Ptr<iPixelGuard> pixels = image->lock();
   for (int y = 0; y < height; ++y) {
      auto* row =
         reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels->getPixels()) + size_t(y) * size_t(pixels->getStride()));
      for (int x = 0; x < width; ++x)
         row[x] = 0xFF000000u | ((k * 40503u + uint32_t(x) * 97u + uint32_t(y) * 13u) & 0xFFFFFFu);
   }
   return image;
}

// The archive the "restore" kind restores over and over: its files (paths in the archive
// folder, beside its "Archive.json") and their sizes, about 4 MiB in all so that kills fall
// inside the copies. Two of them replace files every project of the kind starts with.
inline std::map<std::string, std::string> archiveFiles()
{
   const std::pair<const char*, uint32_t> files[] = {
      {"Edit1.edit", 1500000},       {"Edit2.edit", 700000}, {"misc/Notes.json", 300000},
      {"misc/Deep/Sub.txt", 200000}, {"Rooms/Count.txt", 1}, {"Rooms/Room1.Room", 1300000},
   };
   std::map<std::string, std::string> made;
   uint32_t x = 7;
   for (const auto& [path, size] : files) {
      std::string bytes(size, '\0');
      for (char& byte : bytes) {
         x = x * 1664525u + 1013904223u;
         byte = char(x >> 24);
      }
      made[path] = bytes;
   }
   return made;
}

// The files project k of the "restore" kind holds besides those its creation writes.
inline std::map<std::string, std::string> originalFiles(uint32_t k)
{
   std::map<std::string, std::string> made;
   for (const char* path : {"Edit2.edit", "Kept.edit", "misc/Kept.txt", "Rooms/Count.txt"})
      made[path] = "project " + std::to_string(k) + ": " + path + "\n";
   return made;
}

// Generation k of the files the "unpack" kind unpacks from an archive over the last
// generation's: paths in the archive and their bytes. Many small files, so that kills fall
// inside the moving-in as well as the writing; every file tells its generation and its path.
inline std::map<std::string, std::string> unpackFiles(uint32_t k)
{
   std::map<std::string, std::string> made;
   uint32_t x = k * 2654435761u + 1;
   for (uint32_t i = 0; i < 300; ++i) {
      const std::string path = "clips/" + std::to_string(i % 5) + "/take" + std::to_string(i) + ".txt";
      std::string bytes = std::to_string(k) + ":" + path + ":";
      const size_t size = 1000 + (k * 7 + i * 13) % 2000;
      while (bytes.size() < size) {
         x = x * 1664525u + 1013904223u;
         bytes += char('a' + (x >> 24) % 26);
      }
      made[path] = bytes;
   }
   return made;
}

} // namespace ZbKillTest
