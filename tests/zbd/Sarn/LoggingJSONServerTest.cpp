/*
 * Drives a Server against the fixture's test server and compares two records of its traffic: the
 * log file on disk and the list of items in memory. A request gets its line in the file whatever
 * the record mask says, while the list takes failures and the kinds the mask chooses. A typical
 * test scripts the next reply with failNext, makes the call, then looks at getLogItems() and at
 * the text from lines(). The file can be read reliably once the connection has been unbound, so
 * lines() unbinds, reads and binds again. Bus events, masked passwords, listeners and copies of a
 * Server are checked in the same way.
 */
#include "SarnFixture.h"
#include "zbd/Sarn/server/SarnServer.h"

#include <regex>
#include <string>

using namespace ZbTest;
using ZbSarn::Server;

namespace {

class LoggingJSONServerTest : public SarnTest
{
protected:
   void SetUp() override
   {
      SarnTest::SetUp();
      server_.setServer(httpConnection());
      server_.setLogFile(wide(path_));
   }

   // The file's lines so far: the file is closed (flushed) and opened again for the next ones.
   std::string lines()
   {
      // An empty pointer unbinds the connection. No request may be made before the second
      // setServer call: it would have no connection and would leave no line in the file.
      server_.setServer(Zb::Ptr<iHTTPServer>());
      const std::string text = readFile(path_);
      server_.setServer(httpConnection());
      return text;
   }

   const std::string path_ = homeFile("requests.log");
   Server server_;
};

struct RequestCase
{
   const char* name;
   // Bits that choose the kinds of request listed even when they succeed. A failure is listed with
   // mask 0 too.
   uint32_t mask;
   int replyStatus;
   const char* replyBody;
   // Whether the list gets an item. The file line is expected in either case.
   bool recorded;
   int status;       // of the recorded item
   const char* line; // the file line after its time stamp, up to the duration
};

TEST_F(LoggingJSONServerTest, EveryRequestIsWrittenAndFailuresOrChosenKindsAreRecorded)
{
   // Mask 30 is 2+4+8+16 and lacks bit 1, the one for GET, so that successful GET reaches the file
   // but not the list. A success shows --- where a failure shows its status, and a failure's reply
   // body ends the line; the 204 has an empty body, so its line ends with the space before it.
   const RequestCase cases[] = {
      {"success, mask 0", 0, 200, "{\"a\":1}", false, 0, "GET  --- database/thing"},
      {"success, GET chosen", 1, 200, "{\"a\":1}", true, 200, "GET  --- database/thing"},
      {"success, other kinds chosen", 30, 200, "{\"a\":1}", false, 0, "GET  --- database/thing"},
      {"not found", 0, 404, "no such thing", true, 404, "GET  404 database/thing no such thing"},
      {"no content counts as a failure", 0, 204, "", true, 204, "GET  204 database/thing "},
   };
   for (const RequestCase& c : cases) {
      SCOPED_TRACE(c.name);
      // Emptied on each pass, so the item count below belongs to this case alone.
      server_.clearLog();
      server_.setLogFile(wide(path_));
      server_.setRecordMask(c.mask);
      // Despite its name, failNext sets whatever reply comes next, here also the successful ones.
      // Its key leaves out the api/v2/ that the caller's URL carries, as the file line does.
      sarn_.failNext("GET database/thing", replyOf(c.replyStatus, c.replyBody));
      server_.get(L"api/v2/database/thing");
      const auto items = server_.getLogItems();
      // An ASSERT, because items[0] is read next and must exist.
      ASSERT_EQ(items.size(), c.recorded ? 1u : 0u);
      if (c.recorded) {
         EXPECT_EQ(items[0].status_, c.status);
         EXPECT_EQ(narrow(items[0].url_), "api/v2/database/thing") << "the URL as the caller passed it";
      }
      const std::string text = lines();
      EXPECT_NE(text.find(c.line), std::string::npos) << text;
   }
}

TEST_F(LoggingJSONServerTest, AFailedPutKeepsItsPayloadAndTheServersAnswer)
{
   sarn_.failNext("PUT database/thing", replyOf(500, "broken"));
   server_.put(L"{\"name\":\"x\"}", L"api/v2/database/thing");
   const auto items = server_.getLogItems();
   ASSERT_EQ(items.size(), 1u);
   // For a PUT the item holds both directions: what was sent under payload, and the server's
   // answer under response. The plain text "broken" is wrapped into an object with its status as
   // code.
   EXPECT_EQ(narrow(fromUTF8(items[0].reply_->toText())),
             "{\"payload\":{\"name\":\"x\"},\"response\":{\"error\":\"broken\",\"code\":500}}");
   const std::string text = lines();
   EXPECT_NE(text.find("PUT  500 database/thing {\"name\":\"x\"} broken"), std::string::npos) << text;
}

// A server's error text may be any size: the file and the list keep its first 4 KiB.
TEST_F(LoggingJSONServerTest, ALongErrorBodyIsWrittenAndKeptOnlyAsItsHead)
{
   // The opening is 10 bytes and the end 2, so the body is 6012 bytes. A cut at 4096 falls among
   // the j's, after 4086 of them, and what remains is no longer complete JSON; it must therefore
   // be kept as text.
   std::string json = "{\"error\":\"";
   json += std::string(6000, 'j') + "\"}";
   const struct
   {
      const char* name;
      const char* method;
      // The text case has a two-byte character at bytes 4095 and 4096, across the 4096-byte limit,
      // so its head is 4095 bytes. The JSON bodies are plain ASCII there and are cut at 4096.
      std::string body;
   } cases[] = {
      {"text", "GET", std::string(4095, 't') + "\xC3\xA9" + std::string(5000, 'u')},
      {"JSON", "GET", json},
      {"JSON to a PUT", "PUT", json},
   };
   for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      server_.clearLog();
      server_.setLogFile(wide(path_));
      sarn_.failNext(std::string(c.method) + " database/thing", replyOf(500, c.body));
      const bool put = std::string(c.method) == "PUT";
      if (put)
         server_.put(L"{}", L"api/v2/database/thing");
      else
         server_.get(L"api/v2/database/thing");
      // The head ends before a character that would not fit whole.
      const std::string head = c.body.substr(0, c.body[4095] == '\xC3' ? 4095 : 4096);
      // The size named is that of the whole body, not of the head: 4095 + 2 + 5000 gives "...
      // (9097 bytes)" for the text case.
      const std::string note = head + "... (" + std::to_string(c.body.size()) + " bytes)";
      const std::string text = lines();
      EXPECT_NE(text.find(" 500 database/thing " + std::string(put ? "{} " : "") + note), std::string::npos);
      const auto items = server_.getLogItems();
      ASSERT_EQ(items.size(), 1u);
      // A PUT's item wraps the answer beside its payload, while a GET's item is the answer itself.
      const Zb::Ptr<JSON::Element> kept = put ? items[0].reply_->getChild("response") : items[0].reply_;
      ASSERT_TRUE(kept);
      EXPECT_EQ(kept->getString("error").c_str(), note) << "the head, not the whole reply";
   }
}

