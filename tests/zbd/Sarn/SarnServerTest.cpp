/*
 * Runs a Server against a recording HTTP test server and checks both sides of the exchange: the
 * requests it sends and the objects it makes of the replies. A typical test registers records with
 * sarn_, calls server_, then reads the recorded requests back by method and path, so a cache hit
 * shows up as a request that is absent. Record fetches come first, then cached searches and their
 * pages, then edits turned into server entries, then URLs and file transfers. Expected cache ids
 * such as "cache-2" follow from how many searches a test has posted so far, so adding a search in
 * the middle of a test shifts the later numbers.
 */
#include "zbd/Sarn/server/SarnServer.h"

#include "SarnFixture.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/ExtIDMgr.h"
#include "outside/utility/ZbDataCompression.h"
#include "zbd/Sarn/server/SarnConversions.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace ZbTest;
using ZbSarn::Server;
using ZbSarn::TypedAssetID;

namespace {

constexpr int kClip = iMediaFileRepository::eClip;
constexpr int kSequence = iMediaFileRepository::eSequence;
constexpr int kFile = iMediaFileRepository::eFile;
constexpr int kImage = iMediaFileRepository::eImage;

class SarnServerTest : public SarnTest
{
protected:
   // The base fixture is set up before its connection is passed on, so each test body starts with
   // server_ already connected.
   void SetUp() override
   {
      SarnTest::SetUp();
      server_.setServer(httpConnection());
   }

   // Each pair is (asset type, database id). The order is kept, because tests compare the results
   // of getItems by position.
   static Server::IDVector ids(std::initializer_list<std::pair<int, int>> typed)
   {
      Server::IDVector out;
      for (const auto& id : typed)
         out.push_back(TypedAssetID(id.first, id.second));
      return out;
   }

   // The "ids" option of each request to a record end point, in order.
   std::vector<std::string> idLists(const std::string& kind) const
   {
      std::vector<std::string> lists;
      for (const HTTPTestRequest& request : sarn_.requestsTo("GET database/" + kind)) {
         // Expects an "ids=" option in each matching request. When no '&' follows it, end is npos
         // and the length passed to substr is still far larger than the text, so the list simply
         // runs to the end of the target.
         const std::size_t at = request.target.find("ids=");
         const std::size_t end = request.target.find('&', at);
         std::string list = request.target.substr(at + 4, end - at - 4);
         // Commas arrive percent-encoded: "ids=1%2C2" becomes "1,2". Each pass removes one "%2C"
         // and adds none, so the loop ends.
         for (std::size_t comma; (comma = list.find("%2C")) != std::string::npos;)
            list.replace(comma, 3, ",");
         lists.push_back(list);
      }
      return lists;
   }

