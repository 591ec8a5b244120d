// Gallery sections of the Sarn panels: the folder archive panel with its destination drop-down
// (nothing chosen, so its action is inactive); the restore panel with a row per server clip and
// its own-location destination (active); the archive panel with nothing chosen (inactive); the
// partial restore panel with a region row per clip and its handle box; and the server log with
// a message of each bus kind.

#include "outside/editing/Edit.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/ExtIDMgr.h"
#include "outside/toolkit/gallery/Gallery.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/JSON.h"
#include "outside/utility/StringConversion.h"
#include "zbd/Sarn/panels/SarnRestorePanels.h"
#include "zbd/Sarn/panels/ServerLogPanel.h"
#include "zbd/Sarn/server/LoggingJSONServer.h"

#include "support/TestProject.h"
#include "support/TestRemoteSpace.h"

#include <map>

namespace ZbTest {
namespace {

GalleryRegistrar folderArchive({"s-sarn-folder-archive", 420, 160, [](Glob* area) {
                                   const std::vector<MediaSpaceFolder> folders = {
                                      MediaSpaceFolder(L"on-1", L"Online", L"Shoots/Day 1")};
                                   auto* panel = new SarnFolderArchivePanel(SarnFolderArchivePanel::InitArgs(nullptr, folders));
                                   showOnRootCanvas(area, panel, 10, 10);
                                }});

// Two clips the server knows, in the current project (the rooms sections, built before these,
// leave theirs current; without one, the gallery makes its own): one with its media online and
// in the vault, one only in the vault.
struct GalleryClips
{
   TestRemoteSpace space;
   std::vector<iRemoteProjectSpace::AssetInstance> selection;
};

// Made once; the panels the gallery leaves for the fixture to delete may still point at it.
GalleryClips& galleryClips()
{
   static GalleryClips* made = nullptr;
   if (made)
      return *made;
   made = new GalleryClips;
   made->space.addSpace(L"on-1", L"Online", MountPointInfo::eOnline);
   made->space.addSpace(L"near-1", L"Vault", MountPointInfo::eNearline);
   const Cookie current = EditManager::getCurrentProjectID();
   if (current.isNull() || current == EditManager::lobbyCookie()) {
      openTestProject("gallery-sarn", "Vault film");
      afterGallery([] { EditManager::setCurrentProject(EditManager::lobbyCookie(), 0); });
   }
   const std::pair<const wchar_t*, std::vector<std::pair<int, LightweightString<wchar_t>>>> clips[] = {
      {L"Harbour wide",
       {{MountPointInfo::eOnline, L"/Volumes/online-share/Day 1/harbour.mov"},
        {MountPointInfo::eNearline, L"/Volumes/vault-share/Day 1/harbour.mov"}}},
      {L"Quay close", {{MountPointInfo::eNearline, L"/Volumes/vault-share/Day 2/quay.mov"}}}};
   int id = 40;
   for (const auto& [name, where] : clips) {
      const EditModifier clip = EditManager::makeNewClip(1, 0, 100, Zb::eFrameRate25, Cookie());
      if (!clip)
         continue;
      clip.getEdit()->setName(name, false);
      const Cookie cookie = clip.getEdit()->getCookie();
      ExtIDMgr::associate(cookie, L"Sarn", LightweightString<wchar_t>(L"id=") + Zb::WStringFromInteger(++id));
      made->space.locations_[cookie] = where;
      iRemoteProjectSpace::AssetInstance instance;
      instance.cookie_ = cookie;
      instance.in_ = 1.0;
      instance.out_ = 3.0;
      made->selection.push_back(instance);
   }
   return *made;
}

template <class Panel>
void showTransferPanel(Glob* area, const char* storedKey)
{
   prefs().removePreference(storedKey);
   GalleryClips& clips = galleryClips();
   auto* panel = new Panel(typename Panel::InitArgs(&clips.space, clips.selection));
   showOnRootCanvas(area, panel, 10, 10);
}

// A section as large as the panel with the gallery's margin of 10 around it.
template <class Panel>
GallerySection panelSection(const char* name, const char* storedKey)
{
   const XY<int> size = Panel::calcSize();
   return {name, size.x + 20, size.y + 20, [storedKey](Glob* area) { showTransferPanel<Panel>(area, storedKey); }};
}

GalleryRegistrar restore(panelSection<SarnRestorePanel>("s-sarn-restore", "Sarn : last restore destination"));
GalleryRegistrar archive(panelSection<SarnArchivePanel>("s-sarn-archive", "Sarn : last archive destination"));
GalleryRegistrar partialRestore(
   panelSection<SarnPartialRestorePanel>("s-sarn-partial-restore", "Sarn : partial restore destination"));

LoggingJSONServer& shownLog()
{
   static LoggingJSONServer* log = [] {
      auto* made = new LoggingJSONServer;
      made->setRecordMask(LoggingJSONServer::eAMQP | LoggingJSONServer::eAMQPStatus | LoggingJSONServer::eAMQPReply);
      const Zb::Ptr<JSON::Element> json = JSON::parse(LightweightString<char>("{\"clip_id\":7}"));
      made->log(LoggingJSONServer::eAMQP, L"asset:metadata:updated", json);
      made->log(LoggingJSONServer::eAMQPStatus, L"scan:job:changed", json);
      made->log(LoggingJSONServer::eAMQPReply, L"automation:message", Zb::Ptr<JSON::Element>());
      return made;
   }();
   return *log;
}

GalleryRegistrar serverLog({"s-sarn-server-log", 680, 680, [](Glob* area) {
                               auto* panel = new ZbSarn::ServerLogPanel(ZbSarn::ServerLogPanel::InitArgs(shownLog()));
                               showOnRootCanvas(area, panel, 10, 10);
                            }});

} // namespace
} // namespace ZbTest
