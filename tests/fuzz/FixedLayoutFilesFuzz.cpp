// The files of the fixed layout. The first byte of an input picks the reader, the rest is
// the file: 0 a layout builder description, 1 the settings text of "UIState.txt" (with the
// edit-module strings it names), 2 one edit-module string, 3 a page file. Promises: whatever
// the file holds, building it ends, nests no deeper than the builder's bound, and makes only
// dividers with two panes at most, orientation 0 or 1 and a split value of -1 or within 0..1,
// and placeholders; reading state never fails, and restored split values stay within 0..1.

#include "fuzz/FuzzTarget.h"
#include "outside/toolkit/SpaceDivider.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/toolkit/TextBox.h"
#include "outside/utility/StringConversion.h"
#include "outside/utility/JSON.h"
#include "outside/utility/configb.h"
#include "project/layouts/FixedLayoutBuilder.h"
#include "project/layouts/FixedLayoutProjectView.h"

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

LightweightString<wchar_t> widePath(const std::string& path)
{
   return fromUTF8(LightweightString<char>(path.c_str()));
}

void editModuleString(const LightweightString<char>& text)
{
   // No project is open: no edit opens, whatever the text names.
   const EditModule module = FixedLayoutProjectView::restoreEditModule(text);
   ZB_FUZZ_CHECK(!module.getEdit());
}

void settingsText(const std::string& path)
{
   const configb block = FixedLayoutProjectView::readStateBlock(widePath(path));
   for (const char* key : {"Record", "Source", "RecordSettings", "SourceSettings"})
      editModuleString(block.read<LightweightString<char>>(key));
}

void editModuleFile(const std::string& path)
{
   std::ifstream in(path, std::ios::binary);
   const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
   editModuleString(LightweightString<char>(text.c_str()));
}

void pageFile(const std::string& path)
{
   const Zb::Ptr<JSON::Element> page = JSON::parseFile(widePath(path), StoredFile::eSetting);
   if (!page || !page->isObject())
      return;
   // The Edit page's dividers: a stacked root with a side-by-side divider in its first pane.
   SpaceDivider root(SpaceDivider::InitArgs(640, 480, SpaceDivider::eStacked, 0.5f));
   auto* inner = root.createWidget1<SpaceDivider>(SpaceDivider::InitArgs(0, 0, SpaceDivider::eSideBySide, 0.5f));
   FixedLayoutProjectView::restoreSplitPosition(&root, page->getObject("Splits"));
   for (const SpaceDivider* divider : {static_cast<const SpaceDivider*>(&root), static_cast<const SpaceDivider*>(inner)})
      ZB_FUZZ_CHECK(divider->getSplitValue() >= 0 && divider->getSplitValue() <= 1);
   if (const Zb::Ptr<JSON::Element> components = page->getObject("Components"))
      for (unsigned i = 0; i < components->getNumChildren(); ++i) {
         configb block;
         FixedLayoutProjectView::setConfigFromJSON(block, components->getChild(int(i)));
      }
}

using Reader = void (*)(const std::string& path);
const Reader kReaders[] = {builderDescription, settingsText, editModuleFile, pageFile};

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
