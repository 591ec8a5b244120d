#pragma once

#include "outside/plugins/ImageDescriptions.h"

#include <cstdint>
#include <string>
#include <tuple>

// The editor's description of a shot's video: the stream's format code (a four-character
// code, first character in the lowest byte), its picture size and storage, and the video
// and video-sample descriptions that travel with its pictures.
class ShotVideoMetadata
{
public:
   ShotVideoMetadata() = default;
   ShotVideoMetadata(uint32_t dataFormat, uint32_t width, uint32_t height)
   {
      core_.format = dataFormat;
      core_.width = width;
      core_.height = height;
      core_.set = true;
   }

   uint32_t getDataFormat() const { return core_.format; }
   void setDataFormat(uint32_t format) { core_.format = format; }

   const Zb::Image::Core::Data& getCoreData() const { return core_; }
   Zb::Image::Core::Data& getCoreData() { return core_; }
   const Zb::Image::Video::Data& getVideoData() const { return video_; }
   Zb::Image::Video::Data& getVideoData() { return video_; }
   const Zb::Image::VideoSample::Data& getVideoSampleData() const { return videoSample_; }
   Zb::Image::VideoSample::Data& getVideoSampleData() { return videoSample_; }

   // "<width>x<height>" and the format's four characters; detail 4 adds the scan ("p"
   // progressive, "i" otherwise). UTF-8.
   std::string getDescription(int detail) const
   {
      std::string text = std::to_string(core_.width) + "x" + std::to_string(core_.height);
      if (detail >= 4)
         text += video_.getScanMode() == 3 ? "p" : "i";
      if (core_.format != 0) {
         text += " ";
         for (int shift = 0; shift < 32; shift += 8)
            text += char((core_.format >> shift) & 0xFF);
      }
      return text;
   }

   // Equal in format code, size and scan; ordered by the same.
   bool operator==(const ShotVideoMetadata& other) const { return key() == other.key(); }
   bool operator<(const ShotVideoMetadata& other) const { return key() < other.key(); }

private:
   std::tuple<uint32_t, uint32_t, uint32_t, bool, int> key() const
   {
      return {core_.height, core_.width, core_.format, core_.set, video_.getScanMode()};
   }

   Zb::Image::Core::Data core_;
   Zb::Image::Video::Data video_;
   Zb::Image::VideoSample::Data videoSample_;
};
