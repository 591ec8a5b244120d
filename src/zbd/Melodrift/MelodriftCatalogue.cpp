// The Melodrift catalogue as remote assets: search by pages, purchases, the purchase
// through the service's web site, the download of bought cues and the clips made for them.

#include "zbd/Melodrift/MelodriftResource.h"

#include "OS/PathFunctions.h"
#include "OS/iFileManager.h"
#include "OS/iImageManager.h"
#include "OS/iOperatingSystem.h"
#include "OS/iShell.h"
#include "OSPrivate/HTTPFileSaver.h"
#include "OSPrivate/HTTPRequest.h"
#include "outside/editing/CurrentProject.h"
#include "outside/editing/EditLabel.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/ExtIDMgr.h"
#include "outside/importexport/DiskManager.h"
#include "outside/importexport/Importer.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/utility/BackgroundTaskQueueBase.h"
#include "outside/utility/EditorPreferences.h"
#include "misc/ResourceStrings.h"
#include "outside/utility/StringConversion.h"
#include "outside/utility/URIBuilder.h"
#include "zbd/Melodrift/MelodriftAttributes.h"
#include "zbd/Melodrift/MelodriftSettings.h"

#include <cstdio>
#include <string_view>
#include <utility>

namespace {

// Sent both with each cue put in the cart and in the address of the purchase page.
const wchar_t kAffiliate[] = L"COBALTRINE";
// The user-interface action of a track download, for hints and tours.
constexpr int32_t kDownloadAction = 34;

// "TotalPages" and "TotalCuesInSearch": unsigned numbers written as text; 0 when absent or
// not a number.
uint16_t pagingNumber(const JSON::Element& cue, const char* name)
{
   int64_t value = 0;
   if (cue.hasString(name)) {
      const LightweightString<char> text = cue.getString(name);
      if (text.empty())
         return 0;
      for (char c : text) {
         if (c < '0' || c > '9')
            return 0;
         value = value * 10 + (c - '0');
         // Checked after each digit, so value is at most 4294967295 before the next one and value
         // * 10 + 9 still fits in 64 bits. "120" goes 1, 12, 120; "4294967296" gives 0.
         if (value > 0xFFFFFFFFll)
            return 0;
      }
   }
   else if (cue.hasNum(name))
      value = cue.getInt(name);
   // Kept in a 16-bit field.
   return value < 0 ? 0 : uint16_t(value);
}

bool isCancelled()
{
   return BackgroundTaskQueueBase::getCurrentTaskStatus() == iBackgroundTask::eStopped;
}

void writeLog(const LoggerHandle& log, const LightweightString<wchar_t>& text, int type)
{
   // A handle without a task log is allowed: the text is then dropped.
   if (const Zb::Ptr<iTaskLog>& taskLog = log.getLog())
      taskLog->write(text, type);
}

// Ids become file names: only a single safe name that cannot climb out of its folder.
bool isUsableID(const LightweightString<wchar_t>& id)
{
   // find gives a negative index when nothing matches. An id such as "a..b" is refused as well,
   // although it names no other folder.
   return MediaFileRepositoryBase::isSafeFileName(id) && id.find(L"..") < 0;
}

Zb::Ptr<JSON::Element> cueOf(const iMediaFileRepository::RemoteAsset& asset)
{
   // Null when the asset carries no cue, as with those from findRemoteItem, so callers must check
   // the result.
   return Zb::dynamicCast<JSON::Element>(asset.payload_);
}

// What the local artist attribute adds to the service's artist name.
constexpr char kArtistSuffix[] = " (Melodrift)";

// Characters 1 to 127 only: the same text in UTF-8 and widened.
bool isPlainASCII(const LightweightString<char>& text)
{
   // Where char is signed, the bytes of a multi-byte UTF-8 character are negative, so one test
   // refuses them and an embedded zero.
   for (const char c : text)
      if (c <= 0)
         return false;
   return true;
}

// The download format as one shared text, so that assets share it rather than each making
// its own.
const LightweightString<wchar_t>& downloadFormat()
{
   static const LightweightString<wchar_t> format(MelodriftResource::kDownloadFormat);
   return format;
}

} // namespace

iMediaFileRepository::RemoteAsset MelodriftResource::makeRemoteAsset(const Zb::Ptr<JSON::Element>& cue) const
{
   // For a single asset. The loops over many cues read the project's frame rate once and call
   // fillRemoteAsset directly.
   return makeRemoteAsset(cue, Zb::CurrentProject::getDefaultAudioFrameRate());
}

