/*
 * Drives a project's inbox from end to end: JSON message files are put into the project's message
 * folder, FileMsgManager takes them in a pass, and the entries of FileMessageDisplayer show the
 * outcome. A pass is started by processMessages(), by a time tick given to handleEvent(), or by
 * entering the project. The tests judge it by the entries shown, the files left in the folder and
 * the calls counted in the Journal since it was last cleared. A project must have been entered
 * first, because the folder belongs to it. The last test checks the parser alone and needs no
 * project.
 */
#include "outside/editing/BinData.h"
#include "outside/editing/BinManager.h"
#include "outside/editing/CookieJar.h"
#include "outside/editing/Document.h"
#include "outside/editing/DocumentManager.h"
#include "outside/editing/Edit.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/EditingEngine.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/editorpanels/FileMessage.h"
#include "OS/PathFunctions.h"
#include "OS/iFont.h"
#include "outside/editorpanels/TilesView.h"
#include "outside/toolkit/ControlLook.h"
#include "outside/toolkit/Event.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/ImageButton.h"
#include "outside/toolkit/VerticalScrollingBase.h"
#include "outside/utility/AppPaths.h"
#include "outside/utility/Journal.h"
#include "panels/FileMsgManager.h"
#include "panels/netmsg.h"
#include "support/FilePermissionsBind.h"
#include "support/Files.h"
#include "support/GlobalSetting.h"
#include "support/TestProject.h"
#include "support/Text.h"
#include "support/ToolkitFixture.h"
#include "support/Widgets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace fs = std::filesystem;
using ZbTest::narrow;

namespace {

// The manager of the process over a project of the test's own, entered outside network mode.
class Inbox : public ZbTest::ToolkitFixture
{
protected:
   // Network mode is set before the project is opened because entering a project acts on it.
   // start() can be repeated for each test: a manager that already runs is kept.
   void SetUp() override
   {
      ToolkitFixture::SetUp();
      FileMsgManager::start();
      ProjectSpacesManager::setNetworkMode(false);
      const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
      project_ = ZbTest::openTestProject("inbox", name);
      ASSERT_FALSE(project_.isNull());
      // Entering a project posts work to this thread, so the posted calls get their turn before
      // the manager is asked for its folder.
      Glib::runPendingCalls();
      // Kept as a string of the test's own, because getFolder() is empty in the lobby while some
      // tests still write to the folder from there.
      folder_ = narrow(FileMsgManager::instance()->getFolder());
      ASSERT_FALSE(folder_.empty());
   }
   // Network mode is process-wide, so it is put back for the next test. Going to the lobby makes
   // the next SetUp() a real entry into a project, and the last call lets the manager act on the
   // change.
   void TearDown() override
   {
      ToolkitFixture::TearDown();
      ProjectSpacesManager::setNetworkMode(false);
      EditManager::setCurrentProject(EditManager::lobbyCookie(), 0);
      Glib::runPendingCalls();
   }

   // Only puts the file in place and returns its path; nothing is read until a pass runs. The
   // extension comes from FileMessage, so that the manager's file pattern matches the name.
   std::string message(const std::string& name, const std::string& json)
   {
      return ZbTest::writeFile(folder_ + "/" + name + "." + narrow(FileMessage::fileExtension_), json);
   }
   // There may be no displayer before a message has been shown, and this counts as no entries. The
   // pointers stay the displayer's, so take them anew after each pass.
   static std::vector<MessageUIBase*> entries()
   {
      return FileMessageDisplayer::theDisplayer_ ? FileMessageDisplayer::theDisplayer_->getEntries()
                                                 : std::vector<MessageUIBase*>();
   }
   // Makes a real edit in the current project and returns its cookie for use in a message's items.
   // The check is an EXPECT because gtest's ASSERT macros need a function that returns void.
   static Cookie clip(const wchar_t* name, bool hidden = false)
   {
      EditModifier made = createEmptyEdit(Cookie(), name, 1, 2, 10, Zb::eFrameRateNone);
      EXPECT_TRUE(made);
      if (hidden)
         made->setHidden(true);
      return made->getCookie();
   }

   // The cookie lets a test enter the same project again after a visit to the lobby. The folder
   // has no slash at its end, so callers add one.
   Cookie project_;
   std::string folder_;
};

} // namespace

