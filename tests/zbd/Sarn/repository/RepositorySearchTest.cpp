/*
 * Checks how the repository's search turns a page number into requests to the fake server's cached
 * searches, and how it joins their hits into one page. Set-up gives the server 5 files and 30
 * images and signs in; the tests then compare both the results and the requests the server
 * recorded. A structured search posts once per type and then fetches ranges of hits, while a free
 * text search covers its types with one post. The query's stamp decides whether earlier posts are
 * reused, so paging has to go through the same query or a copy of it.
 */
#include "RepositoryFixture.h"
#include "zbd/Sarn/repository/RepositorySearch.h"
#include "zbd/Sarn/server/SarnItemBase.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

using namespace ZbTest;

namespace {

// Builds hits with consecutive ids in the server's JSON form. An image hit reads
// {"image_id":101,"data":{"image_id":101}}, a file hit
// {"file_id":1,"data":{"file":{"file_id":1}}}.
std::vector<std::string> hits(const char* kind, int first, int count)
{
   std::vector<std::string> out;
   for (int id = first; id < first + count; ++id) {
      const std::string number = std::to_string(id);
      const std::string record = std::string("{\"") + kind + "_id\":" + number + "}";
      // A document's record keeps its ids in its "file" block.
      const std::string data = std::string(kind) == "file" ? "{\"file\":" + record + "}" : record;
      out.push_back(std::string("{\"") + kind + "_id\":" + number + ",\"data\":" + data + "}");
   }
   return out;
}

// A payload that is not an Asset gives -1, so a wrong record shows up as a mismatch in the id list
// instead of a null access.
int idOf(const iMediaFileRepository::RemoteAsset& record)
{
   const Zb::Ptr<ZbSarn::Asset> asset = Zb::dynamicCast<ZbSarn::Asset>(record.payload_);
   return asset ? asset->getDatabaseID().id_ : -1;
}

std::vector<int> idsOf(const iMediaFileRepository::SearchResults& results)
{
   std::vector<int> ids;
   for (const iMediaFileRepository::RemoteAsset& record : results.assets_)
      ids.push_back(idOf(record));
   return ids;
}

std::vector<int> range(int first, int count)
{
   std::vector<int> out;
   for (int i = 0; i < count; ++i)
      out.push_back(first + i);
   return out;
}

std::vector<int> joined(std::vector<int> a, const std::vector<int>& b)
{
   a.insert(a.end(), b.begin(), b.end());
   return a;
}

class RepositorySearchTest : public RepositoryTest
{
protected:
   void SetUp() override
   {
      RepositoryTest::SetUp();
      sarn_.setSearchHitsForGroup("SEARCH_FILES", hits("file", 1, 5));
      sarn_.setSearchHitsForGroup("SEARCH_IMAGES", hits("image", 101, 30));
      signInRepository();
      query_.typeMask_ = iMediaFileRepository::eFile | iMediaFileRepository::eImage;
      query_.pageSize_ = 20;
   }

   // Changes the page number alone and keeps the stamp of query_, which is what lets successive
   // calls share the cached searches.
   iMediaFileRepository::SearchResults page(uint16_t number)
   {
      query_.page_ = number;
      return repository_->search(query_);
   }

   // The query options of the page requests, in order.
   std::vector<std::string> pageRequests() const
   {
      std::vector<std::string> out;
      for (const HTTPTestRequest& request : sarn_.requestsTo("GET search/cached/"))
         out.push_back(request.target.substr(request.target.find('?') + 1));
      return out;
   }

   iMediaFileRepository::SearchQuery query_;
};

} // namespace

// With 20 hits a page, the 35 hits make two pages. Page 1 takes all 5 files and fills up with
// images 101 to 115; page 2 starts at overall offset 20, which is image offset 20 - 5 = 15, and
// gets the remaining 15 images, 116 to 130.
TEST_F(RepositorySearchTest, PagesRunAcrossTheSearchesOfEachTypeInOrder)
{
   const iMediaFileRepository::SearchResults first = page(1);
   EXPECT_EQ(idsOf(first), joined(range(1, 5), range(101, 15)));
   EXPECT_EQ(first.totalCount_, 35);
   EXPECT_EQ(first.pageCount_, 2);
   EXPECT_EQ(first.page_, 1);

   const iMediaFileRepository::SearchResults second = page(2);
   EXPECT_EQ(idsOf(second), range(116, 15));
   EXPECT_EQ(second.page_, 2);

   const iMediaFileRepository::SearchResults beyond = page(3);
   EXPECT_TRUE(beyond.assets_.empty());
   EXPECT_EQ(beyond.page_, 2) << "a page past the end reports the last page";

   EXPECT_EQ(sarn_.requestsTo("POST search/cached").size(), 2u) << "one cached search per type, reused while paging";
   const std::vector<std::string> requests = pageRequests();
   ASSERT_EQ(requests.size(), 3u) << "page 3 asks for nothing";
   EXPECT_EQ(requests[0].substr(0, 23), "start=0&max_results=20&");
   // The files filled 5 of the 20 places, so the images are asked for the 15 still open.
   EXPECT_EQ(requests[1].substr(0, 23), "start=0&max_results=15&");
   // The full page size is requested although just 15 images are left; the server's answer is
   // simply shorter.
   EXPECT_EQ(requests[2].substr(0, 24), "start=15&max_results=20&");
}

