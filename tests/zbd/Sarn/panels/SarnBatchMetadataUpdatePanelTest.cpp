// The batch metadata panel over the signed-in repository: the repository's command that opens
// it, which rows it offers and what each mode writes into the selected assets.

#include "../sync/SyncFixture.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/editorpanels/RemoteProjectSpaceMenuItems.h"
#include "outside/editorpanels/SearchPanel.h"
#include "outside/importexport/RepositorySyncer.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/Menu.h"
#include "outside/toolkit/ScrollList.h"
#include "outside/toolkit/TableWidget.h"
#include "outside/utility/Journal.h"
#include "outside/utility/WrappedData.h"
#include "zbd/Sarn/panels/SarnBatchMetadataUpdatePanel.h"
#include "zbd/Sarn/repository/RepositorySearch.h"

#include "support/Keys.h"
#include "support/Widgets.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

namespace ZbTest {
namespace {

using RemoteAsset = iMediaFileRepository::RemoteAsset;

// The attribute these cases edit and read back. Its row is looked up by this value, so the cases
// do not depend on where the comment stands in the display order.
const LogAttribute kComment{LogAttribute::eType(7)};
// What the panel tells after its button.
const char kUpdated[] = "The metadata of the chosen items was updated.";
// Expected when updateMetadata() changed nothing. These texts are compared in full with the
// journal, so a change of wording in the panel has to be made here too.
const char kNotUpdated[] = "No metadata was updated: no ticked field changes a value that the chosen items take.";
const char kKeptHere[] = "The server cannot be reached: the metadata of the chosen items was changed here only. The change is "
                         "kept and sent to the server at the next synchronisation.";

// The repository that the installed finder hands out. It is a global because the finder is
// installed as a plain function pointer and cannot carry a fixture with it. Setting it to null
// within a case stands for having no remote project space.
ZbSarn::RemoteProjectSpace* current = nullptr;
// Ignores the location it is asked for, so any lookup of a remote space ends at the fixture's
// repository, or at null.
iRemoteProjectSpace* findCurrent(const LightweightString<wchar_t>&)
{
   return current;
}

// Makes the fixture's repository the current remote project space, so that the panel and the
// search card find it as they would in the running program. Cases import clips with known
// comments, change them through a panel, then read the local clips, the journal of messages or the
// requests that reached the test server.
class SarnBatchMetadataTest : public SyncFixture
{
protected:
   void SetUp() override
   {
      // The base fixture goes first, because repository_ is used a few lines below.
      SyncFixture::SetUp();
      // Has to be read before the next call replaces it; TearDown puts it back.
      previousSpace_ = ProjectSpacesManager::getCurrentProjectSpace();
      ProjectSpacesManager::setCurrentProjectSpace(RepositorySyncer::getRepositoryLocation(L"Sarn") + L"server-1/",
                                                   ProjectSpacesManager::eRemote);
      current = repository_.get();
      ProjectSpacesManager::setRemoteSpaceFinders(&findCurrent, nullptr);
   }
   void TearDown() override
   {
      // Queued calls run first, so a panel that has already asked to close goes in its own way and
      // only those really left open are deleted below.
      Glib::runPendingCalls();
      // A modal panel left open by a failed case would take the next cases' input.
      while (Glob* left = findWidget("BatchMetadataUpdatePanelBase"))
         delete left;
      // The finders and the pointer are process-wide, so both are put back before the base
      // teardown; later code then cannot reach this case's repository through them.
      ProjectSpacesManager::setRemoteSpaceFinders(&RepositorySyncer::getResourceForRemoteProjectSpace,
                                                  &RepositorySyncer::findRemoteProjectSpaceResource);
      current = nullptr;
      if (!previousSpace_.empty())
         ProjectSpacesManager::setCurrentProjectSpace(previousSpace_);
      SyncFixture::TearDown();
   }

   // Imported clips 1..n, each with the comment "c<k>".
   std::vector<RemoteAsset> clips(int n)
   {
      // Clip k uses k for both of its ids. Calling this again within a case sets the comments back
      // to "c1", "c2" and so on, which the loop over the modes relies on.
      std::vector<RemoteAsset> assets;
      for (int k = 1; k <= n; ++k) {
         RemoteAsset made = asset(iMediaFileRepository::eClip, clip(k, k));
         EXPECT_EQ(repository_->import({made}, LoggerHandle()).edits_.size(), 1u);
         LogAttributeMap comment;
         comment.add(kComment, LightweightString<char>(("c" + std::to_string(k)).c_str()));
         EXPECT_TRUE(repository_->setAttributes(made, comment));
         assets.push_back(made);
      }
      return assets;
   }

