/*
 * Shows the entries of a Server's log in a ServerLogPanel and reads them back as tree rows. The
 * fixture binds the Server to the fake server's HTTP connection; tests then send a request or log
 * bus messages by hand, and run the pending Glib calls where the tree itself has to catch up. Rows
 * are fetched by id, starting from the empty id for the top level. The record mask on the Server
 * decides which kinds are kept, and the panel's menu changes its bits.
 */
#include "SarnFixture.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/Logger.h"
#include "outside/toolkit/MenuGlob.h"
#include "outside/toolkit/TreeView.h"
#include "outside/utility/EditorPreferences.h"
#include "zbd/Sarn/panels/ServerLogPanel.h"
#include "zbd/Sarn/server/SarnServer.h"

#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

using namespace ZbTest;
using ZbSarn::Server;
using ZbSarn::ServerLogPanel;

namespace {

std::string text(const iTreeViewAdaptor::Item& item)
{
   return narrow(item.text.getString());
}

// The row texts without their tags.
std::string plain(const iTreeViewAdaptor::Item& item)
{
   // Tags are dropped while the text is still escaped, so a less-than sign that belongs to the
   // content is not taken for the start of a tag.
   std::string out;
   bool inTag = false;
   for (char c : text(item)) {
      if (c == '<')
         inTag = true;
      else if (c == '>')
         inTag = false;
      else if (!inTag)
         out += c;
   }
   // The ampersand entity comes last, so an escaped entity is decoded once only: &amp;lt; ends as
   // &lt; and not as a less-than sign. Searching on from at + 1 keeps a replaced character from
   // being read again.
   for (const auto& [entity, ch] : {std::pair<std::string, std::string>{"&quot;", "\""}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}})
      for (size_t at = out.find(entity); at != std::string::npos; at = out.find(entity, at + 1))
         out.replace(at, entity.size(), ch);
   return out;
}

// Owns the log and at most one panel on it. The panel works on server_, so TearDown deletes it
// before the members go; deleting null is fine for tests that opened none or closed it themselves.
class ServerLogPanelTest : public SarnTest
{
protected:
   void SetUp() override
   {
      SarnTest::SetUp();
      prefs().removePreference("ServerLogPanel : Position");
      prefs().removePreference("ServerLogPanel : Size");
      server_.setServer(httpConnection());
      server_.setRecordMask(31);
   }
   void TearDown() override
   {
      delete panel_;
      Glib::runPendingCalls();
      SarnTest::TearDown();
   }

   // Overwrites panel_ without deleting what it pointed to, so a test that opens a second panel
   // has to delete the first one before.
   ServerLogPanel* open()
   {
      panel_ = ServerLogPanel::create(server_);
      return panel_;
   }
   std::vector<iTreeViewAdaptor::Item> top() const { return panel_->getChildItems(LightweightString<wchar_t>()); }

   Server server_;
   ServerLogPanel* panel_ = nullptr;
};

TEST_F(ServerLogPanelTest, TopRowsShowKindPathStatusAndDurationAndFollowTheLog)
{
   open();
   EXPECT_TRUE(top().empty()) << "an empty log shows an empty tree";
   EXPECT_EQ(narrow(panel_->getTitle()), "127.0.0.1") << "the title is the log's host";

   sarn_.failNext("GET database/clips", replyOf(404, "{\"error\":\"gone\"}"));
   server_.setRecordMask(0);
   server_.get(L"api/v2/database/clips?id=3&details=true");
   // The failed request above gets its row although the mask was 0. From here bit 32 lets the
   // status message in, while the plain bus message is dropped because bit 16 is off.
   server_.setRecordMask(32);
   server_.log(Server::eAMQPStatus, L"scan:job:changed", JSON::parse(LightweightString<char>("{\"a\":1}")));
   server_.log(Server::eAMQP, L"asset:changed", Zb::Ptr<JSON::Element>());
   Glib::runPendingCalls();

   const auto rows = top();
   ASSERT_EQ(rows.size(), 2u) << "the plain bus message is left out while bit 16 is off";
   // The first 40 characters end exactly after the status 404. What follows holds the duration,
   // which differs from run to run.
   EXPECT_EQ(plain(rows[0]).substr(0, 40), "GET database/clips id=3 details=true 404");
   EXPECT_NE(text(rows[0]).find("<colour=warning>404</colour>"), std::string::npos) << text(rows[0]);
   EXPECT_NE(plain(rows[0]).find("ms"), std::string::npos) << "a request shows its duration";
   EXPECT_EQ(rows[0].flags, 0x81u) << "a row with JSON opens";
   EXPECT_EQ(plain(rows[1]), "AMQP scan:job:changed") << "a bus message shows no status and no duration";
   EXPECT_EQ(panel_->getTreeView()->getItems().size(), 2u) << "the tree follows the log";

   server_.clearLog();
   Glib::runPendingCalls();
   EXPECT_TRUE(panel_->getTreeView()->getItems().empty());
}