   // GoogleTest builds a new fixture object for each test, so this object is fresh each time. The
   // asset cache is not tied to it: removeFromAssetCache is static and still changes what server_
   // has to fetch.
   Server server_;
};

TEST_F(SarnServerTest, EndPointsAreTheServersPathsUnderTheAPIPrefix)
{
   // Values 0, 40 and 41 have no path and must give an empty string, without even the "api/v2/"
   // prefix.
   const std::pair<int, const char*> table[] = {
      {0, ""},
      {1, "api/v2/database/"},
      {16, "api/v2/search/cached"},
      {31, "api/v2/admin/login/"},
      {39, "api/v2/database/shared_resources/"},
      {40, ""},
      {41, ""},
   };
   for (const auto& [value, path] : table)
      EXPECT_EQ(narrow(Server::getEndPoint(value)), path) << value;
   // The two functions read the same number differently: 16 is "search/cached" for getEndPoint but
   // the clips records for getSearchEndPoint. A type without records of its own, such as 3, gives
   // an empty string.
   EXPECT_EQ(narrow(Server::getSearchEndPoint(16)), "api/v2/database/clips");
   EXPECT_EQ(narrow(Server::getSearchEndPoint(kFile)), "api/v2/database/files");
   EXPECT_EQ(narrow(Server::getSearchEndPoint(3)), "");
}

// 250 missing ids go out as batches of 100, 100 and 50.
TEST_F(SarnServerTest, MissingRecordsAreFetchedInBatchesAndCachedOnesNeverAgain)
{
   Server::IDVector wanted;
   for (int id = 1; id <= 250; ++id) {
      sarn_.addClip(id);
      wanted.push_back(TypedAssetID(kClip, id));
   }
   const Server::AssetVector first = server_.getItems(wanted, true);
   ASSERT_EQ(first.size(), 250u);
   const std::vector<std::string> lists = idLists("clips");
   ASSERT_EQ(lists.size(), 3u);
   // A list of n ids has n - 1 commas, so 99 commas mean 100 ids and 49 mean 50. The third batch
   // starts at 201, which shows that the ids are split in the order they were asked for.
   EXPECT_EQ(std::count(lists[0].begin(), lists[0].end(), ','), 99);
   EXPECT_EQ(std::count(lists[2].begin(), lists[2].end(), ','), 49);
   EXPECT_EQ(lists[2].substr(0, 4), "201,");

   // Image 9 is fetched once to put it in the cache beside the clips. The mixed request that
   // follows must then send nothing and return the image before the clip, in the order of the ids
   // and not grouped by type.
   sarn_.addRecord("images", 9, "{\"image_id\":9}");
   server_.getItems(ids({{kImage, 9}}), true);
   const std::size_t before = sarn_.requests().size();
   const Server::AssetVector both = server_.getItems(ids({{kImage, 9}, {kClip, 7}}), true);
   EXPECT_EQ(sarn_.requests().size(), before) << "both were cached";
   ASSERT_EQ(both.size(), 2u);
   EXPECT_EQ(both[0]->getDatabaseID().id_, 9);
   EXPECT_EQ(both[1]->getDatabaseID().id_, 7);
}

// The second call asks for clip 1 alone with caching off, yet clip 2 has to be fetched again
// afterwards. Had only clip 1 been refreshed, the third call would send nothing and the last "2"
// would be missing from the lists.
TEST_F(SarnServerTest, AnUncachedFetchEmptiesTheWholeCache)
{
   sarn_.addClip(1);
   sarn_.addClip(2);
   server_.getItems(ids({{kClip, 1}, {kClip, 2}}), true);
   server_.getItems(ids({{kClip, 1}}), false);
   server_.getItems(ids({{kClip, 2}}), true);
   EXPECT_EQ(idLists("clips"), (std::vector<std::string>{"1,2", "1", "2"}));
}

TEST_F(SarnServerTest, ASequencesClipsAreFetchedTogetherAndAttached)
{
   // The entries name clips 5, 3, 5 and 8. They are requested in one go, sorted and without the
   // duplicate, as "3,5,8", while the segments keep the order of the entries.
   sarn_.addRecord("sequences", 40,
                   R"({"sequence_id":40,"asset":{"asset_id":400},"entries":[)"
                   R"({"clip_id":5,"sequence_entry_id":51},{"clip_id":3,"sequence_entry_id":52},)"
                   R"({"clip_id":5,"sequence_entry_id":53},{"clip_id":8,"sequence_entry_id":54}]})");
   // Clip 8 is deliberately not registered, so that segment 3 ends up without a clip.
   sarn_.addClip(3);
   sarn_.addClip(5);
   const Zb::Ptr<ZbSarn::Sequence> sequence = server_.getSequence(40, true);
   ASSERT_TRUE(sequence);
   EXPECT_EQ(idLists("clips"), (std::vector<std::string>{"3,5,8"}));
   ASSERT_TRUE(sequence->getSegmentClip(0));
   EXPECT_EQ(sequence->getSegmentClip(1)->getDatabaseID().id_, 3);
   EXPECT_FALSE(sequence->getSegmentClip(3)) << "clip 8 is not on the server";
   // The result is the index of the segment: entry ids 51, 52, 53 and 54 sit at 0, 1, 2 and 3.
   EXPECT_EQ(sequence->findSegmentWithID(53), 2);

   // Unlike getItems with false, which empties the cache, this replaces just the sequence. Clips 3
   // and 5 come from the cache, and 8 is asked for again because it was never delivered.
   const Zb::Ptr<ZbSarn::Sequence> again = server_.getSequence(40, false);
   EXPECT_NE(again.get(), sequence.get()) << "refetched alone";
   EXPECT_EQ(idLists("clips"), (std::vector<std::string>{"3,5,8", "8"})) << "its cached clips stayed";
}

TEST_F(SarnServerTest, ARecordTheServerCannotDeliverIsLoggedAndLeftOut)
{
   sarn_.addRecord("files", 2, R"({"file":{"file_id":2}})");
   // GoogleTest allows one stderr capture at a time, so it is closed right after the call and
   // before the first assertion that could leave the test.
   testing::internal::CaptureStderr();
   const Server::AssetVector found = server_.getItems(ids({{kFile, 1}, {kFile, 2}}), true);
   const std::string log = testing::internal::GetCapturedStderr();
   // File 1 is missing from the result altogether and has no null placeholder, so callers can't
   // match results to requested ids by index.
   ASSERT_EQ(found.size(), 1u);
   EXPECT_NE(log.find("retrieveMetadataFromServer : Failed to retrieve document (id 1, code 404)\n"), std::string::npos) << log;
   EXPECT_NE(log.find("retrieveMetadataFromServer : expected 2 assets, retrieved 1\n"), std::string::npos) << log;
}

// Sequence 4 and clip 5 share asset id 77, but removing 77 may drop the clip alone.
TEST_F(SarnServerTest, RemovingByAssetIDMatchesOnlyClipsAndImages)
{
   sarn_.addRecord("sequences", 4, R"({"sequence_id":4,"asset":{"asset_id":77}})");
   sarn_.addClip(5, 77);
   server_.getItems(ids({{kSequence, 4}, {kClip, 5}}), true);
   Server::removeFromAssetCache(ZbSarn::DatabaseID(77));
   // The second removal finds no clip left to match and must do no harm.
   Server::removeFromAssetCache(ZbSarn::DatabaseID(77));
   const std::size_t before = sarn_.requests().size();
   // The sequence is checked first and must cost no request. The clip must then cost exactly one,
   // counted from the same starting point.
   server_.getItems(ids({{kSequence, 4}}), true);
   EXPECT_EQ(sarn_.requests().size(), before) << "the sequence stayed";
   server_.getItems(ids({{kClip, 5}}), true);
   EXPECT_EQ(sarn_.requests().size(), before + 1) << "the clip went";
}

// A default sort order makes performSearch leave "sort_by" out of the page request.
iMediaFileRepository::SortOrder unsorted()
{
   return iMediaFileRepository::SortOrder();
}

// The first argument of the request becomes the body of the POST, the second its URL query. The
// text is pasted into the JSON unescaped, so it must hold no quotes or backslashes.
ZbSarn::CachedSearchRequest searchFor(const char* text)
{
   return ZbSarn::CachedSearchRequest(wide(std::string("{\"text\":\"") + text + "\"}"), L"");
}

// Each POST yields the next cache id: cache-1 for the first search, cache-2 for the refresh,
// cache-3 for the query-string search and cache-4 for the search made after the caches were
// cleared. The second identical search posts nothing and gets cache-1 again.
TEST_F(SarnServerTest, ACachedSearchIsPostedOnceAndRefreshedOnRequest)
{
   sarn_.setSearchHits({R"({"sequence_id":1,"data":{"sequence_id":1}})"});
   const ZbSarn::CachedSearch first = server_.createServerCachedSearch(searchFor("a"), false);
   const ZbSarn::CachedSearch second = server_.createServerCachedSearch(searchFor("a"), false);
   EXPECT_EQ(narrow(first.cacheID_), "cache-1");
   EXPECT_EQ(first.count_, 1);
   EXPECT_EQ(narrow(second.cacheID_), "cache-1");
   EXPECT_EQ(sarn_.requestsTo("POST search/cached").size(), 1u);

   const ZbSarn::CachedSearch refreshed = server_.createServerCachedSearch(searchFor("a"), true);
   EXPECT_EQ(narrow(refreshed.cacheID_), "cache-2");
   // The refreshed search takes the place of the old one under the same request, so later lookups
   // get cache-2.
   EXPECT_EQ(narrow(server_.getCachedSearch(searchFor("a")).cacheID_), "cache-2");
   EXPECT_TRUE(sarn_.requestsTo("DELETE").empty()) << "the old one stays on the server";

   // A search given as a query string travels in the URL and leaves the body empty.
   server_.createServerCachedSearch(ZbSarn::CachedSearchRequest(L"", L"q=blue&type=clip"), false);
   const auto posts = sarn_.requestsTo("POST search/cached");
   EXPECT_EQ(posts.back().target, "/api/v2/search/cached?q=blue&type=clip");
   EXPECT_EQ(posts.back().body, "");

   // With false the searches are forgotten locally and no DELETE is sent. That is why the same
   // search is posted again below, and why the clearing with true has cache-4 to delete.
   server_.clearCachedSearches(false);
   EXPECT_TRUE(sarn_.requestsTo("DELETE").empty());
   server_.createServerCachedSearch(searchFor("a"), false);
   server_.clearCachedSearches(true);
   EXPECT_EQ(sarn_.requestsTo("DELETE search/cached/cache-4").size(), 1u);
}

// An id with separators is percent-encoded and stays usable. "." and ".." contain nothing to
// encode but would still act as path steps, so they are refused when the reply is read: the search
// comes back with an empty id and a line is logged.
TEST_F(SarnServerTest, AServersSearchIDEntersAPathOnlyAsOneSegment)
{
   const struct
   {
      const char* id;
      const char* page; // the page request's path; "" for no search at all
   } cases[] = {
      {"../../admin/users", "/api/v2/search/cached/..%2F..%2Fadmin%2Fusers"},
      {"a?b#c", "/api/v2/search/cached/a%3Fb%23c"},
      {"..", ""},
      {".", ""},
   };
   for (const auto& c : cases) {
      SCOPED_TRACE(c.id);
      // All cases search for the same text. Without clearing, the second case would get the first
      // one's cached search and its own prepared reply would not be used.
      server_.clearCachedSearches(false);
      // failNext replaces the next matching reply, whatever its status; here it is a 200 with the
      // id under test.
      sarn_.failNext("POST search/cached", replyOf(200, "{\"cache_id\":\"" + std::string(c.id) + "\",\"results\":1}"));
      testing::internal::CaptureStderr();
      const ZbSarn::CachedSearch search = server_.createServerCachedSearch(searchFor("hostile"), false);
      const std::string logged = testing::internal::GetCapturedStderr();
      const std::size_t before = sarn_.requests().size();
      server_.performSearch(search, 0, 10, unsorted());
      const std::vector<HTTPTestRequest> seen = sarn_.requests();
      if (*c.page) {
         // Stops the test before seen[before] is read when no request was made.
         ASSERT_GT(seen.size(), before);
         // Just the first request after the search is looked at, since a failed page may be
         // followed by a refresh and a retry. Any '?' in the id is encoded, so the first literal
         // one starts the query.
         EXPECT_EQ(seen[before].target.substr(0, seen[before].target.find('?')), c.page);
      }
      else {
         EXPECT_TRUE(search.cacheID_.empty());
         EXPECT_EQ(seen.size(), before) << "no page is asked for";
         EXPECT_NE(logged.find("is not one path segment"), std::string::npos) << logged;
      }
   }
}

// The server lists the sequence first, but the page holds clips 11, 12 and 14, then the sequence,
// then the image. Within the clips the server's order is kept.
TEST_F(SarnServerTest, APageListsClipHitsFirstWithTheirTimes)
{
   sarn_.addClip(11, -1, R"("video":[{"frame_rate":"25/1"}])");
   sarn_.addClip(12);
   sarn_.setSearchHits({
      R"({"sequence_id":30,"data":{"sequence_id":30}})",
      R"({"clip_id":11,"in":"00:00:02:00:25/1","data":{"clip_id":11}})",
      R"({"clip_id":12,"data":{"clip_id":12}})",
      R"({"clip_id":13,"data":{"clip_id":13}})",
      R"({"clip_id":14,"data":{"clip_id":14,"parent_clip_id":11}})",
      R"({"image_id":40,"data":{"image_id":40}})",
   });
   // Clip 14's own record names clip 11 as its parent too, and its hit is reported as a subclip.
   sarn_.addClip(14, -1, R"("parent_clip_id":11)");
   const ZbSarn::CachedSearch search = server_.createServerCachedSearch(searchFor("b"), false);
   const std::vector<ZbSarn::SearchResult> page = server_.performSearch(search, 0, 10, unsorted());
   ASSERT_EQ(page.size(), 5u) << "clip 13 is not on the server";
   EXPECT_EQ(page[0].dbID().id_, 11);
   EXPECT_EQ(page[0].type(), kClip);
   // The hit's "in" of 00:00:02:00 at 25 fps is 2.0 seconds. Clip 12 has no "in" and gets 0.0.
   EXPECT_DOUBLE_EQ(page[0].time_, 2.0);
   EXPECT_EQ(page[1].dbID().id_, 12);
   EXPECT_DOUBLE_EQ(page[1].time_, 0.0);
   EXPECT_EQ(page[2].dbID().id_, 14);
   EXPECT_EQ(page[2].type(), int(iMediaFileRepository::eSubClip)) << "a clip with a parent is a subclip hit";
   EXPECT_EQ(page[3].type(), kSequence);
   EXPECT_EQ(page[4].type(), kImage);
   const std::string target = sarn_.requestsTo("GET search/cached/cache-1").back().target;
   EXPECT_NE(target.find("start=0&max_results=10&wait_for_results=true"), std::string::npos) << target;
   EXPECT_EQ(target.find("sort_by"), std::string::npos) << target;

   // Attribute 1 is sent as CLIPNAME and direction 1 as "descending". The two numbers in the call
   // are the first hit and the page size, so 2, 2 asks for hits 2 and 3.
   iMediaFileRepository::SortOrder byName;
   byName.attribute_ = LogAttribute(LogAttribute::eType(1));
   byName.direction_ = 1;
   server_.performSearch(search, 2, 2, byName);
   const std::string sorted = sarn_.requestsTo("GET search/cached/cache-1").back().target;
   EXPECT_NE(sorted.find("start=2&max_results=2&wait_for_results=true&sort_by=CLIPNAME&sort_order=descending"), std::string::npos)
      << sorted;
}

// The test server forgets cache-1 while the caller still holds it. performSearch posts the search
// again, gets cache-2 and reads the page from there, without the caller noticing.
TEST_F(SarnServerTest, APageOfADroppedSearchIsAskedOnceMoreAfterARefresh)
{
   sarn_.setSearchHits({R"({"image_id":40,"data":{"image_id":40}})"});
   const ZbSarn::CachedSearch search = server_.createServerCachedSearch(searchFor("c"), false);
   sarn_.dropCachedSearches();
   EXPECT_EQ(server_.performSearch(search, 0, 10, unsorted()).size(), 1u);
   EXPECT_EQ(sarn_.requestsTo("GET search/cached/cache-2").size(), 1u);

   // The first search has no cache id; the second has a valid one but a known count of 0. Either
   // is enough to return an empty page without a request.
   for (const ZbSarn::CachedSearch& empty : {ZbSarn::CachedSearch(), ZbSarn::CachedSearch{L"cache-2", 0}}) {
      SCOPED_TRACE(narrow(empty.cacheID_));
      const std::size_t before = sarn_.requests().size();
      EXPECT_TRUE(server_.performSearch(empty, 0, 10, unsorted()).empty());
      EXPECT_EQ(sarn_.requests().size(), before) << "a search without a cache id or without results asks nothing";
   }
}

TEST_F(SarnServerTest, APageAnsweredWithAFailureStatusIsAskedOnceMoreAfterARefresh)
{
   sarn_.setSearchHits({R"({"image_id":40,"data":{"image_id":40}})"});
   const ZbSarn::CachedSearch search = server_.createServerCachedSearch(searchFor("e"), false);
   // The body is a well-formed empty page on purpose. If the status were ignored, the result would
   // have 0 hits instead of the 1 that the retry finds.
   sarn_.failNext("GET search/cached/" + narrow(search.cacheID_), replyOf(500, R"({"results":[]})"));
   EXPECT_EQ(server_.performSearch(search, 0, 10, unsorted()).size(), 1u) << "an error reply's JSON is no page";
   EXPECT_EQ(sarn_.requestsTo("POST search/cached").size(), 2u) << "one refresh";

   // Both the page request and its retry fail. The path is given without a cache id because the
   // refresh in between changes the id. The third POST is that refresh; a fourth would mean the
   // retries don't stop.
   sarn_.failNext("GET search/cached/", replyOf(404, R"({"error":"gone"})"), 2);
   EXPECT_TRUE(server_.performSearch(server_.getCachedSearch(searchFor("e")), 0, 10, unsorted()).empty());
   EXPECT_EQ(sarn_.requestsTo("POST search/cached").size(), 3u) << "one refresh, one retry, then nothing";
}

// A reply without "results" gives a count of -1, meaning unknown. It must be kept apart from 0,
// which makes performSearch return without asking.
TEST_F(SarnServerTest, ASearchWhoseReplyGaveNoCountStillFetchesItsPages)
{
   sarn_.setSearchHits({R"({"image_id":41,"data":{"image_id":41}})"});
   sarn_.failNext("POST search/cached", replyOf(200, R"({"cache_id":"cache-77"})"));
   const ZbSarn::CachedSearch search = server_.createServerCachedSearch(searchFor("f"), false);
   EXPECT_EQ(narrow(search.cacheID_), "cache-77");
   EXPECT_EQ(search.count_, -1) << "the server did not say how many";
   EXPECT_EQ(server_.performSearch(search, 0, 10, unsorted()).size(), 1u) << "-1 is not 0: the page is asked for";
   EXPECT_EQ(sarn_.requestsTo("GET search/cached/cache-77").size(), 1u);
}

// Name, clip id, start and end; the times span one second at 25 fps. The clip id is text, so that
// cases can pass ones that aren't numbers.
ZbSarn::SequenceSegment segment(const char* clipID)
{
   return {L"shot", wide(clipID), L"01:00:00:00:25/1", L"01:00:01:00:25/1"};
}

struct EntriesCase
{
   const char* name;
   std::vector<ZbSarn::SequenceSegment> local;
   // How many entries the server's sequence starts with; their ids count up from 100.
   int serverEntries;
   std::vector<std::string> calls; // method, path and "sequence_index" of each request after the fetch
};

// Segments and server entries are paired by position: pairs are PUT, surplus segments POSTed,
// surplus entries DELETEd. In the last case "" and "2x" are skipped, so segment "3" still meets
// entry 102, the third one. Its sequence_index is 0, because the index counts just the segments
// that are sent.
TEST_F(SarnServerTest, SequenceEntriesAreMadeToMatchTheLocalSegments)
{
   const EntriesCase cases[] = {
      {"more local segments",
       {segment("1"), segment("2"), segment("3"), segment("4"), segment("5")},
       3,
       {"PUT sequence_entries/100 0", "PUT sequence_entries/101 1", "PUT sequence_entries/102 2", "POST sequence_entries 3",
        "POST sequence_entries 4"}},
      {"fewer local segments",
       {segment("1"), segment("2")},
       4,
       {"PUT sequence_entries/100 0", "PUT sequence_entries/101 1", "DELETE sequence_entries/102 -",
        "DELETE sequence_entries/103 -"}},
      {"segments without a usable clip id", {segment(""), segment("2x"), segment("3")}, 3, {"PUT sequence_entries/102 0"}},
   };
   // Each case gets a sequence id of its own, 61 to 63, so a record left by one case is not used
   // by the next.
   int sequence = 60;
   for (const EntriesCase& c : cases) {
      SCOPED_TRACE(c.name);
      ++sequence;
      std::string entries;
      for (int i = 0; i < c.serverEntries; ++i)
         entries += (i ? "," : "") + std::string("{\"clip_id\":1,\"sequence_entry_id\":") + std::to_string(100 + i) + "}";
      sarn_.addRecord("sequences", sequence, "{\"sequence_id\":" + std::to_string(sequence) + ",\"entries\":[" + entries + "]}");
      const std::size_t before = sarn_.requests().size();
      server_.updateRemoteSequenceContents(wide(std::to_string(sequence)), c.local);
      std::vector<std::string> calls;
      const auto all = sarn_.requests();
      for (std::size_t i = before; i < all.size(); ++i) {
         // Cuts the common prefix off, which relies on each request of this call going to a
         // database path.
         const std::string path = all[i].target.substr(std::string("/api/v2/database/").size());
         // Leaves out the fetch of the sequence itself, which comes before the entries are
         // changed.
         if (path.rfind("sequence_entries", 0) != 0)
            continue;
         // A DELETE has no body and is noted with "-" in place of an index.
         const Zb::Ptr<JSON::Element> body =
            all[i].body.empty() ? Zb::Ptr<JSON::Element>() : JSON::parse(LightweightString<char>(all[i].body.c_str()));
         calls.push_back(all[i].method + " " + path + " " +
                         (body ? std::to_string(body->getInt("sequence_index")) : std::string("-")));
         if (body && all[i].method == "POST") {
            EXPECT_EQ(body->getInt("sequence_id"), sequence) << "a bare number";
         }
      }
      EXPECT_EQ(calls, c.calls);
   }
   // Entry 102 is also PUT in the first case, so the last request is taken: the one from the third
   // case, with clip 3 at index 0. The clip id must be written as a number although the segment
   // holds it as text.
   const auto last = sarn_.requestsTo("PUT database/sequence_entries/102").back();
   EXPECT_EQ(last.body, "{\"name\":\"shot\",\"clip_id\":3,\"sequence_entry_id\":102,\"sequence_index\":0,"
                        "\"start\":\"01:00:00:00:25/1\",\"end\":\"01:00:01:00:25/1\"}");
}

// A clip of the current project with a user label at 01:00:00:00 (25 fps) and, when sarnID
// is not empty, that Sarn id.
EditPtr sarnClip(const wchar_t* name, const wchar_t* sarnID)
{
   const EditModifier clip = EditManager::makeNewClip(1, 0, 100, Zb::eFrameRate25, Cookie());
   clip->setName(name, false);
   // This label gives source time 0 the timecode 01:00:00:00, so a segment starting at source
   // second 1 is sent as 01:00:01:00.
   EditLabel user = ZbSarn::Conversions::makeLabel("01:00:00:00:25/1");
   user.labelType_ = 3;
   user.mediumRoll_ = {1, 2};
   clip->addLabel(user, true);
   // The id is stored as "type=clip|id=3". With an empty sarnID no association is made, and the
   // clip counts as local only.
   if (*sarnID)
      ExtIDMgr::associate(clip->getCookie(), L"Sarn", LightweightString<wchar_t>(L"type=clip|id=") + sarnID);
   return clip.getEdit();
}

// The source range is as long as the edit range: cel(a, 0, 3, 10) uses source seconds 10 to 13.
EditContent::Segment cel(const EditPtr& clip, double start, double end, double sourceStart)
{
   EditContent::Segment segment;
   segment.material = clip->getCookie();
   segment.start = start;
   segment.end = end;
   segment.sourceStart = sourceStart;
   segment.sourceEnd = sourceStart + (end - start);
   return segment;
}

// The first word of the filler cookie tells the kinds of gap apart: in these tests 1 is a blank
// that gets dropped, while 2, 3 and 5 are taken up by a neighbouring clip.
EditContent::Segment gap(uint32_t firstWord, double start, double end)
{
   EditContent::Segment segment;
   segment.material = VUtr::fillerCookie(firstWord);
   segment.start = start;
   segment.end = end;
   return segment;
}

EditPtr sequenceOf(const std::vector<EditContent::Segment>& segments, const wchar_t* sarnID)
{
   const EditModifier sequence = EditManager::makeNewClip(1, 0, 100, Zb::eFrameRate25, Cookie());
   sequence->content().setLogType(eLogSequence);
   // The segments go on the last of the edit's video channels.
   sequence->content().setSegments(sequence->content().getChans(eChanVideo, 0).back(), segments);
   ExtIDMgr::associate(sequence->getCookie(), L"Sarn", LightweightString<wchar_t>(L"type=sequence|id=") + sarnID);
   return sequence.getEdit();
}

// A gap goes to the clip before it, whose source range grows as well: A at 0-3 from source 10-13,
// followed by a gap to 5, becomes 0-5 from 10-15. A leading gap goes to the first clip and moves
// its source start back, here from 10 to 9. A dropped blank leaves its hole in place, so B still
// starts at 3.
TEST_F(SarnServerTest, APictureTrackIsSimplifiedToItsClipSegments)
{
   const EditPtr a = sarnClip(L"A", L"");
   const EditPtr b = sarnClip(L"B", L"");
   const struct
   {
      const char* name;
      std::vector<EditContent::Segment> segments;
      std::vector<std::vector<double>> expected; // edit start, edit end, source start, source end
   } cases[] = {
      {"a gap between two clips lengthens the first",
       {cel(a, 0, 3, 10), gap(2, 3, 5), cel(b, 5, 6, 0)},
       {{0, 5, 10, 15}, {5, 6, 0, 1}}},
      {"a leading gap moves the first clip's start", {gap(2, 0, 1), cel(a, 1, 3, 10)}, {{0, 3, 9, 12}}},
      {"a trailing gap lengthens the last clip", {cel(a, 0, 2, 0), gap(5, 2, 4)}, {{0, 4, 0, 4}}},
      {"blanks are dropped outright", {cel(a, 0, 2, 0), gap(1, 2, 3), cel(b, 3, 4, 0)}, {{0, 2, 0, 2}, {3, 4, 0, 1}}},
      {"only gaps", {gap(2, 0, 1), gap(3, 1, 2)}, {}},
   };
   for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      const LightweightVector<VUtr> simplified = Server::getSimplifiedContents(sequenceOf(c.segments, L"1"));
      std::vector<std::vector<double>> got;
      for (std::size_t i = 0; i < simplified.size(); ++i)
         got.push_back({simplified[i].editStart, simplified[i].editEnd, simplified[i].sourceStart, simplified[i].sourceEnd});
      // Exact comparison of doubles works here because the times are small whole numbers.
      EXPECT_EQ(got, c.expected);
   }
   EXPECT_EQ(Server::getSimplifiedContents(EditPtr()).size(), 0u);
}

