/*
 * Opens the archive, restore and partial-restore panels over a fake remote space, picks
 * destinations on them and looks at what reaches the process-wide server job queue. Clips get a
 * server id through ExtIDMgr and a location in the fake space before a panel is built on them. The
 * panels keep their last choices in the preferences, so the fixture clears those keys and tests
 * build a second panel to see a choice return. A panel that has queued its job asks for its own
 * deletion; tests hold such a panel by raw pointer and then run one Glib turn, and own the others.
 */
#include "SarnFixture.h"
#include "support/TestRemoteSpace.h"
#include "outside/editing/Edit.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/ExtIDMgr.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/Checkbox.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/TableWidget.h"
#include "outside/toolkit/TitledComboBox.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/EditorPreferences.h"
#include "zbd/Sarn/panels/SarnRestorePanels.h"
#include "zbd/Sarn/system/ServerJobQueue.h"
#include "zbd/Sarn/system/transfer/PartialTransferJob.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace ZbTest;

namespace {

using TestSpace = TestRemoteSpace;

// Both marks default to 1e99, which is what tests pass when the range does not matter to them. The
// path decides whether a panel offers its keep-folders checkbox: with the empty default there is
// none, with a path such as on-1/Day1 there is.
iRemoteProjectSpace::AssetInstance item(const Cookie& cookie, double in = 1e99, double out = 1e99, const wchar_t* path = L"")
{
   iRemoteProjectSpace::AssetInstance made;
   made.cookie_ = cookie;
   made.in_ = in;
   made.out_ = out;
   made.path_ = path;
   return made;
}

// Picks the jobs of one type out of the shared queue, in queue order, so back() is the job queued
// last. The pointers are borrowed from the queue's own references and must not be used once the
// job has left the queue.
template <class Job>
std::vector<Job*> queued()
{
   std::vector<Job*> jobs;
   for (const Zb::Ptr<iServerJob>& job : ServerJobQueue::instance().getJobs())
      if (auto* typed = dynamic_cast<Job*>(job.get()))
         jobs.push_back(typed);
   return jobs;
}

// Gives each test cleared panel preferences and a space with one online and one nearline mount,
// the two kinds between which restore and archive destinations differ.
class SarnPanelsTest : public SarnTest
{
protected:
   void SetUp() override
   {
      SarnTest::SetUp();
      // Without this a destination or handle stored by an earlier test would be the starting state
      // of the next one, and checks such as the partial restore's first handle of 2 would depend
      // on test order.
      for (const char* key : {"Sarn : last folder archive destination", "Sarn : last restore destination",
                              "Sarn : last archive destination", "Sarn : partial restore destination",
                              "Sarn : partial restore handle"})
         prefs().removePreference(key);
      space_.addSpace(L"on-1", L"Online", MountPointInfo::eOnline);
      space_.addSpace(L"near-1", L"Nearline", MountPointInfo::eNearline);
   }
   void TearDown() override
   {
      // Deferred calls, deletions of panels among them, run while the base fixture is still up.
      Glib::runPendingCalls();
      SarnTest::TearDown();
   }

   // A clip of the current project known to the server under `id` (empty: not known).
   Cookie sarnClip(const wchar_t* id)
   {
      const EditModifier clip = EditManager::makeNewClip(1, 0, 100, Zb::eFrameRate25, Cookie());
      EXPECT_TRUE(clip);
      const Cookie cookie = clip.getEdit()->getCookie();
      // The association is text of the form id=12. Whatever follows the equals sign is stored
      // unchecked, which lets a test plant an id such as 1x that is not a number.
      if (*id)
         ExtIDMgr::associate(cookie, L"Sarn", LightweightString<wchar_t>(L"id=") + id);
      return cookie;
   }

