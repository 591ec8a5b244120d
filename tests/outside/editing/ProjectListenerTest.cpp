/*
 * Tests what a ProjectListener hears when the current project changes and when edits are modified.
 * Recorder turns each callback into a line of text, and the fixture starts each test in the lobby
 * with a fresh project ready to enter. A listener hears from its construction on, with no separate
 * registering call. Changes arrive in batches whose entries carry an origin, taken from the change
 * itself or from the innermost EditModifier open on the calling thread, and a coalescer holds them
 * back to send as one batch.
 */
#include "outside/editing/ProjectListener.h"

#include "outside/editing/CurrentProject.h"
#include "outside/editing/EditingEngine.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/editing/Vob.h"

#include "support/CurrentProjectGuard.h"
#include "support/Files.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Writes down what the engine tells it: "entry <current project>", "exit <current project>",
// "lobby", and each batch as its entries' origins.
class Recorder : public ProjectListener
{
public:
   std::vector<std::string> heard()
   {
      // Callbacks may come from another thread, as in the test with a waiting listener, so heard_
      // is copied out under the lock.
      const std::lock_guard<std::mutex> hold(lock_);
      return heard_;
   }
   void clear()
   {
      const std::lock_guard<std::mutex> hold(lock_);
      heard_.clear();
   }

   // The current project is read inside the callback, which is what lets the lines prove that exit
   // comes before the switch and entry after it.
   void handleProjectEntry() override { note("entry " + current()); }
   void handleProjectExit() override { note("exit " + current()); }
   void handleLobbyEntry() override { note("lobby"); }
   void handleLogsModification(const std::vector<EditManager::Modification>& batch) override
   {
      std::string line = "batch";
      for (const EditManager::Modification& entry : batch)
         line += " [" + std::string(entry.getModifications().getOrigin().c_str()) + "]";
      note(line);
   }

private:
   static std::string current()
   {
      const Cookie project = EditManager::getCurrentProjectID();
      return project == EditManager::lobbyCookie() ? "lobby" : project.asString().c_str();
   }
   void note(const std::string& line)
   {
      const std::lock_guard<std::mutex> hold(lock_);
      heard_.push_back(line);
   }

   std::mutex lock_;
   std::vector<std::string> heard_;
};

class ProjectListenerTest : public testing::Test
{
protected:
   void SetUp() override
   {
      // Each test gets a project space named after itself, so projects made by one are not met in
      // another.
      const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
      const std::string space = ZbTest::homeFile("listener-spaces/" + name) + "/";
      std::filesystem::create_directories(space);
      ProjectSpacesManager::setCurrentProjectSpace(ZbTest::wide(space));
      EditManager::setCurrentProject(EditManager::lobbyCookie(), 0);
      Zb::ProjectSummary summary;
      summary.name_ = L"Listened";
      ASSERT_TRUE(EditManager::createProject(summary, {}));
      // createProject() fills in the summary's cookie, so it can be read only after the call has
      // succeeded.
      project_ = summary.cookie_;
   }
   // Recorders local to a test body are already destroyed here, so they don't hear this switch.
   void TearDown() override { EditManager::setCurrentProject(EditManager::lobbyCookie(), 0); }

   // A member is built before SetUp() and destroyed after TearDown(), so the guard spans all the
   // project switches of a test.
   ZbTest::CurrentProjectGuard guard_;
   Cookie project_;
};

} // namespace

TEST_F(ProjectListenerTest, ListenersHearEntryWhileTheProjectIsCurrentAndExitWhileItStillIs)
{
   Recorder recorder;
   const std::string name = project_.asString().c_str();
   ASSERT_EQ(EditManager::setCurrentProject(project_, 0), 0);
   EXPECT_EQ(recorder.heard(), (std::vector<std::string>{"exit lobby", "entry " + name}));

   recorder.clear();
   ASSERT_EQ(EditManager::setCurrentProject(project_, 0), 0);
   EXPECT_EQ(EditManager::setCurrentProject(Cookie('U', 0x1234567), 0), 1);
   EXPECT_TRUE(recorder.heard().empty()) << "the same project again, or none that exists, changes nothing";

   ASSERT_EQ(EditManager::setCurrentProject(EditManager::lobbyCookie(), 0), 0);
   EXPECT_EQ(recorder.heard(), (std::vector<std::string>{"exit " + name, "entry lobby", "lobby"}));
}

