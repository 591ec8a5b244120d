// The texts of server records the Sarn connection converts: timecodes ("hh:mm:ss:ff:N/D",
// drop-frame marks), dates ("YYYY-MM-DDTHH:MM:SSZ") and frame rates ("N/D"). The first byte
// chooses the conversion, the rest is the text. Promise: every text converts without a fault
// (fields out of range are taken as the server wrote them and normalised when counted).

#include "fuzz/FuzzTarget.h"
#include "zbd/Sarn/server/SarnConversions.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   if (size == 0 || size > 4096)
      return 0;
   const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
   const LightweightString<char> input(text.c_str());
   switch (data[0] % 3) {
   case 0: {
      (void)ZbSarn::Conversions::makeLabel(input);
      const size_t split = text.find('|');
      if (split != std::string::npos)
         (void)ZbSarn::Conversions::makeLabel(LightweightString<char>(text.substr(0, split).c_str()),
                                              LightweightString<char>(text.substr(split + 1).c_str()));
      break;
   }
   case 1: {
      const std::tm date = ZbSarn::Conversions::parseSarnDateString(input);
      (void)ZbSarn::Conversions::makeLogTime(date);
      break;
   }
   default:
      (void)ZbSarn::Conversions::convertSarnFrameRate(input);
   }
   return 0;
}
