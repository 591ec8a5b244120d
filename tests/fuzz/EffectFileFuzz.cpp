// The effect-file parser of the shader runtime. Promises: any text parses or fails with a
// listing that names the file and a line of the text; what parses names its parameters and
// places them on lines of the text.

#include "fuzz/FuzzTarget.h"
#include "platform/Cg/CgEffectParser.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   if (size > 1 << 16)
      return 0;
   const std::string text(reinterpret_cast<const char*>(data), size);
   const CgFile::ParseResult result = CgFile::parse(text, "fuzz.fx");
   const int lines = int(std::count(text.begin(), text.end(), '\n')) + 1;
   if (!result.ok) {
      ZB_FUZZ_CHECK(result.listing.compare(0, 8, "fuzz.fx(") == 0);
      const int line = std::atoi(result.listing.c_str() + 8);
      ZB_FUZZ_CHECK(line >= 1 && line <= lines);
      return 0;
   }
   for (const CgFile::Parameter& parameter : result.effect.parameters) {
      ZB_FUZZ_CHECK(parameter.line >= 1 && parameter.line <= lines);
      ZB_FUZZ_CHECK(!parameter.name.empty());
   }
   for (const CgFile::Technique& technique : result.effect.techniques) {
      ZB_FUZZ_CHECK(technique.line >= 1 && technique.line <= lines);
      for (const CgFile::Pass& pass : technique.passes)
         ZB_FUZZ_CHECK(pass.line >= 1 && pass.line <= lines);
   }
   return 0;
}
