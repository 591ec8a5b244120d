/*
 * Checks searching, the assets and clips made from cues, buying, downloading and thumbnails
 * against a test service that starts with 140 cues. A test connects or signs in first, gets assets
 * from a search and hands them to the call it is about. openEdit gives the same clip for a cue
 * each time, so it also serves to see whether a download has linked its file. Downloads run under
 * a background task and write to a log, and the tests compare files, log lines and recorded
 * actions with the requests that the service received.
 */
#include "MelodriftFixture.h"

#include "OS/iHostImage.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/ExtIDMgr.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/utility/BackgroundTaskQueueBase.h"
#include "outside/utility/EditorPreferences.h"
#include "misc/ResourceStrings.h"
#include "outside/utility/LoggerBase.h"
#include "outside/utility/TaskLog.h"
#include "support/StatusTask.h"
#include "support/WaitFor.h"

#include <strings.h>
#include <thread>

namespace {

using ZbTest::HTTPTestReply;
using ZbTest::MelodriftCue;
using ZbTest::MelodriftTest;
using ZbTest::narrow;
using ZbTest::wide;

// The two attribute lists of an asset draw on these types differently. Title, description and
// price are in both, artist and external id only in the log attributes, and the types from 1001 up
// only in the browse attributes.
const LogAttribute kTitle(LogAttribute::eType(1));
const LogAttribute kArtist(LogAttribute::eType(6));
const LogAttribute kDescription(LogAttribute::eType(7));
const LogAttribute kExternalID(LogAttribute::eType(23));
const LogAttribute kPrice(LogAttribute::eType(59));
const LogAttribute kComposer(LogAttribute::eType(1001));
const LogAttribute kGenres(LogAttribute::eType(1002));
const LogAttribute kDuration(LogAttribute::eType(1003));

// The size is passed along with the pointer, so the copy does not depend on a terminating zero.
std::string value(const LogAttributeMap& map, const LogAttribute& attribute)
{
   const LightweightString<char> text = map.find(attribute);
   return std::string(text.c_str(), text.size());
}

HTTPTestReply answer(int status, const std::string& body)
{
   HTTPTestReply reply;
   reply.status = status;
   reply.body = body;
   return reply;
}

class MelodriftCatalogue : public MelodriftTest
{
protected:
   void SetUp() override
   {
      // The base fixture goes first, as the lines below add to what it has set up.
      MelodriftTest::SetUp();
      // The text of the line logged for a failed download; the name of the clip takes the place of
      // $CLIP$.
      addResourceString(13656, L"Could not download $CLIP$");
      // At 20 cues a page these make 7 pages. The ids count up from 1001, so page 3 begins at 1001
      // + 40 = 1041.
      service_.addCues(140);
   }

   // Needs a connection, and a count of at most the 20 cues of one page: a larger one would make
   // resize() add empty assets at the end.
   std::vector<iMediaFileRepository::RemoteAsset> firstCues(size_t count)
   {
      std::vector<iMediaFileRepository::RemoteAsset> assets = search("").assets_;
      assets.resize(count);
      return assets;
   }

   // Downloads as a background task does, with a log.
   int download(const std::vector<iMediaFileRepository::RemoteAsset>& assets)
   {
      ZbTest::StatusTask task;
      // Declared after the task it points to, so it is gone before the task is. The download
      // returns 1 when all assets have their file and 17 when one has failed.
      BackgroundTaskQueueBase::RunningTask running(&task);
      return repository_->downloadMediaFiles(assets, {1}, LoggerHandle(log_));
   }

   std::vector<std::string> logLines(int outputType) const
   {
      std::vector<std::string> lines;
      for (const TaskLog::Item& item : log_->getItems())
         if (item.outputType == outputType)
            lines.push_back(narrow(item.text));
      return lines;
   }

   // Each test gets a new log, so its lines and progress come from the downloads of that test
   // alone.
   Zb::Ptr<TaskLog> log_{new TaskLog()};
};

} // namespace