TEST_F(ProjectListenerTest, EachChangeIsABatchTaggedByItsModifierAndACoalescerGathersOne)
{
   ASSERT_EQ(EditManager::setCurrentProject(project_, 0), 0);
   // made stays open to the end of the test, so changes with no nearer tag are marked New clip.
   const EditModifier made = EditManager::makeNewClip(1, 2, 10, Zb::eFrameRate25, Cookie());
   ASSERT_TRUE(made);
   const EditPtr edit = made.getEdit();
   const EditModification attribute(EditModification::eLogAttributeChange, LogAttribute::eType(3));
   Recorder recorder;

   addModification(edit, attribute, true);
   addModification(edit, attribute, false);
   {
      const EditModifier sarn(edit, L"Sarn");
      addModification(edit, attribute, true);
      {
         // An empty origin is a tag of its own: it hides the Sarn modifier around it and does not
         // fall back to it.
         const EditModifier user(edit, L"");
         edit->addModification(EditModifications{attribute}, true);
      }
      EditModifications tagged{attribute};
      tagged.setOrigin("Import");
      edit->addModification(tagged, true);
   }
   {
      // A modifier open on another thread tags that thread's changes, not these.
      std::optional<EditModifier> elsewhere;
      // The optional keeps this modifier open after its thread has ended, until the block closes,
      // so it is still open during the change below.
      std::thread([&] { elsewhere.emplace(edit, L"Sarn"); }).join();
      addModification(edit, attribute, true);
   }
   EXPECT_EQ(recorder.heard(), (std::vector<std::string>{"batch [New clip]", "batch [Sarn]", "batch []",
                                                         "batch [Import]", "batch [New clip]"}))
      << "the clip's own modifier is still open; notify false reports nothing";
   // Six changes were made but two records are kept, the first of them untagged. That fits the two
   // made through the edit's own addModification(); the free function reports without leaving a
   // record.
   ASSERT_EQ(edit->getModificationRecords().size(), 2u);
   EXPECT_STREQ(edit->getModificationRecords()[0].getOrigin().c_str(), "") << "the record keeps the tag";

   recorder.clear();
   {
      const ProjDbModificationCoalescer outer;
      {
         // Ending this inner coalescer sends nothing. The Sarn entry waits in the outer one, and
         // the next change, made after the Sarn modifier has closed, joins it with the tag New
         // clip.
         const ProjDbModificationCoalescer inner;
         const EditModifier sarn(edit, L"Sarn");
         addModification(edit, attribute, true);
      }
      edit->addModification(EditModifications{attribute}, true);
      EXPECT_TRUE(recorder.heard().empty()) << "held for the outermost coalescer";
   }
   EXPECT_EQ(recorder.heard(), (std::vector<std::string>{"batch [Sarn] [New clip]"}));
}

TEST_F(ProjectListenerTest, AListenerMayWaitForAnotherThreadThatReportsChanges)
{
   // A listener that, on entry, waits for a worker which records a change: the worker's report
   // must not wait for the entry to end.
   class Waiter : public Recorder
   {
   public:
      void handleProjectEntry() override
      {
         // Runs before the worker, so the entry line comes first; it has also let go of lock_ by
         // then, which the worker's report needs while this thread waits in join().
         Recorder::handleProjectEntry();
         std::thread([] {
            const EditModifier made = EditManager::makeNewClip(1, 0, 5, Zb::eFrameRate25, Cookie());
            if (made)
               addModification(made.getEdit(), EditModification(EditModification::eNameChange), true);
         }).join();
      }
   } waiter;
   ASSERT_EQ(EditManager::setCurrentProject(project_, 0), 0);
   EXPECT_EQ(waiter.heard(), (std::vector<std::string>{"exit lobby", "entry " + std::string(project_.asString().c_str()),
                                                       "batch [New clip]"}));
}