// A uses source 1-3 and the gap adds two seconds, so its entry runs from 01:00:01:00 to
// 01:00:05:00. The clip without a Sarn id is skipped and takes no index, so B gets index 1. The
// server has one entry, so A is PUT and B is POSTed. The sequence's id, 71, comes from its own
// association.
TEST_F(SarnServerTest, ASequenceEditsSegmentsBecomeItsServerEntries)
{
   const EditPtr a = sarnClip(L"A", L"3");
   const EditPtr unknown = sarnClip(L"local only", L"");
   const EditPtr b = sarnClip(L"B", L"4");
   const EditPtr sequence = sequenceOf({cel(a, 0, 2, 1), gap(2, 2, 4), cel(unknown, 4, 5, 0), cel(b, 5, 6, 2)}, L"71");
   sarn_.addRecord("sequences", 71, "{\"sequence_id\":71,\"entries\":[{\"clip_id\":1,\"sequence_entry_id\":100}]}");
   server_.updateRemoteSequenceContents(sequence);

   const auto put = sarn_.requestsTo("PUT database/sequence_entries/100");
   ASSERT_EQ(put.size(), 1u);
   EXPECT_EQ(put[0].body, "{\"name\":\"A\",\"clip_id\":3,\"sequence_entry_id\":100,\"sequence_index\":0,"
                          "\"start\":\"01:00:01:00:25/1\",\"end\":\"01:00:05:00:25/1\"}")
      << "the gap lengthens A's entry";
   const auto post = sarn_.requestsTo("POST database/sequence_entries");
   ASSERT_EQ(post.size(), 1u) << "the clip without a Sarn id is skipped";
   // A new entry names its sequence, while the updated one above names its entry id.
   EXPECT_EQ(post[0].body, "{\"name\":\"B\",\"clip_id\":4,\"sequence_id\":71,\"sequence_index\":1,"
                           "\"start\":\"01:00:02:00:25/1\",\"end\":\"01:00:03:00:25/1\"}");
}

