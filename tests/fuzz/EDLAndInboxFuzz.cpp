// The EDL inspector's loading and colouring of any file, and the reader of message files that
// other machines leave in a project. The input is written as a file and loaded both ways.
// Promises: the inspector shows one row per line (however the bytes decode), each row's text
// and colour come without failure, the widest line is measured; a message is valid only with
// an integer kind, and an invalid one carries nothing.

#include "fuzz/FuzzTarget.h"
#include "outside/editorpanels/FileMessage.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/StringConversion.h"
#include "uif/shell/edlwin.h"

#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   if (size > 1 << 16)
      return 0;
   const std::string path = ZbFuzz::home() + "/input.edl";
   std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), std::streamsize(size));

   size_t lines = 0;
   for (size_t i = 0; i < size; ++i)
      if (data[i] == '\n' || (data[i] == '\r' && (i + 1 == size || data[i + 1] != '\n')))
         ++lines;
   if (size > 0 && data[size - 1] != '\n' && data[size - 1] != '\r')
      ++lines;

   {
      edlwin inspector({fromUTF8(LightweightString<char>(path.c_str()))}, nullptr, UifStd::getColourScheme());
      ZB_FUZZ_CHECK(inspector.getSize() == lines);
      for (unsigned row = 0; row < inspector.getSize(); ++row) {
         inspector.getFieldText(XY<int>(0, int(row)));
         TableCellColours colours;
         inspector.getFieldColours(XY<int>(0, int(row)), colours);
      }
      ZB_FUZZ_CHECK(inspector.getColumnDefinitions().size() == 1);
      ZB_FUZZ_CHECK((inspector.getColumnDefinitions()[0].width > 0) == (lines > 0));
   }

   const FileMessage message = FileMessage::fromBytes("m", reinterpret_cast<const char*>(data), size);
   if (!message.isValid())
      ZB_FUZZ_CHECK(message.getKind() == 0 && message.getItems().empty() && message.getText().empty());
   return 0;
}