   // Panels receive its address in their InitArgs, so it has to outlive them. As a member it is
   // destroyed only after TearDown has run the pending calls.
   TestSpace space_;
};

// --- Folder archive ---

TEST_F(SarnPanelsTest, FolderArchiveQueuesOneJobOfTheFoldersInOrderOnlyToAnArchiveFolder)
{
   const std::vector<MediaSpaceFolder> folders{MediaSpaceFolder(L"on-1", L"Online", L"a"), MediaSpaceFolder(L"on-1", L"Online", L"b"),
                                               MediaSpaceFolder(L"on-1", L"Online", L"c")};
   // Held by raw pointer because starting the job makes the panel ask for its own deletion; a
   // smart pointer here would delete it a second time.
   auto* panel = new SarnFolderArchivePanel(SarnFolderArchivePanel::InitArgs(&space_, folders));
   Button* doIt = panel->getDoItButton();
   ASSERT_TRUE(doIt);
   EXPECT_FALSE(doIt->isActive()) << "no destination yet";

   DropDownMediaSpacesButton* drop = panel->getDestinationWidget()->getWidget();
   drop->choose(MediaSpaceFolder(L"on-1", L"Online", L"x"));
   EXPECT_FALSE(doIt->isActive()) << "an online folder is no archive destination";
   drop->choose(MediaSpaceFolder(L"near-1", L"Nearline", L"Shoots"));
   EXPECT_TRUE(doIt->isActive());
   // An empty folder takes the choice back. The button has to go inactive again, so its state must
   // follow each choice and not just switch on at the first good one.
   drop->choose(MediaSpaceFolder());
   EXPECT_FALSE(doIt->isActive());
   drop->choose(MediaSpaceFolder(L"near-1", L"Nearline", L"Shoots"));

   panel->getRecursiveCheckbox()->setState(true);
   // The queue is shared by the whole process and may still hold jobs of earlier tests, so only
   // the growth by one is compared.
   const size_t before = queued<ZbSarn::TransferFolderJob>().size();
   panel->startArchiveJob(NotifyMsg());
   const auto jobs = queued<ZbSarn::TransferFolderJob>();
   ASSERT_EQ(jobs.size(), before + 1);
   const ZbSarn::TransferFolderJob& job = *jobs.back();
   ASSERT_EQ(job.getSources().size(), 3u);
   EXPECT_EQ(narrow(job.getSources()[2].getPath()), "c");
   EXPECT_EQ(narrow(job.getDestination().asPath()), "near-1/Shoots");
   EXPECT_TRUE(job.isRecursive());
   Glib::runTurn(); // the panel asked for its deletion

   // The second panel is given no destination. It can only know near-1/Shoots from the preference
   // stored when the first one started its job. It starts no job itself, so the test owns it.
   auto again = std::make_unique<SarnFolderArchivePanel>(SarnFolderArchivePanel::InitArgs(&space_, folders));
   EXPECT_EQ(narrow(again->getDestinationWidget()->getWidget()->getSelectedPath().asPath()), "near-1/Shoots")
      << "the destination is kept";
   EXPECT_TRUE(again->getDoItButton()->isActive());
}

TEST_F(SarnPanelsTest, FolderArchiveTakesAStoredDestinationOnlyWhenStillAllowedAndQueuesNothingWithoutFolders)
{
   // Plants a destination that the panel would not have accepted by hand, an online folder. The
   // panel has to check the stored value against the same rule as a choice and start with nothing
   // selected.
   prefs().setPreference("Sarn : last folder archive destination", MediaSpaceFolder(L"on-1", L"Online", L"x").asJSON());
   auto panel = std::make_unique<SarnFolderArchivePanel>(SarnFolderArchivePanel::InitArgs(&space_, {}));
   EXPECT_TRUE(panel->getDestinationWidget()->getWidget()->getSelectedPath().getUUID().empty());
   EXPECT_FALSE(panel->getDoItButton()->isActive());

   // With a valid nearline destination in place, the empty folder list is the only reason left for
   // not queuing a job.
   panel->getDestinationWidget()->getWidget()->choose(MediaSpaceFolder(L"near-1", L"Nearline", L""));
   const size_t before = ServerJobQueue::instance().getJobs().size();
   panel->startArchiveJob(NotifyMsg());
   EXPECT_EQ(ServerJobQueue::instance().getJobs().size(), before) << "an empty folder list queues no job";
}

// --- Restore and archive ---

TEST_F(SarnPanelsTest, SourceItemsCarryTheServerTypeAndIdAndLeaveOutIdsThatAreNotNumbers)
{
   // One row for each kind of source. The rows with type 0 have an id that yields no number,
   // either 1x or none, and are checked only for being left out.
   const struct
   {
      const char* name;
      const wchar_t* id;
      double in, out;
      int type;   // 0: left out
      int number;
      bool still = false;
   } cases[] = {
      {"clip", L"12", 1, 2, 1, 12},
      {"reversed range", L"14", 5, 3, 1, 14},
      {"still", L"9", 1e99, 1e99, 4096, 9, true},
      {"not a number", L"1x", 1e99, 1e99, 0, 0},
      {"no id", L"", 1e99, 1e99, 0, 0},
   };
   for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      const Cookie clip = sarnClip(c.id);
      // The flag has to be on the edit before the transfer item is made, since the type is taken
      // from the edit: the same kind of clip gives 1 without the flag and 4096 with it.
      if (c.still)
         EditModifier(EditManager::openEdit(clip), L"test")->setStill(true);
      const ZbSarn::TransferMediaJob::SourceItem made = SarnTransferPanelBase::makeTransferItem(item(clip, c.in, c.out));
      if (c.type == 0) {
         // A source that is left out is recognised by the kind of its cookie, 'I'. Its id and type
         // are not looked at, hence the continue.
         EXPECT_EQ(made.item_.cookie_.kind(), 'I');
         continue;
      }
      EXPECT_EQ(made.id_.type(), c.type);
      EXPECT_EQ(int(made.id_.dbID()), c.number);
      // The row that runs from 5 to 3 passes only if the marks were put in order. Rows with equal
      // marks pass because the check allows equality.
      EXPECT_LE(made.item_.in_, made.item_.out_);
   }
}

