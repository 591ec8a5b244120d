// The batch import panel driven through the automation tree, as a user would: files dropped
// from the desktop fill it, a row is ticked and imported, the other stays.
#include "LobbyAutomationSupport.h"
#include "automation/UIAutomationTestSupport.h"
#include "outside/editing/EditManager.h"
#include "outside/importexport/ImportTask.h"
#include "outside/toolkit/Event.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/UIBackgroundTasksQueue.h"
#include "panels/BatchImportPanel.h"
#include "panels/WindowsFileImportHandler.h"
#include "support/Files.h"
#include "support/KeptPreferences.h"
#include "support/ManualRun.h"
#include "support/SoundFile.h"
#include "support/TestProject.h"
#include "support/WaitFor.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace ShellTest;

namespace {

// Drops sound files on the program, unticks one row of the batch panel and imports the rest. The
// reading happens off the test's thread, so drop() returns only when the handler and the panels
// have finished or the wait has given up; rows are looked at after that. The import button queues
// a task, which the case examines and then runs by hand before it reads the table again. Project
// and media folder are named after the running test, which keeps the files of different cases
// apart.
class ImportAutomation : public ZbTest::AutomationFixture
{
protected:
   void SetUp() override
   {
      ZbTest::AutomationFixture::SetUp();
      const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
      // A fatal failure here ends SetUp and gtest skips the test body, but TearDown still runs.
      ASSERT_FALSE(ZbTest::openTestProject("import-automation", name).isNull());
      media_ = ZbTest::homeFile("import-automation-media/" + name) + "/";
      prefs().setPreference("DragDropASAP", false);
   }
   void TearDown() override
   {
      // The widgets go first, and the pump runs what their deletion queued, while the test's
      // project is still the current one.
      deleteAllGlobs(false, nullptr);
      pump();
      EditManager::setCurrentProject(EditManager::lobbyCookie(), 0);
      ZbTest::AutomationFixture::TearDown();
   }
   void drop(const std::string& text)
   {
      Event event(eFileDropEvent);
      event.message_ = text.c_str();
      // Local to this function, so it has to live until its reading is over; the wait below asks
      // it on every poll.
      WindowsFileImportHandler handler;
      EXPECT_EQ(handler.handleEvent(event), 1);
      // The handler lists the drop, and the panel reads the files, off this thread.
      EXPECT_TRUE(ZbTest::waitFor([&] {
         // Pumped on every poll, so that calls posted to this thread while the files are read get
         // their turn.
         pump();
         // With no panel open none_of is true and the wait can end; the case then fails where it
         // looks for the table.
         const std::set<BatchImportPanel*>& panels = BatchImportPanel::instances();
         return !handler.isReading() &&
                std::none_of(panels.begin(), panels.end(), [](const BatchImportPanel* panel) { return panel->isReading(); });
      }));
      pump();
   }
   static std::vector<Element> rows(const Element& table)
   {
      // Takes direct children of the table only and passes over those with another role; the order
      // is that of the tree.
      std::vector<Element> found;
      for (const Element& child : table->getChildren())
         if (child->getRole() == iUIAutomation::eTableRow)
            found.push_back(child);
      return found;
   }
   static std::wstring firstCell(const Element& row)
   {
      const std::vector<Element> cells = row->getChildren();
      return cells.empty() ? std::wstring() : ZbTest::wstring(as<iUIAutomation::iValue>(cells[0])->getValue());
   }

   std::string media_;

private:
   // Put back once the fixture's tear-down is done.
   const ZbTest::KeptPreferences preferences_;
};

} // namespace

TEST_F(ImportAutomation, ATickedRowOfADropIsImportedAndTheOtherStays)
{
   const std::string one = ZbTest::writeFile(media_ + "one.wav", ZbTest::wavBytes());
   const std::string two = ZbTest::writeFile(media_ + "two.wav", ZbTest::wavBytes());
   // Holds the queue, so that the import task is still there to be examined after the button is
   // pressed. It has to be in place before that press.
   const ZbTest::ManualRun manual(UIBackgroundTasksQueue::instance());
   // One drop carries both paths in a single string, separated by a bar.
   drop(one + "|" + two);

   const Element table = findDescribed(rootElement(), iUIAutomation::eTable, L"ImportTable");
   ASSERT_TRUE(table) << "the drop opened the batch panel";
   std::vector<Element> shown = rows(table);
   ASSERT_EQ(shown.size(), 2u);
   EXPECT_EQ(firstCell(shown[0]), L"one.wav");
   // The dropped rows come tagged; the user keeps only the second.
   as<iUIAutomation::iToggle>(shown[0])->setEnabled(false);
   pump();
   EXPECT_FALSE(as<iUIAutomation::iToggle>(shown[0])->isEnabled());
   EXPECT_TRUE(as<iUIAutomation::iToggle>(shown[1])->isEnabled());

   invoke(findDescribed(rootElement(), iUIAutomation::eButton, L"DoIt"));
   // This vector keeps its own pointers to the tasks, so the task can still be asked for its edits
   // after the queue has run it.
   const std::vector<Zb::Ptr<iBackgroundTask>> tasks = UIBackgroundTasksQueue::instance()->getQueuedTasks();
   ASSERT_EQ(tasks.size(), 1u);
   auto* task = dynamic_cast<ImportTask*>(tasks[0].get());
   ASSERT_NE(task, nullptr);
   ASSERT_EQ(task->getItems().size(), 1u);
   // Unticking the first row must leave the second file as the task's only item; the full path is
   // compared, not just the file name.
   EXPECT_EQ(ZbTest::narrow(task->getItems()[0]->name()), two);
   UIBackgroundTasksQueue::instance()->runQueuedTasks();
   EXPECT_EQ(task->getEditsMade().size(), 1u) << "the ticked file became a clip";

   // Found anew, because the rows collected earlier date from before the import.
   shown = rows(findDescribed(rootElement(), iUIAutomation::eTable, L"ImportTable"));
   ASSERT_EQ(shown.size(), 1u) << "the imported row went";
   EXPECT_EQ(firstCell(shown[0]), L"one.wav");
}
