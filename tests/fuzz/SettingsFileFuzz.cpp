// The settings file reader and writer. Promises: whatever the user settings file holds,
// loading it, saving and loading again gives the same pairs, and saving once more writes
// the same bytes (a load-save-load round trip is a fixed point).

#include "OS/Mac/Settings.h"
#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "OS/iShell.h"
#include "OS/iUtils.h"
#include "fuzz/FuzzTarget.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace {

const std::string& settingsFile()
{
   static const std::string path =
      OS()->utils()->toUTF8(OS()->shell()->getFolderLocation(iShell::eUserData) + OS()->fileMgr()->getAppDescription()).c_str() +
      std::string("/Preferences/UserSettings.txt");
   return path;
}

std::string readFile()
{
   std::ifstream in(settingsFile(), std::ios::binary);
   return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const uint8_t* data, size_t size)
{
   std::ofstream(settingsFile(), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

// The section names a file may give: the text of every header line, and the empty name.
std::set<std::string> sectionsOf(const std::string& text)
{
   std::set<std::string> names{""};
   size_t start = 0;
   while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos)
         end = text.size();
      if (text[start] == '[') {
         const size_t close = text.find(']', start);
         if (close < end)
            names.insert(text.substr(start + 1, close - start - 1));
      }
      start = end + 1;
   }
   return names;
}

std::string pairsOf(iSettings& settings, const std::set<std::string>& sections)
{
   std::string all;
   for (const std::string& section : sections) {
      iSettings::PairVector pairs;
      if (!settings.getMultipleValues(pairs, section.c_str()))
         continue;
      all += "[" + section + "]";
      for (const iSettings::NameValuePair& pair : pairs)
         all.append(pair.name.c_str(), pair.name.size()).append("\n=").append(pair.value.c_str(), pair.value.size()).append("\n");
   }
   return all;
}

// Saves whatever is loaded: a value set and removed again marks the object changed.
void save(iSettings& settings)
{
   for (int i = 0;; ++i) {
      const std::string key = "fuzz" + std::to_string(i);
      if (std::strcmp(settings.getValue(key.c_str(), "\n", "Fuzz").c_str(), "\n") == 0) {
         ZB_FUZZ_CHECK(settings.setValue(key.c_str(), "x", "Fuzz"));
         ZB_FUZZ_CHECK(settings.removeValue(key.c_str(), "Fuzz"));
         settings.persist();
         return;
      }
   }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   if (size > 1 << 16)
      return 0;
   // The first load makes the file's folder.
   static const bool folderMade = bool(Zb::Ptr<iSettings>(new Settings(iSettings::eUser)));
   (void)folderMade;
   writeFile(data, size);
   const std::set<std::string> sections = sectionsOf(std::string(reinterpret_cast<const char*>(data), size));

   const Zb::Ptr<iSettings> loaded(new Settings(iSettings::eUser));
   const std::string pairs = pairsOf(*loaded, sections);
   save(*loaded);
   const std::string saved = readFile();

   const Zb::Ptr<iSettings> again(new Settings(iSettings::eUser));
   ZB_FUZZ_CHECK(pairsOf(*again, sections) == pairs);
   save(*again);
   ZB_FUZZ_CHECK(readFile() == saved);
   return 0;
}