   // The value in the asset's local clip, where the repository writes.
   static std::string comment(const RemoteAsset& asset)
   {
      // Opens the clip afresh from the asset's cookie instead of looking at the RemoteAsset, which
      // is only the test's own copy. A clip that cannot be opened gives a text that no case
      // expects, so it shows up as a plain mismatch.
      const EditPtr edit = EditManager::openEdit(ZbSarn::RepositorySearch::makeCookieForSarnItem(asset));
      return edit ? std::string(edit->getAttribute(kComment).c_str()) : std::string("(no clip)");
   }

   static int commentRow(const ZbSarn::BatchMetadataUpdatePanel& panel)
   {
      // Gives -1 when the comment is not offered. Callers that check for this do so with ASSERT_GE
      // before using the result as a row.
      const auto& rows = panel.getRows();
      const auto found = std::find_if(rows.begin(), rows.end(), [](const auto& row) { return row.attribute_ == kComment; });
      return found == rows.end() ? -1 : int(found - rows.begin());
   }

   // How often a message with the text was shown to the user since the journal was cleared.
   static int told(const char* text)
   {
      // Only the last argument of a makeMessage entry is compared, and the whole text must match.
      // Each comparison adds 0 or 1 to the count.
      int count = 0;
      for (const Journal::Entry& entry : Journal::entries())
         count += entry.call == "makeMessage" && !entry.args.empty() && entry.args.back() == text;
      return count;
   }

   // The panel the repository's command opens for the assets.
   ZbSarn::BatchMetadataUpdatePanel* openPanel(const std::vector<RemoteAsset>& assets)
   {
      // The command expects its selection wrapped as a vector of RemoteAsset inside an iObject, as
      // the browser's press delivers it. The result is null if no panel opened, so callers check
      // it before use.
      const GenericParam::ActionParam::CallbackData selection{
         Zb::Ptr<iObject>(new WrappedData<std::vector<RemoteAsset>>(assets))};
      EXPECT_TRUE(repository_->searcher().batchMetadataUpdate(selection));
      return dynamic_cast<ZbSarn::BatchMetadataUpdatePanel*>(findWidget("BatchMetadataUpdatePanelBase"));
   }

   // The requests since `first` that write to the server.
   std::vector<std::string> writesSince(std::size_t first) const
   {
      // Here `first` is the number of requests taken earlier with sarn_.requests().size(), which
      // is also the index of the next one to arrive. GET requests and targets under /admin/ are
      // passed over, as they are not the metadata writes that the case asks about.
      std::vector<std::string> writes;
      const std::vector<HTTPTestRequest> all = sarn_.requests();
      for (std::size_t i = first; i < all.size(); ++i)
         if (all[i].method != "GET" && all[i].target.find("/admin/") == std::string::npos)
            writes.push_back(all[i].method + " " + all[i].target + " " + all[i].body);
      return writes;
   }