TEST_F(LoggingJSONServerTest, WithoutAConnectionARequestFailsWithStatusZero)
{
   // This server is given a log file but never a connection, so both requests fail without any
   // response.
   Server unbound;
   unbound.setLogFile(wide(path_));
   EXPECT_FALSE(unbound.get(L"api/v2/database/version"));
   EXPECT_FALSE(unbound.post(L"{\"q\":1}", L"api/v2/search/cached"));
   const auto items = unbound.getLogItems();
   ASSERT_EQ(items.size(), 2u);
   EXPECT_EQ(items[0].status_, 0) << "never 200 for a request without a response";
   EXPECT_EQ(items[1].status_, 0);
   // With no response there is nothing to wrap, so response is a JSON null and the payload is
   // still kept.
   EXPECT_EQ(narrow(fromUTF8(items[1].reply_->toText())), "{\"payload\":{\"q\":1},\"response\":null}");
   // Moving to another file makes the server let go of the first one before it is read; lines()
   // would do this for server_, not for this object.
   unbound.setLogFile(wide(homeFile("other.log")));
   // A slow request adds its duration: the line's shape is checked, not its timing.
   const std::string text = readFile(path_);
   EXPECT_TRUE(std::regex_search(text, std::regex(R"((^|\n)[^\n]*GET  --- database/version( \(\d+ms\))?\n)"))) << text;
}

TEST_F(LoggingJSONServerTest, PasswordsInRepliesAreMaskedInTheListTheFileAndTheSavedLog)
{
   sarn_.failNext("GET admin/service-details/amqp", replyOf(200, "{\"username\":\"bus\",\"password\":\"s3cret\"}"));
   // 31 is 1+2+4+8+16 and so has the GET bit; without it this successful reply would not be listed
   // and there would be no item to check.
   server_.setRecordMask(31);
   const Zb::Ptr<JSON::Element> reply = server_.get(Server::getEndPoint(ZbSarn::eAMQPServiceDetails));
   ASSERT_TRUE(reply);
   // Masking must not touch the element handed to the caller, who needs the password to connect to
   // the bus.
   EXPECT_EQ(narrow(reply->getWString("password")), "s3cret") << "the caller gets the real reply";
   const auto items = server_.getLogItems();
   ASSERT_EQ(items.size(), 1u);
   EXPECT_EQ(narrow(items[0].reply_->getWString("password")), "********");
   const std::string saved = homeFile("saved.log");
   ASSERT_TRUE(server_.saveToFile(wide(saved)));
   EXPECT_EQ(readFile(saved).find("s3cret"), std::string::npos) << readFile(saved);
   const std::string text = lines();
   EXPECT_EQ(text.find("s3cret"), std::string::npos) << text;
}

