#include "outside/editing/ProjectList.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "outside/editing/ProjectFolders.h"
#include "outside/editing/ProjectSummaryFile.h"
#include "outside/utility/Log.h"
#include "outside/utility/StringConversion.h"

#include <algorithm>
#include <cwctype>
#include <map>
#include <utility>

namespace {

// Letter case is ignored; equal names keep cookie order.
int compareNames(const LightweightString<wchar_t>& a, const LightweightString<wchar_t>& b)
{
   const size_t n = std::min(a.size(), b.size());
   for (size_t i = 0; i < n; ++i) {
      const wint_t x = std::towlower(wint_t(a[i]));
      const wint_t y = std::towlower(wint_t(b[i]));
      if (x != y)
         return x < y ? -1 : 1;
   }
   return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace

ProjectList::ProjectList(const LightweightString<wchar_t>& space, eSortMethod method, uint32_t)
{
   iFileManager* files = OS()->fileMgr();
   const LightweightString<wchar_t> folder = ProjectFolders::spaceFolder(space, "no projects listed");
   if (folder.empty())
      return;
   const wchar_t separator[2] = {files->getPathSeparator(), 0};
   std::vector<iFileManager::DirectoryItem> items;
   files->getDirectoryContents(folder + L"*", items, false, true);
   // One folder per project: the one its paths lead to, so that what is done to a listed
   // project is done to the folder it was listed from.
   std::map<Cookie, LightweightString<wchar_t>> folders;
   for (const iFileManager::DirectoryItem& item : items) {
      const Cookie cookie(toUTF8(item.name));
      if (cookie.kind() != 'U' && cookie.kind() != 'P')
         continue;
      const auto [known, added] = folders.emplace(cookie, item.name);
      if (added)
         continue;
      LightweightString<wchar_t> skipped = item.name;
      if (ProjectFolders::isPreferred(item.name, known->second, cookie))
         std::swap(skipped, known->second);
      Log("Projects: %s is not listed: it reads as the same project as %s\n", toUTF8(folder + skipped).c_str(),
          toUTF8(known->second).c_str());
   }
   for (const auto& [cookie, name] : folders) {
      const LightweightString<wchar_t> project = folder + name;
      const LightweightString<wchar_t> path = project + separator + L"Summary.json";
      Zb::ProjectSummary summary;
      if (ProjectSummaryFile::read(path, cookie, summary, nullptr)) {
         projects_.push_back(summary);
      } else if (!files->fileExists(path)) {
         Log("Project folder %s skipped: it holds no Summary.json\n", toUTF8(project).c_str());
      } else {
         // Shown, but inactive: the user sees the project is there, and nothing can open,
         // rename or delete it through a summary it does not have.
         Log("Project folder %s listed as damaged: its Summary.json cannot be read\n", toUTF8(project).c_str());
         summary = Zb::ProjectSummary(cookie);
         summary.name_ = name;
         summary.note_ = L"damaged";
         summary.unavailable_ = true;
         projects_.push_back(summary);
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
   const auto byCookie = [](const Zb::ProjectSummary& a, const Zb::ProjectSummary& b) { return a.cookie_ < b.cookie_; };
   std::sort(projects.begin(), projects.end(), byCookie);
   const auto stable = [&projects](auto less) { std::stable_sort(projects.begin(), projects.end(), less); };
   switch (method) {
   case eLastUsed:
      stable([](const auto& a, const auto& b) { return a.lastUsed_ > b.lastUsed_; });
      break;
   case eNameAscending:
      stable([](const auto& a, const auto& b) { return compareNames(a.name_, b.name_) < 0; });
      break;
   case eNewestFirst:
      stable([](const auto& a, const auto& b) { return a.created_ > b.created_; });
      break;
   case eOldestFirst:
      stable([](const auto& a, const auto& b) { return a.created_ < b.created_; });
      break;
   case eNameDescending:
      stable([](const auto& a, const auto& b) { return compareNames(a.name_, b.name_) > 0; });
      break;
   default:
      break;
   }
}