TEST_F(SarnPanelsTest, RestoreQueuesTheRestorableItemsToTheChosenFolderAndKeepsIt)
{
   const Cookie archived = sarnClip(L"21");
   const Cookie online = sarnClip(L"22");
   const Cookie unknown = sarnClip(L"");
   // One clip sits on nearline and one is already online, so both are listed but only the first
   // has anything to restore. The third clip has neither an id nor a location.
   space_.locations_[archived] = {{MountPointInfo::eNearline, L"/near/a.mov"}};
   space_.locations_[online] = {{MountPointInfo::eOnline, L"/on/b.mov"}};

   auto* panel = new SarnRestorePanel(SarnRestorePanel::InitArgs(&space_, {item(archived), item(online), item(unknown)}));
   ASSERT_EQ(panel->getSize(), 2u) << "an item the server does not know is not listed";
   EXPECT_EQ(panel->getRowHeight(0), TableWidget::kRowHeight);
   EXPECT_EQ(panel->getRowHeight(1), TableWidget::kRowHeight);
   EXPECT_EQ(panel->getKeepFoldersCheckbox(), nullptr) << "no item has a folder";
   // No folder has been chosen yet, but for a restore the empty destination means the clip's own
   // location and is valid. In the archive panels an empty destination keeps the button inactive.
   EXPECT_TRUE(panel->getDoItButton()->isActive()) << "the own-location entry is a destination of a restore";

   panel->getDestinationWidget()->getWidget()->choose(MediaSpaceFolder(L"near-1", L"Nearline", L""));
   EXPECT_FALSE(panel->getDoItButton()->isActive()) << "a restore goes to an online space";
   panel->getDestinationWidget()->getWidget()->choose(MediaSpaceFolder(L"on-1", L"Online", L"Shoots"));
   EXPECT_TRUE(panel->getDoItButton()->isActive());

   const size_t before = queued<ZbSarn::TransferMediaJob>().size();
   panel->handleDoIt(NotifyMsg());
   const auto jobs = queued<ZbSarn::TransferMediaJob>();
   ASSERT_EQ(jobs.size(), before + 1);
   ASSERT_EQ(jobs.back()->getItems().size(), 1u) << "only the item on a nearline space is restored";
   EXPECT_EQ(int(jobs.back()->getItems()[0].id_.dbID()), 21);
   EXPECT_EQ(narrow(jobs.back()->getDestination().asPath()), "on-1/Shoots");
   EXPECT_FALSE(jobs.back()->keepsSourceFolders());
   Glib::runTurn();

   auto again = std::make_unique<SarnRestorePanel>(SarnRestorePanel::InitArgs(&space_, {item(archived)}));
   EXPECT_EQ(narrow(again->getDestination().asPath()), "on-1/Shoots") << "the destination is kept";
   // The preference still names on-1, but the space list is now empty, so the next panel finds no
   // match for it. The old panel is released before the new one is built.
   space_.spaces_.clear();
   again.reset();
   auto gone = std::make_unique<SarnRestorePanel>(SarnRestorePanel::InitArgs(&space_, {item(archived)}));
   EXPECT_TRUE(gone->getDestination().getUUID().empty()) << "a space that went falls back to the own location";
}

