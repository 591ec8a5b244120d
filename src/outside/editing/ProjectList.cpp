#include "outside/editing/ProjectList.h"

#include "OS/DirectoryNames.h"
#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "outside/editing/ProjectFolders.h"
#include "outside/editing/ProjectSummaryFile.h"
#include "outside/utility/Log.h"
#include "outside/utility/StringConversion.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <cwctype>
#include <map>
#include <string>
#include <thread>
#include <utility>

namespace {

// A name as it sorts: letter case ignored, each character folded once. Compared code point
// by code point, a shorter name first where one begins the other.
std::u32string sortKey(const LightweightString<wchar_t>& name)
{
   std::u32string key(name.size(), U'\0');
   for (size_t i = 0; i < name.size(); ++i)
      key[i] = char32_t(std::towlower(wint_t(name[i])));
   return key;
}

// Puts projects[order[i]] at i, moving each summary once (one held aside per cycle).
void applyOrder(std::vector<Zb::ProjectSummary>& projects, std::vector<uint32_t>& order)
{
   const uint32_t done = UINT32_MAX;
   for (size_t start = 0; start < order.size(); ++start) {
      if (order[start] == done || order[start] == start) {
         order[start] = done;
         continue;
      }
      Zb::ProjectSummary held(std::move(projects[start]));
      size_t at = start;
      for (;;) {
         const size_t from = order[at];
         order[at] = done;
         if (from == start) {
            projects[at] = std::move(held);
            break;
         }
         projects[at] = std::move(projects[from]);
         at = from;
      }
   }
}

// Calls work(first, end) over [0, count) in ranges, on up to eight threads once there are
// enough items for each to be worth starting; the caller's thread takes the first range.
void forEachRange(size_t count, const std::function<void(size_t, size_t)>& work)
{
   constexpr size_t kLeastPerThread = 256;
   const size_t cores = std::max<size_t>(1, std::thread::hardware_concurrency());
   const size_t threads = std::min({cores, size_t(8), std::max<size_t>(1, count / kLeastPerThread)});
   const size_t step = (count + threads - 1) / std::max<size_t>(threads, 1);
   std::vector<std::thread> helpers;
   for (size_t first = step; first < count; first += step)
      helpers.emplace_back(work, first, std::min(count, first + step));
   work(0, std::min(count, step));
   for (std::thread& helper : helpers)
      helper.join();
}

} // namespace

ProjectList::ProjectList(const LightweightString<wchar_t>& space, eSortMethod method, uint32_t)
{
   iFileManager* files = OS()->fileMgr();
   const LightweightString<wchar_t> folder = ProjectFolders::spaceFolder(space, "no projects listed");
   if (folder.empty())
      return;
   const wchar_t separator[2] = {files->getPathSeparator(), 0};
   // Names only: a project's folder is known by its name, so no entry is looked up.
   std::vector<iFileManager::DirectoryItem> items;
   getDirectoryNames(folder + L"*", items, false, true);
   // One folder per project: the one its paths lead to, so that what is done to a listed
   // project is done to the folder it was listed from.
   std::map<Cookie, LightweightString<wchar_t>> folders;
   for (const iFileManager::DirectoryItem& item : items) {
      const Cookie cookie(toUTF8(item.name));
      if (cookie.kind() != Cookie::eProject && cookie.kind() != Cookie::eOldProject)
         continue;
      const auto [known, added] = folders.emplace(cookie, item.name);
      if (added)
         continue;
      LightweightString<wchar_t> skipped = item.name;
      if (ProjectFolders::isPreferred(item.name, known->second, cookie))
         std::swap(skipped, known->second);
      Log("Projects: %s is not listed: it reads as the same project as %s\n", toUTF8(folder + skipped).c_str(),
          toUTF8(folder + known->second).c_str());
   }
   // Summaries are read on several threads where there are many; what was read is taken
   // in folder order, so the list and its log lines are the same however it was read.
   const std::vector<std::pair<Cookie, LightweightString<wchar_t>>> listed(folders.begin(), folders.end());
   std::vector<Zb::ProjectSummary> summaries(listed.size());
   std::vector<uint8_t> read(listed.size(), 0);
   const auto readRange = [&](size_t first, size_t end) {
      for (size_t i = first; i < end; ++i) {
         const LightweightString<wchar_t> path = folder + listed[i].second + separator + L"Summary.json";
         read[i] = ProjectSummaryFile::read(path, listed[i].first, summaries[i], nullptr) ? 1 : 0;
      }
   };
   forEachRange(listed.size(), readRange);
   projects_.reserve(listed.size());
   for (size_t i = 0; i < listed.size(); ++i) {
      const LightweightString<wchar_t>& name = listed[i].second;
      const LightweightString<wchar_t> project = folder + name;
      if (read[i]) {
         projects_.push_back(std::move(summaries[i]));
      } else if (!files->fileExists(project + separator + L"Summary.json")) {
         Log("Project folder %s skipped: it holds no Summary.json\n", toUTF8(project).c_str());
      } else {
         // Shown, but inactive: the user sees the project is there, and nothing can open,
         // rename or delete it through a summary it does not have.
         Log("Project folder %s listed as damaged: its Summary.json cannot be read\n", toUTF8(project).c_str());
         Zb::ProjectSummary summary(listed[i].first);
         summary.name_ = name;
         summary.note_ = L"damaged";
         summary.unavailable_ = true;
         projects_.push_back(std::move(summary));
      }
   }
   sort(projects_, method);
}

ProjectList::eSortMethod ProjectList::clampSortMethod(int value)
{
   if (value == 0)
      return eLastUsed;
   if (value < 0 || value > 6)
      return eNameDescending;
   return eSortMethod(value);
}

void ProjectList::sort(std::vector<Zb::ProjectSummary>& projects, eSortMethod method)
{
   // Sorted as indices: cookie order first, then stably by the method's key.
   std::vector<uint32_t> order(projects.size());
   for (size_t i = 0; i < order.size(); ++i)
      order[i] = uint32_t(i);
   std::sort(order.begin(), order.end(), [&projects](uint32_t a, uint32_t b) { return projects[a].cookie_ < projects[b].cookie_; });
   const auto stable = [&order, &projects](auto key, auto less) {
      std::vector<decltype(key(projects.front()))> keys;
      keys.reserve(projects.size());
      for (const Zb::ProjectSummary& project : projects)
         keys.push_back(key(project));
      std::stable_sort(order.begin(), order.end(), [&keys, &less](uint32_t a, uint32_t b) { return less(keys[a], keys[b]); });
   };
   const auto lastUsed = [](const Zb::ProjectSummary& p) { return p.lastUsed_; };
   const auto created = [](const Zb::ProjectSummary& p) { return p.created_; };
   const auto name = [](const Zb::ProjectSummary& p) { return sortKey(p.name_); };
   if (!projects.empty()) {
      switch (method) {
      case eLastUsed:
         stable(lastUsed, std::greater<>());
         break;
      case eNameAscending:
         stable(name, std::less<>());
         break;
      case eNewestFirst:
         stable(created, std::greater<>());
         break;
      case eOldestFirst:
         stable(created, std::less<>());
         break;
      case eNameDescending:
         stable(name, std::greater<>());
         break;
      default:
         break;
      }
   }
   applyOrder(projects, order);
}