TEST_F(ServerLogPanelTest, PrintableURIsAndDurations)
{
   // The api/v2/ prefix is dropped where there is one, and the question mark and ampersands become
   // blanks. Other paths keep their full text, and an empty address gives an empty result.
   const struct
   {
      const wchar_t* uri;
      const char* shown;
   } cases[] = {
      {L"api/v2/database/clips?id=3&details=true", "database/clips id=3 details=true"},
      {L"api/v2/search", "search"},
      {L"other/path?a=1", "other/path a=1"},
      {L"", ""},
   };
   for (const auto& c : cases)
      EXPECT_EQ(narrow(ServerLogPanel::makePrintableURI(c.uri)), c.shown) << narrow(c.uri);
}

TEST_F(ServerLogPanelTest, ChildRowsShowAttributesThenChildrenWithSeparatedIds)
{
   open();
   server_.log(Server::eAMQP, L"clips",
               JSON::parse(LightweightString<char>("{\"name\":\"abc\",\"empty\":\"\",\"ratio\":2.5,\"count\":7.0,\"ok\":true,"
                                                   "\"clips\":[{\"clip_id\":12,\"display_name\":\"Beach\"},{\"x\":1}],"
                                                   "\"spaces\":[{\"media_space_id\":\"u\",\"media_space_name\":\"Online\"}],"
                                                   "\"a\":{},\"b\":{},\"c\":{},\"d\":{},\"e\":{},\"f\":{},\"g\":{},"
                                                   "\"h\":{},\"i\":{},\"j\":{},\"k\":{\"deep\":1}}")));
   const auto rows = top();
   ASSERT_EQ(rows.size(), 1u);
   const auto children = panel_->getChildItems(rows[0].id);
   std::vector<std::string> shown;
   for (const auto& row : children)
      shown.push_back(plain(row));
   ASSERT_GE(shown.size(), 8u);
   // The values are formatted by type: strings are quoted, an empty string reads null, 2.5 gets
   // two decimals and 7.0 loses its fraction.
   EXPECT_EQ(shown[0], "name : \"abc\"");
   EXPECT_EQ(shown[1], "empty : null");
   EXPECT_EQ(shown[2], "ratio : 2.50");
   EXPECT_EQ(shown[3], "count : 7");
   EXPECT_EQ(shown[4], "ok : true");
   EXPECT_EQ(shown[5], "clips");
   EXPECT_EQ(children[5].flags, 0x81u);

   const auto clips = panel_->getChildItems(children[5].id);
   ASSERT_EQ(clips.size(), 2u);
   EXPECT_EQ(plain(clips[0]), "12 Beach") << "an array entry is labelled by its id and titled";
   EXPECT_EQ(plain(clips[1]), "2") << "without a known id: its position";
   // The name of the space is shown but its id is not; the entry is labelled by its position,
   // counted from 1.
   EXPECT_EQ(plain(panel_->getChildItems(children[6].id)[0]), "1 Online");

   // Member 1 of row "<top>.1" and member 11 of the top row never share an id.
   ASSERT_EQ(children.size(), 18u);
   const auto last = panel_->getChildItems(children[17].id);
   ASSERT_EQ(last.size(), 1u);
   EXPECT_EQ(plain(last[0]), "deep : 1");
   // Ids made by joining positions without a separator would clash once there are more than ten
   // members: member 1 of row 11 and member 11 of row 1 would both give 111. The members a to k
   // are there to get past ten.
   std::set<std::string> ids;
   // Starts at 5 to skip the five plain attributes. Among the rows below, only those with the low
   // flag bit set are compared.
   for (size_t i = 5; i < children.size(); ++i) {
      EXPECT_TRUE(ids.insert(narrow(children[i].id)).second);
      for (const auto& grandChild : panel_->getChildItems(children[i].id)) {
         if (grandChild.flags & 1) {
            EXPECT_TRUE(ids.insert(narrow(grandChild.id)).second) << narrow(grandChild.id);
         }
      }
   }
   EXPECT_TRUE(panel_->getChildItems(L"no such row").empty());
}