TEST_F(SarnPanelsTest, ArchiveKeepsItsButtonInactiveForAStoredDestinationNoLongerAllowedAndRefusesNothingToDo)
{
   const Cookie clip = sarnClip(L"31");
   // The clip already lies on nearline and has no online copy, so there is nothing for an archive
   // to move.
   space_.locations_[clip] = {{MountPointInfo::eNearline, L"/near/c.mov"}};
   prefs().setPreference("Sarn : last archive destination", MediaSpaceFolder(L"on-1", L"Online", L"").asJSON());
   auto panel = std::make_unique<SarnArchivePanel>(SarnArchivePanel::InitArgs(&space_, {item(clip, 1e99, 1e99, L"on-1/Day1")}));
   EXPECT_TRUE(panel->getDestination().getUUID().empty());
   EXPECT_FALSE(panel->getDoItButton()->isActive());
   ASSERT_NE(panel->getKeepFoldersCheckbox(), nullptr);
   EXPECT_TRUE(panel->getKeepFoldersCheckbox()->getState()) << "an archive keeps the folders by default";

   const size_t before = ServerJobQueue::instance().getJobs().size();
   // Calls the handler directly although the button is inactive, so the handler itself has to
   // refuse; it cannot rely on the button to keep such a call away.
   panel->handleDoIt(NotifyMsg());
   EXPECT_EQ(ServerJobQueue::instance().getJobs().size(), before) << "nothing online to archive: no job";
}

// --- Partial restore ---

