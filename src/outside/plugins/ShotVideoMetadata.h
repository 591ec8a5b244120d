#pragma once

#include "outside/plugins/ImageDescriptions.h"

#include <cstdint>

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

private:
   Zb::Image::Core::Data core_;
   Zb::Image::Video::Data video_;
   Zb::Image::VideoSample::Data videoSample_;
};