TEST_F(Inbox, TheMessageFolderIsThatOfTheCurrentProject)
{
   // The base directory is joined to the project's cookie without a separator, so it must end with
   // one itself; only "/Messages" brings its own.
   EXPECT_EQ(folder_, narrow(getProjectsBaseDirectory()) + narrow(project_.asWString()) + "/Messages");
   EXPECT_EQ(narrow(FileMsgManager::instance()->getPattern()), folder_ + "/*.zbmsg");
   EditManager::setCurrentProject(EditManager::lobbyCookie(), 0);
   Glib::runPendingCalls();
   EXPECT_TRUE(FileMsgManager::instance()->getFolder().empty()) << "idle in the lobby";
}

TEST_F(Inbox, MessagesShowByKindAndItems)
{
   // Six messages go in and two come out as entries, 3-bin and 5-assets. The others fall out by
   // their kind, for want of items, because their one item is hidden, or because they do not
   // parse.
   const Cookie edit = clip(L"shot");
   const Cookie hidden = clip(L"hidden", true);
   const std::string e = narrow(edit.asWString()), h = narrow(hidden.asWString());
   message("1-other-kind", R"({"kind": 3, "text": "not shown", "items": [")" + e + R"("]})");
   message("2-no-items", R"({"kind": 2, "text": "nothing named"})");
   // Inside the raw string the \n is two characters, a JSON escape that becomes a line break only
   // when the message is parsed. That is why this entry has two lines below.
   message("3-bin", R"({"kind": 2, "text": "bin\nand edits", "items": [")" + e + R"(", "B0000007", ")" + h + R"("]})");
   message("4-hidden", R"({"kind": 2, "text": "hidden only", "items": [")" + h + R"("]})");
   message("5-assets", R"({"kind": 2, "text": "<b>plain</b>", "items": [")" + e + R"(", "D0000003"]})");
   message("6-invalid", "{\"kind\": \"two\"}");
   // Cleared after the edits are made, so that the count below holds only what the pass itself
   // does.
   Journal::clear();
   FileMsgManager::instance()->processMessages();

   EXPECT_TRUE(fs::is_empty(folder_)) << "every file is read and deleted, the invalid one too";
   // The files come in the file system's order.
   std::vector<MessageUIBase*> shown = entries();
   ASSERT_EQ(shown.size(), 2u);
   // Puts the group entry first whatever the reading order was. If neither entry is a group, the
   // assertion that follows stops the test before any index is relied on.
   if (dynamic_cast<GroupMessageUI*>(shown[0]) == nullptr)
      std::swap(shown[0], shown[1]);
   ASSERT_NE(dynamic_cast<GroupMessageUI*>(shown[0]), nullptr);
   EXPECT_EQ(shown[0]->getItems(), CookieVec{Cookie(LightweightString<char>("B0000007"))}) << "the group item only";
   EXPECT_EQ(shown[0]->getLines().size(), 2u);
   ASSERT_NE(dynamic_cast<AssetsMessageUI*>(shown[1]), nullptr);
   EXPECT_EQ(narrow(shown[1]->getLines()[0]), "<b>plain</b>") << "shown as plain text";
   EXPECT_EQ(shown[1]->getItems().size(), 2u);
   // The four are the two edits of 3-bin, the one of 4-hidden and the one of 5-assets. The hidden
   // edit counts although 4-hidden is not shown, and the edit in 1-other-kind does not count
   // because its kind is 3.
   EXPECT_EQ(Journal::count("EditManager::updateProjdbRec"), 4u) << "the edits of kind-2 messages";

   // Sends the entry the message named like its button, without pressing the button; the next test
   // goes through the button itself.
   shown[1]->handleMessageEvent("gall", nullptr);
   EXPECT_EQ(Journal::count("revealLogsInBinView"), 1u);
}

// The bin views open now, newest last.
std::vector<TilesView*> binViews()
{
   std::vector<TilesView*> found;
   // Passing null starts the walk and passing a widget gives the one after it. The views are
   // collected first and deleted by the caller later, so the walk never steps from a deleted
   // widget.
   for (Glob* g = walk_all_globs(nullptr); g; g = walk_all_globs(g))
      if (auto* view = dynamic_cast<TilesView*>(g))
         found.push_back(view);
   return found;
}

