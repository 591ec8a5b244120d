#include "outside/editing/Edit.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/EditingEngine.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/editorpanels/FileMessage.h"
#include "outside/toolkit/Event.h"
#include "outside/toolkit/Glib.h"
#include "outside/utility/AppPaths.h"
#include "outside/utility/Journal.h"
#include "panels/FileMsgManager.h"
#include "panels/netmsg.h"
#include "support/Files.h"
#include "support/GlobalSetting.h"
#include "support/TestProject.h"
#include "support/Text.h"
#include "support/ToolkitFixture.h"
#include "support/Widgets.h"

#include <gtest/gtest.h>

#include <filesystem>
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
   void SetUp() override
   {
      ToolkitFixture::SetUp();
      FileMsgManager::start();
      ProjectSpacesManager::setNetworkMode(false);
      const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
      project_ = ZbTest::openTestProject("inbox", name);
      ASSERT_FALSE(project_.isNull());
      Glib::runPendingCalls();
      folder_ = narrow(FileMsgManager::instance()->getFolder());
      ASSERT_FALSE(folder_.empty());
   }
   void TearDown() override
   {
      ToolkitFixture::TearDown();
      ProjectSpacesManager::setNetworkMode(false);
      EditManager::setCurrentProject(EditManager::lobbyCookie(), 0);
      Glib::runPendingCalls();
   }

   std::string message(const std::string& name, const std::string& json)
   {
      return ZbTest::writeFile(folder_ + "/" + name + "." + narrow(FileMessage::fileExtension_), json);
   }
   static std::vector<MessageUIBase*> entries()
   {
      return FileMessageDisplayer::theDisplayer_ ? FileMessageDisplayer::theDisplayer_->getEntries()
                                                 : std::vector<MessageUIBase*>();
   }
   static Cookie clip(const wchar_t* name, bool hidden = false)
   {
      EditModifier made = createEmptyEdit(Cookie(), name, 1, 2, 10, Zb::eFrameRateNone);
      EXPECT_TRUE(made);
      if (hidden)
         made->setHidden(true);
      return made->getCookie();
   }

   Cookie project_;
   std::string folder_;
};

} // namespace

TEST_F(Inbox, TheMessageFolderIsThatOfTheCurrentProject)
{
   EXPECT_EQ(folder_, narrow(getProjectsBaseDirectory()) + narrow(project_.asWString()) + "/Messages");
   EXPECT_EQ(narrow(FileMsgManager::instance()->getPattern()), folder_ + "/*.zbmsg");
   EditManager::setCurrentProject(EditManager::lobbyCookie(), 0);
   Glib::runPendingCalls();
   EXPECT_TRUE(FileMsgManager::instance()->getFolder().empty()) << "idle in the lobby";
}

TEST_F(Inbox, MessagesShowByKindAndItems)
{
   const Cookie edit = clip(L"shot");
   const Cookie hidden = clip(L"hidden", true);
   const std::string e = narrow(edit.asWString()), h = narrow(hidden.asWString());
   message("1-other-kind", R"({"kind": 3, "text": "not shown", "items": [")" + e + R"("]})");
   message("2-no-items", R"({"kind": 2, "text": "nothing named"})");
   message("3-bin", R"({"kind": 2, "text": "bin\nand edits", "items": [")" + e + R"(", "B0000007", ")" + h + R"("]})");
   message("4-hidden", R"({"kind": 2, "text": "hidden only", "items": [")" + h + R"("]})");
   message("5-assets", R"({"kind": 2, "text": "<b>plain</b>", "items": [")" + e + R"(", "D0000003"]})");
   message("6-invalid", "{\"kind\": \"two\"}");
   Journal::clear();
   FileMsgManager::instance()->processMessages();

   EXPECT_TRUE(fs::is_empty(folder_)) << "every file is read and deleted, the invalid one too";
   // The files come in the file system's order.
   std::vector<MessageUIBase*> shown = entries();
   ASSERT_EQ(shown.size(), 2u);
   if (dynamic_cast<GroupMessageUI*>(shown[0]) == nullptr)
      std::swap(shown[0], shown[1]);
   ASSERT_NE(dynamic_cast<GroupMessageUI*>(shown[0]), nullptr);
   EXPECT_EQ(shown[0]->getItems(), CookieVec{Cookie(LightweightString<char>("B0000007"))}) << "the group item only";
   EXPECT_EQ(shown[0]->getLines().size(), 2u);
   ASSERT_NE(dynamic_cast<AssetsMessageUI*>(shown[1]), nullptr);
   EXPECT_EQ(narrow(shown[1]->getLines()[0]), "<b>plain</b>") << "shown as plain text";
   EXPECT_EQ(shown[1]->getItems().size(), 2u);
   EXPECT_EQ(Journal::count("EditManager::updateProjdbRec"), 4u) << "the edits of kind-2 messages";

   shown[1]->handleMessageEvent("gall", nullptr);
   EXPECT_EQ(Journal::count("revealLogsInBinView"), 1u);
}