TEST_F(ProjectListenerTest, ChangingTheCurrentProjectsSummaryIsANameChangeOfItsProjectEditTaggedByItsModifier)
{
   EXPECT_FALSE(EditManager::getProjectEdit()) << "the lobby has no project edit";
   ASSERT_EQ(EditManager::setCurrentProject(project_, 0), 0);
   const EditPtr record = EditManager::getProjectEdit();
   ASSERT_TRUE(record);
   // The project's edit has the project's own number under kind 'E'.
   EXPECT_EQ(record->getCookie(), Cookie('E', project_.number()));
   EXPECT_EQ(EditManager::getProjectEdit().get(), record.get()) << "one edit while the project is current";

   Recorder recorder;
   Zb::ProjectSummary summary = EditManager::getProjectSummary(project_, {});
   summary.name_ = L"Renamed";
   ASSERT_TRUE(EditManager::updateProject(summary, {}));
   {
      // The modifier is on the project's edit, so it tags the change that updateProject() makes to
      // that edit on this thread.
      const EditModifier fromServer(record, L"Sarn");
      summary.name_ = L"Renamed there";
      ASSERT_TRUE(EditManager::updateProject(summary, {}));
   }
   EXPECT_EQ(recorder.heard(), (std::vector<std::string>{"batch []", "batch [Sarn]"}));
   const std::vector<EditModifications> changes = record->getModificationRecords();
   ASSERT_EQ(changes.size(), 2u);
   EXPECT_TRUE(changes[0].includes(EditModification::eLogAttributeChange));
   EXPECT_EQ(changes[0].getChanges().front().getAttributeType(), LogAttribute::eType(1)) << "the name";

   // Another project's summary is no change of the current one's record.
   Zb::ProjectSummary other;
   other.name_ = L"Other";
   ASSERT_TRUE(EditManager::createProject(other, {}));
   // Cleared after the creation so that only the update is judged; other was never made current.
   recorder.clear();
   other.name_ = L"Other renamed";
   ASSERT_TRUE(EditManager::updateProject(other, {}));
   EXPECT_TRUE(recorder.heard().empty());
}

// A cue a viewer adds at its current time is a marker of the edit it shows, heard by listeners
// as that marker's addition (as a person's edit, untagged).
TEST_F(ProjectListenerTest, ACueAViewerAddsIsAMarkerOfItsEditHeardAsAdded)
{
   ASSERT_EQ(EditManager::setCurrentProject(project_, 0), 0);
   EditPtr edit;
   {
      // Scoped so that this modifier closes before the cue is added; left open, it would tag the
      // cue's change New clip instead of leaving it untagged.
      const EditModifier made = EditManager::makeNewClip(1, 2, 10, Zb::eFrameRate25, Cookie());
      ASSERT_TRUE(made);
      edit = made.getEdit();
   }
   class Heard : public ProjectListener
   {
   public:
      void handleLogsModification(const std::vector<EditManager::Modification>& batch) override
      {
         const std::lock_guard<std::mutex> hold(lock);
         for (const EditManager::Modification& entry : batch)
            for (const EditModification& change : entry.getModifications().getChanges())
               changes.emplace_back(entry.getModifications().getOrigin().c_str(), change);
      }
      std::mutex lock;
      std::vector<std::pair<std::string, EditModification>> changes;
   } heard;
   const Zb::Ptr<Vob> view(new Vob(edit));
   view->addCue(4.0);

   const std::vector<std::pair<IdStamp, Cue>> cues = edit->getCueList().snapshot();
   ASSERT_EQ(cues.size(), 1u) << "one marker in the edit's cue list";
   EXPECT_TRUE(cues[0].second.getFlags() & Cue::eMarker);
   EXPECT_DOUBLE_EQ(cues[0].second.getTime(), 4.0);
   EXPECT_EQ(view->atCue(4.0), 0) << "and a cue of its content";
   const std::lock_guard<std::mutex> hold(heard.lock);
   ASSERT_EQ(heard.changes.size(), 1u);
   EXPECT_EQ(heard.changes[0].first, "");
   EXPECT_EQ(heard.changes[0].second.getKind(), EditModification::eMarkerChange);
   EXPECT_EQ(heard.changes[0].second.getSubType(), EditModification::eMarkerAdded);
   // The change names the marker by the same id the cue list holds, so a listener can find the cue
   // it was told about.
   EXPECT_EQ(heard.changes[0].second.getCueID(), cues[0].first);
}