// Each entry's button reveals what its message names: a bin lists its items, edits (with what
// comes with them) are listed, documents or image documents alone open the bin of their
// project filter; a bin that is not there, or a document kind without a filter, opens nothing.
TEST_F(Inbox, RevealShowsTheNamedItemsInABinView)
{
   // The bin will hold only the second edit, so a view opened for the bin can be told from one
   // that lists the edits named by a message.
   const Cookie shot = clip(L"shot"), other = clip(L"other");
   const Cookie bin = CookieJar::makeCookie(Cookie::eBin);
   Zb::Ptr<BinData> data(new BinData(bin));
   data->addItem(other, 0.0);
   BinManager::instance()->addBin(data);
   // Registers each document with DocumentManager, so that its cookie leads to a real document of
   // the given kind when the message is revealed.
   const auto document = [](Cookie::eKind kind, const wchar_t* name) {
      Zb::Ptr<Document> made(new Document(CookieJar::makeCookie(kind)));
      made->setName(name);
      DocumentManager::addDocument(made);
      return made->getCookie();
   };
   const Cookie script = document(Cookie::eDocument, L"script");
   const Cookie still = document(Cookie::eImageDocument, L"still");
   const auto text = [](const Cookie& c) { return narrow(c.asWString()); };
   // The items are ready-quoted JSON that goes between the brackets of the list. In the last case
   // the view lists the image document alone, although the message names the other document too.
   const struct
   {
      const char* name;
      std::string items;
      std::vector<Cookie> listed; // by the bin view that opens; none: no view
   } cases[] = {
      {"a bin", "\"" + text(bin) + "\"", {other}},
      {"a bin that is not there", "\"G7654321\"", {}},
      {"edits and a document", "\"" + text(shot) + "\", \"" + text(script) + "\"", {shot, script}},
      {"documents only", "\"" + text(script) + "\"", {script}},
      {"an image and a document", "\"" + text(script) + "\", \"" + text(still) + "\"", {still}},
   };
   // One file name serves all the cases because each pass deletes the file it read. The entries
   // pile up in the displayer, so the newest one is taken from the back.
   for (const auto& c : cases) {
      message("reveal", R"({"kind": 2, "text": "look", "items": [)" + c.items + "]}");
      FileMsgManager::instance()->processMessages();
      ASSERT_FALSE(entries().empty()) << c.name;
      MessageUIBase* entry = entries().back();
      auto* gall = dynamic_cast<ImageButton*>(entry->find("gall"));
      ASSERT_NE(gall, nullptr) << c.name << ": an icon button";
      EXPECT_EQ(narrow(stripPath(gall->getIconPath())), "GallImagesView.png");
      // Counted just before the button is pressed, so that the comparison after it measures this
      // press alone.
      const size_t before = binViews().size();
      gall->activate();
      const std::vector<TilesView*> views = binViews();
      if (c.listed.empty()) {
         EXPECT_EQ(views.size(), before) << c.name;
         continue;
      }
      ASSERT_EQ(views.size(), before + 1) << c.name;
      TilesView* view = views.back();
      EXPECT_EQ(view->getShownItems(), c.listed) << c.name;
      EXPECT_EQ(view->getTiles().size(), c.listed.size()) << c.name << ": a tile each";
      EXPECT_GT(view->width(), 0) << c.name;
      // Closes the view again, so that the next case starts without it.
      delete view;
   }
}

// An entry shows its title above the text, every line of its text, and its button at the top
// right; the entries fill the list's width.
TEST_F(Inbox, AnEntryHoldsItsWholeTextUnderItsTitle)
{
   // Forty times five characters make 200, long enough to wrap at the entry's width; the assertion
   // on the wrapped count makes sure of it.
   std::string longLine;
   for (int i = 0; i < 40; ++i)
      longLine += "word ";
   message("long", R"({"kind": 2, "text": "first\nsecond\n)" + longLine + R"(", "items": ["D0000001"]})");
   FileMsgManager::instance()->processMessages();
   ASSERT_EQ(entries().size(), 1u);
   MessageUIBase* entry = entries()[0];
   EXPECT_EQ(entry->width(), FileMessageDisplayer::theDisplayer_->getList()->getMaxWidgetWidth());
   EXPECT_GT(entry->titleStripHeight(), 0) << "the title shows";
   Glob* text = entry->find("MessageText");
   ASSERT_NE(text, nullptr);
   const Zb::Ptr<iFont> font = Glib::getDefaultFont(0);
   // Wraps the line again with the default font and the widget's real width, to learn how many
   // rows it needs. If it took 3 rows, the text would need 2 + 3 = 5 line heights, the 2 being
   // "first" and "second".
   const size_t wrapped = ControlLook::wrapSpans(ZbTest::wide(longLine), font, text->width()).size();
   ASSERT_GT(wrapped, 1u) << "the long line wraps";
   EXPECT_GE(text->height(), int(2 + wrapped) * ControlLook::lineHeight(font)) << "no line is cut off";
   // Positions count upwards from the bottom edge: the text's top edge plus the title strip gives
   // the entry's full height, and the button touches the top when its position plus its height
   // does the same.
   EXPECT_EQ(text->ypos() + text->height() + entry->titleStripHeight(), entry->height()) << "the title above the text";
   Glob* gall = entry->find("gall");
   ASSERT_NE(gall, nullptr);
   EXPECT_EQ(gall->xpos() + gall->width(), entry->width());
   EXPECT_EQ(gall->ypos() + gall->height(), entry->height());
   EXPECT_EQ(gall->width(), gall->height());
}