TEST_F(SarnPanelsTest, PartialRestoreStartsWithHandleTwoAndKeepsTheLastChoices)
{
   const Cookie clip = sarnClip(L"41");
   space_.locations_[clip] = {{MountPointInfo::eArchive, L"Keldar/x"}};
   auto* panel = new SarnPartialRestorePanel(SarnPartialRestorePanel::InitArgs(&space_, {item(clip, 2, 4)}));
   EXPECT_EQ(panel->getHandleBox()->getAsInt(), 2);
   EXPECT_TRUE(panel->getDestination().getUUID().empty()) << "the own-location entry at first";
   ASSERT_EQ(panel->getRegions().size(), 1u);
   // Column 1 of the first row shows the in mark of 2 seconds as it was given. The handle of 2 is
   // not applied to it, or it would read zero.
   EXPECT_EQ(narrow(panel->getFieldText(XY<int>(1, 0))), "00:00:02:00");

   panel->getHandleBox()->setString(L"5");
   panel->getDestinationWidget()->getWidget()->choose(MediaSpaceFolder(L"on-1", L"Online", L""));
   const size_t before = queued<ZbSarn::PartialTransferJob>().size();
   panel->handleDoIt(NotifyMsg());
   const auto jobs = queued<ZbSarn::PartialTransferJob>();
   ASSERT_EQ(jobs.size(), before + 1);
   ASSERT_EQ(jobs.back()->getItems().size(), 1u);
   // The handle of 5 is taken from both ends of the range 2 to 4: 2 - 5 = -3 is held at 0, the
   // start of the clip, and 4 + 5 gives 9.
   EXPECT_DOUBLE_EQ(jobs.back()->getItems()[0].item_.in_, 0) << "widened by the handle in the box, kept inside the clip";
   EXPECT_DOUBLE_EQ(jobs.back()->getItems()[0].item_.out_, 9);
   EXPECT_EQ(narrow(jobs.back()->getDestination().asPath()), "on-1");
   Glib::runTurn();

   // Both choices were stored when the job was started, so a new panel on the same clip begins
   // with handle 5 and on-1 instead of 2 and the own location.
   auto again = std::make_unique<SarnPartialRestorePanel>(SarnPartialRestorePanel::InitArgs(&space_, {item(clip, 2, 4)}));
   EXPECT_EQ(again->getHandleBox()->getAsInt(), 5);
   EXPECT_EQ(narrow(again->getDestination().asPath()), "on-1");
}

// The folders are archived with their sub-folders only while the box is ticked.
TEST_F(SarnPanelsTest, FolderArchiveTakesSubFoldersOnlyWhenTicked)
{
   const std::vector<MediaSpaceFolder> folders{MediaSpaceFolder(L"on-1", L"Online", L"a")};
   // The unticked pass comes second, which also shows that the tick of the first panel does not
   // carry over into the next job.
   for (const bool ticked : {true, false}) {
      SCOPED_TRACE(ticked);
      auto* panel = new SarnFolderArchivePanel(SarnFolderArchivePanel::InitArgs(&space_, folders));
      panel->getDestinationWidget()->getWidget()->choose(MediaSpaceFolder(L"near-1", L"Nearline", L"Shoots"));
      panel->getRecursiveCheckbox()->setState(ticked);
      const size_t before = queued<ZbSarn::TransferFolderJob>().size();
      panel->startArchiveJob(NotifyMsg());
      const auto jobs = queued<ZbSarn::TransferFolderJob>();
      ASSERT_EQ(jobs.size(), before + 1);
      EXPECT_EQ(jobs.back()->isRecursive(), ticked);
      Glib::runTurn(); // the panel asked for its deletion
   }
}

// Only items the server knows are restored in part: a clip without a Sarn id has no region.
TEST_F(SarnPanelsTest, PartialRestoreLeavesOutClipsTheServerDoesNotKnow)
{
   const Cookie known = sarnClip(L"41");
   const Cookie unknown = sarnClip(L"");
   space_.locations_[known] = {{MountPointInfo::eArchive, L"Keldar/x"}};
   // Both clips get an archive location, so the missing server id is the only difference that can
   // keep the second one out.
   space_.locations_[unknown] = {{MountPointInfo::eArchive, L"Keldar/y"}};
   auto panel = std::make_unique<SarnPartialRestorePanel>(SarnPartialRestorePanel::InitArgs(&space_, {item(known, 2, 4), item(unknown, 2, 4)}));
   ASSERT_EQ(panel->getRegions().size(), 1u);
   EXPECT_EQ(panel->getRegions()[0].cookie, known);
}

} // namespace

// --- Layout ---