TEST_F(MelodriftCatalogue, SearchGivesOnePageOfAssetsWithThePagingOfTheFirstCue)
{
   connect();
   const iMediaFileRepository::SearchResults results = search("  calm   piece ", 3);
   EXPECT_EQ(results.assets_.size(), 20u);
   EXPECT_EQ(results.pageCount_, 7);
   EXPECT_EQ(results.totalCount_, 140);
   EXPECT_EQ(results.page_, 3);
   EXPECT_EQ(narrow(results.assets_[0].id_), "1041") << "the third page";
   EXPECT_EQ(repository_->getCueList().size(), 20u) << "the cues of the last search are kept";

   const auto requests = service_.requestsTo("/Cues/SearchCues");
   ASSERT_EQ(requests.size(), 1u);
   // The spaces around the words are dropped and those between them become one, sent as %20.
   EXPECT_EQ(requests[0].target, "/Cues/SearchCues?Keywords=calm%20piece&Page=3");

   const iMediaFileRepository::SearchResults none = search("no such words");
   EXPECT_TRUE(none.assets_.empty());
   EXPECT_EQ(none.pageCount_, 0);
   EXPECT_EQ(none.totalCount_, 0);
   // A search without a hit also replaces the kept list, so the cues of the search before do not
   // linger.
   EXPECT_TRUE(repository_->getCueList().empty());
}

TEST_F(MelodriftCatalogue, SearchRepliesAreUsedWhenJSONWhateverTheirStatus)
{
   connect();
   // The paging fields are there but hold no number, one being a letter and one empty. This makes
   // the page count 0 even in the case that yields an asset.
   const std::string cue = R"({"CueID":"7","Length":"1:00","TotalPages":"x","TotalCuesInSearch":"")"
                           R"(,"Price":""})";
   struct Case
   {
      const char* what;
      HTTPTestReply reply;
      size_t assets;
   };
   const Case cases[] = {
      {"an error status with a JSON body", answer(500, "[" + cue + "]"), 1},
      {"a body that is not JSON", answer(200, "<html/>"), 0},
      {"no body", answer(200, ""), 0},
   };
   for (const Case& c : cases) {
      service_.setReply("/Cues/SearchCues", c.reply);
      const auto results = search("x");
      EXPECT_EQ(results.assets_.size(), c.assets) << c.what;
      EXPECT_EQ(results.pageCount_, 0) << c.what << ": paging that is not a number reads 0";
   }
   // With the fixed reply gone the same connection finds a full page again, so none of the bad
   // answers above has made the repository give it up.
   service_.clearReply("/Cues/SearchCues");
   EXPECT_EQ(search("").assets_.size(), 20u);
   EXPECT_TRUE(repository_->isConnected()) << "an answer of any status shows the service reachable";
}