TEST_F(Inbox, OnlyEditsOfTheCurrentProjectAreTouched)
{
   // The cookie has the form of an edit's, but no such edit was made in this project. So the
   // project's records must stay as they are, while the message itself still gets its entry.
   message("foreign", R"({"kind": 2, "text": "elsewhere", "items": ["E7777777"]})");
   Journal::clear();
   FileMsgManager::instance()->processMessages();
   EXPECT_EQ(Journal::count("EditManager::updateProjdbRec"), 0u);
   EXPECT_EQ(entries().size(), 1u) << "the message is still shown";
}

TEST_F(Inbox, AFileThatCannotBeDeletedWaitsForTheNextPass)
{
   const std::string stuck = message("stuck", R"({"kind": 2, "text": "later", "items": ["D0000001"]})");
   {
      // The superuser too, as CI runs: the folder's bits bind this thread.
      const ZbTest::FilePermissionsBind bind;
      // Deleting a file needs write permission on its folder and not on the file, so the bits are
      // taken from the folder. The file stays readable, and only its deletion fails.
      fs::permissions(folder_, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                      fs::perm_options::remove);
      ASSERT_FALSE(std::ofstream(folder_ + "/probe").is_open()) << "a read-only folder must bind this test";
      FileMsgManager::instance()->processMessages();
      EXPECT_TRUE(entries().empty()) << "not shown while its file stays";
      EXPECT_TRUE(fs::exists(stuck));
      FileMsgManager::instance()->processMessages();
      EXPECT_TRUE(entries().empty()) << "nor at the next pass while it still cannot go";
   }
   // The owner's bit is enough for the deletion to work again, so the file that has waited through
   // two passes goes in the third.
   fs::permissions(folder_, fs::perms::owner_write, fs::perm_options::add);
   FileMsgManager::instance()->processMessages();
   EXPECT_EQ(entries().size(), 1u) << "shown once its file goes";
   EXPECT_FALSE(fs::exists(stuck));
   FileMsgManager::instance()->processMessages();
   EXPECT_EQ(entries().size(), 1u) << "and only once";
}

// Outside network mode, entering a project reads its folder once, by itself.
TEST_F(Inbox, EnteringAProjectOutsideNetworkModeReadsItsMessagesOnce)
{
   // The fixture has already entered the project, so the test leaves it first and writes the
   // message from the lobby. Only the entry that follows can then be what reads it.
   EditManager::setCurrentProject(EditManager::lobbyCookie(), 0);
   Glib::runPendingCalls();
   fs::create_directories(folder_);
   message("waiting", R"({"kind": 2, "text": "while you were away", "items": ["D0000001"]})");
   ASSERT_EQ(EditManager::setCurrentProject(project_, 0), 0);
   // The reading comes from a call posted on entering, so it happens here, without
   // processMessages() or a tick.
   Glib::runPendingCalls();
   ASSERT_EQ(entries().size(), 1u) << "read on entering, with no timer";
   EXPECT_EQ(narrow(entries()[0]->getLines().at(0)), "while you were away");
   EXPECT_TRUE(fs::is_empty(folder_));
   EXPECT_FALSE(FileMsgManager::instance()->isPolling());
}

TEST_F(Inbox, InNetworkModeTheFolderIsPolledEveryTwoSeconds)
{
   // Set before the project is left and entered again, because the fixture entered it with network
   // mode off.
   ProjectSpacesManager::setNetworkMode(true);
   EditManager::setCurrentProject(EditManager::lobbyCookie(), 0);
   ASSERT_EQ(EditManager::setCurrentProject(project_, 0), 0);
   Glib::runPendingCalls();
   // Written after the posted calls have run, so a look made on entering cannot have taken it and
   // only the ticks can.
   message("polled", R"({"kind": 2, "text": "hello", "items": ["D0000001"]})");
   // Gives the manager a time in milliseconds by hand, so the test checks the interval without
   // waiting for it.
   auto tick = [](uint32_t time) {
      Event event(eTimeTick);
      event.time_ = time;
      FileMsgManager::instance()->handleEvent(event);
   };
   // The first tick starts the clock at 100000. At 101000 only 1000 ms have gone by and nothing is
   // read; at 102500 it is 2500 ms, past the two seconds.
   tick(100000);
   tick(101000);
   EXPECT_TRUE(entries().empty()) << "not within 2 s of the first look";
   tick(102500);
   EXPECT_EQ(entries().size(), 1u);
}

