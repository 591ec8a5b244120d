// The stored files the lobby, the project card and the Sarn plug-in read from the user's
// folders, each written with the input and read back by its own reader: the server space
// list ("ServerSpaces.json"), a project summary ("Summary.json", through the lobby's project
// list), the project's video settings with the audio soft cut ("VideoSettings.json"), the
// editor preferences that hold the audio panels' settings ("EditorPreferences.json") and
// the Sarn server's custom metadata kept for offline work ("CustomMetadata.json").
// Promises: any bytes read without harm (a wrong type is a default, never an exception); a
// project stays listed whatever its summary holds, marked unavailable exactly when the
// summary is no JSON object; input that is no JSON reads as the defaults.

#include "fuzz/FuzzTarget.h"
#include "outside/editing/CurrentProject.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/ProjectList.h"
#include "outside/editing/ProjectPaths.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/importexport/RepositorySyncer.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/Cookie.h"
#include "outside/utility/JSON.h"
#include "outside/utility/StringConversion.h"
#include "zbd/Sarn/server/SarnConnection.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct Folders
{
   LightweightString<wchar_t> wideSpace; // a project space holding one project
   std::string project;                  // that project's folder
   std::string serverSpaces, preferences, customMetadata;
};

std::string narrow(const LightweightString<wchar_t>& text)
{
   return toUTF8(text).c_str();
}

const Folders& folders()
{
   static const Folders made = [] {
      Folders f;
      // The offline server space of Sarn instance "fuzz", whose user folder is the project space.
      const LightweightString<wchar_t> space = RepositorySyncer::getLocalProjectsLocation(L"Sarn", L"fuzz", L"ann");
      std::filesystem::create_directories(narrow(space));
      ZB_FUZZ_CHECK(ProjectSpacesManager::setCurrentProjectSpace(space));
      Zb::ProjectSummary summary;
      summary.name_ = L"Fuzz";
      ZB_FUZZ_CHECK(EditManager::createProject(summary, {}));
      f.wideSpace = space;
      f.project = narrow(getProjectDirectory(summary.cookie_, {}));
      Zb::CurrentProject::setFolder(getProjectDirectory(summary.cookie_, {}));
      f.serverSpaces = narrow(ProjectSpacesManager::getRepositoriesRoot()) + "ServerSpaces.json";
      f.preferences = narrow(EditorPreferences::getFilePath());
      std::filesystem::create_directories(std::filesystem::path(f.preferences).parent_path());
      f.customMetadata = narrow(RepositorySyncer::getServerSpaceLocation(L"Sarn", L"fuzz")) + "CustomMetadata.json";
      return f;
   }();
   return made;
}

void write(const std::string& path, const uint8_t* data, size_t size)
{
   std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   if (size > 1 << 16)
      return 0;
   const Folders& f = folders();
   // What the readers' own parser makes of the input.
   const Zb::Ptr<JSON::Element> parsed = JSON::parse(reinterpret_cast<const char*>(data), size);
   const bool json = bool(parsed);
   const bool object = json && parsed->isObject();

   write(f.serverSpaces, data, size);
   const std::vector<RepositorySyncer::Repository> repositories = RepositorySyncer::getRepositories();
   ZB_FUZZ_CHECK(object || repositories.empty());

   write(f.project + "Summary.json", data, size);
   const ProjectList list(f.wideSpace, ProjectList::eNameAscending, 17);
   ZB_FUZZ_CHECK(list.size() == 1);
   ZB_FUZZ_CHECK(list[0].unavailable_ == !object);

   write(f.project + "VideoSettings.json", data, size);
   const LightweightString<wchar_t> lut = Zb::CurrentProject::getViewLUT();
   const double softCut = EditManager::getSoftCutDuration();
   const Zb::ARCSettings arc = Zb::CurrentProject::getARCSettings();
   ZB_FUZZ_CHECK(object || (lut.empty() && softCut == 0 && arc.first_ == 1 && arc.second_ == 1 /* letterboxing unless chosen */));

   write(f.preferences, data, size);
   {
      EditorPreferences preferences;
      ZB_FUZZ_CHECK(object || preferences.getPreference("Audio : Normalisation level", 7) == 7);
   }

   // The marks of the project's changes: whatever the file holds, a new mark is newer than
   // the one read, and no generation wraps to none.
   write(f.project + "RepositoryChanges.txt", data, size);
   const Cookie marked(Cookie::eEdit, 1);
   const RepositorySyncer::LocalChange read = RepositorySyncer::getLocalChange(marked);
   const RepositorySyncer::LocalChange made = RepositorySyncer::markLocalChange(marked, false);
   ZB_FUZZ_CHECK(made.generation > read.generation);

   write(f.customMetadata, data, size);
   const auto& configurations = ZbSarn::Connection::instance()->getCustomMetadata(true);
   ZB_FUZZ_CHECK(json || configurations.empty());
   return 0;
}