TEST_F(MelodriftCatalogue, ACueBecomesARemoteAssetWithItsAttributesAndPreview)
{
   MelodriftCue cue;
   cue.id = "M-77";
   cue.title = "Élan";
   cue.description = "Strings & piano";
   cue.artist = "Ada";
   cue.genre = "Cinematic";
   cue.length = "2:30";
   cue.price = "1.99";
   service_.addCue(cue);
   // The same cue is changed and added again, which gives three that differ only in id and price:
   // one with a price, one without, and one without whose id goes beyond ASCII.
   cue.id = "M-78";
   cue.price = "";
   service_.addCue(cue);
   cue.id = "Ü-7";
   service_.addCue(cue);
   connect();
   const auto assets = search("Ada").assets_;
   ASSERT_EQ(assets.size(), 3u);
   const iMediaFileRepository::RemoteAsset& asset = assets[0];

   EXPECT_EQ(narrow(asset.id_), "M-77");
   EXPECT_EQ(value(asset.browseAttributes_, kTitle), "Élan");
   EXPECT_EQ(value(asset.browseAttributes_, kDescription), "Strings & piano");
   EXPECT_EQ(value(asset.browseAttributes_, kComposer), "Ada");
   EXPECT_EQ(value(asset.browseAttributes_, kGenres), "Cinematic");
   EXPECT_EQ(value(asset.browseAttributes_, kDuration), "2:30");
   EXPECT_EQ(value(asset.browseAttributes_, kPrice), "$1.99");
   EXPECT_EQ(value(assets[1].browseAttributes_, kPrice), "") << "no price, no dollar sign";

   // The name is plain as the composer for browsing, but as the artist that goes into the log it
   // carries the service's name in brackets.
   EXPECT_EQ(value(asset.logAttributes_, kArtist), "Ada (Melodrift)");
   EXPECT_EQ(value(asset.logAttributes_, kTitle), "Élan");
   EXPECT_EQ(value(asset.logAttributes_, kExternalID), "M-77");
   EXPECT_EQ(value(asset.logAttributes_, kPrice), "$1.99");
   EXPECT_EQ(narrow(repository_->getAttribute(asset, kTitle)), "Élan");

   EXPECT_EQ(narrow(asset.mediaType_), "wav");
   EXPECT_EQ(narrow(asset.previewType_), "mp3");
   EXPECT_EQ(narrow(asset.previewLocation_), "Virtual:MDT " + service_.address() + "Previews/M-77.mp3");
   EXPECT_EQ(asset.frameRate_, Zb::CurrentProject::getDefaultAudioFrameRate());
   // The cast gives null for a payload of another type, so this shows that the asset carries the
   // JSON element along.
   EXPECT_TRUE(Zb::dynamicCast<JSON::Element>(asset.payload_)) << "the cue itself";

   // Each list in order of type, the repository's own attributes with their names.
   const auto types = [](const LogAttributeMap& map) {
      std::vector<int32_t> found;
      for (const auto& [attribute, text] : map)
         found.push_back(attribute.getType());
      return found;
   };
   EXPECT_EQ(types(asset.browseAttributes_), (std::vector<int32_t>{1, 7, 59, 1001, 1002, 1003}));
   // Counting from the end relies on the order just checked: the last three entries are 1001, 1002
   // and 1003, so the third from the end is the composer and the last one the duration.
   EXPECT_EQ(narrow((asset.browseAttributes_.end() - 3)->first.getDisplayName().getString()), "Composer");
   EXPECT_EQ(std::string((asset.browseAttributes_.end() - 1)->first.getInternalName().c_str()), "len");
   EXPECT_EQ(types(asset.logAttributes_), (std::vector<int32_t>{1, 6, 7, 23, 59}));

   const iMediaFileRepository::RemoteAsset& beyondASCII = assets[2];
   EXPECT_EQ(narrow(beyondASCII.id_), "Ü-7");
   EXPECT_EQ(value(beyondASCII.logAttributes_, kExternalID), "Ü-7");
   // The umlaut stands unescaped in the location at this stage.
   EXPECT_EQ(narrow(beyondASCII.previewLocation_), "Virtual:MDT " + service_.address() + "Previews/Ü-7.mp3");
}

TEST_F(MelodriftCatalogue, ACueGetsATemporaryAudioOnlyClipOfItsLength)
{
   connect();
   const auto asset = firstCues(1)[0];
   const EditPtr clip = repository_->openEdit(asset, eOpenNormal);
   ASSERT_TRUE(clip);
   // Minutes and seconds are added up: 3 * 60 + 5 = 185.
   EXPECT_DOUBLE_EQ(clip->getLength(), 185.0) << "3:05";
   EXPECT_EQ(clip->getNumVideoTracks(), 0);
   EXPECT_EQ(clip->getNumAudioTracks(), 2);
   EXPECT_TRUE(clip->isTemporary());
   EXPECT_TRUE(clip->isAudioOnly());
   EXPECT_EQ(clip->getSourceFrameRate(), Zb::CurrentProject::getDefaultAudioFrameRate());
   ASSERT_EQ(clip->getLabels().size(), 1u);
   EXPECT_EQ(clip->getLabels()[0].scanMode_, 1);
   EXPECT_EQ(clip->getLabels()[0].start_, 0);
   EXPECT_STREQ(clip->getAttribute(kArtist).c_str(), "Artist 1001 (Melodrift)");

   // The pointers are compared, so a second clip with equal contents would fail here.
   EXPECT_EQ(repository_->openEdit(asset, eOpenNormal).get(), clip.get()) << "found again, not made twice";
}