// The subfolder is the kind plus the last two characters of the name before its extension:
// "a1b2c3d4.aaf" goes to "aaf-d4". For "../x.png" these are "/x", so the slash has to be encoded
// in the folder as well as in the name.
TEST_F(SarnServerTest, FileURLsKeepEveryNameOneSegment)
{
   EXPECT_EQ(narrow(Server::makeFileURI(L"aaf", L"a1b2c3d4.aaf")), "api/v2/files/aaf/aaf-d4/a1b2c3d4.aaf");
   EXPECT_EQ(narrow(Server::makeFileURI(L"images", L"../x.png")), "api/v2/files/images/images-%2Fx/..%2Fx.png");
   EXPECT_EQ(narrow(Server::getSequenceUploadEndPoint(2, L"42")), "api/v2/database/sequences/42/aaf");
   EXPECT_EQ(narrow(Server::getSequenceUploadEndPoint(0, L"4/2")), "api/v2/database/sequences/4%2F2");
}

TEST_F(SarnServerTest, UploadsSendTheFileAndDownloadsNeverReplaceAFile)
{
   const std::string source = writeFile(homeFile("upload.bin"), std::string(5000, 'z'));
   // The last argument asks for compression; the body received must unpack to the original 5000
   // bytes.
   const Zb::Ptr<iHTTPResponse> sent = server_.uploadFile(wide(source), L"api/v2/transfer/upload", true);
   ASSERT_TRUE(sent);
   EXPECT_EQ(sent->getStatus(), 200);
   const std::string body = sarn_.requestsTo("POST transfer/upload").back().body;
   const Zb::Ptr<iMemHolder> restored = ZbDataCompression::zlibUncompress(body.data(), unsigned(body.size()));
   ASSERT_TRUE(restored);
   EXPECT_EQ(std::string(static_cast<char*>(restored->getBuffer()), restored->getUsed()), std::string(5000, 'z'));
   // A file that can't be read gives a null response.
   EXPECT_FALSE(server_.uploadFile(wide(homeFile("missing.bin")), L"api/v2/transfer/upload", false));

   const std::string existing = writeFile(homeFile("existing.bin"), "before");
   const Zb::Ptr<iMemHolder> data = ZbDataCompression::zlibCompress("after", 5, 5);
   // Saving refuses a path that already exists and leaves its content alone.
   EXPECT_FALSE(Server::saveBufferToFile(data, wide(existing)));
   EXPECT_EQ(readFile(existing), "before");
   const std::string fresh = homeFile("fresh.bin");
   EXPECT_TRUE(Server::saveBufferToFile(data, wide(fresh)));
   // The buffer is written as it is, still compressed, so the file size equals the buffer's used
   // size and not the 5 bytes of "after".
   EXPECT_EQ(readFile(fresh).size(), data->getUsed());
   EXPECT_FALSE(Server::saveResponseToFile(Zb::Ptr<iHTTPResponse>(), wide(homeFile("none.bin"))));
}

} // namespace