iMediaFileRepository::RemoteAsset MelodriftResource::makeRemoteAsset(const Zb::Ptr<JSON::Element>& cue,
                                                                     Zb::FrameRate audioRate) const
{
   RemoteAsset asset;
   fillRemoteAsset(asset, cue, audioRate);
   return asset;
}

// Fills an asset that already stands in its vector, which saves moving it there. A null cue leaves
// the asset as it was, with no id and no payload.
void MelodriftResource::fillRemoteAsset(RemoteAsset& asset, const Zb::Ptr<JSON::Element>& cue, Zb::FrameRate audioRate) const
{
   using namespace MelodriftAttributes;
   if (!cue)
      return;
   const JSON::Element& fields = *cue;
   LightweightString<char> id = fields.getString("CueID");
   asset.id_ = fromUTF8(id);
   // The cue stays with the asset because createClip reads "Length" from it later and
   // getRemoteMediaLocation reads "Waveform".
   asset.payload_ = cue;

   // "$" and the price as getString reads it (append, like it, reads a 0 as the end).
   const std::string_view price = fields.getStringView("Price");
   LightweightString<char> priceText;
   // Without a price the text stays empty rather than becoming a bare "$"; "4.99" becomes "$4.99".
   if (!price.empty()) {
      priceText.reserve(unsigned(1 + price.size()));
      priceText.append("$", 1);
      priceText.append(price.data(), unsigned(price.size()));
   }
   LightweightString<char> title = fields.getString("Title");
   LightweightString<char> description = fields.getString("Description");
   LightweightString<char> artist = fields.getString("ArtistName");
   LightweightString<char> localArtist;
   // sizeof counts the closing zero, hence the - 1. "Ann" becomes "Ann (Melodrift)". This must
   // come before artist is moved into the browse list below.
   localArtist.join(artist.c_str(), artist.size(), kArtistSuffix, sizeof(kArtistSuffix) - 1);

   // Each list in order of type, so that every entry lands at the end of its block.
   LogAttributeMap& browse = asset.browseAttributes_;
   // Six entries follow here and five in the local list; keep the reserved numbers in step with
   // the add calls.
   browse.reserve(6);
   // Title, description and price are copied here because the local list needs them again; there
   // they are moved, as that is their last use.
   browse.add(standard(eTitle), title);
   browse.add(standard(eDescription), description);
   browse.add(standard(ePrice), priceText);
   browse.add(composer(), std::move(artist));
   browse.add(genres(), fields.getString("MainGenre"));
   // Kept as the service's text, such as "3:25"; createClip does the conversion to seconds.
   browse.add(duration(), fields.getString("Length"));

   LogAttributeMap& local = asset.logAttributes_;
   local.reserve(5);
   local.add(standard(eTitle), std::move(title));
   local.add(standard(eArtist), std::move(localArtist));
   local.add(standard(eDescription), std::move(description));
   // The id as the service wrote it when that is what a round trip through wide text gives.
   local.add(standard(eExternalID), isPlainASCII(id) ? std::move(id) : toUTF8(asset.id_));
   local.add(standard(ePrice), std::move(priceText));

   asset.frameRate_ = audioRate;
   asset.mediaType_ = downloadFormat();
   // A virtual name, not the address itself: opening it leads to this object's openFile, which
   // streams the preview.
   asset.previewLocation_ = previewLocation(fields.getStringView("Preview"));
   asset.previewType_ = getProxyExtension();
}