TEST_F(MelodriftCatalogue, ACueWhoseLengthIsNotMinutesAndSecondsGetsNoClip)
{
   // Only digits, a colon and digits make a length. "185" has no colon, "3-05" has another
   // separator, and "abc:12" has the colon but no number before it.
   for (const char* length : {"185", "", "3-05", "abc:12"}) {
      MelodriftCue cue;
      // The id joins the size of the length text and its first character to keep the cues apart:
      // "185" gives odd31 and "abc:12" gives odd6a.
      cue.id = std::string("odd") + std::to_string(std::string(length).size()) + length[0];
      cue.length = length;
      cue.title = "Odd";
      service_.addCue(cue);
   }
   connect();
   for (const auto& asset : search("Odd").assets_)
      EXPECT_FALSE(repository_->openEdit(asset, eOpenNormal)) << narrow(asset.id_);
}

TEST_F(MelodriftCatalogue, AClipLeadsBackToItsCue)
{
   connect();
   const auto asset = firstCues(1)[0];
   const EditPtr clip = repository_->openEdit(asset, eOpenNormal);
   ASSERT_TRUE(clip);
   // The new name differs from the title of the cue, so the title found below has to come from the
   // clip, while the price beside it still comes from the cue.
   clip->setName(L"Opening theme", false);

   const iMediaFileRepository::RemoteAsset found = repository_->findRemoteItem(clip->getCookie());
   EXPECT_EQ(narrow(found.id_), "1001");
   EXPECT_EQ(found.cookie_, clip->getCookie());
   EXPECT_EQ(found.frameRate_, Zb::getBaseFrameRate(clip->getSourceFrameRate()));
   EXPECT_EQ(value(found.browseAttributes_, kTitle), "Opening theme");
   EXPECT_EQ(value(found.browseAttributes_, kPrice), "$1.99");

   // Both ways to find nothing return an asset with an empty id: a clip that exists but belongs to
   // no cue, and a cookie that leads to no clip.
   const EditModifier other = EditManager::makeNewClip(0, 2, 10, Zb::eFrameRateNone, Cookie());
   EXPECT_TRUE(repository_->findRemoteItem(other->getCookie()).id_.empty()) << "a clip of no cue";
   EXPECT_TRUE(repository_->findRemoteItem(Cookie('E', 0xdead)).id_.empty()) << "no clip at all";
}

TEST_F(MelodriftCatalogue, PurchasesListTheUsersBoughtCues)
{
   connect();
   EXPECT_TRUE(repository_->getPurchases().empty()) << "not signed in: the service refuses";
   signIn();
   // Bought in the order 1003, 1001, but listed with 1001 first.
   service_.addPurchase("jane@example.com", "1003");
   service_.addPurchase("jane@example.com", "1001");
   const auto purchases = repository_->getPurchases();
   ASSERT_EQ(purchases.size(), 2u);
   EXPECT_EQ(narrow(purchases[0].id_), "1001");
   EXPECT_EQ(narrow(purchases[1].id_), "1003");
   // The refused call before signing in went to the same path, so back() picks the request of the
   // signed-in one.
   EXPECT_EQ(service_.requestsTo("/Cues/ShowPurchasedCues").back().body, "page=1");
}

TEST_F(MelodriftCatalogue, PurchaseFillsAFreshCartThenOpensTheWebSite)
{
   signIn();
   // The stored licence choice has to come back as LicenseType=1 in each request that adds a cue.
   prefs().setPreference("MDT License", 1);
   service_.addPurchase("jane@example.com", "1099");
   const auto assets = firstCues(3);
   // A purchase that gets as far as the web site returns 2; one that fails on the way returns 17.
   EXPECT_EQ(repository_->requestExternalPurchase(assets), 2);

   // Target and body are joined in order of arrival, so one comparison covers both content and
   // order. The searches also go to /Cues/ and are left out by looking for "Cart".
   std::vector<std::string> cartRequests;
   for (const auto& request : service_.requests())
      if (request.target.rfind("/Cues/", 0) == 0 && request.target.find("Cart") != std::string::npos)
         cartRequests.push_back(request.target + " " + request.body);
   // The cart is emptied before the first cue goes in, or cues left from an earlier try would be
   // bought along with these.
   const std::vector<std::string> expected{
      "/Cues/EmptyCart ",
      "/Cues/AddCueToCart CueID=1001&LicenseType=1&affiliate_id=COBALTRINE",
      "/Cues/AddCueToCart CueID=1002&LicenseType=1&affiliate_id=COBALTRINE",
      "/Cues/AddCueToCart CueID=1003&LicenseType=1&affiliate_id=COBALTRINE",
   };
   EXPECT_EQ(cartRequests, expected);
   EXPECT_EQ(service_.cart("jane@example.com").size(), 3u);

   // The token is escaped as a query value: the space becomes %20 and the plus sign %2B, since a
   // bare plus can be read as a space.
   EXPECT_EQ(narrow(MelodriftResource::getPurchasePageAddress(L"https://shop.example/", L"a b+c")),
             "https://shop.example/affiliate?access_token=a%20b%2Bc&affiliate_id=COBALTRINE");
}