   // Empty when no project space was set before the case, and then TearDown has nothing to
   // restore.
   LightweightString<wchar_t> previousSpace_;
};

TEST_F(SarnBatchMetadataTest, OffersOnlyTheRepositorysWritableDisplayAttributes)
{
   // Taken from whatever repository is current at the time of the call, not from a panel, which is
   // why the same call gives an empty list at the end of this case.
   const std::vector<LogAttribute> offered = ZbSarn::BatchMetadataUpdatePanel::getAttributes();
   ASSERT_FALSE(offered.empty());
   std::vector<LogAttribute> expected;
   for (const LogAttribute& attribute : repository_->getDisplayAttributes())
      if (BatchMetadataUpdatePanelBase::isBatchUpdatable(attribute))
         expected.push_back(attribute);
   EXPECT_EQ(offered, expected) << "the display order, filtered";
   for (int32_t readOnly : {11, 18, 45, 56, 61})
      EXPECT_EQ(std::count(offered.begin(), offered.end(), LogAttribute(LogAttribute::eType(readOnly))), 0) << readOnly;

   // An empty selection still gets the full set of rows, because they depend on the repository's
   // attributes and not on the assets.
   std::unique_ptr<ZbSarn::BatchMetadataUpdatePanel> panel(
      new ZbSarn::BatchMetadataUpdatePanel(ZbSarn::BatchMetadataUpdatePanel::InitArgs({})));
   EXPECT_EQ(panel->getRows().size(), offered.size());
   // Cells are addressed as column, then row: column 0 is the tick, 1 the field's name, 2 the mode
   // and 3 the new text.
   EXPECT_EQ(panel->getFieldType(XY<int>(0, 0)), 'b');
   EXPECT_TRUE(panel->isReadOnly(XY<int>(1, 0)));
   std::vector<MenuItem> modes;
   panel->getFieldChoices(XY<int>(2, 0), modes);
   EXPECT_EQ(modes.size(), 3u);
   EXPECT_FALSE(panel->storeFieldText(L"Sideways", XY<int>(2, 0))) << "no such mode";
   // Rows count from zero, so offered.size() is the first index past the end.
   EXPECT_FALSE(panel->storeFieldText(L"x", XY<int>(3, int(offered.size())))) << "no such row";

   // The panel built above is still alive here, so the refused update shows that it needs a
   // current remote space when it writes, not only when it is created.
   current = nullptr;
   EXPECT_TRUE(ZbSarn::BatchMetadataUpdatePanel::getAttributes().empty()) << "no remote project space";
   EXPECT_FALSE(panel->updateMetadata());
}

TEST_F(SarnBatchMetadataTest, EachModeCombinesTheExpandedTextWithTheCurrentValue)
{
   // The text is expanded for each asset first and then joined to the old value. For the third
   // asset "+$N$" becomes "+3", and appended to "c3" it gives "c3+3"; Prepend puts "B" before "c3"
   // for "Bc3".
   const struct
   {
      const wchar_t* mode;
      const wchar_t* text;
      const char* first;
      const char* third;
   } rows[] = {{L"Replace", L"take $N$", "take 1", "take 3"},
               {L"Append", L"+$N$", "c1+1", "c3+3"},
               {L"Prepend", L"B", "Bc1", "Bc3"}};
   for (const auto& row : rows) {
      // Fresh comments for every mode, as otherwise Append would start from the "take 1" that
      // Replace left behind.
      const std::vector<RemoteAsset> assets = clips(3);
      std::unique_ptr<ZbSarn::BatchMetadataUpdatePanel> panel(
         new ZbSarn::BatchMetadataUpdatePanel(ZbSarn::BatchMetadataUpdatePanel::InitArgs(assets)));
      const int at = commentRow(*panel);
      ASSERT_GE(at, 0);
      ASSERT_TRUE(panel->storeFieldText(row.mode, XY<int>(2, at)));
      ASSERT_TRUE(panel->storeFieldText(row.text, XY<int>(3, at)));
      EXPECT_EQ(narrow(panel->getFieldText(XY<int>(0, at))), "true") << "typing ticks the row";
      EXPECT_TRUE(panel->updateMetadata()) << narrow(row.mode);
      EXPECT_EQ(comment(assets[0]), row.first) << narrow(row.mode);
      EXPECT_EQ(comment(assets[2]), row.third) << narrow(row.mode) << ": positions follow the selection";
   }
}

TEST_F(SarnBatchMetadataTest, UnchangedValuesAndUntickedRowsSendNothing)
{
   const std::vector<RemoteAsset> assets = clips(2);
   std::unique_ptr<ZbSarn::BatchMetadataUpdatePanel> panel(
      new ZbSarn::BatchMetadataUpdatePanel(ZbSarn::BatchMetadataUpdatePanel::InitArgs(assets)));
   const int at = commentRow(*panel);
   ASSERT_GE(at, 0);
   // No mode is chosen, and the text replaces the old value: "c2" becomes "c1", while the first
   // asset already has "c1" and is left as it was. One changed asset is enough for the update to
   // succeed.
   ASSERT_TRUE(panel->storeFieldText(L"c1", XY<int>(3, at)));
   EXPECT_TRUE(panel->updateMetadata()) << "the second asset changed";
   EXPECT_EQ(comment(assets[0]), "c1");
   EXPECT_EQ(comment(assets[1]), "c1");
   // The row is still ticked and still holds "c1", which both assets now have.
   EXPECT_FALSE(panel->updateMetadata()) << "nothing differs now: every asset gets an empty change, refused";

   ASSERT_TRUE(panel->storeFieldText(L"other", XY<int>(3, at)));
   // The tick is taken away after the text is stored, since storing text ticks the row again. In
   // the other order the row would be written.
   ASSERT_TRUE(panel->storeFieldText(L"false", XY<int>(0, at)));
   EXPECT_FALSE(panel->updateMetadata()) << "an unticked row is not written";
   EXPECT_EQ(comment(assets[0]), "c1");
}

TEST_F(SarnBatchMetadataTest, TheRepositorysCommandOpensItCentredForTheSelectionAndItsButtonWrites)
{
   const std::vector<RemoteAsset> assets = clips(2);
   EXPECT_TRUE(repository_->getCustomCommands({}).empty()) << "nothing to change without a selection";
   const std::vector<iMediaFileRepository::CustomCommand> commands = repository_->getCustomCommands(assets);
   ASSERT_EQ(commands.size(), 1u) << "the batch metadata command, for a selection";
   EXPECT_EQ(narrow(commands[0].name_), "Change metadata...");
   ASSERT_EQ(commands[0].params_.size(), 1u);
   // The command is a generic parameter, and only an ActionParam can be pressed, so the cast
   // doubles as a check of its kind.
   const auto* action = dynamic_cast<const GenericParam::ActionParam*>(commands[0].params_[0].get());
   ASSERT_NE(action, nullptr) << "a command the browser presses";
   EXPECT_EQ(std::string(action->getValueType().c_str()), "action");
   const GenericParam::ActionParam::CallbackData selection{Zb::Ptr<iObject>(new WrappedData<std::vector<RemoteAsset>>(assets))};
   EXPECT_TRUE(action->press(selection));
   auto* panel = dynamic_cast<ZbSarn::BatchMetadataUpdatePanel*>(findWidget("BatchMetadataUpdatePanelBase"));
   ASSERT_NE(panel, nullptr) << "the command opens the panel";
   EXPECT_EQ(panel->parent(), nullptr) << "a top-level panel";
   // Asks for the position of a panel of this very size, so the check holds whatever the size of
   // the root or of the panel.
   const XY<int> centred = GlobManager::getPosForGlob(XY<int>(panel->width(), panel->height()));
   EXPECT_EQ(XY<int>(panel->getX(), panel->getY()), centred) << "centred on the root";
   EXPECT_EQ(panel->getRows().size(), ZbSarn::BatchMetadataUpdatePanel::getAttributes().size());

   // The user types a comment and presses the button: both assets take it, the panel closes
   // and a message says the update was made.
   const int at = commentRow(*panel);
   ASSERT_GE(at, 0);
   ASSERT_TRUE(panel->storeFieldText(L"graded", XY<int>(3, at)));
   ASSERT_NE(panel->getDoItButton(), nullptr);
   // Cleared right before the click, so the counts below belong to this press alone.
   Journal::clear();
   click(panel->getDoItButton());
   // Closing and telling may happen in later turns of the message loop, so both are awaited
   // together. From here on the old panel pointer is not to be used, because the panel has gone.
   EXPECT_TRUE(pumpUntil([] { return !findWidget("BatchMetadataUpdatePanelBase") && told(kUpdated) > 0; }))
      << "closed once written";
   EXPECT_EQ(comment(assets[0]), "graded");
   EXPECT_EQ(comment(assets[1]), "graded");
   EXPECT_EQ(told(kUpdated), 1) << "told once";
   EXPECT_EQ(told(kNotUpdated), 0);

   // With no row ticked nothing changes: the panel stays and says so.
   ASSERT_TRUE(action->press(selection));
   // A new panel, since the first one closed after its update; the pointer has to be looked up
   // again.
   panel = dynamic_cast<ZbSarn::BatchMetadataUpdatePanel*>(findWidget("BatchMetadataUpdatePanelBase"));
   ASSERT_NE(panel, nullptr);
   ASSERT_TRUE(panel->storeFieldText(L"other", XY<int>(3, commentRow(*panel))));
   ASSERT_TRUE(panel->storeFieldText(L"false", XY<int>(0, commentRow(*panel))));
   Journal::clear();
   click(panel->getDoItButton());
   EXPECT_TRUE(pumpUntil([] { return told(kNotUpdated) == 1; })) << "told that nothing was updated";
   // The same address as before the click, so this is the panel the user was working in, with its
   // entries, and not a second one.
   EXPECT_EQ(findWidget("BatchMetadataUpdatePanelBase"), panel) << "open for another try";
   EXPECT_EQ(told(kUpdated), 0);
   // This message makes the panel close. It goes by way of the message loop, hence the wait on the
   // next line.
   sendMsg(panel, panel, "poot");
   EXPECT_TRUE(pumpUntil([] { return !findWidget("BatchMetadataUpdatePanelBase"); }));

   // A payload without records, or with none, opens nothing.
   for (const Zb::Ptr<iObject>& payload :
        {Zb::Ptr<iObject>(), Zb::Ptr<iObject>(new WrappedData<std::vector<RemoteAsset>>({})),
         Zb::Ptr<iObject>(new WrappedData<int>(3))}) {
      // The command reports true even though it opens nothing, so its result does not tell a
      // caller whether there is a panel.
      EXPECT_TRUE(repository_->searcher().batchMetadataUpdate(GenericParam::ActionParam::CallbackData{payload}));
      EXPECT_EQ(findWidget("BatchMetadataUpdatePanelBase"), nullptr);
   }
}

// The server stopped answering (a request got no reply) before the button: nothing can be
// sent, so the panel does not say the metadata was updated but that the change is kept here,
// and each item stays marked changed for the next synchronisation, which sends it.
TEST_F(SarnBatchMetadataTest, AnUpdateWhileTheServerCannotBeReachedSaysTheChangeIsKeptHere)
{
   const std::vector<RemoteAsset> assets = clips(2);
   // Tasks left over from importing the clips have to finish while the server still answers;
   // otherwise they could use up the failures set below or be counted as later writes.
   ASSERT_TRUE(connection()->getTaskQueue()->waitForIdle(10000));
   // Twice: a client may send a request once more on a fresh connection.
   sarn_.failNext("GET database/dropped", replyOf(200, "", HTTPTestReply::eDropBeforeReply), 2);
   // The reply is of no interest. The request is there so that the client meets the dropped
   // connection and marks the server unreachable before the panel is used.
   connection()->getServer().get(L"api/v2/database/dropped");
   ASSERT_TRUE(connection()->getServer().isUnreachable());
   // Taken after the dropped request, so only what the update itself sends is counted.
   const std::size_t before = sarn_.requests().size();

   ZbSarn::BatchMetadataUpdatePanel* panel = openPanel(assets);
   ASSERT_NE(panel, nullptr);
   ASSERT_TRUE(panel->storeFieldText(L"graded", XY<int>(3, commentRow(*panel))));
   Journal::clear();
   click(panel->getDoItButton());
   EXPECT_TRUE(pumpUntil([] { return !findWidget("BatchMetadataUpdatePanelBase") && told(kKeptHere) > 0; }))
      << "closed, and told what came of it";
   EXPECT_EQ(told(kKeptHere), 1);
   EXPECT_EQ(told(kUpdated), 0) << "nothing reached the server";
   // The check for no writes means something only once the queue is idle; before that a task might
   // still be about to send.
   ASSERT_TRUE(connection()->getTaskQueue()->waitForIdle(10000));
   EXPECT_EQ(writesSince(before), std::vector<std::string>{});
   for (const RemoteAsset& asset : assets) {
      EXPECT_EQ(comment(asset), "graded") << "changed here";
      // A generation of 0 means that no change is waiting for this clip, so any other value shows
      // that the mark is held.
      EXPECT_NE(RepositorySyncer::getLocalChange(ZbSarn::RepositorySearch::makeCookieForSarnItem(asset)).generation, 0u)
         << "kept marked for the next synchronisation";
   }
}

// Where the project's record of changes still to be sent cannot be written (a folder stands
// in its place), the person is told so once, and the changes are still held marked for the
// synchronisation while the program runs.
TEST_F(SarnBatchMetadataTest, AnUpdateWhoseMarksCannotBeKeptTellsThePersonOnce)
{
   const std::vector<RemoteAsset> assets = clips(2);
   ASSERT_TRUE(connection()->getTaskQueue()->waitForIdle(10000));
   // The path has to match the one the program writes to, as the folder made below blocks the
   // record only if it stands in exactly this place.
   const std::string record = narrow(Zb::CurrentProject::getFolder()) + "RepositoryChanges.txt";
   std::error_code ignored;
   // There may be no record yet, so the outcome is ignored. The create_directory check that
   // follows catches the case where something was left in the way.
   std::filesystem::remove(record, ignored);
   ASSERT_TRUE(std::filesystem::create_directory(record));
   sarn_.failNext("GET database/dropped", replyOf(200, "", HTTPTestReply::eDropBeforeReply), 2);
   connection()->getServer().get(L"api/v2/database/dropped");
   ASSERT_TRUE(connection()->getServer().isUnreachable());

   ZbSarn::BatchMetadataUpdatePanel* panel = openPanel(assets);
   ASSERT_NE(panel, nullptr);
   ASSERT_TRUE(panel->storeFieldText(L"graded", XY<int>(3, commentRow(*panel))));
   Journal::clear();
   // Looks for two parts of the message instead of the whole, the reason and the file's name, so
   // the wording around them is free to differ. Both have to be in the same message to count.
   const auto toldUnkept = [] {
      int count = 0;
      for (const Journal::Entry& entry : Journal::entries())
         count += entry.call == "makeMessage" && !entry.args.empty() && entry.args.back().find("cannot be written") != std::string::npos &&
                  entry.args.back().find("RepositoryChanges.txt") != std::string::npos;
      return count;
   };
   click(panel->getDoItButton());
   EXPECT_TRUE(pumpUntil([&] { return !findWidget("BatchMetadataUpdatePanelBase") && told(kKeptHere) > 0; }));
   // Both items must have been dealt with before the count is taken, or a second message could
   // still arrive after the check for exactly one.
   ASSERT_TRUE(connection()->getTaskQueue()->waitForIdle(10000));
   EXPECT_EQ(toldUnkept(), 1) << "once for both items";
   for (const RemoteAsset& asset : assets)
      EXPECT_NE(RepositorySyncer::getLocalChange(ZbSarn::RepositorySearch::makeCookieForSarnItem(asset)).generation, 0u)
         << "held marked";
   // The program must not clear the way by removing or replacing a folder it did not make.
   EXPECT_TRUE(std::filesystem::is_directory(record)) << "what stands there is left as it is";
   // Takes the folder away again, so that it does not block the record for cases that run later.
   std::filesystem::remove(record, ignored);
}

// One click in a row's "New text" cell opens it for typing, as the other tables' cells open
// at a click: what is typed and Return store the text and tick the row, and Update writes it.
// The field's name is not edited.
TEST_F(SarnBatchMetadataTest, AClickInANewTextCellOpensItForTyping)
{
   const std::vector<RemoteAsset> assets = clips(1);
   ZbSarn::BatchMetadataUpdatePanel* panel = openPanel(assets);
   ASSERT_NE(panel, nullptr);
   TableWidget* table = panel->getTable();
   ASSERT_NE(table, nullptr);
   const int at = commentRow(*panel);
   ASSERT_GE(at, 0);
   // Clicks a cell with real mouse events instead of calling the table, so the route from event to
   // cell editor is tested too. Pending calls are run at the end because the editor may open or
   // close only then.
   const auto clickCell = [table](const XY<int>& cell) {
      const Zb::Rectangle<int> area = table->getCellArea(cell, true);
      // Turns the cell's area into a point inside the table: y is shifted by the table's height
      // less its heading, and 2 is added both ways to land just inside the cell's corner and not
      // on its edge.
      const XY<int> local(area.x0 + 2, area.y0 + table->height() - TableWidget::kHeadingHeight + 2);
      for (uint32_t type : {uint32_t(eMouseLeftPress), uint32_t(eMouseLeftRelease)}) {
         Event event(type);
         event.canvas_ = table->canvas();
         // Events carry positions on the root, so the table's own position is added to the local
         // point.
         event.mouse_.root = XY<int>(table->getX() + local.x, table->getY() + local.y);
         Glob::dispatch(event);
      }
      Glib::runPendingCalls();
   };

   table->setTopRow(unsigned(at)); // scrolled to the comment's row
   clickCell(XY<int>(3, at));
   ASSERT_NE(table->getOpenCellEditor(), nullptr) << "one click opens the cell";
   // The keys go to whatever has the keyboard focus, so this also shows that the opened cell took
   // it.
   for (const wchar_t key : std::wstring(L"graded"))
      pressKey(uint32_t(key));
   pressKey(13);
   EXPECT_EQ(table->getOpenCellEditor(), nullptr) << "Return closes it";
   EXPECT_EQ(narrow(panel->getFieldText(XY<int>(3, at))), "graded") << "what was typed is the row's text";
   EXPECT_EQ(narrow(panel->getFieldText(XY<int>(0, at))), "true") << "and the row is ticked";

   // Uses the same row as before, so the only difference from the click that opened an editor is
   // the column.
   clickCell(XY<int>(1, at));
   EXPECT_EQ(table->getOpenCellEditor(), nullptr) << "the field's name is not edited";

   Journal::clear();
   click(panel->getDoItButton());
   EXPECT_TRUE(pumpUntil([] { return !findWidget("BatchMetadataUpdatePanelBase"); }));
   EXPECT_EQ(comment(assets[0]), "graded");
   EXPECT_EQ(told(kUpdated), 1);
}

TEST_F(SarnBatchMetadataTest, TheBrowsersEntryForTheChosenAssetsOpensThePanelForThem)
{
   const std::vector<RemoteAsset> assets = clips(2);
   // With no assets the list is empty, not filled with a disabled entry, so a menu built from it
   // gains no line.
   EXPECT_TRUE(RemoteProjectSpaceMenuItems::getMenuItemsForAssets(*repository_, {}).empty()) << "nothing chosen, no entry";
   const std::vector<MenuItem> entries = RemoteProjectSpaceMenuItems::getMenuItemsForAssets(*repository_, assets);
   ASSERT_EQ(entries.size(), 1u);
   EXPECT_EQ(narrow(entries[0].getText().getString()), "Change metadata...");
   EXPECT_TRUE(entries[0].isEnabled());
   // Asking for the entries must not open anything by itself; only running the callback does.
   EXPECT_EQ(findWidget("BatchMetadataUpdatePanelBase"), nullptr);

   entries[0].getCallback().run();
   auto* panel = dynamic_cast<ZbSarn::BatchMetadataUpdatePanel*>(findWidget("BatchMetadataUpdatePanelBase"));
   ASSERT_NE(panel, nullptr) << "choosing the entry opens the panel";
   const int at = commentRow(*panel);
   ASSERT_GE(at, 0);
   ASSERT_TRUE(panel->storeFieldText(L"from the menu", XY<int>(3, at)));
   click(panel->getDoItButton());
   EXPECT_TRUE(pumpUntil([] { return !findWidget("BatchMetadataUpdatePanelBase"); }));
   EXPECT_EQ(comment(assets[0]), "from the menu") << "the panel works on the chosen assets";
   EXPECT_EQ(comment(assets[1]), "from the menu");
}

// The search card (F3) lists what the server's search finds; the user chooses two of the
// lines and right-clicks one: the menu's one entry opens the panel for those two assets.
TEST_F(SarnBatchMetadataTest, TheSearchCardsMenuOpensThePanelForTheChosenLines)
{
   // The clips are in the project under ids 1 to 3, and the search hits below use the same ids, so
   // a chosen line leads to a clip whose comment can be read back.
   const std::vector<RemoteAsset> imported = clips(3);
   std::vector<std::string> hits;
   for (int id = 1; id <= 3; ++id) {
      // The same text serves as the server's record and as the hit's data, so both describe the
      // clip alike.
      const std::string record = clipJSON(id, id);
      sarn_.addRecord("clips", id, record);
      hits.push_back("{\"clip_id\":" + std::to_string(id) + ",\"data\":" + record + "}");
   }
   sarn_.setSearchHitsForGroup("SEARCH_CLIPS", hits);

   SearchPanel::show();
   // Each call of show() is recorded, whether or not it opens a card: one here, a second just
   // below, and the third at the end of the case.
   ASSERT_EQ(journal("SearchPanel::show").size(), 1u);
   auto* card = dynamic_cast<SearchPanel*>(findWidget("SearchPanel"));
   ASSERT_NE(card, nullptr) << "the card over the signed-in repository";
   SearchPanel::show();
   EXPECT_EQ(Glob::findAll("SearchPanel").size(), 1u) << "shown again, the same card";
   ScrollList* list = card->getList();
   ASSERT_EQ(list->getNumItems(), 3u);
   for (unsigned line = 0; line < 3; ++line)
      EXPECT_EQ(narrow(list->getItems()[line]), "Clip " + std::to_string(line + 1));

   const auto rightClick = [&](unsigned line) {
      Event right(eMouseRightPress);
      const int y = list->height() - int(line) * list->getRowHeight() - list->getRowHeight() / 2;
      right.mouse_.root = XY<int>(list->getX() + list->width() / 2, list->getY() + y);
      Glob::dispatch(right);
      return dynamic_cast<Menu*>(Glob::findFirst("SearchPanelMenu"));
   };
   list->click(2, false);
   list->click(0, true);
   Menu* menu = rightClick(2);
   ASSERT_NE(menu, nullptr) << "a right click on a chosen line";
   EXPECT_EQ(list->getSelectedItems(), (std::vector<unsigned>{0, 2})) << "keeps the choice";
   ASSERT_EQ(menu->getMenuData().size(), 1u);
   menu->setHighlight(0);
   menu->chooseHighlighted();
   // Choosing an entry only queues its work; the panel is there once the pending calls have run.
   Glib::runPendingCalls();
   auto* panel = dynamic_cast<ZbSarn::BatchMetadataUpdatePanel*>(findWidget("BatchMetadataUpdatePanelBase"));
   ASSERT_NE(panel, nullptr) << "the entry opens the panel";
   EXPECT_EQ(Glob::findFirst("SearchPanelMenu"), nullptr) << "the menu goes";
   const int at = commentRow(*panel);
   ASSERT_GE(at, 0);
   ASSERT_TRUE(panel->storeFieldText(L"chosen", XY<int>(3, at)));
   click(panel->getDoItButton());
   EXPECT_TRUE(pumpUntil([] { return !findWidget("BatchMetadataUpdatePanelBase"); }));
   EXPECT_EQ(comment(imported[0]), "chosen") << "the panel works on the chosen lines' assets";
   // The middle clip keeps its comment from clips(3), which rules out a panel that took all the
   // hits or the range between the chosen lines.
   EXPECT_EQ(comment(imported[1]), "c2") << "a line not chosen";
   EXPECT_EQ(comment(imported[2]), "chosen");

   // A right click on a line not chosen chooses it alone; below the lines nothing is chosen
   // and no menu opens.
   menu = rightClick(1);
   ASSERT_NE(menu, nullptr);
   EXPECT_EQ(list->getSelectedItems(), (std::vector<unsigned>{1}));
   // The menu is closed without a choice. Deletion is only requested here and takes place when the
   // pending calls run, so the next search for a menu cannot find this one.
   requestDeletion(menu);
   Glib::runPendingCalls();
   list->click(-1, false);
   EXPECT_EQ(rightClick(5), nullptr) << "below the lines, with none chosen";
   requestDeletion(card);
   Glib::runPendingCalls();

   // Without a remote project space the card is only recorded.
   current = nullptr;
   // The earlier card was deleted above, so finding none afterwards shows that this call did not
   // create one.
   SearchPanel::show();
   EXPECT_EQ(journal("SearchPanel::show").size(), 3u);
   EXPECT_EQ(findWidget("SearchPanel"), nullptr);
}

// A clip the server keeps without its metadata block has no name of its own, here or on the
// server: the search card names it by its kind, never by its id.
TEST_F(SarnBatchMetadataTest, TheSearchCardNamesAClipWithoutMetadataByItsKind)
{
   // The record holds ids and a uuid and no metadata at all, so there is no text from which a name
   // could be taken.
   const std::string bare = R"({"clip_id":108,"asset":{"asset_id":208,"uuid":")" + uuid(108) + R"("}})";
   sarn_.addRecord("clips", 108, bare);
   sarn_.setSearchHitsForGroup("SEARCH_CLIPS", {"{\"clip_id\":108,\"data\":" + bare + "}"});
   // The second round imports the same clip first, because the card might then name it from the
   // local clip and not from the hit. Both ways must give the same name.
   for (const bool imported : {false, true}) {
      SCOPED_TRACE(imported ? "with its clip in the project" : "not in the project");
      if (imported) {
         ASSERT_EQ(repository_->import({asset(iMediaFileRepository::eClip, Zb::Ptr<ZbSarn::Clip>(new ZbSarn::Clip(json(bare))))},
                                       LoggerHandle())
                      .code_,
                   1);
      }
      SearchPanel::show();
      auto* card = dynamic_cast<SearchPanel*>(findWidget("SearchPanel"));
      ASSERT_NE(card, nullptr);
      ASSERT_EQ(card->getList()->getNumItems(), 1u);
      EXPECT_EQ(narrow(card->getList()->getItems()[0]), "Clip");
      // The card has to go before the next round, since show() keeps a card that is already open
      // and the list would not be built anew.
      requestDeletion(card);
      Glib::runPendingCalls();
   }
}

TEST_F(SarnBatchMetadataTest, EachRowIsNamedByItsFieldAndThePanelByItsCommand)
{
   std::unique_ptr<ZbSarn::BatchMetadataUpdatePanel> panel(
      new ZbSarn::BatchMetadataUpdatePanel(ZbSarn::BatchMetadataUpdatePanel::InitArgs({})));
   EXPECT_EQ(narrow(panel->getTitle()), "Change metadata");
   // Names are read through column 1, as the table shows them, so both their wording and their
   // order are checked. A display attribute that becomes writable, or stops being so, changes this
   // list.
   std::vector<std::string> names;
   for (int row = 0; row < int(panel->getRows().size()); ++row)
      names.push_back(narrow(panel->getFieldText(XY<int>(1, row))));
   EXPECT_EQ(names, (std::vector<std::string>{"Name", "Label", "Start time", "End time", "Duration", "Tape", "Created",
                                              "Modified", "Scene", "Take", "Comment", "Proxy", "Project", "Notes"}))
      << "the writable display fields, in the repository's order";
}

// Escape closes what is in front: the batch metadata panel over the card, then the card.
TEST_F(SarnBatchMetadataTest, EscapeClosesThePanelThenTheSearchCard)
{
   const std::vector<RemoteAsset> assets = clips(1);
   SearchPanel::show();
   auto* card = dynamic_cast<SearchPanel*>(findWidget("SearchPanel"));
   ASSERT_NE(card, nullptr);
   // Without the focus on the list, the Escape sent later would not be sure to reach the card.
   EXPECT_TRUE(card->getList()->hasKbdFocus()) << "the card's list takes the keys";
   const std::vector<MenuItem> entries = RemoteProjectSpaceMenuItems::getMenuItemsForAssets(*repository_, assets);
   ASSERT_EQ(entries.size(), 1u);
   entries[0].getCallback().run();
   ASSERT_NE(findWidget("BatchMetadataUpdatePanelBase"), nullptr);
   // 27 is Escape. The key is sent to no window in particular, so which one closes depends on the
   // program's own order of focus.
   pressKey(27);
   EXPECT_TRUE(pumpUntil([] { return !findWidget("BatchMetadataUpdatePanelBase"); })) << "the panel in front goes first";
   EXPECT_NE(findWidget("SearchPanel"), nullptr);
   // The same key again, after the panel has really gone; sent any earlier it could still go to
   // the panel.
   pressKey(27);
   EXPECT_TRUE(pumpUntil([] { return !findWidget("SearchPanel"); })) << "then the card";
}

// The index counts from zero and the text from one, so index 2 gives 3, and every $N$ in the text
// is replaced. Text without the mark, the empty text included, comes back as it was.
TEST(BatchMetadataExpandTest, NumbersEachItemFromOne)
{
   EXPECT_EQ(narrow(BatchMetadataUpdatePanelBase::expand(L"Reel $N$ of $N$", 2)), "Reel 3 of 3");
   EXPECT_EQ(narrow(BatchMetadataUpdatePanelBase::expand(L"plain", 0)), "plain");
   EXPECT_EQ(narrow(BatchMetadataUpdatePanelBase::expand(L"", 4)), "");
}

} // namespace
} // namespace ZbTest
