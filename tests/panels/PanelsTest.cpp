#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/utility/CommandMap.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/Journal.h"
#include "panels/BatchImportPanel.h"
#include "panels/ExportIcon.h"
#include "panels/FileMsgManager.h"
#include "panels/ImportIcon.h"
#include "panels/WindowsFileImportHandler.h"
#include "support/FreshProcess.h"
#include "support/Widgets.h"

#include <gtest/gtest.h>

namespace {

using ZbTest::topLevelWidgets;

} // namespace

TEST(BatchImportPanel, RegistersThePanelAndTheQuickImport)
{
   Journal::clear();
   EXPECT_TRUE(BatchImportPanel::registerTypes());
   GlobCreationInfo info;
   Glob* panel = GlobManager::create("ImportPanel", info);
   ASSERT_NE(dynamic_cast<BatchImportPanel*>(panel), nullptr);
   EXPECT_EQ(panel->idstring(), LightweightString<char>("ImportPanel"));
   delete panel;

   EXPECT_EQ(GlobManager::create("ImportController", info), nullptr) << "a quick import makes no widget";
   EXPECT_EQ(Journal::count("BatchImportPanel::invokeQuickImport"), 1u);
}

// Type names stay registered for the life of the process, and the program registers these
// at its start-up too: the first registration is tried in a fresh run of the test program.
TEST(ImportAndExportIcons, RegisterTheirTypesAndTheExportCommand)
{
   ZbTest::inFreshProcess([] {
      EXPECT_TRUE(ImportIcon::registerTypes());
      EXPECT_TRUE(ExportIcon::registerTypes());
      EXPECT_FALSE(ImportIcon::registerTypes()) << "a second registration is refused by the toolkit";

      GlobCreationInfo info(32, 32);
      for (const char* type : {"ImportIcon", "ExportIcon"}) {
         Glob* icon = GlobManager::create(type, info);
         ASSERT_NE(icon, nullptr) << type;
         EXPECT_EQ(icon->idstring(), LightweightString<char>(type));
         delete icon;
      }

      CommandMapRec rec;
      ASSERT_TRUE(CommandMap::instance()->findCommand("Export", rec));
      EXPECT_EQ(rec.scope_, 2u);
      EXPECT_EQ(rec.presentation_.group_, UIString(10097));
      ASSERT_EQ(rec.defaultKeys_.size(), 1u);
      EXPECT_TRUE(rec.defaultKeys_[0].inForce());
      EXPECT_EQ(rec.defaultKeys_[0].key_, ComplexKeyboardEvent(0, 0x0800003C)) << "F2";
   });
}

// The shut-down is for good: it runs in a fresh run of the test program.
TEST(FileMsgManager, OneManagerLivesUntilItsShutDownCallback)
{
   ZbTest::inFreshProcess([] {
      EXPECT_EQ(FileMsgManager::instance(), nullptr);
      EXPECT_TRUE(FileMsgManager::start());
      FileMsgManager* manager = FileMsgManager::instance();
      ASSERT_NE(manager, nullptr);
      EXPECT_TRUE(FileMsgManager::start());
      EXPECT_EQ(FileMsgManager::instance(), manager) << "a second start keeps the manager";

      Shutdown::executeCallbacks(Shutdown::eNormalExit);
      EXPECT_EQ(FileMsgManager::instance(), nullptr);
   });
}

TEST(WindowsFileImportHandler, DroppedFilesFillABatchImportPanel)
{
   const Zb::Ptr<WindowsFileImportHandler> handler(new WindowsFileImportHandler);

   Event key(eKeyPress);
   EXPECT_EQ(handler->handleEvent(key), 0);
   Event empty(eFileDropEvent);
   EXPECT_EQ(handler->handleEvent(empty), 0) << "no files, no panel";
   EXPECT_TRUE(topLevelWidgets().empty());

   Event drop(eFileDropEvent);
   drop.message_ = "/media/a.mov|/media/b é.wav||";
   EXPECT_EQ(handler->handleEvent(drop), 1);
   const std::vector<Glob*> widgets = topLevelWidgets();
   ASSERT_EQ(widgets.size(), 1u);
   const GlobHandle<Glob> made(widgets[0], true);
   auto* panel = dynamic_cast<BatchImportPanel*>(widgets[0]);
   ASSERT_NE(panel, nullptr);
   EXPECT_EQ(panel->getFiles(),
             (BatchImportPanel::Paths{LightweightString<wchar_t>(L"/media/a.mov"), LightweightString<wchar_t>(L"/media/b é.wav")}));
}