TEST_F(MelodriftCatalogue, PurchaseReportsFailureWhenTheCartCannotBeFilled)
{
   // Searching works without signing in, so the assets exist before there is a token, and the
   // first purchase goes out without one. The later steps use the same assets again.
   const auto assets = [&] {
      connect();
      return firstCues(2);
   }();
   EXPECT_EQ(repository_->requestExternalPurchase(assets), 17) << "not signed in: the service refuses the cart";

   signIn();
   HTTPTestReply dropped;
   dropped.delivery = HTTPTestReply::eDropBeforeReply;
   service_.setReply("/Cues/AddCueToCart", dropped);
   EXPECT_EQ(repository_->requestExternalPurchase(assets), 17) << "no answer";
   service_.clearReply("/Cues/AddCueToCart");
   // The same call works as soon as the service answers, so the failed try does not stand in the
   // way of a later one.
   EXPECT_EQ(repository_->requestExternalPurchase(assets), 2);

   // Only the scheme of the web site makes this fail: the user is signed in and the cart was
   // filled just before.
   ZbTest::setGlobal("Melodrift", "WebSite", "http://shop.example/");
   EXPECT_EQ(repository_->requestExternalPurchase(assets), 17) << "the token never goes to a plain web address";
}

TEST_F(MelodriftCatalogue, DownloadPutsABoughtCueInTheMusicFolderAndLinksItsClip)
{
   signIn();
   service_.addPurchase("jane@example.com", "1001");
   const auto asset = firstCues(1)[0];

   EXPECT_EQ(download({asset}), 1);
   const std::string path = musicFile("1001");
   EXPECT_EQ(ZbTest::readFile(path).substr(0, 16), "RIFF....WAVEfmt ") << "named by the format asked for";
   EXPECT_EQ(ZbTest::readFile(path).size(), 48u * 1024);

   const auto requests = service_.requestsTo("/Cues/DownloadPurchasedCue");
   ASSERT_EQ(requests.size(), 1u);
   EXPECT_EQ(requests[0].target, "/Cues/DownloadPurchasedCue?CueID=1001&Format=wav");
   EXPECT_EQ(requests[0].header("Authorization"), "Bearer " + service_.tokenOf("jane@example.com"));
   // The headers are counted one by one, because a lookup by name could hide a second one. Case is
   // ignored, as header names in HTTP may be written in either case.
   size_t authorizations = 0;
   for (const auto& header : requests[0].headers)
      authorizations += strcasecmp(header.first.c_str(), "Authorization") == 0;
   EXPECT_EQ(authorizations, 1u) << "the token only: the password does not go along";

   const EditPtr clip = repository_->openEdit(asset, eOpenNormal);
   ASSERT_TRUE(clip);
   // The path comes from the clip of the same asset, so the download has set it on the clip that
   // openEdit finds and not on another one.
   EXPECT_EQ(narrow(clip->getMediaFile()), path);
   EXPECT_TRUE(clip->isImported());
   EXPECT_TRUE(logLines(iTaskLog::eError).empty());
   EXPECT_EQ(logLines(iTaskLog::eInformation).back(), path);
}

