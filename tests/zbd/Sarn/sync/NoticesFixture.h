#pragma once

// What the notice tests share: the synchronisation fixture's project (synced, server project
// 42 current, bins and clips tied to server ids) with the repository signed in to the fake
// server and listening on the private broker. A notice is published under the server's
// account and its task run once it waits on "Sarn Tasks" (held still); the repository events
// it issues are kept.

#include "EntryFixture.h"
#include "fakes/RabbitBroker.h"
#include "outside/editing/CurrentProject.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/EditingEngine.h"
#include "outside/importexport/RepositoryEvents.h"
#include "outside/importexport/RepositorySyncer.h"
#include "OS/iUtils.h"
#include "outside/utility/Journal.h"
#include "zbd/Sarn/repository/MediaRepository.h"
#include "zbd/Sarn/sync/ServerNotices.h"

#include "support/CurrentProjectGuard.h"
#include "support/Files.h"

#include <filesystem>
#include "support/WaitFor.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ZbTest {

// One repository event as a listener heard it.
struct HeardEvent
{
   int type = 0;
   std::string text;
   std::vector<MediaSpaceFolder> folders;                // events 8 and 16
   Zb::Ptr<iMediaFileRepository::Event> mediaSpaceEvent; // events 256, 512, 1024
};

class NoticesTest : public SyncTest
{
protected:
   void SetUp() override
   {
      SyncTest::SetUp();
      ASSERT_TRUE(RabbitBroker::instance().running()) << RabbitBroker::instance().error();
      trust(RabbitBroker::instance().authorityPem());
      sarn_.useBroker(&RabbitBroker::instance());
      enterSarnSpace();
      signInToProject();
      ASSERT_TRUE(waitFor([] { return connection()->isAMQPListening(); }, std::chrono::seconds(120)));
      ASSERT_TRUE(connection()->getTaskQueue()->waitForIdle(10000));
      connection()->getTaskQueue()->setManualRun(true);
      for (int type : {8, 16, 64, 256, 512, 1024}) {
         hearers_.push_back(std::make_unique<Hearer>(Hearer{this, type}));
         guards_.push_back(connection()->addListener(
            Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new MethodCallback<Hearer, NotifyMsg, int>(hearers_.back().get(), &Hearer::hear)),
            type));
      }
   }

   void TearDown() override
   {
      guards_.clear();
      SyncTest::TearDown();
   }

   // Publishes the notice and runs the tasks queued for it; false (and a failure) when its
   // task never came.
   bool deliver(const std::string& key, const std::string& value)
   {
      // Stamps are whole seconds: the notice's stamp is seen as the time coming back.
      RepositorySyncer::clearLastSyncTime();
      {
         std::lock_guard<std::mutex> hold(lock_);
         heard_.clear();
      }
      if (!sarn_.publishNotice(key, value, "server"))
         return false;
      const bool queued = awaitTask(key);
      connection()->getTaskQueue()->runQueuedTasks();
      EXPECT_TRUE(queued) << "no task for " << key;
      return queued;
   }

   // Waits (bounded) until a task for a notice of this key runs or waits on "Sarn Tasks".
   static bool awaitTask(const std::string& key)
   {
      const Zb::Ptr<ZbSarn::TaskQueue>& queue = connection()->getTaskQueue();
      return waitFor([&] {
         for (const Zb::Ptr<iBackgroundTask>& task : queue->getQueuedTasks())
            if (auto sync = Zb::dynamicCast<ZbSarn::MediaRepository::SyncTask>(ZbSarn::TaskQueue::getWrappedTask(task)))
               if (const Zb::Ptr<JSON::Element> json = sync->getMessage().getData<JSON::Element>())
                  if (std::string(json->getString("key").c_str()) == key)
                     return true;
         return false;
      });
   }

   // A stamp records this machine's time; after a clearing it alone keeps no trusted
   // synchronisation, so the file is read for it.
   static bool stamped()
   {
      const std::string file = narrow(Zb::CurrentProject::getFolder()) + "RepositorySync.txt";
      return std::filesystem::exists(file) && readFile(file).rfind("last_sync=", 0) == 0;
   }

   std::vector<HeardEvent> heard() const
   {
      std::lock_guard<std::mutex> hold(lock_);
      return heard_;
   }

   // A clip of the project, as its edit or its cookie.
   struct LocalClip
   {
      EditPtr edit;
      operator EditPtr() const { return edit; }
      operator Cookie() const { return edit ? edit->getCookie() : Cookie(); }
   };

   // A clip of the project known to the server by ids ("id=3|md=12"; null: none).
   static LocalClip makeClip(const char* ids, int32_t logType = 1, const char* name = "Shot")
   {
      return LocalClip{EditManager::openEdit(SyncTest::makeClip(ids, logType, name))};
   }

   static std::string attributeOf(const EditPtr& edit, int type)
   {
      const EditPtr fresh = EditManager::openEdit(edit->getCookie());
      return fresh ? std::string(fresh->getAttribute(Zb::CurrentProject::findAttribute(LogAttribute::eType(type))).c_str())
                   : std::string("(gone)");
   }

   // Journal lines of a call that name the edit's cookie.
   static unsigned journalled(const std::string& call, const EditPtr& edit)
   {
      const std::string cookie = edit->getCookie().asString().c_str();
      unsigned n = 0;
      for (const std::string& line : Journal::lines())
         if (line.rfind(call + "(", 0) == 0 && line.find(cookie) != std::string::npos)
            ++n;
      return n;
   }

   CurrentProjectGuard project_;

private:
   struct Hearer
   {
      NoticesTest* owner;
      int type;
      int hear(const NotifyMsg& message) { return owner->hear(type, message); }
   };

   int hear(int type, const NotifyMsg& message)
   {
      HeardEvent event;
      event.type = type;
      event.text = message.getMessageName().c_str();
      if (auto locations = message.getData<iMediaFileRepository::ItemLocations>())
         event.folders = locations->folders_;
      event.mediaSpaceEvent = message.getData<iMediaFileRepository::Event>();
      std::lock_guard<std::mutex> hold(lock_);
      heard_.push_back(event);
      return 0;
   }

   std::vector<std::unique_ptr<Hearer>> hearers_;
   std::vector<Zb::Ptr<Zb::Guard>> guards_;
   mutable std::mutex lock_;
   std::vector<HeardEvent> heard_;
};

} // namespace ZbTest
