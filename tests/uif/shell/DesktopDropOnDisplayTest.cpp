// Files a file manager drags (by XDND) onto the program's root window on a private X server
// reach the program's drop handler and are imported into the open project; files the program
// drags out reach another program's window once they exist.

#include "LobbyAutomationSupport.h"

#include "fakes/PrivateXServer.h"
#include "fakes/XdndPeer.h"
#include "outside/editing/EditManager.h"
#include "outside/importexport/ImportTask.h"
#include "outside/toolkit/DragFilesToOS.h"
#include "outside/toolkit/Glib.h"
#include "outside/utility/UIBackgroundTasksQueue.h"
#include "panels/WindowsFileImportHandler.h"
#include "platform/AppKit/WindowServer.h"
#include "support/Files.h"
#include "support/SoundFile.h"
#include "support/RootWindow.h"
#include "support/TestProject.h"
#include "support/Text.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// The file address of a path whose only character to escape is the space.
std::string fileAddress(const std::string& path)
{
   std::string address = "file://";
   for (const char c : path)
      address += c == ' ' ? std::string("%20") : std::string(1, c);
   return address;
}

class DesktopDropOnDisplay : public ZbTest::AutomationFixture
{
protected:
   void SetUp() override
   {
      ZbTest::AutomationFixture::SetUp();
      if (!PrivateXServer::installed())
         GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it)";
      std::string why;
      server_ = PrivateXServer::start(1280, 800, why);
      ASSERT_TRUE(server_) << why;
      ASSERT_TRUE(WindowServer::useDisplay(server_->display().c_str()));
      peer_ = std::make_unique<XdndPeer>(server_->display());
      ASSERT_TRUE(peer_->connected());
      const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
      ASSERT_FALSE(ZbTest::openTestProject("desktop-drop", name).isNull());
      media_ = ZbTest::homeFile("desktop-drop-media/" + name) + "/";
      UIBackgroundTasksQueue::instance()->setManualRun(true);
      handler_ = std::make_unique<WindowsFileImportHandler>();
      glib_setFileDragDropHandler(handler_.get());
      root_ = ZbTest::openRootWindow(800, 600, true);
      ASSERT_TRUE(root_);
   }
   void TearDown() override
   {
      glib_setFileDragDropHandler(nullptr);
      if (root_) {
         glib_rootcanvas()->setWindow(nullptr);
         root_ = Zb::Ptr<iRootWindow>();
      }
      handler_.reset();
      // The import the drop queued is looked at, not run: it must not start once the queue runs by itself.
      UIBackgroundTasksQueue::instance()->clear();
      UIBackgroundTasksQueue::instance()->setManualRun(false);
      EditManager::setCurrentProject(EditManager::lobbyCookie(), 0);
      peer_.reset();
      if (server_)
         WindowServer::useDisplay(nullptr);
      server_.reset();
      ZbTest::AutomationFixture::TearDown();
   }

   template <class Condition>
   bool pumpUntil(Condition condition)
   {
      return ZbTest::waitFor([&] {
         WindowServer::processEvents();
         peer_->poll();
         return condition();
      });
   }

   std::unique_ptr<PrivateXServer> server_;
   std::unique_ptr<XdndPeer> peer_;
   std::unique_ptr<WindowsFileImportHandler> handler_;
   Zb::Ptr<iRootWindow> root_;
   // The program's root window, once the server shows it.
   uint32_t shownRoot()
   {
      uint32_t window = 0;
      pumpUntil([&] {
         const std::vector<XdndPeer::Aware> aware = peer_->awareWindows();
         window = aware.empty() ? 0 : aware.front().window;
         return window != 0;
      });
      return window;
   }

   std::string media_;
};

} // namespace

TEST_F(DesktopDropOnDisplay, TwoFilesDroppedFromAFileManagerAreImportedIntoTheProject)
{
   const std::string one = ZbTest::writeFile(media_ + "one.mov", ZbTest::wavBytes());
   const std::string two = ZbTest::writeFile(media_ + "harbour at dawn.mov", ZbTest::wavBytes());
   const uint32_t window = shownRoot();
   ASSERT_NE(window, 0u) << "the root window takes drops";

   peer_->offer({"text/uri-list"}, fileAddress(one) + "\r\n" + fileAddress(two) + "\r\n");
   peer_->enter(window, 5);
   peer_->position(window, 200, 300);
   ASSERT_TRUE(pumpUntil([&] { return !peer_->statuses.empty(); }));
   EXPECT_TRUE(peer_->statuses.back().accepted) << "the pointer shows the drop is taken";
   peer_->drop(window);
   ASSERT_TRUE(pumpUntil([&] { return peer_->finished.has_value(); }));
   EXPECT_TRUE(peer_->finished->accepted);
   // The handler lists the drop off this thread and starts the import at a later turn.
   ASSERT_TRUE(pumpUntil([&] {
      Glib::runPendingCalls();
      return !handler_->isReading();
   }));

   const std::vector<Zb::Ptr<iBackgroundTask>> tasks = UIBackgroundTasksQueue::instance()->getQueuedTasks();
   ASSERT_EQ(tasks.size(), 1u) << "one import for the drop";
   auto* task = dynamic_cast<ImportTask*>(tasks[0].get());
   ASSERT_NE(task, nullptr);
   std::vector<std::string> imported;
   for (const Zb::Ptr<ImportFileInfoRep>& item : task->getItems())
      imported.push_back(ZbTest::narrow(item->name()));
   EXPECT_EQ(imported, (std::vector<std::string>{one, two}));
}

// As the record viewer drags its sequence out: one file is there, the other is written by the
// time the button is let go, and the other program is given both once both exist.
TEST_F(DesktopDropOnDisplay, FilesDraggedOutReachAnotherProgramOnceTheyExist)
{
   ASSERT_NE(shownRoot(), 0u);
   peer_->showTarget(900, 300, 200, 200);
   const std::string one = ZbTest::writeFile(media_ + "one.mov", ZbTest::wavBytes());
   const std::string late = media_ + "harbour sequence.aaf";
   std::atomic<bool> droppedBeforeWritten{false};
   const std::vector<Glib::DraggedFile> files = {
      {ZbTest::wide(one), {}},
      {ZbTest::wide(late),
       [&] {
          // The main thread holds the release meanwhile: the other program has nothing yet.
          droppedBeforeWritten = peer_->received.has_value();
          ZbTest::writeFile(late, "aaf");
          return true;
       }},
   };
   server_->run("xdotool mousemove 200 300 mousedown 1");
   ASSERT_TRUE(Glib::dragFilesToOS(files));
   server_->run("xdotool mousemove 950 350 mousemove 1000 400");
   ASSERT_TRUE(pumpUntil([&] { return peer_->positions >= 1; })) << "the other program hears the drag";
   server_->run("xdotool mouseup 1");
   ASSERT_TRUE(pumpUntil([&] { return peer_->received.has_value(); })) << "the other program has the files";

   EXPECT_EQ(*peer_->received, fileAddress(one) + "\r\n" + fileAddress(late) + "\r\n");
   EXPECT_TRUE(std::filesystem::exists(late));
   EXPECT_FALSE(droppedBeforeWritten) << "the drop waited for the file";
   EXPECT_TRUE(pumpUntil([] { return WindowServer::draggingSession() == nullptr; })) << "the drag is over";
}
