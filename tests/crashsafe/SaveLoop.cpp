// Saves one of the files the program writes crash-safe, over and over, for the
// kill-during-save test: SaveLoop <settings | preferences | password | picture | locations |
// room | layoutstate | layoutpage | versions | create | delete | restore | unpack> <first generation> [once]. Prints the file's path on a
// line of its own, then the number of each generation once its save has returned; with "once" it saves one
// generation and ends. The kinds "create" and "delete" make or delete project k of a project
// space as the lobby does, "restore" restores an archive into project k, and these print the
// space's folder; "unpack" unpacks an archive of generation k's files over the last into the
// imports of a project of its own (whose folder it prints), entered as the program enters it.

#include "OS/iFileManager.h"
#include "OS/iImageManager.h"
#include "OS/iOperatingSystem.h"
#include "OS/iSettings.h"
#include "OS/iShell.h"
#include "OS/iUtils.h"
#include "SavedGenerations.h"
#include "outside/editing/CurrentProject.h"
#include "outside/editing/ProjectPaths.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/importexport/DiskManager.h"
#include "outside/importexport/RepositorySyncer.h"
#include "outside/importexport/UnArchiver.h"
#include "outside/utility/EditorPreferences.h"
#include "project/lobby/ProjectChooserBase.h"
#include "project/lobby/ProjectDestroyer.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/tutorials/TutorialsManager.h"
#include "project/layouts/FixedLayoutProjectView.h"
#include "project/rooms/Room.h"
#include "zbd/Melodrift/MelodriftPasswordFile.h"

#include <archive.h>
#include <archive_entry.h>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Straight to the pipe: the test reads what was said up to the moment of the kill.
void say(const std::string& line)
{
   const std::string text = line + "\n";
   (void)!::write(STDOUT_FILENO, text.data(), text.size());
}

std::string utf8(const LightweightString<wchar_t>& text)
{
   return OS()->utils()->toUTF8(text).c_str();
}

LightweightString<wchar_t> wide(const std::string& text)
{
   return OS()->utils()->fromUTF8(text.c_str(), -1);
}

std::string home()
{
   return utf8(OS()->shell()->getFolderLocation(iShell::eUserData));
}

struct Writer
{
   std::string path;
   std::function<bool(uint32_t)> save;
};

Writer settingsWriter()
{
   const Zb::Ptr<iSettings> settings = OS()->shell()->getSettings(iSettings::eGlobal);
   const std::string path = home() + utf8(OS()->fileMgr()->getAppDescription()) + "/Preferences/GlobalSettings.txt";
   return {path, [settings](uint32_t k) {
              settings->setValue("state", ZbKillTest::stateText(k).c_str(), nullptr);
              settings->persist();
              return true;
           }};
}

Writer preferencesWriter()
{
   return {utf8(EditorPreferences::getFilePath()), [](uint32_t k) {
              prefs().setPreference("state", ZbKillTest::stateText(k).c_str());
              return true;
           }};
}

Writer passwordWriter()
{
   return {utf8(MelodriftPasswordFile::path()),
           [](uint32_t k) { return MelodriftPasswordFile::write(ZbKillTest::stateText(k).c_str()); }};
}

Writer pictureWriter()
{
   const std::string path = home() + "picture.png";
   return {path, [path](uint32_t k) { return OS()->imageManager()->saveImage(ZbKillTest::picture(k), wide(path), 100); }};
}

// One media location whose name is the generation's text; the location is made by the first
// run and read back from the file by the later ones.
Writer locationsWriter()
{
   const std::string folder = home() + "media";
   OS()->fileMgr()->createDirectory(wide(folder));
   DiskManager::addMediaLocation(wide(folder));
   return {utf8(DiskManager::getMediaLocationsFilePath()),
           [](uint32_t k) { return DiskManager::renameMediaLocation('A', wide(ZbKillTest::stateText(k))); }};
}

// A tutorial whose display name is the generation's text, in its file of the tutorial store.
Writer tutorialWriter()
{
   TutorialsManager& store = TutorialsManager::instance();
   Zb::Ptr<Tutorial> tutorial = store.getTutorial(L"1");
   if (!tutorial)
      tutorial = store.createTutorial(L"Kill", L"Kill");
   return {utf8(TutorialsManager::getLocation()) + "1.json", [tutorial](uint32_t k) {
              tutorial->name_ = wide(ZbKillTest::stateText(k));
              return TutorialsManager::instance().save(tutorial);
           }};
}

