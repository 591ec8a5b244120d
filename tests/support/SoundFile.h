#pragma once

#include <cstdint>
#include <string>

namespace ZbTest {

// The bytes of a mono 16-bit sound file of `samples` silent samples at 8 kHz (a RIFF wave
// that the demuxer reads).
inline std::string wavBytes(uint32_t samples = 800)
{
   auto little = [](uint32_t value, int bytes) {
      std::string out;
      for (int i = 0; i < bytes; ++i)
         out.push_back(char((value >> (8 * i)) & 0xFF));
      return out;
   };
   const std::string data(samples * 2, '\0');
   return "RIFF" + little(36 + uint32_t(data.size()), 4) + "WAVEfmt " + little(16, 4) + little(1, 2) + little(1, 2) + little(8000, 4) +
          little(16000, 4) + little(2, 2) + little(16, 2) + "data" + little(uint32_t(data.size()), 4) + data;
}

} // namespace ZbTest
