// The files of the fixed layout. The first byte of an input picks the reader, the rest is
// the file: 0 a layout builder description. Promises: whatever the file holds, building it
// ends, nests no deeper than the builder's bound, and makes only dividers with two panes at
// most, orientation 0 or 1 and a split value of -1 or within 0..1, and placeholders.

#include "fuzz/FuzzTarget.h"
#include "outside/toolkit/SpaceDivider.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/toolkit/TextBox.h"
#include "outside/utility/StringConversion.h"
#include "project/layouts/FixedLayoutBuilder.h"

#include <fstream>
#include <string>

namespace {

// The depth of a built tree, checking each widget on the way.
int checkedDepth(Glob* widget)
{
   if (!widget)
      return 0;
   auto* divider = dynamic_cast<SpaceDivider*>(widget);
   if (!divider) {
      ZB_FUZZ_CHECK(dynamic_cast<TextBox*>(widget) != nullptr);
      return 1;
   }
   ZB_FUZZ_CHECK(divider->getOrientation() == 0 || divider->getOrientation() == 1);
   const float value = divider->getSplitValue();
   ZB_FUZZ_CHECK(value == -1 || (value >= 0 && value <= 1));
   const int first = checkedDepth(divider->getWidget(SpaceDivider::eWidget1));
   const int second = checkedDepth(divider->getWidget(SpaceDivider::eWidget2));
   return 1 + (first > second ? first : second);
}

void builderDescription(const std::string& path)
{
   StandardPanel parent(StandardPanel::InitArgs(640, 480));
   FixedLayoutBuilder builder(fromUTF8(LightweightString<char>(path.c_str())));
   Glob* top = builder.build(&parent);
   if (top)
      ZB_FUZZ_CHECK(top->parent() == &parent);
   ZB_FUZZ_CHECK(checkedDepth(top) <= FixedLayoutBuilder::kMaxDepth);
}

using Reader = void (*)(const std::string& path);
const Reader kReaders[] = {builderDescription};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   if (size < 1 || size > 1 << 16)
      return 0;
   const size_t reader = data[0] % (sizeof kReaders / sizeof kReaders[0]);
   const std::string path = ZbFuzz::home() + "/fuzz.txt";
   std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data + 1), std::streamsize(size - 1));
   kReaders[reader](path);
   return 0;
}