TEST_F(RepositorySearchTest, AStructuredSearchWithoutCriteriaMatchesEveryName)
{
   query_.typeMask_ = iMediaFileRepository::eImage;
   page(1);
   const std::vector<HTTPTestRequest> posts = sarn_.requestsTo("POST search/cached");
   ASSERT_EQ(posts.size(), 1u);
   EXPECT_EQ(posts[0].target.find('?'), std::string::npos) << "a structured search has no options";
   const nlohmann::ordered_json body = nlohmann::ordered_json::parse(posts[0].body);
   EXPECT_EQ(body["group"], "SEARCH_IMAGES");
   EXPECT_EQ(body["search"]["combine"], "MATCH_ALL");
   ASSERT_EQ(body["search"]["filters"].size(), 1u);
   EXPECT_EQ(body["search"]["filters"][0]["match"], "BEGINS_WITH");
   EXPECT_EQ(body["search"]["filters"][0]["search"], "");
   std::vector<std::string> keys;
   // The ordered JSON type keeps the keys as they were sent, so this checks their order as well as
   // that there are no others.
   for (const auto& item : body.items())
      keys.push_back(item.key());
   EXPECT_EQ(keys, (std::vector<std::string>{"group", "search"}));
}

TEST_F(RepositorySearchTest, AFreeTextSearchSendsItsOptionsInOrder)
{
   sarn_.setSearchHitsForGroup("", hits("image", 1, 3));
   query_.text_ = "red car";
   // Two types are wanted, yet one post is expected below: here the types travel as true or false
   // options instead of one group each. The markers option is true as well, although the mask
   // names clips and images.
   query_.typeMask_ = iMediaFileRepository::eClip | iMediaFileRepository::eImage;
   EXPECT_EQ(page(1).assets_.size(), 3u);
   const std::vector<HTTPTestRequest> posts = sarn_.requestsTo("POST search/cached");
   ASSERT_EQ(posts.size(), 1u);
   const std::string target = posts[0].target;
   EXPECT_EQ(target.substr(target.find('?') + 1),
             "q=red%20car&clips=true&subclips=false&images=true&files=false&markers=true&sequences=false")
      << "no template while the server names none";
}

TEST_F(RepositorySearchTest, ANewQueryRefreshesTheCachedSearchesAndPagingDoesNot)
{
   page(1);
   page(2);
   EXPECT_EQ(sarn_.requestsTo("POST search/cached").size(), 2u);
   // The copy still has page 2 from the call above, and its stamp finds the searches already
   // cached.
   iMediaFileRepository::SearchQuery again = query_; // a copy keeps the stamp
   repository_->search(again);
   EXPECT_EQ(sarn_.requestsTo("POST search/cached").size(), 2u);
   // Made from scratch with the same types and page size, so the stamp is what sets it apart from
   // query_. Its two posts bring the total from 2 to 4.
   iMediaFileRepository::SearchQuery fresh;
   fresh.typeMask_ = query_.typeMask_;
   fresh.pageSize_ = 20;
   EXPECT_TRUE(repository_->searcher().isNewQuery(fresh));
   repository_->search(fresh);
   EXPECT_EQ(sarn_.requestsTo("POST search/cached").size(), 4u) << "a new stamp makes the server search again";
   EXPECT_FALSE(repository_->searcher().isNewQuery(fresh));
   // Clearing also forgets which query was last seen, so the same object counts as new again.
   repository_->clearCachedSearches();
   EXPECT_TRUE(repository_->searcher().isNewQuery(fresh));
}

TEST_F(RepositorySearchTest, EdgesOfPaging)
{
   query_.pageSize_ = 0;
   const iMediaFileRepository::SearchResults none = page(1);
   EXPECT_TRUE(none.assets_.empty());
   EXPECT_EQ(none.pageCount_, 0);
   EXPECT_TRUE(sarn_.requestsTo("POST search/cached").empty()) << "page size 0 asks nothing";

   // 70,000 hits: the total reads 65,535 and a page past the 65,535th is asked for at its
   // own offset.
   sarn_.setSearchHitsForGroup("SEARCH_IMAGES", hits("image", 1, 3), 70000);
   query_.typeMask_ = iMediaFileRepository::eImage;
   query_.pageSize_ = 20;
   // The offset is (3500 - 1) * 20 = 69980, beyond what 16 bits hold. The page count comes from
   // the real total, 70000 / 20 = 3500; the capped total of 65535 would give 3277.
   const iMediaFileRepository::SearchResults late = page(3500);
   EXPECT_EQ(late.totalCount_, 65535);
   EXPECT_EQ(late.pageCount_, 3500);
   EXPECT_EQ(late.page_, 3500);
   const std::vector<std::string> requests = pageRequests();
   ASSERT_EQ(requests.size(), 1u);
   EXPECT_EQ(requests[0].substr(0, 28), "start=69980&max_results=20&w");
}

TEST_F(RepositorySearchTest, NobodySignedInFindsNothing)
{
   // Set-up has signed in but searched nothing, so the request list checked below covers this one
   // search.
   repository_->signOut();
   EXPECT_TRUE(page(1).assets_.empty());
   EXPECT_TRUE(sarn_.requestsTo("POST search/cached").empty());
}
