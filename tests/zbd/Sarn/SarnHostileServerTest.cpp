// The Sarn connection against a hostile server: every kind of hostile reply, to the
// connection's version check, searches, records and custom metadata, ends with a clear
// failure, bounded by the request's limits (set small here), and leaves nothing behind.

#include "SarnFixture.h"

#include "support/GlobalSetting.h"

#include <cstdio>
#include <ostream>
#include <string>

using namespace ZbTest;

namespace {

constexpr int kReplyLimitKb = 8192; // past the flat object, short of the others
// The slow reply's deadline. The friendly requests run on a connection made under the default
// one, so only hostile replies meet it; the others get a long one, so that their own limit is
// what ends them.
constexpr int kTimeoutSecs = 3;

struct HostileCase
{
   const char* name;
   SarnServer::eHostile kind;
   int timeoutSecs = 120;
};

void PrintTo(const HostileCase& c, std::ostream* out)
{
   *out << c.name;
}

// What the log says of each kind of reply.
std::string failureOf(SarnServer::eHostile kind)
{
   const std::string tooLarge = "reply larger than the limit of " + std::to_string(kReplyLimitKb) + " KiB (HTTPReplyLimitKb)";
   switch (kind) {
   case SarnServer::eSlow:
      return "no whole reply within " + std::to_string(kTimeoutSecs) + " s (HTTPTimeoutSecs)";
   case SarnServer::eFlatObject:
      return "... (" + std::to_string(SarnServer::hostileReply(SarnServer::eFlatObject).body.size()) + " bytes)";
   default:
      return tooLarge;
   }
}

// One case per kind of hostile reply, so that each runs on its own.
class SarnHostileServerTest : public SarnTest, public testing::WithParamInterface<HostileCase>
{
protected:
   const ScopedGlobalSetting replyLimit_{"HTTPReplyLimitKb", std::to_string(kReplyLimitKb)};
};

} // namespace

TEST_P(SarnHostileServerTest, EveryHostileReplyEndsInAClearFailure)
{
   const HostileCase& c = GetParam();
   const std::string failure = failureOf(c.kind);
   const char* const requests[] = {"POST search/cached", "GET search/cached/", "GET database/clips",
                                   "GET database/custom_metadata_configurations", "GET database/version"};
   signIn();
   sarn_.addClip(5);
   ZbSarn::Server& server = connection()->getServer();
   const std::string kept =
      narrow(RepositorySyncer::getServerSpaceLocation(L"Sarn", connection()->getInstanceID())) + "CustomMetadata.json";
   const std::string keptBefore = readFile(kept);
   const ZbSarn::CachedSearch search =
      server.createServerCachedSearch(ZbSarn::CachedSearchRequest(L"{\"text\":\"b\"}", L""), false);
   ASSERT_FALSE(search.cacheID_.empty());

   // Read by every connection made from here on: the signed-in one is made again under it.
   const ScopedGlobalSetting timeout("HTTPTimeoutSecs", std::to_string(c.timeoutSecs));
   server.setServer(OSPrivate()->network()->createHTTPServer(connection()->getConnectionDetails()));
   testing::internal::CaptureStdout();

   // Searches: the search itself, then a page of a search made before.
   sarn_.setHostile(requests[0], c.kind);
   EXPECT_TRUE(server.createServerCachedSearch(ZbSarn::CachedSearchRequest(L"{\"text\":\"a\"}", L""), false).cacheID_.empty());
   sarn_.setHostile(requests[1], c.kind);
   EXPECT_TRUE(server.performSearch(search, 0, 10, iMediaFileRepository::SortOrder()).empty());

   // Records.
   sarn_.setHostile(requests[2], c.kind);
   ZbSarn::Server::clearAssetCache();
   ZbSarn::Server::IDVector clip;
   clip.push_back(ZbSarn::TypedAssetID(iMediaFileRepository::eClip, 5));
   EXPECT_TRUE(server.getItems(clip, true).empty());

   // Custom metadata: the kept copy stays as it was.
   sarn_.setHostile(requests[3], c.kind);
   EXPECT_TRUE(connection()->getCustomMetadata(true).empty());
   EXPECT_EQ(readFile(kept), keptBefore);

   // The connection's version check.
   connection()->signOut();
   connection()->disconnect();
   sarn_.setHostile(requests[4], c.kind);
   EXPECT_EQ(connection()->connect(request()), iMediaFileRepository::eLogInUnreachable);
   EXPECT_FALSE(connection()->isConnected());

   // The connection's own log lines, and its request log (the last check's).
   std::fflush(stdout);
   const std::string logged = testing::internal::GetCapturedStdout() + logFile();
   EXPECT_NE(logged.find(failure), std::string::npos) << logged.substr(0, 2000);
   for (const char* request : requests)
      sarn_.setHostile(request, SarnServer::eFriendly);
}

INSTANTIATE_TEST_SUITE_P(Replies, SarnHostileServerTest,
                         testing::Values(HostileCase{"huge", SarnServer::eHuge}, HostileCase{"slow", SarnServer::eSlow, kTimeoutSecs},
                                         HostileCase{"inflating", SarnServer::eInflating},
                                         HostileCase{"flatObject", SarnServer::eFlatObject},
                                         HostileCase{"neverEnding", SarnServer::eEndless}),
                         [](const testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });
