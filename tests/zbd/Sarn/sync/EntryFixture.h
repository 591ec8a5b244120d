#pragma once

// What the tests of project entry, full synchronisation and the server's notices share: a
// repository with a synced project (server id 42) open in a project folder of the test's
// own, local clips tied to server ids, and bins found by their server folders.

#include "../repository/RepositoryFixture.h"
#include "OS/iOperatingSystem.h"
#include "OS/iUtils.h"
#include "ZbResourcesBase/ZbPluginBase.h"
#include "outside/editing/BinManager.h"
#include "outside/editing/CurrentProject.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/EditingEngine.h"
#include "outside/editing/ExtIDMgr.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/importexport/RepositorySyncer.h"
#include "outside/plugins/ZbDeviceDriverManager.h"
#include "outside/toolkit/Glib.h"
#include "zbd/Sarn/repository/MediaRepository.h"
#include "zbd/Sarn/repository/ProjectEntry.h"

#include "support/CurrentProjectGuard.h"
#include "support/WaitFor.h"
#include "support/Widgets.h"

#include <atomic>
#include <string>
#include <vector>

namespace ZbTest {

class SyncTest : public testing::Test, public RepositorySession
{
protected:
   static constexpr int kProject = 42;

   void SetUp() override
   {
      startRepositorySession();
      static std::atomic<int> next{0};
      ASSERT_TRUE(Zb::CurrentProject::setFolder(wide(homeFile("sync-" + std::to_string(next++)))));
      removeAllBins();
      repository_->setSyncedProjectUUID(OS()->utils()->generateUUID());
   }

   void TearDown() override
   {
      endRepositorySession();
      removeAllBins();
      for (const char* shown : {"ReviewPopup", "Message"})
         while (Glob* popup = findWidget(shown))
            delete popup;
   }

   static void removeAllBins()
   {
      for (const Zb::Ptr<BinData>& bin : BinManager::instance()->getAllBins())
         BinManager::instance()->destroy(bin->getID(), "test");
   }

   // A clip of the project known to the server by these ids (e.g. "id=5|capture=7").
   static Cookie makeClip(const char* ids, int32_t logType = 1, const char* name = "Shot")
   {
      const EditModifier made = createEmptyEdit(Cookie(), wide(name), 1, 2, 10, Zb::eFrameRate25);
      EXPECT_TRUE(made);
      if (!made)
         return Cookie();
      made->setLogType(eLogType(logType));
      if (ids) {
         EXPECT_TRUE(ExtIDMgr::associate(made->getCookie(), L"Sarn", wide(ids)));
      }
      return made->getCookie();
   }

   // A bin of the project tied to server folder `folder` (none: -1), holding the items.
   static Cookie makeBin(int folder, const char* name, const std::vector<Cookie>& items = {})
   {
      static std::atomic<uint64_t> next{0x5000};
      const Cookie cookie('G', next++);
      const Zb::Ptr<BinData> bin(new BinData(cookie));
      bin->setName(wide(name));
      for (const Cookie& item : items)
         bin->addItem(item, 0);
      if (folder > 0) {
         const LightweightString<wchar_t> ext = wide("fid=" + std::to_string(folder));
         bin->setRemoteID(ext);
         const bool associated = ExtIDMgr::associate(cookie, L"Sarn", ext);
         EXPECT_TRUE(associated);
      }
      BinManager::instance()->addBin(bin);
      return cookie;
   }

   // The bin of a server folder; null when the project has none.
   static Zb::Ptr<BinData> binOf(int folder)
   {
      return BinManager::instance()->getData(ZbSarn::MediaRepository::getLocalAssetID(L"fid", ZbSarn::DatabaseID(folder)));
   }

   static std::vector<Cookie> itemsOf(const Zb::Ptr<BinData>& bin)
   {
      std::vector<Cookie> items;
      for (uint32_t i = 0; bin && i < bin->numItems(0); ++i)
         items.push_back(bin->getItem(i).cookie);
      return items;
   }

   static std::vector<Cue> cuesOf(const Cookie& cookie)
   {
      std::vector<Cue> cues;
      const EditPtr edit = EditManager::openEdit(cookie);
      for (const auto& entry : edit ? edit->getCues().snapshot() : std::vector<std::pair<IdStamp, Cue>>())
         cues.push_back(entry.second);
      return cues;
   }

   static Cue serverCue(const char* serverID, const char* name, double time, uint32_t flags = Cue::eMarker | Cue::eUserCue)
   {
      Cue cue(wide(name), flags);
      cue.setServerID(serverID);
      cue.setTime(time);
      return cue;
   }

   static IdStamp addCue(const Cookie& cookie, const Cue& cue)
   {
      return EditManager::openEdit(cookie)->getCues().addCue(cue);
   }

   void signInToProject()
   {
      signInRepository();
      connection()->setCurrentProjectID(ZbSarn::DatabaseID(kProject));
   }
};

// Lists a test's repository with the plug-in manager while it lives, as the module lists its
// own: the editor finds it as the resource of its project space and tells it of entries. The
// repository stays the test's to release.
class ListedRepository : public ZbPluginBase
{
public:
   explicit ListedRepository(ZbSarn::RemoteProjectSpace* repository) : ZbPluginBase(1, "", "Sarn repository")
   {
      components_.push_back(repository);
      loaded_ = true;
      ZbDeviceDriverManager::theDeviceDriverManager()->addBuiltIn(this);
   }
   ~ListedRepository() override
   {
      ZbDeviceDriverManager::theDeviceDriverManager()->removeBuiltIn(this);
      Vector<ZbComponentBase*> listed;
      listed.consume(components_);
   }
};

// Projects of the Sarn space entered and left as the editor enters and leaves them.
class SpaceEntryTest : public SyncTest
{
protected:
   // Signed in with the Sarn space current, as the lobby leaves it: the space's folder.
   LightweightString<wchar_t> signInToSarnSpace()
   {
      signInRepository();
      const LightweightString<wchar_t> space = RepositorySyncer::getLocalProjectsLocation(repository_.get());
      EXPECT_FALSE(space.empty());
      ProjectSpacesManager::setCurrentProjectSpace(space, ProjectSpacesManager::eRemote);
      return space;
   }

   // A project made in `space`, keeping `serverID` as its server project's id.
   Cookie makeSpaceProject(const LightweightString<wchar_t>& space, const wchar_t* name, const char* serverID)
   {
      Zb::ProjectSummary summary;
      summary.name_ = name;
      EXPECT_TRUE(EditManager::createProject(summary, space));
      Zb::ProjectSummary metadata(summary.cookie_);
      metadata.attributes_->push_back(Zb::AttribValuePair(LightweightString<wchar_t>(L"id"), wide(serverID), '='));
      EXPECT_TRUE(RepositorySyncer::saveProjectMetadata(repository_.get(), metadata));
      return summary.cookie_;
   }
};

} // namespace ZbTest