namespace {

// What happens while assets download: the user-interface actions recorded (with how many
// downloads the service had been asked for by then) and the sub-task under way when each
// line reaches the log.
class DownloadWatcher
{
public:
   // The callbacks hold this as a plain pointer, so a copy of the watcher would receive nothing;
   // the events would still go to the first object.
   DownloadWatcher(ZbTest::MelodriftService& service, const Zb::Ptr<TaskLog>& log) : service_(service), log_(log)
   {
      guards_.push_back(GlobManager::instance()->addListener(
         Zb::Ptr<iCallbackBase<int, NotifyMsg>>(
            new MethodCallback<DownloadWatcher, NotifyMsg, int>(this, &DownloadWatcher::action)),
         GlobManager::uiActionType()));
      guards_.push_back(log->addListener(Zb::Ptr<iCallbackBase<int, NotifyMsg>>(
                                            new MethodCallback<DownloadWatcher, NotifyMsg, int>(this, &DownloadWatcher::line)),
                                         iTaskLog::eAllNotices));
   }

   // Asks the service for its request count at the moment of the notification. That is what later
   // shows whether an action was recorded before or after its download was asked for.
   int action(const NotifyMsg& message)
   {
      if (const auto event = message.getData<GlobManager::UIActionEvent>())
         actions.push_back(
            {event->action_, service_.requestsTo("/Cues/DownloadPurchasedCue").size(), event->position_.relativity});
      return 0;
   }

   int line(const NotifyMsg& message)
   {
      // The item gives the text only; the sub-task is read from the log while the line is being
      // reported, since it will have moved on later.
      if (const auto item = message.getData<LoggerBase::Item>())
         lines.push_back({narrow(item->text), log_->getSubTasks().current, log_->getSubTasks().count});
      return 0;
   }

   struct Action
   {
      int32_t code;
      size_t downloadsAsked;
      int32_t relativity;
   };
   struct Line
   {
      std::string text;
      int subTask, subTasks;
   };
   std::vector<Action> actions;
   std::vector<Line> lines;

private:
   ZbTest::MelodriftService& service_;
   Zb::Ptr<TaskLog> log_;
   // The last member, and so the first to be destroyed: the guards go before the log and before
   // the vectors that the callbacks fill.
   std::vector<Zb::Ptr<Zb::Guard>> guards_;
};

} // namespace

TEST_F(MelodriftCatalogue, EachDownloadIsRecordedAsAnActionFirstAndEachAssetIsASubTask)
{
   signIn();
   service_.addPurchase("jane@example.com", "1001");
   service_.addPurchase("jane@example.com", "1003");
   const auto assets = firstCues(3);
   // The middle one of three files is put in place beforehand. This leaves two downloads with a
   // gap between them, so the numbers of the sub-tasks can be told from those of the downloads.
   const std::string present = musicFile("1002");
   ASSERT_TRUE(OS()->fileMgr()->createDirectory(wide(present.substr(0, present.rfind('/')))));
   ZbTest::writeFile(present, "already here");
   DownloadWatcher watcher(service_, log_);

   EXPECT_EQ(download(assets), 1);

   ASSERT_EQ(watcher.actions.size(), 2u) << "one per download; none for the file already there";
   for (size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(watcher.actions[i].code, 34);
      // The first action has to see 0 requests and the second 1. An action recorded after its own
      // request would see one more.
      EXPECT_EQ(watcher.actions[i].downloadsAsked, i) << "recorded before its download is asked for";
      EXPECT_EQ(watcher.actions[i].relativity, 4) << "at the default position";
   }
   std::vector<std::string> perSubTask(3);
   for (const DownloadWatcher::Line& line : watcher.lines) {
      ASSERT_EQ(line.subTasks, 3) << line.text;
      // Sub-tasks are numbered from 0, and the bar keeps the joined lines apart in a failure
      // message.
      perSubTask[size_t(line.subTask)] += line.text + "|";
   }
   EXPECT_NE(perSubTask[0].find(musicFile("1001")), std::string::npos) << perSubTask[0];
   EXPECT_EQ(perSubTask[1].find(present), std::string::npos) << "linked without a download: " << perSubTask[1];
   EXPECT_NE(perSubTask[2].find(musicFile("1003")), std::string::npos) << perSubTask[2];
   EXPECT_EQ(log_->getSubTasks().count, 0) << "the sub-tasks end with the call";
   EXPECT_DOUBLE_EQ(log_->getProgress(), 1.0);
}