TEST_F(ServerLogPanelTest, MenuSwitchesBusKindsAndScrolling)
{
   open();
   MenuGlob* menu = panel_->openMenu();
   ASSERT_TRUE(menu);
   ASSERT_EQ(menu->getItems().size(), 5u);
   EXPECT_EQ(narrow(menu->getItems()[0].getText().getString()), "Auto scroll");
   EXPECT_EQ(narrow(menu->getItems()[1].getText().getString()), "Include AMQP status messages");
   EXPECT_EQ(narrow(menu->getItems()[2].getText().getString()), "Include AMQP replies");

   // Item 1 is the status switch. The mask goes from 31 to 63, to 127 with the replies, and to 95
   // when status is switched off again, so each switch touches only its own bit.
   menu->choose(1, 0);
   Glib::runPendingCalls();
   EXPECT_EQ(server_.getRecordMask(), 31u | 32u);
   panel_->toggleShowAMQPResponses(NotifyMsg());
   EXPECT_EQ(server_.getRecordMask(), 31u | 32u | 64u);
   panel_->toggleShowAMQPStatus(NotifyMsg());
   EXPECT_EQ(server_.getRecordMask(), 31u | 64u);

   EXPECT_TRUE(panel_->isAutoScrolling());
   panel_->handleTreeViewEvent(NotifyMsg());
   EXPECT_FALSE(panel_->isAutoScrolling()) << "touching the tree stops following";
   panel_->toggleScroll(NotifyMsg());
   EXPECT_TRUE(panel_->isAutoScrolling());
}

TEST_F(ServerLogPanelTest, SavingWritesOwnerOnlyAndNeverOverAnExistingFile)
{
   open();
   panel_->saveToFile(NotifyMsg());
   const std::string first = narrow(ServerLogPanel::makeSavePath(1));
   EXPECT_FALSE(std::filesystem::exists(first)) << "an empty log saves nothing";

   // Takes the first name, so the next save has to move on to number 2.
   writeFile(first, "mine");
   server_.log(Server::eAMQP, L"asset:changed", Zb::Ptr<JSON::Element>());
   panel_->saveToFile(NotifyMsg());
   EXPECT_EQ(readFile(first), "mine") << "an existing file is kept";
   const std::string second = narrow(ServerLogPanel::makeSavePath(2));
   ASSERT_TRUE(std::filesystem::exists(second));
   EXPECT_NE(readFile(second).find("AMQP : asset:changed"), std::string::npos);
   struct stat info{};
   ASSERT_EQ(stat(second.c_str(), &info), 0);
   // The octal mask 077 covers the group and other permission bits, and none of them may be set.
   EXPECT_EQ(info.st_mode & 077, 0u) << "only the owner reads the saved log";
   std::filesystem::remove(first);
   std::filesystem::remove(second);
}

TEST_F(ServerLogPanelTest, ClosingSetsTheMaskToZeroAndKeepsThePlace)
{
   open();
   panel_->setPos(40, 50);
   delete panel_;
   // Cleared because the panel is already gone; TearDown would otherwise delete it again if the
   // test stopped before the next open.
   panel_ = nullptr;
   EXPECT_EQ(server_.getRecordMask(), 0u);
   open();
   EXPECT_EQ(panel_->getX(), 40);
   EXPECT_EQ(panel_->getY(), 50);
}

TEST_F(ServerLogPanelTest, APanelWithoutABoundConnectionShowsNoHost)
{
   // Has to come before the panel is opened, since SetUp has already bound a connection whose host
   // would be the title.
   server_.setServer(Zb::Ptr<iHTTPServer>());
   open();
   EXPECT_TRUE(panel_->getTitle().empty());
}

} // namespace