iMediaFileRepository::SearchResults MelodriftResource::searchInternal(const SearchQuery& query) const
{
   HTTPRequest request(L"Cues");
   request.append(L"SearchCues");
   request.addOpt(L"Keywords", getSearchPattern(query));
   request.addOpt(L"Page", Zb::WStringFromInteger(query.page_));

   // The reply is used whatever its status, as long as its body is JSON.
   SearchResults results;
   const Zb::Ptr<iHTTPResponse> response = jsonServer_.getHTTP(request.asString(HTTPRequest::eEscaped));
   const Zb::Ptr<iMemHolder> body = response ? response->getBody() : Zb::Ptr<iMemHolder>();
   // A missing response, an empty body and text that is not JSON all end as a null reply, and so
   // as empty results.
   const Zb::Ptr<JSON::Element> reply = body && body->getUsed() ? JSON::parse(body) : Zb::Ptr<JSON::Element>();
   if (!reply)
      return results;

   const JSON::Element::Children children = reply->getChildren();
   // Replaces the list kept from the search before. A search without a usable reply has already
   // returned, so that list then stays.
   setCueList(CueList(children.begin(), children.end()));
   results.assets_.reserve(children.size());
   const Zb::FrameRate audioRate = Zb::CurrentProject::getDefaultAudioFrameRate();
   // emplace_back returns the new element, which is filled in place; the reserve above keeps the
   // vector from growing meanwhile.
   for (const Zb::Ptr<JSON::Element>& cue : children)
      fillRemoteAsset(results.assets_.emplace_back(), cue, audioRate);
   // The service repeats the totals in the cues, so the first one is enough. A page without cues
   // has nowhere to read them from, and the counts keep their initial values.
   if (!children.empty()) {
      results.pageCount_ = pagingNumber(*children.front(), "TotalPages");
      results.totalCount_ = pagingNumber(*children.front(), "TotalCuesInSearch");
   }
   return results;
}

// Asks for the first page of purchases. Unlike a search, it needs a success status, and it leaves
// the kept cue list alone. A failure and an account without purchases both give an empty vector.
std::vector<iMediaFileRepository::RemoteAsset> MelodriftResource::getPurchases()
{
   HTTPRequest form(L"");
   form.addOpt(L"page", L"1");
   const Zb::Ptr<iHTTPResponse> response = postForm(L"Cues/ShowPurchasedCues", form);
   std::vector<RemoteAsset> assets;
   if (!response || !JSONServer::isSuccess(response->getStatus()))
      return assets;
   const Zb::Ptr<iMemHolder> body = response->getBody();
   const Zb::Ptr<JSON::Element> reply = body && body->getUsed() ? JSON::parse(body) : Zb::Ptr<JSON::Element>();
   if (!reply)
      return assets;
   const Zb::FrameRate audioRate = Zb::CurrentProject::getDefaultAudioFrameRate();
   const JSON::Element::Children children = reply->getChildren();
   assets.reserve(children.size());
   for (const Zb::Ptr<JSON::Element>& cue : children)
      fillRemoteAsset(assets.emplace_back(), cue, audioRate);
   return assets;
}

// Empties the service's cart, adds the assets one by one, then opens the purchase page in the
// browser. The return value says that the purchase goes on there, not that anything has been paid.
int MelodriftResource::requestExternalPurchase(const std::vector<RemoteAsset>& assets)
{
   // The web site is opened only on a cart that holds every asset: paying for a cart the
   // service did not fill would buy the wrong tracks.
   const Zb::Ptr<iHTTPResponse> emptied = jsonServer_.post(L"Cues/EmptyCart", LightweightString<wchar_t>());
   // Cues left over from an earlier attempt would be paid for too, so a cart that could not be
   // emptied already rules out opening the page.
   bool filled = emptied && JSONServer::isSuccess(emptied->getStatus());
   // One licence type, read once, applies to every cue in the cart; 0 is sent when the preference
   // is not set.
   const LightweightString<wchar_t> license = Zb::WStringFromInteger(prefs().getPreference("MDT License", 0));
   for (const RemoteAsset& asset : assets) {
      HTTPRequest form(L"");
      form.addOpt(L"CueID", asset.id_);
      form.addOpt(L"LicenseType", license);
      form.addOpt(L"affiliate_id", kAffiliate);
      const Zb::Ptr<iHTTPResponse> added = postForm(L"Cues/AddCueToCart", form);
      // Once false, filled stays false. The remaining assets are still posted, but the page will
      // not be opened.
      filled = filled && added && JSONServer::isSuccess(added->getStatus());
   }
   const LightweightString<wchar_t> site = getDescription().productLink_;
   // The address carries the token: never over a connection that is not secure.
   if (!filled || !MelodriftSettings::isAllowedAddress(site))
      return eFailed;

   OS()->shell()->viewDocument(getPurchasePageAddress(site, getToken()));
   return ePurchaseInBrowser;
}

LightweightString<wchar_t> MelodriftResource::getPurchasePageAddress(const LightweightString<wchar_t>& site,
                                                                     const LightweightString<wchar_t>& token)
{
   HTTPRequest options(L"");
   options.addOpt(L"access_token", token);
   options.addOpt(L"affiliate_id", kAffiliate);
   // Escaping keeps characters of the token such as "+" or "&" from being read as part of the
   // query's syntax.
   return URIBuilder::join(site, L"affiliate") + L"?" + options.asString(HTTPRequest::eEscaped);
}

