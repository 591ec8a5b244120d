// The tutorial file reader. Promises: any text reads as a tutorial or as nothing; a tutorial
// read writes out as a text that reads back to the same phases and components, and writing
// that again gives the same text; counts stay within 16 bits and durations are finite and
// not negative.

#include "fuzz/FuzzTarget.h"
#include "outside/tutorials/TutorialsManager.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   const Zb::Ptr<Tutorial> t =
      TutorialsManager::fromText(reinterpret_cast<const char*>(data), size, L"1", L"fuzz input");
   if (!t)
      return 0;
   ZB_FUZZ_CHECK(t->phases_.size() <= TutorialsManager::kMaxPhases);
   for (const auto& phase : t->phases_) {
      ZB_FUZZ_CHECK(phase);
      ZB_FUZZ_CHECK(std::isfinite(phase->duration) && phase->duration >= 0.0f);
      ZB_FUZZ_CHECK(std::isfinite(phase->pointer.position.x) && std::isfinite(phase->pointer.position.y));
   }
   const std::string text = TutorialsManager::toText(*t);
   const Zb::Ptr<Tutorial> back = TutorialsManager::fromText(text.data(), text.size(), L"1", L"written text");
   ZB_FUZZ_CHECK(back);
   ZB_FUZZ_CHECK(back->phases_.size() == t->phases_.size());
   ZB_FUZZ_CHECK(back->components_.size() == t->components_.size());
   ZB_FUZZ_CHECK(TutorialsManager::toText(*back) == text);
   return 0;
}