// A room whose name is the generation's text, in its file.
Writer roomWriter()
{
   const std::string path = home() + "kill.Room";
   return {path, [path](uint32_t k) {
              Room room(std::vector<GlobCreationInfo>(), wide(ZbKillTest::stateText(k)));
              return room.save(wide(path));
           }};
}

// A project's kept versions of its server records: one record whose version is the
// generation's text.
Writer versionsWriter()
{
   const std::string folder = home() + "versioned/";
   OS()->fileMgr()->createDirectory(wide(home() + "versioned"));
   Zb::CurrentProject::setFolder(wide(folder));
   return {folder + "RepositoryVersions.txt",
           [](uint32_t k) { return RepositorySyncer::setServerVersions({{"1:1", ZbKillTest::stateText(k)}}); }};
}

// The project space of the project kinds. A run starts as the lobby does: what interrupted
// runs left goes first.
std::string projectSpace()
{
   const std::string space = home() + "projects/";
   OS()->fileMgr()->createDirectory(wide(home() + "projects"));
   ProjectSpacesManager::setCurrentProjectSpace(wide(space));
   ProjectSpacesManager::removeUnfinishedProjects(wide(space));
   return space;
}

Cookie project(uint32_t k)
{
   return Cookie('U', ZbKillTest::projectNumber(k));
}

bool createProject(uint32_t k)
{
   Zb::ProjectSummary summary(project(k));
   summary.name_ = wide("Project " + std::to_string(k));
   return ProjectChooserBase::createProject(summary);
}

// The docked layout's "UIState.txt": one setting, the generation's text.
Writer layoutStateWriter()
{
   const std::string path = home() + "UIState.txt";
   return {path, [path](uint32_t k) {
              configb block;
              block.set("state", ZbKillTest::stateText(k).c_str());
              return FixedLayoutProjectView::writeStateBlock(wide(path), block);
           }};
}

// A page file of one component whose one setting is the generation's text.
class StateComponent : public StandardPanel
{
public:
   StateComponent() : StandardPanel(StandardPanel::InitArgs(10, 10)) { setIdString("StateComponent"); }
   void dump(configb& settings) const override { settings.set("state", ZbKillTest::stateText(k).c_str()); }
   uint32_t k = 0;
};

Writer layoutPageWriter()
{
   const std::string path = home() + "Edit.txt";
   static StateComponent component;
   return {path, [path](uint32_t k) {
              component.k = k;
              return FixedLayoutProjectView::writePageFile(wide(path), {&component}, nullptr);
           }};
}

Writer createWriter()
{
   return {projectSpace(), createProject};
}

// The projects a run may delete are made before it says its folder, so that the kills fall
// on deletions only; a run that has deleted them all ends.
Writer deleteWriter(uint32_t first)
{
   const uint32_t stock = 100;
   const std::string space = projectSpace();
   for (uint32_t k = first; k < first + stock; ++k)
      if (!OS()->fileMgr()->fileExists(getProjectDirectory(project(k), {})) && !createProject(k))
         return {};
   return {space, [first, stock](uint32_t k) { return k < first + stock && ProjectDestroyer::kill(project(k)); }};
}

bool writeFiles(const std::string& folder, const std::map<std::string, std::string>& files)
{
   for (const auto& [path, bytes] : files) {
      const std::filesystem::path file = folder + path;
      std::error_code failed;
      std::filesystem::create_directories(file.parent_path(), failed);
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      if (!out.write(bytes.data(), std::streamsize(bytes.size())) || !out.flush())
         return false;
   }
   return true;
}

// The archive folder beside the space, made whole once: written aside, then renamed.
std::string restoreArchive()
{
   const std::string archive = home() + "archive/";
   std::error_code failed;
   if (std::filesystem::is_directory(archive, failed))
      return archive;
   const std::string building = home() + "archive.building/";
   std::filesystem::remove_all(building, failed);
   std::map<std::string, std::string> files = ZbKillTest::archiveFiles();
   files["Archive.json"] =
      "{\"cookie\":\"" + std::string(project(0).asString().c_str()) + "\",\"name\":\"Kill\",\"video_standard\":3}";
   if (!writeFiles(building, files))
      return {};
   std::filesystem::rename(home() + "archive.building", home() + "archive", failed);
   return failed ? std::string() : archive;
}