// A pass reads at most "InboxMessagesPerPass" files; the passes after it take the rest, one
// bound at a time, outside network mode too, and every message is shown once.
TEST_F(Inbox, APassReadsAtMostItsBoundAndLaterPassesTakeTheRest)
{
   const ZbTest::ScopedGlobalSetting bound("InboxMessagesPerPass", "3");
   EXPECT_EQ(FileMsgManager::messagesPerPass(), 3u);
   FileMsgManager* manager = FileMsgManager::instance();
   // Each tick after this one is a pass: the first tick the manager sees only starts its clock.
   uint32_t time = 500000;
   // Moves the time on by one millisecond more than the interval after each event, so that the
   // next call is always due.
   const auto tick = [&] {
      Event event(eTimeTick);
      event.time_ = time;
      manager->handleEvent(event);
      time += FileMsgManager::kPollMs + 1;
   };
   tick();
   std::set<std::string> sent;
   // With eight files and a bound of three, the passes take 3, 3 and 2, which leaves 5, 2 and then
   // 0 files.
   for (int i = 0; i < 8; ++i) {
      const std::string text = "message " + std::to_string(i);
      message("m" + std::to_string(i), R"({"kind": 2, "text": ")" + text + R"(", "items": ["D0000001"]})");
      sent.insert(text);
   }
   const auto left = [this] { return size_t(std::distance(fs::directory_iterator(folder_), fs::directory_iterator())); };

   manager->processMessages();
   EXPECT_EQ(entries().size(), 3u);
   EXPECT_EQ(left(), 5u);
   EXPECT_TRUE(manager->isPolling()) << "files wait: later passes come by the timer";

   tick();
   EXPECT_EQ(entries().size(), 6u);
   EXPECT_EQ(left(), 2u);
   tick();
   EXPECT_EQ(entries().size(), 8u);
   EXPECT_EQ(left(), 0u);
   EXPECT_FALSE(manager->isPolling()) << "outside network mode the timer stops once the folder is taken";

   // A set hides repeats, so this comparison shows that nothing was lost; together with the count
   // of eight entries above it also shows that nothing came twice.
   std::set<std::string> shown;
   for (MessageUIBase* entry : entries())
      shown.insert(narrow(entry->getLines().at(0)));
   EXPECT_EQ(shown, sent) << "nothing lost, nothing twice";

   // Zero, a negative number and a word cannot serve as a bound, so the default is used. Each
   // value covers the outer "3" for one turn of the loop.
   for (const char* unusable : {"0", "-1", "many"}) {
      const ZbTest::ScopedGlobalSetting odd("InboxMessagesPerPass", unusable);
      EXPECT_EQ(FileMsgManager::messagesPerPass(), FileMsgManager::kDefaultMessagesPerPass) << unusable;
   }
}

TEST(FileMessage, TheReaderTakesOnlyWellFormedMessages)
{
   // A message without items is valid and has none, but items of the wrong type make the whole
   // message invalid, not just the list. An invalid message reports kind 0 and no items. The last
   // row is one byte over the size limit.
   const struct
   {
      std::string bytes;
      bool valid;
      int kind;
      size_t items;
   } rows[] = {
      {R"({"kind": 2, "text": "t", "items": ["E0000001", "B0000002"]})", true, 2, 2},
      {R"({"kind": 5})", true, 5, 0},
      {R"({"kind": 2, "items": "E1"})", false, 0, 0},
      {R"({"kind": 2, "items": [1]})", false, 0, 0},
      {R"([2])", false, 0, 0},
      {"not json", false, 0, 0},
      {std::string(FileMessage::kMaxBytes + 1, ' '), false, 0, 0},
   };
   for (const auto& row : rows) {
      const FileMessage message = FileMessage::fromBytes("m", row.bytes.data(), row.bytes.size());
      // The text is cut to 40 characters because the last row would otherwise fill the output when
      // it fails.
      EXPECT_EQ(message.isValid(), row.valid) << row.bytes.substr(0, 40);
      EXPECT_EQ(message.getKind(), row.kind);
      EXPECT_EQ(message.getItems().size(), row.items);
   }
}