TEST_F(MelodriftCatalogue, DownloadLinksAnExistingFileWithoutAsking)
{
   signIn();
   const auto asset = firstCues(1)[0];
   const std::string path = musicFile("1001");
   // The folder has to exist before the file can be written into it, as no download has made it
   // yet.
   ASSERT_TRUE(OS()->fileMgr()->createDirectory(wide(path.substr(0, path.rfind('/')))));
   ZbTest::writeFile(path, "already here");

   EXPECT_EQ(download({asset}), 1);
   // The cue was not bought either, so a download would have failed; the result 1 can only come
   // from linking the file.
   EXPECT_EQ(service_.requestsTo("/Cues/DownloadPurchasedCue").size(), 0u);
   EXPECT_EQ(narrow(repository_->openEdit(asset, eOpenNormal)->getMediaFile()), path);
   // The content is unchanged, so the file was linked as it was and not written again.
   EXPECT_EQ(ZbTest::readFile(path), "already here");
}

TEST_F(MelodriftCatalogue, AFailedDownloadIsReportedLeavesNoFileAndTheOthersGoOn)
{
   signIn();
   service_.addPurchase("jane@example.com", "1002");
   const auto assets = firstCues(2);
   const EditPtr clip = repository_->openEdit(assets[0], eOpenNormal);
   // The name given here, and not the title of the cue, has to show up in the log line below,
   // followed by the HTTP status in brackets.
   clip->setName(L"Cue one", false);

   // One failed asset is enough for 17, although the other one succeeds.
   EXPECT_EQ(download(assets), 17) << "1001 was never bought";
   EXPECT_FALSE(ZbTest::exists(musicFile("1001")));
   EXPECT_TRUE(clip->getMediaFile().empty());
   ASSERT_EQ(logLines(iTaskLog::eError).size(), 1u);
   EXPECT_EQ(logLines(iTaskLog::eError)[0], "Could not download Cue one (404)");
   EXPECT_TRUE(ZbTest::exists(musicFile("1002"))) << "the next asset was still downloaded";
}

TEST_F(MelodriftCatalogue, ADownloadCutShortIsNeitherKeptNorLinked)
{
   signIn();
   service_.addPurchase("jane@example.com", "1001");
   service_.setDownloadDelivery(HTTPTestReply::eDropMidBody);
   const auto asset = firstCues(1)[0];

   EXPECT_EQ(download({asset}), 17);
   // The part that arrived has to be removed. A file already in place is linked without asking the
   // service, so a remainder would be taken for the whole cue on the next try.
   EXPECT_FALSE(ZbTest::exists(musicFile("1001")));
   EXPECT_TRUE(repository_->openEdit(asset, eOpenNormal)->getMediaFile().empty());
   EXPECT_EQ(logLines(iTaskLog::eError).size(), 1u);

   service_.setDownloadDelivery(HTTPTestReply::eWhole);
   EXPECT_EQ(download({asset}), 1) << "a later try starts afresh";
   EXPECT_EQ(ZbTest::readFile(musicFile("1001")).size(), 48u * 1024);
}

TEST_F(MelodriftCatalogue, ACancelledDownloadStopsAfterTheCurrentCueWithoutAFailureLine)
{
   signIn();
   service_.addPurchase("jane@example.com", "1001");
   service_.addPurchase("jane@example.com", "1002");
   // Slow delivery keeps the first download under way long enough for the task to be stopped in
   // the middle of it.
   service_.setDownloadDelivery(HTTPTestReply::eSlow, 20, 100);
   const auto assets = firstCues(2);

   ZbTest::StatusTask task;
   int result = -1;
   std::thread worker([&] {
      // The running task is set up on the thread that downloads, while the test keeps the task
      // itself and stops it from outside.
      BackgroundTaskQueueBase::RunningTask running(&task);
      result = repository_->downloadMediaFiles(assets, {1}, LoggerHandle(log_));
   });
   // Waiting until the request has arrived makes sure that the stop meets a download under way; an
   // earlier one would only test a task stopped before it began.
   EXPECT_TRUE(ZbTest::waitFor([&] { return service_.requestsTo("/Cues/DownloadPurchasedCue").size() == 1; }));
   task.setStatus(iBackgroundTask::eStopped);
   // The worker writes the result, so it may be read only once the thread has ended.
   worker.join();

   EXPECT_EQ(result, 17);
   EXPECT_FALSE(ZbTest::exists(musicFile("1001")));
   EXPECT_EQ(service_.requestsTo("/Cues/DownloadPurchasedCue").size(), 1u) << "the second cue was not started";
   EXPECT_TRUE(logLines(iTaskLog::eError).empty()) << "a cancel is no failure to report";
   EXPECT_TRUE(repository_->openEdit(assets[0], eOpenNormal)->getMediaFile().empty());
}

