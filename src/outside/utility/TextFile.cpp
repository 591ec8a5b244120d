#include "outside/utility/TextFile.h"

#include "outside/utility/FileData.h"
#include "outside/utility/StringConversion.h"

#include <string>

TextFile::TextFile(const LightweightString<wchar_t>& path, bool startEmpty) : path_(path)
{
   if (!startEmpty)
      read(nullptr);
}

TextFile::TextFile(const LightweightString<wchar_t>& path, const char* lastLine) : path_(path)
{
   read(lastLine);
}

void TextFile::read(const char* lastLine)
{
   const Zb::Ptr<iMemHolder> data = loadStoredFile(path_, StoredFile::eSetting);
   if (!data)
      return;
   const char* text = static_cast<const char*>(data->getBuffer());
   const unsigned size = data->getUsed();
   unsigned start = 0;
   for (unsigned i = 0; i <= size; ++i) {
      const bool end = i == size;
      if (!end && text[i] != '\n' && text[i] != '\r')
         continue;
      if (!end || i > start) {
         const LightweightString<char> line(text + start, i - start);
         lines_.push_back(fromUTF8(line));
         if (lastLine && line == lastLine)
            return;
      }
      if (!end && text[i] == '\r' && i + 1 < size && text[i + 1] == '\n')
         ++i;
      start = i + 1;
   }
}

bool TextFile::save(const LightweightString<wchar_t>& name, int endOfLine) const
{
   const char* eol = endOfLine == eLF ? "\n" : "\r\n";
   std::string out;
   for (const auto& line : lines_) {
      const LightweightString<char> utf8 = toUTF8(line);
      out.append(utf8.c_str(), utf8.size());
      out.append(eol);
   }
   return saveFile(name.empty() ? path_ : name, out.data(), unsigned(out.size()));
}