// Puts the full media of each asset in place and swaps it into the asset's clip. One failure does
// not stop the others, but eDownloaded is returned only when none failed and no asset was left
// out.
int MelodriftResource::downloadMediaFiles(const std::vector<RemoteAsset>& assets, const std::vector<int32_t>&,
                                          const LoggerHandle& log)
{
   // Each asset is one step of the task's progress.
   log.startSubTasks(int(assets.size()));
   // A copy of the description's request, so the token added below stays with this download. The
   // new connection does not share the standing headers that signIn sets.
   iHTTPServer::ConnectionRequest request = getDescription().connection_;
   request.params.options = iHTTPServer::Options{{L"Authorization", LightweightString<wchar_t>(L"Bearer ") + getToken()}};
   const Zb::Ptr<iHTTPServer> connection = makeConnection(request);
   if (!connection) {
      // Every way out after startSubTasks must close the sub-tasks, this early one included.
      log.endSubTasks();
      return eFailed;
   }

   Importer importer(log);
   importer.setDestination(DiskManager::getDriveForTask("import", true));

   bool allInPlace = true;
   for (size_t i = 0; i < assets.size(); ++i) {
      const RemoteAsset& asset = assets[i];
      const EditPtr clip = openEdit(asset, eOpenNormal);
      if (!clip)
         allInPlace = false;
      else {
         writeLog(log, clip->getName(), iTaskLog::eInformation);
         clip->setImported(true);
         const LightweightString<wchar_t> path = getLocalMediaLocation(asset, eFullMedia);
         if (path.empty())
            allInPlace = false;
         else if (OS()->fileMgr()->fileExists(path))
            replaceProxyMedia(clip, path);
         else if (!downloadCue(connection, asset, clip, path, log))
            allInPlace = false;
      }
      // Counted for failed assets too, so that the progress still reaches its end.
      log.nextSubTask();
      // Looked at after the asset is dealt with, so a stop during the last one does not spoil a
      // complete result. With three assets, a stop seen at i = 1 compares 2 with 3 and gives
      // eFailed; at i = 2 it compares 3 with 3 and the result stands.
      if (isCancelled()) {
         allInPlace = allInPlace && i + 1 == assets.size();
         break;
      }
   }
   log.endSubTasks();
   return allInPlace ? eDownloaded : eFailed;
}

// Fetches one bought cue into path and, once the transfer has succeeded, replaces the clip's proxy
// media with it. On failure the clip keeps its proxy.
bool MelodriftResource::downloadCue(const Zb::Ptr<iHTTPServer>& connection, const RemoteAsset& asset,
                                    const EditPtr& clip, const LightweightString<wchar_t>& path,
                                    const LoggerHandle& log) const
{
   // The folder has to be there before the saver creates its file in it.
   OS()->fileMgr()->createDirectory(getPath(path));
   GlobManager::instance()->recordAction(kDownloadAction, WidgetPosition());
   writeLog(log, path, iTaskLog::eInformation);
   const Zb::Ptr<iTaskLog>& taskLog = log.getLog();
   // Matched by decIndent near the end. Both outcomes pass through it, so do not return in
   // between.
   if (taskLog)
      taskLog->incIndent();
   writeLog(log, resourceStrW(13365), iTaskLog::eHarmlessOutcome);

   HTTPRequest request(L"Cues/DownloadPurchasedCue");
   request.addOpt(L"CueID", asset.id_);
   request.addOpt(L"Format", kDownloadFormat);
   // The saver makes the file new and removes it again when the transfer does not end
   // whole, so a failure never touches a file it did not make.
   HTTPFileSaver saver(path, 0, log);
   // The reply goes to the saver as it arrives instead of being held in memory as a whole.
   const int status = connection->streamRequest(request.asString(HTTPRequest::eEscaped), LightweightString<wchar_t>(), saver);
   // Only eOK counts. Any other status, even another success code, is treated as a failed download
   // and its file is given up.
   const bool saved = status == iHTTPResponse::eOK;
   if (saved)
      replaceProxyMedia(clip, path);
   else {
      saver.abort();
      // A stop asked for by the user is not an error, so nothing is logged for it. Otherwise the
      // message names the clip and ends with the status, for example " (404)".
      if (!isCancelled())
         writeLog(log,
                  resourceStrW(13656).substitute(L"$CLIP$", clip->getName()) + L" (" + Zb::WStringFromInteger(status) + L")",
                  iTaskLog::eError);
   }
   if (taskLog)
      taskLog->decIndent();
   return saved;
}