TEST_F(SarnPanelsTest, AResizedTransferPanelPutsItsTableAgainstTheUserAreaAndItsRowsAfterIt)
{
   const Cookie clip = sarnClip(L"51");
   space_.locations_[clip] = {{MountPointInfo::eNearline, L"/near/d.mov"}};
   // The expected positions are built from the toolkit's own metrics, so the test holds for
   // whatever row height and gap it reports.
   const int gap = UifStd::getRowGap();
   const int row = UifStd::getRowHeight();
   // A panel; the rows after its table, nearest first, each with whether it takes the area's
   // width; and how much of the area's height the table leaves to them.
   struct Made
   {
      StandardPanel* panel;
      std::vector<std::pair<Glob*, bool>> rows;
      int reserved;
   };
   // The panels are made by functions and not up front, so each one is built in its own turn of
   // the loop and freed before the next.
   const std::vector<std::pair<const char*, std::function<Made()>>> panels = {
      {"archive with folders",
       [&] {
          auto* panel = new SarnArchivePanel(SarnArchivePanel::InitArgs(&space_, {item(clip, 1e99, 1e99, L"on-1/Day1")}));
          return Made{panel, {{panel->getDestinationWidget(), true}, {panel->getKeepFoldersCheckbox(), true}}, 2 * (row + gap)};
       }},
      {"restore without folders",
       [&] {
          auto* panel = new SarnRestorePanel(SarnRestorePanel::InitArgs(&space_, {item(clip)}));
          return Made{panel, {{panel->getDestinationWidget(), true}}, row + gap};
       }},
      {"partial restore",
       [&] {
          auto* panel = new SarnPartialRestorePanel(SarnPartialRestorePanel::InitArgs(&space_, {item(clip, 2, 4)}));
          // Two rows with a gap each take 2 * row + 2 * gap. The third gap stays free beyond the
          // handle box.
          return Made{panel, {{panel->getDestinationWidget(), true}, {panel->getHandleBox(), false}}, 2 * row + 3 * gap};
       }},
   };
   for (const auto& [name, make] : panels) {
      const Made made = make();
      // No job is started here, so the panel does not ask for its own deletion and the test has to
      // free it.
      const std::unique_ptr<StandardPanel> panel(made.panel);
      const Glob* table = nullptr;
      // The table is found by its type among the panel's direct children.
      for (const Glob* child : panel->children())
         if (dynamic_cast<const TableWidget*>(child))
            table = child;
      ASSERT_NE(table, nullptr) << name;
      for (const auto& [glob, wide] : made.rows)
         ASSERT_NE(glob, nullptr) << name;
      // Has to be read before the resize: a row that does not take the area's width must still
      // have this one afterwards. It is compared only for the handle box, the last row of its
      // panel.
      const int narrowWidth = made.rows.back().first->width();

      // Width and height grow by different amounts, so a layout that mixed up the two would not
      // pass.
      panel->resize(panel->width() + 100, panel->height() + 60);
      const Zb::Rectangle<int> area = panel->getUserArea();
      EXPECT_EQ(table->width(), area.x1 - area.x0) << name;
      EXPECT_EQ(table->height(), area.y1 - area.y0 - made.reserved) << name;
      EXPECT_EQ(table->xpos(), area.x0) << name;
      EXPECT_EQ(table->ypos() + table->height(), area.y1) << name << ": the table against the area's y1 edge";
      // The table touches y1 and the rows follow toward smaller y. With a gap of 4 and rows of 20,
      // a table at y 200 puts the first row at 176 to 196 and the second at 152 to 172.
      int edge = table->ypos();
      for (const auto& [glob, wide] : made.rows) {
         EXPECT_EQ(glob->xpos(), area.x0) << name;
         EXPECT_EQ(glob->ypos() + glob->height(), edge - gap) << name << ": a row gap after the one before";
         EXPECT_EQ(glob->width(), wide ? area.x1 - area.x0 : narrowWidth) << name;
         edge = glob->ypos();
      }
   }
}
