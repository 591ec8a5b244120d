#pragma once

#include "outside/plugins/ImageDescriptions.h"
#include "outside/utility/configb.h"

#include <cstdint>

// What an encoder is asked to write: the pictures' description (frame width and height),
// the format code of the stream (a four-character code, first character in the lowest
// byte) and the encode options the user chose, keyed by option id.
class VideoCompressionInfo
{
public:
   VideoCompressionInfo() = default;
   VideoCompressionInfo(const Zb::Image::Core::Data& image, uint32_t format, const configb& options = configb())
      : image_(image), format_(format), options_(options)
   {
   }

   const Zb::Image::Core::Data& getImageData() const { return image_; }
   uint32_t getFormat() const { return format_; }
   const configb& getOptions() const { return options_; }
   configb& getOptions() { return options_; }

private:
   Zb::Image::Core::Data image_;
   uint32_t format_ = 0;
   configb options_;
};