TEST_F(Inbox, OnlyEditsOfTheCurrentProjectAreTouched)
{
   message("foreign", R"({"kind": 2, "text": "elsewhere", "items": ["E7777777"]})");
   Journal::clear();
   FileMsgManager::instance()->processMessages();
   EXPECT_EQ(Journal::count("EditManager::updateProjdbRec"), 0u);
   EXPECT_EQ(entries().size(), 1u) << "the message is still shown";
}

TEST_F(Inbox, AFileThatCannotBeDeletedWaitsForTheNextPass)
{
   if (geteuid() == 0)
      GTEST_SKIP() << "the superuser deletes from a read-only folder";
   message("stuck", R"({"kind": 2, "text": "later", "items": ["D0000001"]})");
   fs::permissions(folder_, fs::perms::owner_write, fs::perm_options::remove);
   FileMsgManager::instance()->processMessages();
   EXPECT_TRUE(entries().empty());
   fs::permissions(folder_, fs::perms::owner_write, fs::perm_options::add);
   FileMsgManager::instance()->processMessages();
   EXPECT_EQ(entries().size(), 1u);
}

TEST_F(Inbox, InNetworkModeTheFolderIsPolledEveryTwoSeconds)
{
   ProjectSpacesManager::setNetworkMode(true);
   EditManager::setCurrentProject(EditManager::lobbyCookie(), 0);
   ASSERT_EQ(EditManager::setCurrentProject(project_, 0), 0);
   Glib::runPendingCalls();
   message("polled", R"({"kind": 2, "text": "hello", "items": ["D0000001"]})");
   auto tick = [](uint32_t time) {
      Event event(eTimeTick);
      event.time_ = time;
      FileMsgManager::instance()->handleEvent(event);
   };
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
   const auto tick = [&] {
      Event event(eTimeTick);
      event.time_ = time;
      manager->handleEvent(event);
      time += FileMsgManager::kPollMs + 1;
   };
   tick();
   std::set<std::string> sent;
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

   std::set<std::string> shown;
   for (MessageUIBase* entry : entries())
      shown.insert(narrow(entry->getLines().at(0)));
   EXPECT_EQ(shown, sent) << "nothing lost, nothing twice";

   for (const char* unusable : {"0", "-1", "many"}) {
      const ZbTest::ScopedGlobalSetting odd("InboxMessagesPerPass", unusable);
      EXPECT_EQ(FileMsgManager::messagesPerPass(), FileMsgManager::kDefaultMessagesPerPass) << unusable;
   }
}

TEST(FileMessage, TheReaderTakesOnlyWellFormedMessages)
{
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
      EXPECT_EQ(message.isValid(), row.valid) << row.bytes.substr(0, 40);
      EXPECT_EQ(message.getKind(), row.kind);
      EXPECT_EQ(message.getItems().size(), row.items);
   }
}
