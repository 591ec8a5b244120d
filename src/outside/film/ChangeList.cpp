/*
 * Compares old and new cut lists line by line and writes the differences as one text report.
 * mr_make_changelist reads both sides of each pair, gathers the deletions and insertions in memory
 * and saves once at the end, so a list that cannot be read leaves the output file untouched. Its
 * failures are both logged and returned as text. outfile_uif_report is a separate check of the
 * output path that the caller runs beforehand; mr_make_changelist does not call it.
 */
#include "outside/film/ChangeList.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "OS/PathFunctions.h"
#include "outside/utility/FileData.h"
#include "outside/utility/Log.h"
#include "outside/utility/StringConversion.h"
#include "outside/utility/configb.h"

#include <set>
#include <string>

namespace {

using WString = LightweightString<wchar_t>;

// A side without a list: no path, or the bare companion extension (".CDB") that the name of
// no list gives.
bool noList(const WString& path)
{
   return stripExtension(path).empty();
}

// A cut-list companion is a list file like any other: read up to the settings bound.
bool readEvents(const WString& path, std::vector<std::string>& events)
{
   // A side without a list counts as success with no events, whereas a named file that cannot be
   // loaded returns false and ends the run.
   if (noList(path))
      return true;
   const Zb::Ptr<iMemHolder> data = loadStoredFile(path, StoredFile::eSetting);
   if (!data)
      return false;
   const char* text = static_cast<const char*>(data->getBuffer());
   // Copied by its length, so the text needs no terminating zero.
   const std::string all(text, data->getUsed());
   size_t start = 0;
   while (start < all.size()) {
      size_t end = all.find('\n', start);
      // The last line may lack a newline; it then runs to the end of the text.
      if (end == std::string::npos)
         end = all.size();
      std::string line = all.substr(start, end - start);
      // Without this, the same event would differ between a file with CRLF line ends and one with
      // LF.
      if (!line.empty() && line.back() == '\r')
         line.pop_back();
      // Blank lines are not events: "A\r\n\nB" gives "A" and "B".
      if (!line.empty())
         events.push_back(line);
      start = end + 1;
   }
   return true;
}

std::string narrowName(const WString& path)
{
   return noList(path) ? std::string("(none)") : std::string(toUTF8(stripPathAndExt(path)).c_str());
}

bool isFolder(const WString& path)
{
   return (OS()->fileMgr()->getInfo(path).flags & iFileManager::eFolderFlag) != 0;
}

LightweightString<char> error(const std::string& text, const LoggerHandle& log)
{
   // Logs the text and returns it too, so a caller can report and leave in one statement.
   log.write(fromUTF8(LightweightString<char>(text.c_str())), iTaskLog::eError);
   return LightweightString<char>(text.c_str());
}

} // namespace

LightweightString<char> mr_make_changelist(const std::vector<CutListPair>& pairs, const WString& output,
                                           const configb& options, const LoggerHandle& log)
{
   if (pairs.empty())
      return error("No cut lists to compare", log);
   // Only "0" starts the numbering at 0; any other value starts it at 1.
   const int first = options.read<LightweightString<char>>("chg_count_start") == LightweightString<char>("0") ? 0 : 1;

   std::string report = "COMMENT: CHANGE LIST\n";
   unsigned changes = 0;
   for (const CutListPair& pair : pairs) {
      std::vector<std::string> oldEvents, newEvents;
      // Both sides go through the same read, each into its own vector by reference. The first
      // failure ends the whole run, including pairs still to come.
      for (const auto& [path, events] : {std::pair<const WString&, std::vector<std::string>&>(pair.first, oldEvents),
                                         std::pair<const WString&, std::vector<std::string>&>(pair.second, newEvents)})
         if (!readEvents(path, events))
            return error("Cannot read the cut list " + std::string(toUTF8(path).c_str()), log);
      log.write(fromUTF8(LightweightString<char>(("Comparing " + narrowName(pair.first) + " with " +
                                                   narrowName(pair.second)).c_str())),
                iTaskLog::eInformation);
      report += "COMMENT: OLD " + narrowName(pair.first) + " NEW " + narrowName(pair.second) + "\n";
      // The warning does not skip the pair: with no old list, each new event is reported as an
      // insertion.
      if (noList(pair.first) || noList(pair.second))
         report += "COMMENT: WARNING one side of this pair has no list\n";
      // Used only to test whether a line is present. A line that merely moved or is repeated a
      // different number of times gives no change, while a line found twice in the old list and
      // not in the new gives two deletions.
      const std::multiset<std::string> oldSet(oldEvents.begin(), oldEvents.end());
      const std::multiset<std::string> newSet(newEvents.begin(), newEvents.end());
      // Numbering restarts for each pair and runs on from deletions to insertions, while changes
      // counts over all pairs. Old A, B against new B, C, starting at 1, gives "1 DELETE A" and "2
      // INSERT C".
      int number = first;
      for (const std::string& event : oldEvents)
         if (newSet.find(event) == newSet.end()) {
            report += std::to_string(number++) + " DELETE " + event + "\n";
            ++changes;
         }
      for (const std::string& event : newEvents)
         if (oldSet.find(event) == oldSet.end()) {
            report += std::to_string(number++) + " INSERT " + event + "\n";
            ++changes;
         }
   }
   report += "COMMENT: " + std::to_string(changes) + " changes\n";
   if (!saveFile(output, report.data(), unsigned(report.size())))
      return error("Cannot write the change list " + std::string(toUTF8(output).c_str()), log);
   log.write(fromUTF8(LightweightString<char>((std::to_string(changes) + " changes").c_str())), iTaskLog::eInformation);
   return {};
}

int outfile_uif_report(const WString& output, bool, void*, const char*, int, int, int)
{
   // Stays null while the path is acceptable. The tests form one chain, so the first that fails
   // supplies the logged reason, and an existing ordinary file passes them all.
   const char* reason = nullptr;
   const WString folder = getPath(output);
   // The second test catches a path that names a folder but no file in it.
   if (output.empty() || stripPath(output).empty())
      reason = "no file name";
   else if (folder.empty() || !OS()->fileMgr()->fileExists(folder) || !isFolder(folder))
      reason = "its folder does not exist";
   else if (OS()->fileMgr()->fileExists(output) && isFolder(output))
      reason = "it is a folder";
   if (!reason)
      return 0;
   Log("Change list output %s not written: %s\n", toUTF8(output).c_str(), reason);
   return 1;
}