// As the deletions: the projects a run may restore into are made, with their own files,
// before it says its folder.
Writer restoreWriter(uint32_t first)
{
   const uint32_t stock = 50;
   const std::string space = projectSpace();
   const std::string archive = restoreArchive();
   if (archive.empty())
      return {};
   for (uint32_t k = first; k < first + stock; ++k)
      if (!OS()->fileMgr()->fileExists(getProjectDirectory(project(k), {})) &&
          !(createProject(k) && writeFiles(utf8(getProjectDirectory(project(k), {})), ZbKillTest::originalFiles(k))))
         return {};
   return {space, [first, stock, archive](uint32_t k) {
              if (k >= first + stock)
                 return false;
              UnArchiver unarchiver{LoggerHandle()};
              unarchiver.setDestProject(project(k));
              return unarchiver.start(Zb::Ptr<ImportFileInfoRep>(new ImportFileInfoRep(wide(archive)))) == 1;
           }};
}

// An archive of generation k's files, made whole aside and renamed into place.
std::string unpackArchive(const std::string& folder, uint32_t k)
{
   const std::string path = folder + "footage.zip", building = path + ".building";
   archive* writer = archive_write_new();
   archive_write_set_format_zip(writer);
   archive_write_set_options(writer, "zip:compression=store");
   bool ok = archive_write_open_filename(writer, building.c_str()) == ARCHIVE_OK;
   for (const auto& [name, bytes] : ZbKillTest::unpackFiles(k)) {
      archive_entry* entry = archive_entry_new();
      archive_entry_set_pathname(entry, name.c_str());
      archive_entry_set_filetype(entry, AE_IFREG);
      archive_entry_set_perm(entry, 0644);
      archive_entry_set_size(entry, la_int64_t(bytes.size()));
      ok = ok && archive_write_header(writer, entry) == ARCHIVE_OK &&
           archive_write_data(writer, bytes.data(), bytes.size()) == la_ssize_t(bytes.size());
      archive_entry_free(entry);
   }
   ok = archive_write_close(writer) == ARCHIVE_OK && ok;
   archive_write_free(writer);
   std::error_code failed;
   std::filesystem::rename(building, path, failed);
   return ok && !failed ? path : std::string();
}

// Each row of the test (told by its first generation) unpacks into a project of its own.
Writer unpackWriter(uint32_t first)
{
   const std::string project = home() + "unpack-" + std::to_string(first / 500000) + "/";
   std::error_code failed;
   std::filesystem::create_directories(project, failed);
   // Entering the project is where the program finishes or removes what a cut unpack left.
   if (!Zb::CurrentProject::setFolder(wide(project)))
      return {};
   return {project, [project](uint32_t k) {
              const std::string archive = unpackArchive(project, k);
              std::vector<LightweightString<wchar_t>> written;
              return !archive.empty() && UnArchiver::extract(wide(archive), wide(project + "Imported/footage"), {}, written) &&
                     written.size() == ZbKillTest::unpackFiles(k).size();
           }};
}

} // namespace

int main(int argc, char** argv)
{
   if (argc < 3)
      return 2;
   const std::string kind = argv[1];
   const Writer writer = kind == "settings"      ? settingsWriter()
                         : kind == "preferences" ? preferencesWriter()
                         : kind == "password"    ? passwordWriter()
                         : kind == "picture"     ? pictureWriter()
                         : kind == "locations"   ? locationsWriter()
                         : kind == "room"        ? roomWriter()
                         : kind == "tutorial"    ? tutorialWriter()
                         : kind == "layoutstate" ? layoutStateWriter()
                         : kind == "layoutpage"  ? layoutPageWriter()
                         : kind == "versions"    ? versionsWriter()
                         : kind == "create"      ? createWriter()
                         : kind == "delete"      ? deleteWriter(uint32_t(std::stoul(argv[2])))
                         : kind == "restore"     ? restoreWriter(uint32_t(std::stoul(argv[2])))
                         : kind == "unpack"      ? unpackWriter(uint32_t(std::stoul(argv[2])))
                                                 : Writer();
   if (!writer.save)
      return 2;
   const bool once = argc > 3 && std::strcmp(argv[3], "once") == 0;
   say(writer.path);
   for (uint32_t k = uint32_t(std::stoul(argv[2]));; ++k) {
      if (!writer.save(k))
         return 1;
      say(std::to_string(k));
      if (once)
         return 0;
   }
}