// Makes a temporary audio clip of the cue's length under the asset's cookie, carrying the local
// attributes. The result is empty when the asset has no cue or its length cannot be read.
EditModifier MelodriftResource::createClip(const RemoteAsset& asset) const
{
   const Zb::Ptr<JSON::Element> cue = cueOf(asset);
   if (!cue)
      return EditModifier();
   int minutes = 0;
   int seconds = 0;
   // sscanf returns how many numbers it read, and both are needed. "3:25" gives 3 and 25, so 3 *
   // 60 + 25 = 205 seconds; "205" gives one number and no clip.
   if (std::sscanf(cue->getString("Length").c_str(), "%d:%d", &minutes, &seconds) != 2)
      return EditModifier();

   const EditModifier clip =
      EditManager::makeNewClip(0, 2, double(minutes) * 60 + double(seconds), Zb::eFrameRateNone, asset.cookie_);
   if (clip) {
      clip->setTemporary(true);
      clip->addAttributes(asset.logAttributes_);
      setUpAudioOnlyClip(clip.getEdit(), Importer::getInitialAudioSync());
      clip->addLabel(editLabFrom(0, 1, clip->getSourceFrameRate(), false), true);
   }
   return clip;
}

// The way back from a local clip to its asset, using the id that was associated with the cookie
// for this repository. No payload is set, so the result serves for its id, title and price but
// cannot be passed to createClip.
iMediaFileRepository::RemoteAsset MelodriftResource::findRemoteItem(const Cookie& cookie) const
{
   using namespace MelodriftAttributes;
   const EditPtr clip = EditManager::openEdit(cookie);
   if (!clip)
      return RemoteAsset();
   const LightweightString<wchar_t> id = ExtIDMgr::getAssociatedID(cookie, getID());
   // A clip without an associated id did not come from this repository, or is not known to it.
   if (id.empty())
      return RemoteAsset();
   RemoteAsset asset;
   asset.id_ = id;
   asset.cookie_ = cookie;
   asset.frameRate_ = Zb::getBaseFrameRate(clip->getSourceFrameRate());
   asset.browseAttributes_.add(standard(eTitle), toUTF8(clip->getName()));
   // Read from the clip, so this is the price stored with it, "$" included, and not a fresh one
   // from the service.
   asset.browseAttributes_.add(standard(ePrice), clip->getAttribute(standard(ePrice)));
   return asset;
}

Zb::Ptr<iHostImage> MelodriftResource::getThumbnail(const RemoteAsset& asset)
{
   // A cached picture is loaded from disk; the download is the fallback when there is none.
   const LightweightString<wchar_t> cached = getCachedThumbnail(asset);
   if (!cached.empty())
      return OS()->imageManager()->loadImage(cached);
   return downloadAudioThumbnail(asset);
}

// Thumbnails are the one kind of media with an address here. Any other kind gives empty text, as
// does an asset without a cue.
LightweightString<wchar_t> MelodriftResource::getRemoteMediaLocation(const RemoteAsset& asset, int mediaType) const
{
   const Zb::Ptr<JSON::Element> cue = cueOf(asset);
   if (mediaType != eThumbnailMedia || !cue)
      return LightweightString<wchar_t>();
   const LightweightString<wchar_t> waveform = cue->getWString("Waveform");
   // The address comes from the service's reply, so it has to pass the same test as the purchase
   // site before it is handed out.
   return MelodriftSettings::isAllowedAddress(waveform) ? waveform : LightweightString<wchar_t>();
}

LightweightString<wchar_t> MelodriftResource::getLocalMediaLocation(const RemoteAsset& asset, int mediaType) const
{
   // Must come before the id is put into a path. Callers see empty text and have to treat it as
   // "no place for this file", as downloadMediaFiles does.
   if (!isUsableID(asset.id_))
      return LightweightString<wchar_t>();
   // Full media goes to the user's music folder, under "Melodrift", with the id as its name and
   // the download format as its extension. Every other type shares the thumbnail name: id "1234"
   // gives the prefix followed by "1234.png".
   if (mediaType == eFullMedia)
      return OS()->shell()->getFolderLocation(iShell::eMusic) + L"Melodrift/" + asset.id_ + L"." + kDownloadFormat;
   return getThumbnailPrefix() + asset.id_ + L".png";
}