TEST_F(LoggingJSONServerTest, BusEventsAreRecordedByMaskAndOnlyOrdinaryOnesWritten)
{
   const Zb::Ptr<JSON::Element> json = JSON::parse(LightweightString<char>("{\"id\":7}"));
   // This mask lets eAMQP and eAMQPReply into the list and leaves eAMQPStatus out, so three events
   // give two items. Whether an event is written to the file depends on its type instead.
   server_.setRecordMask(16 | 64);
   server_.log(Server::eAMQP, L"asset:changed", json);
   server_.log(Server::eAMQPStatus, L"scan:asset:progress", json);
   server_.log(Server::eAMQPReply, L"asset:changed", json);
   const auto items = server_.getLogItems();
   ASSERT_EQ(items.size(), 2u);
   EXPECT_EQ(items[0].type_, Server::eAMQP);
   EXPECT_EQ(items[1].type_, Server::eAMQPReply);
   EXPECT_EQ(items[1].status_, 200);
   const std::string text = lines();
   EXPECT_NE(text.find("AMQP --- asset:changed\n"), std::string::npos) << text;
   EXPECT_EQ(text.find("scan:asset:progress"), std::string::npos) << "status events are never written";

   const std::string saved = homeFile("bus.log");
   ASSERT_TRUE(server_.saveToFile(wide(saved)));
   // The saved list has its own layout, unlike the log file's lines: a duration after the name,
   // then the JSON spread out with a space after the colon.
   EXPECT_NE(readFile(saved).find("AMQP : asset:changed (0ms)\n"), std::string::npos) << readFile(saved);
   EXPECT_NE(readFile(saved).find("\"id\": 7"), std::string::npos) << readFile(saved);
}

TEST_F(LoggingJSONServerTest, SavingAnEmptyListLeavesAnExistingFileAlone)
{
   const std::string saved = writeFile(homeFile("kept.log"), "earlier");
   EXPECT_FALSE(server_.saveToFile(wide(saved)));
   // The content is compared because merely opening the file for writing would already have
   // emptied it.
   EXPECT_EQ(readFile(saved), "earlier");
}

TEST_F(LoggingJSONServerTest, UnbindingTheConnectionClosesTheLogFile)
{
   server_.setServer(Zb::Ptr<iHTTPServer>());
   server_.get(L"api/v2/database/after");
   // Read directly and not through lines(), which would bind a connection again.
   EXPECT_EQ(readFile(path_).find("after"), std::string::npos) << readFile(path_);
}

TEST_F(LoggingJSONServerTest, ListenersHearEveryChangeOfTheList)
{
   int changes = 0;
   struct Counter
   {
      int* count;
      int heard(const NotifyMsg&)
      {
         ++*count;
         return 0;
      }
   } counter{&changes};
   // The guard is held across both changes below. It is declared after counter and so destroyed
   // first, which means the callback never outlives the object it points to.
   const Zb::Ptr<Zb::Guard> guard = server_.addListener(
      Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new MethodCallback<Counter, NotifyMsg, int>(&counter, &Counter::heard)),
      NotifyMsgTypeDictionary::instance().generalType());
   // A 404 is a failure and is listed without any mask, which is the first change; clearLog is the
   // second.
   sarn_.failNext("GET database/thing", replyOf(404, ""));
   server_.get(L"api/v2/database/thing");
   server_.clearLog();
   EXPECT_EQ(changes, 2);
}

} // namespace

namespace {

TEST_F(LoggingJSONServerTest, ACopySharesConnectionAndLogFileButKeepsItsOwnList)
{
   // With the GET bit set, these requests are listed whatever their outcome.
   server_.setRecordMask(1);
   server_.get(L"api/v2/database/first");
   Server copy(server_);
   ASSERT_EQ(copy.getLogItems().size(), 1u) << "the copy starts with the original's list";
   EXPECT_EQ(&copy.getLogLock(), &server_.getLogLock()) << "one log lock";

   // The copy has the item it was made with plus this one, while the original still has one.
   copy.get(L"api/v2/database/second");
   EXPECT_EQ(copy.getLogItems().size(), 2u);
   EXPECT_EQ(server_.getLogItems().size(), 1u) << "the original's list is its own";
   copy.setRecordMask(0);
   EXPECT_EQ(server_.getRecordMask(), 1u);

   // lines() unbinds server_ alone, yet the copy's line is in the text, as both write through one
   // log. The path has no scripted reply, hence the 404.
   const std::string text = lines();
   EXPECT_NE(text.find("GET  404 database/second"), std::string::npos) << "the copy writes to the same file\n" << text;
}

} // namespace