TEST_F(MelodriftCatalogue, ADownloadWithoutAConnectionFails)
{
   signIn();
   const auto asset = firstCues(1)[0];
   // The host is made unusable only after signing in and searching, so the failure belongs to the
   // download alone.
   ZbTest::setGlobal("Melodrift", "APIHost", "not a host/");
   EXPECT_EQ(download({asset}), 17);
   EXPECT_EQ(service_.requestsTo("/Cues/DownloadPurchasedCue").size(), 0u);
}

TEST_F(MelodriftCatalogue, IdsThatCouldLeaveTheirFolderNeverBecomePaths)
{
   // Each id holds a slash, a backslash or two dots in a row. "x..y" would not leave a folder by
   // itself, but it falls under the same rule.
   for (const char* id : {"../../escape", "a/b", "..", "a\\b", "x..y"}) {
      MelodriftCue cue;
      cue.id = id;
      cue.title = "Sneaky";
      cue.length = "1:00";
      service_.addCue(cue);
      // The cues are bought, so the service would deliver them, and the refusal has to come from
      // the repository.
      service_.addPurchase("jane@example.com", id);
   }
   signIn();
   const auto assets = search("Sneaky").assets_;
   ASSERT_EQ(assets.size(), 5u);
   for (const auto& asset : assets) {
      // Both kinds of local path stay empty, that of the downloaded file, 1, and that of the
      // cached waveform, 0.
      EXPECT_TRUE(repository_->getLocalMediaLocation(asset, 1).empty()) << narrow(asset.id_);
      EXPECT_TRUE(repository_->getLocalMediaLocation(asset, 0).empty()) << narrow(asset.id_);
      EXPECT_FALSE(repository_->getThumbnail(asset)) << narrow(asset.id_);
   }
   EXPECT_EQ(download(assets), 17);
   // Nothing was asked for, so the ids are turned down before a request is made and not when the
   // file is written.
   EXPECT_EQ(service_.requestsTo("/Cues/DownloadPurchasedCue").size(), 0u);
   EXPECT_FALSE(ZbTest::exists(ZbTest::home() + "/escape.wav"));
}

TEST_F(MelodriftCatalogue, TheThumbnailIsTheWaveformFetchedOnceAndCached)
{
   connect();
   const auto asset = firstCues(1)[0];
   EXPECT_EQ(narrow(repository_->getRemoteMediaLocation(asset, 0)), service_.address() + "Waveforms/1001.png");
   // Only kind 0, the waveform, has a remote address here; for kind 1 the result is empty.
   EXPECT_TRUE(repository_->getRemoteMediaLocation(asset, 1).empty());
   const std::string cached = narrow(repository_->getLocalMediaLocation(asset, 0));
   // The cache name is the prefix followed by the id of the cue and its extension, so each cue has
   // a file of its own.
   EXPECT_EQ(cached, narrow(repository_->getThumbnailPrefix()) + "1001.png");

   const Zb::Ptr<iHostImage> image = repository_->getThumbnail(asset);
   ASSERT_TRUE(image);
   EXPECT_TRUE(ZbTest::exists(cached));
   EXPECT_TRUE(repository_->getThumbnail(asset));
   // Two thumbnails were asked for and one request arrived, and the cached file was there before
   // the second call.
   EXPECT_EQ(service_.requestsTo("/Waveforms/1001.png").size(), 1u) << "the second came from the cache";
}
