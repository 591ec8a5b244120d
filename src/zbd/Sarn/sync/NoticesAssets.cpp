// The server's notices about single assets: metadata and custom fields, assets added and
// deleted, file locations, proxies, growing clips, clip refreshes, partial copies and
// automation tasks. Each handler runs on "Sarn Tasks", changes local items only through
// modifiers tagged "Sarn", sends nothing back and answers 1.

#include "OS/PathFunctions.h"
#include "outside/editing/CelEventPair.h"
#include "outside/editing/ContainerModifier.h"
#include "outside/editing/ConvertCookie.h"
#include "outside/editing/CurrentProject.h"
#include "outside/editing/DocumentManager.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/EditingEngine.h"
#include "outside/editing/ExtIDMgr.h"
#include "outside/importexport/RepositoryEvents.h"
#include "outside/importexport/RepositorySyncer.h"
#include "outside/media/PlayFileCache.h"
#include "outside/media/SystemCache.h"
#include "outside/utility/FilespecUtils.h"
#include "outside/utility/LogBoth.h"
#include "outside/utility/StringConversion.h"
#include "outside/utility/URIBuilder.h"
#include "zbd/Sarn/assets/ProxyFileProvider.h"
#include "zbd/Sarn/repository/LocalSync.h"
#include "zbd/Sarn/repository/MediaRepository.h"
#include "zbd/Sarn/repository/RepositorySearch.h"
#include "zbd/Sarn/repository/PublishRequests.h"
#include "zbd/Sarn/server/SarnClip.h"
#include "zbd/Sarn/server/SarnConversions.h"
#include "zbd/Sarn/server/SarnDocument.h"
#include "zbd/Sarn/sync/NoticeValues.h"
#include "zbd/Sarn/sync/ServerNotices.h"

#include <algorithm>
#include <cmath>

namespace ZbSarn {

using namespace Notice;
using WString = LightweightString<wchar_t>;

namespace {

// The type number settles what listeners find in the message: 64 goes with an asset id as text, 8
// and 16 with a list of media-space folders, except that handleRemoteAssetDeleted sends 16 with an
// empty message.
void issue(const NotifyMsg& message, int type)
{
   static_cast<Notifier*>(Connection::instance())->issueNotification(message, type);
}

// A media-space folder of a notice's location path: its folder with '/' separators; an
// empty path when the text names no folder.
WString folderPath(const WString& path)
{
   // The path is put into local form before getPath cuts the folder off, because the server's text
   // may use another system's separators. Only the result is turned to '/'.
   WString folder = getPath(fixForeignOSFileName(path));
   folder.substituteInPlace(L'\\', L'/');
   return folder;
}

// A notification carries a counted object, so the folders are copied into a payload that can
// outlive the caller's vector.
void issueLocations(const std::vector<MediaSpaceFolder>& folders, int type)
{
   Zb::Ptr<iMediaFileRepository::ItemLocations> payload(new iMediaFileRepository::ItemLocations);
   payload->folders_ = folders;
   issue(NotifyMsg(Zb::Ptr<iObject>(payload)), type);
}

// The reply of a GET of the clip record end point for id; null unless it succeeded.
Zb::Ptr<JSON::Element> getClipRecord(DatabaseID id)
{
   const auto [reply, response] =
      Connection::instance()->getServer().getEx(URIBuilder::join(Server::getEndPoint(eClips), id.asWString()));
   // The body of a reply that did not succeed is dropped as well, so callers need only test for
   // null.
   return Publish::succeeded(response) ? reply : Zb::Ptr<JSON::Element>();
}

// Local epoch seconds of a server date-time text, as decimal text.
WString logTimeText(const LightweightString<char>& text)
{
   return Zb::WStringFromInteger(int64_t(Conversions::makeLogTime(Conversions::parseSarnDateString(text))));
}

} // namespace

// The comparison with the stored value makes a repeated notice harmless: nothing is written, and
// the false result keeps callers from recording a modification.
bool Notice::setAttribute(const EditPtr& edit, const LogAttribute& attribute, const LightweightString<char>& value)
{
   if (!edit || attribute.getType() == LogAttribute::eNoType || edit->getAttribute(attribute) == value)
      return false;
   LogAttributeMap change;
   change.add(attribute, value);
   edit->addAttributes(change);
   return true;
}

// The definition's field type, a single character, decides how the text is converted before
// setAttribute compares and stores it. The value must not be null, since it is read at once; the
// caller gets here only after finding a field name in it.
bool Notice::storeCustomValue(const EditPtr& edit, const LogAttribute& definition, const Zb::Ptr<JSON::Element>& value)
{
   const LightweightString<char> text = value->getString("field_value");
   const auto wide = [&](const WString& stored) { return setAttribute(edit, definition, toUTF8(stored)); };
   // The kinds 'D', 'M' and 'd' are stored only when the value has more than two string members.
   // With two or fewer the result is false and the edit keeps what it had.
   const bool dated = value->getNumStringAttribs() > 2;
   switch (definition.getFieldType()) {
   case 'A':
   case 'B':
   case 'U':
   case 'u':
   case 'w':
      return setAttribute(edit, definition, text);
   case 'W':
      // A plain string is stored as it stands. In any other form the child is taken as a set of
      // choices and packed into one text first.
      if (value->hasString("field_value"))
         return setAttribute(edit, definition, text);
      return wide(Conversions::packCustomStringChoices(value->getChild("field_value")));
   case 'b':
      return wide(value->getBool("field_value", false) ? L"true" : L"false");
   case 'f':
   case 'n':
      // A field value that is not a number is stored as -1 rather than left out, so the attribute
      // is overwritten in that case too.
      return wide(Zb::WStringFromFloat(float(value->hasNum("field_value") ? value->getDouble("field_value") : -1.0), 2, true));
   case 'D':
      // The text holds only a time of day, and the parser needs a full date-time, so a fixed day
      // is put in front: "10:30:00" is parsed as "2020-09-14T10:30:00Z".
      return dated && wide(logTimeText(LightweightString<char>("2020-09-14T") + text + "Z"));
   case 'M':
      return dated && wide(logTimeText(text));
   case 'd':
      // The reverse of kind 'D': the text holds only a date, so a fixed time is added.
      // "2024-03-05" is parsed as "2024-03-05T01:00:01Z".
      return dated && wide(logTimeText(text + "T01:00:01Z"));
   default:
      return false;
   }
}

// The notice's key picks the id to read, the field name picks the attribute, and the new text goes
// either to a document's description or to an edit's attribute, not to both.
int ServerNotices::handleRemoteClipChange(const Zb::Ptr<JSON::Element>& message, const Zb::Ptr<iTaskLog>&)
{
   const Zb::Ptr<JSON::Element> value = valueOf(message);
   if (value) {
      const LightweightString<char> key = message->getString("key");
      const char* component = "asset";
      const char* idKey = "asset_id";
      // The prefix chooses a pair that must stay matched: the member holding the id, and the
      // component name under which getLocalAssetID looks that id up. A key with neither prefix is
      // treated as an asset change.
      if (startsWith(key, "clip:metadata")) {
         component = "md";
         idKey = "metadata_id";
      } else if (startsWith(key, "clip:capture")) {
         component = "capture";
         idKey = "capture_id";
      }
      const DatabaseID id = idOf(value, idKey);
      const int attribute = Conversions::getZbAttribute(value->getString("field_name"));
      // Attribute 0 means that the field name has no local attribute, so done starts as true and
      // both branches below are passed over.
      bool done = attribute == 0;
      // Attribute 7 of an asset may belong to a document, which is found by UUID. If the UUID does
      // not parse or no document comes back, done stays false and the edit branch gets its turn.
      // The comparison goes through std::string because == on two char pointers would compare
      // addresses.
      if (!done && attribute == 7 && std::string(component) == "asset") {
         Zb::UUID uuid;
         if (Zb::UUIDFromString(value->getWString("asset_uuid"), uuid)) {
            const ContainerModifier<::Document> document(DocumentManager::getDocument(Cookie(Cookie::eDocument, uuid, 0)), L"Sarn");
            if (document) {
               document->setDescription(value->getWString("field_value"));
               issue(NotifyMsg(id.asString()), 64);
               done = true;
            }
         }
      }
      if (!done) {
         const EditModifier modifier = openModifier(repository_.getLocalAssetID(fromUTF8(component), id, Cookie::eEdit));
         // Modification and notification both hang on setAttribute returning true, so a notice
         // that repeats the stored value causes neither.
         if (modifier && setAttribute(modifier.getEdit(), Zb::CurrentProject::findAttribute(LogAttribute::eType(attribute)),
                                      value->getString("field_value"))) {
            addModification(modifier.getEdit(), EditModification(EditModification::eLogAttributeChange, LogAttribute::eType(attribute)),
                            true);
            // The id in hand may be a metadata or capture id here, so the text sent is the
            // external id associated with the edit. The document branch can send its id directly,
            // as it runs only for the asset component.
            issue(NotifyMsg(toUTF8(ExtIDMgr::getAssociatedID(modifier->getCookie(), L"Sarn"))), 64);
         }
      }
   }
   // The sync time moves on even when the notice had no value or changed nothing locally.
   RepositorySyncer::updateLastSyncTime();
   return 1;
}

int ServerNotices::handleRemoteCustomMetadataChange(const Zb::Ptr<JSON::Element>& message, const Zb::Ptr<iTaskLog>&)
{
   const Zb::Ptr<JSON::Element> value = valueOf(message);
   // Without a value the attribute is 0, so the test below also guards each later use of value.
   const int attribute = value ? Conversions::getZbAttribute(value->getString("field_name")) : 0;
   if (attribute != 0) {
      const DatabaseID id = idOf(value, "asset_id");
      // The cached server record predates this change. It is dropped before the local lookup, so
      // it goes even when no local edit exists.
      Server::removeFromAssetCache(id);
      const EditModifier modifier = openModifier(repository_.getLocalAssetID(L"asset", id, Cookie::eEdit));
      if (modifier) {
         const LogAttribute definition = Zb::CurrentProject::findAttribute(LogAttribute::eType(attribute));
         if (storeCustomValue(modifier.getEdit(), definition, value))
            addModification(modifier.getEdit(), EditModification(EditModification::eLogAttributeChange, LogAttribute::eType(attribute)),
                            true);
      }
   }
   RepositorySyncer::updateLastSyncTime();
   return 1;
}

// The notice only identifies the asset; its locations come from the server record. They replace
// the list of a local document, and the last one read is announced as the folder that gained
// something.
int ServerNotices::handleRemoteAssetAdded(const Zb::Ptr<JSON::Element>& message, const Zb::Ptr<iTaskLog>&)
{
   const TypedAssetID id = repository_.getRemoteAssetFromAMQPMessage(valueOf(message));
   std::vector<WString> names;
   RemoteMediaFile::Location remembered;
   // Type 0 means that the notice named no usable asset. Sequences are left out too, and for both
   // the record is not fetched.
   if (id.type() != 0 && id.type() != MediaRepository::eSequence) {
      const Zb::Ptr<Asset> record = repository_.server().getItem(id, false);
      const auto* holder = dynamic_cast<const RemoteMediaFileHolder*>(record.get());
      iFileProvider* files = repository_.getMediaSpaceFileProvider();
      if (holder) {
         // Only the first media file's locations are used, and front() must not be called on an
         // empty list.
         if (!holder->getMediaFiles().empty())
            for (const RemoteMediaFile::Location& location : holder->getMediaFiles().front().locations) {
               const WString text = RemoteMediaFileHolder::getMediaLocationAsString(location);
               names.push_back(files ? files->makeVirtualFileName(text) : text);
               // Each pass overwrites the last, so with locations A and then B the notification
               // below carries B.
               remembered = location;
            }
         const Cookie cookie = repository_.findLocalAsset(id);
         // Only a local item of type eFile is a document whose list can be replaced. For other
         // types the names gathered above go unused.
         if (cookie.kind() != Cookie::eInvalid && !cookie.isNull() && id.type() == MediaRepository::eFile) {
            const ContainerModifier<::Document> document(DocumentManager::getDocument(cookie), L"Sarn");
            if (document)
               document->setLocations(names);
         }
      }
   }
   // Cached results were gathered before the asset arrived, so they are cleared even if its record
   // could not be read.
   repository_.clearCachedSearches();
   // This goes out in every case. When no location was found, the single folder in it has an empty
   // UUID, name and path.
   issueLocations({MediaSpaceFolder(remembered.mediaSpaceUUID, remembered.mediaSpaceName, folderPath(remembered.path))}, 8);
   return 1;
}

int ServerNotices::handleRemoteAssetDeleted(const Zb::Ptr<JSON::Element>& message, const Zb::Ptr<iTaskLog>&)
{
   repository_.clearCachedSearches();
   const Zb::Ptr<JSON::Element> value = valueOf(message);
   // A value with a numeric "space_id" ends here: the cached searches are gone, but the local item
   // stays and no notification is sent.
   if (value && value->hasNum("space_id"))
      return 1;
   const Cookie cookie = repository_.findLocalAsset(repository_.getRemoteAssetFromAMQPMessage(value));
   // Only edits are deleted. A local document matching the notice is left in place, though the
   // notification below still goes out.
   if (!cookie.isNull() && cookie.kind() == Cookie::eEdit) {
      EditManager::deleteEditFileAndBackups(cookie, "Sarn", 1);
      // Deleting the files is one step and dropping the item's external id entry another;
      // handleRemoteProjectEntryRemoved pairs them in the same order.
      ExtIDMgr::removeItem(cookie);
   }
   issue(NotifyMsg(), 16);
   return 1;
}

int ServerNotices::handleAutomationMessage(const Zb::Ptr<JSON::Element>& message, const Zb::Ptr<iTaskLog>&)
{
   const Zb::Ptr<JSON::Element> value = valueOf(message);
   if (!value)
      return 1;
   // The templates are requested again only when a task starts or stops; other message types are
   // ignored.
   const LightweightString<char> type = value->getString("messagetype_string");
   if (type == "TaskStopped" || type == "TaskStarted")
      Connection::instance()->getAutomationTemplates(127, false);
   return 1;
}

// Listed locations are applied one by one to the local item's own list. A notice that lists none
// makes the handler read the whole record from the server instead.
int ServerNotices::handleRemoteLocationsChanged(const Zb::Ptr<JSON::Element>& message, const Zb::Ptr<iTaskLog>&)
{
   const Zb::Ptr<JSON::Element> value = valueOf(message);
   if (!value)
      return 1;
   // Only this exact key counts as an addition. Any other key that reaches this handler is treated
   // as a removal.
   const bool added = message->getString("key") == "locations:added";
   std::vector<RemoteMediaFile::Location> locations;
   if (const Zb::Ptr<JSON::Element> list = value->getArray("locations"))
      for (const Zb::Ptr<JSON::Element>& child : list->getChildren()) {
         if (!child || !child->isObject())
            continue;
         RemoteMediaFile::Location location;
         location.mediaSpaceUUID = child->getWString("mediaspace_uuid");
         location.path = fixForeignOSFileName(child->getWString("path"));
         location.kind = MountPointInfo::eOnline;
         locations.push_back(location);
      }
   const TypedAssetID id = repository_.getRemoteAssetFromAMQPMessage(value);
   const Cookie cookie = repository_.findLocalAsset(id);
   // Erasing before appending keeps an added text from appearing twice; it moves to the end
   // instead. With the list {a, b}, adding a gives {b, a}, removing a gives {b}, and removing c
   // changes nothing.
   const auto apply = [&](std::vector<WString>& list, const WString& text) {
      const auto found = std::find(list.begin(), list.end(), text);
      if (found != list.end())
         list.erase(found);
      if (added)
         list.push_back(text);
   };
   if (!cookie.isNull() && cookie.kind() == Cookie::eEdit) {
      EditModifier modifier = openModifier(cookie);
      if (modifier) {
         if (locations.empty())
            repository_.local().updateLocalMetadata(modifier, repository_.server().getClip(id.dbID(), false));
         else {
            // For an edit the list lives in attribute 56 as one text with a location per line, so
            // it is split, changed and joined again: "a\nb" with c added becomes "a\nb\nc".
            const LogAttribute remote = Zb::CurrentProject::findAttribute(LogAttribute::eType(56));
            std::vector<WString> lines = splitLines(fromUTF8(modifier->getAttribute(remote)));
            for (const RemoteMediaFile::Location& location : locations)
               apply(lines, RemoteMediaFileHolder::getMediaLocationAsString(location));
            setAttribute(modifier.getEdit(), remote, toUTF8(joinLines(lines)));
         }
         // Recorded without looking at whether the text changed; the second argument is 1 for an
         // addition and 2 for a removal.
         addModification(modifier.getEdit(), EditModification(EditModification::eMediaStatusChange, added ? 1 : 2, IdStamp()), true);
      }
   } else if (!cookie.isNull() && cookie.kind() == Cookie::eDocument) {
      ContainerModifier<::Document> document(DocumentManager::getDocument(cookie), L"Sarn");
      if (document) {
         if (locations.empty())
            repository_.local().updateLocalDocument(document, repository_.server().getDocument(id.dbID(), false));
         else {
            std::vector<WString> list = document->getFileLocations();
            iFileProvider* files = repository_.getMediaSpaceFileProvider();
            for (const RemoteMediaFile::Location& location : locations) {
               const WString text = RemoteMediaFileHolder::getMediaLocationAsString(location);
               // The text must take the same form as in handleRemoteAssetAdded, a virtual name
               // where there is a provider. Otherwise the search in apply would not match the
               // entries stored there.
               apply(list, files ? files->makeVirtualFileName(text) : text);
            }
            document->setLocations(list);
         }
      }
   }
   // Without listed locations there is no folder to name, so neither the searches nor the
   // listeners are touched.
   if (!locations.empty()) {
      repository_.clearCachedSearches();
      std::vector<MediaSpaceFolder> folders;
      for (const RemoteMediaFile::Location& location : locations) {
         // A bare file name such as "a.mov" has no separator and gets an empty folder path, while
         // "x/a.mov" goes through folderPath. The space's name stays empty because the notice
         // supplies only its UUID.
         const bool hasFolder = location.path.find(L"/") >= 0 || location.path.find(L"\\") >= 0;
         folders.emplace_back(location.mediaSpaceUUID, WString(), hasFolder ? folderPath(location.path) : WString());
      }
      issueLocations(folders, added ? 8 : 16);
   }
   return 1;
}

int ServerNotices::handleRemoteProxyCreation(const Zb::Ptr<JSON::Element>& message, const Zb::Ptr<iTaskLog>&)
{
   const Zb::Ptr<JSON::Element> value = valueOf(message);
   if (!value)
      return 1;
   const TypedAssetID id = repository_.getRemoteAssetFromAMQPMessage(value);
   EditModifier modifier = openModifier(repository_.findLocalAsset(id));
   // A proxy matters only for an item held locally as an edit, so the server is not asked for the
   // clip until the edit has opened.
   if (!modifier)
      return 1;
   const Zb::Ptr<Clip> clip = repository_.server().getClip(id.dbID(), false);
   repository_.local().synchroniseMediaFiles(modifier, clip);
   repository_.local().updateLocalMetadata(modifier, clip);
   return 1;
}

int ServerNotices::handleRemoteRecordingClipChange(const Zb::Ptr<JSON::Element>& message, const Zb::Ptr<iTaskLog>&)
{
   const Zb::Ptr<JSON::Element> value = valueOf(message);
   if (!value)
      return 1;
   // The id is found by position, not by name: if the first child object's first numeric member is
   // 42, the clip is 42. Without such a member the id is -1.
   const DatabaseID id = firstNumberOfFirstChild(value);
   const Zb::Ptr<JSON::Element> reply = getClipRecord(id);
   const EditModifier modifier = openModifier(repository_.getLocalAssetID(L"id", id, MediaRepository::eClip));
   // Both the server record and the local edit are needed, and nothing has been changed yet if
   // either is missing.
   if (!reply || !modifier)
      return 1;
   const Clip clip(reply);
   modifier->setRecording(clip.isRecording());
   // The timecode in the notice is bare text, so it takes its scan mode and frame rate from the
   // clip's record. The label then gets a known length of zero, so that its end can be asked for.
   EditLabel label = editLabFrom(value->getString("timecode"), clip.getStartLabel().scanMode_, clip.getFrameRate(), false);
   label.length_ = 0;
   label.lengthState_ = 1;
   label.hasLength_ = true;
   EditLabel reach = clip.getStartLabel();
   // The new extent is the clip's own start label with its start moved to one before the end of
   // the notice's label; the finishing handler uses the end itself.
   reach.start_ = label.end() - 1;
   reach.lengthState_ = 1;
   repository_.local().updateClipDuration(id, reach);
   modifier->setImported(true);
   addModification(modifier.getEdit(), EditModification(21), true);
   return 1;
}

int ServerNotices::handleRemoteRecordingClipFinished(const Zb::Ptr<JSON::Element>& message, const Zb::Ptr<iTaskLog>&)
{
   const Zb::Ptr<JSON::Element> value = valueOf(message);
   if (!value)
      return 1;
   // Done before the local lookup, so cached results are also dropped for a clip that is not held
   // here.
   repository_.clearCachedSearches();
   const DatabaseID id = idOf(value, "clip_id");
   const EditModifier modifier = openModifier(repository_.getLocalAssetID(L"id", id, MediaRepository::eClip));
   if (!modifier)
      return 1;
   const Zb::Ptr<JSON::Element> reply = getClipRecord(id);
   if (!reply)
      return 1;
   const Clip clip(reply);
   EditLabel reach = clip.getStartLabel();
   // The recording is over, so the end comes from the record's own start label and not from a
   // timecode in the notice.
   reach.start_ = reach.end();
   reach.lengthState_ = 1;
   repository_.local().updateClipDuration(id, reach);
   if (Cfg_ewcDebug)
      LogBoth("EWC: clip finalised : %d\n", int(clip.getStartLabel().length_));
   modifier->setRecording(false);
   const EditPtr& edit = modifier.getEdit();
   const Cookie cookie = edit->getCookie();
   // The walk covers the edit's channels in turn, with 0x8000 as the value that marks the end. For
   // each one it lets go of what was cached while the clip was still growing: the play file, the
   // cache entry's state and open proxies.
   for (int32_t channel = edit->getFirstChan(127, 15); channel != 0x8000; channel = edit->getNextChan(channel, 127, 15)) {
      Cookie channelCookie;
      // Video cookies take the channel number as it is, while audio cookies take the position
      // among audio channels plus one. With one video and two audio channels, the audio cookies
      // are numbered 1 and 2.
      if (edit->chanValid(channel, 1))
         channelCookie = convertCookie(cookie, Cookie::eVideoMedia, uint8_t(channel));
      else if (edit->chanValid(channel, 2)) // sound channels count from 1
         channelCookie = convertCookie(cookie, Cookie::eAudioMedia, uint8_t(edit->content().getIndexWithinType(edit->content().getId(channel)) + 1));
      PlayFileCache::remove(channelCookie);
      if (const Zb::Ptr<FsysDirectoryEntry> entry = SystemCache::instance()->findEntryForCookie(channelCookie);
          entry && entry->getState() == 1)
         entry->setState(0);
      std::vector<MediaFileInfo> proxies;
      ProxyFileProvider* provider = repository_.getProxyFileProvider();
      // The provider is tested first, since without one there is nothing to close and the proxy
      // list is not needed.
      if (provider && SystemCache::instance()->getProxyFiles(channelCookie, proxies))
         for (const MediaFileInfo& proxy : proxies)
            provider->closeFile(proxy.getPhysicalFilename(false));
   }
   modifier->setImported(true);
   addModification(edit, EditModification(22), true);
   return 1;
}

int ServerNotices::handleRemoteClipRefresh(const Zb::Ptr<JSON::Element>& message, const Zb::Ptr<iTaskLog>&)
{
   // Here "value" is the number itself rather than an object, so it is read from the message and
   // not through valueOf.
   if (!message || !message->hasNum("value"))
      return 1;
   const DatabaseID id = idOf(message, "value");
   // This turns away both 0 and the -1 that idOf gives for a number outside the 32-bit range.
   if (id <= 0)
      return 1;
   EditModifier modifier = openModifier(repository_.getLocalAssetID(L"id", id, MediaRepository::eClip));
   if (!modifier)
      return 1;
   const Zb::Ptr<Clip> clip = repository_.server().getClip(id, false);
   if (!clip)
      return 1;
   repository_.local().initLocalClip(modifier, clip);
   const EditPtr& edit = modifier.getEdit();
   edit->verifyClipLength();
   const int32_t video = clip->getNumVideoTracks();
   const int32_t audio = clip->getNumAudioTracks();
   const int32_t haveVideo = edit->getNumChans(1);
   const int32_t haveAudio = edit->getNumChans(2);
   // Channels are added but not removed. If the server has 1 video and 4 audio tracks and the edit
   // has 1 and 2, two audio channels are added and the video stays as it is.
   if (haveVideo < video || haveAudio < audio) {
      if (video > haveVideo)
         edit->addChans(1, video - haveVideo, IdStamp(), true, -1.0);
      if (audio > haveAudio)
         edit->addChans(2, audio - haveAudio, IdStamp(), true, -1.0);
   }
   for (int32_t i = 0; i < video; ++i)
      CelEventPair(edit, i, 0.0).setStripCookie(convertCookie(edit->getCookie(), Cookie::eVideoMedia, uint8_t(i)));
   // Audio channels are addressed after the server's video count, and their cookies count from 1.
   // With one video and two audio tracks, channels 1 and 2 get audio cookies 1 and 2.
   for (int32_t j = 0; j < audio; ++j)
      CelEventPair(edit, video + j, 0.0).setStripCookie(convertCookie(edit->getCookie(), Cookie::eAudioMedia, uint8_t(j + 1)));
   // This comes last, when the channels exist and their strips carry the cookies of the clip's
   // media.
   repository_.local().synchroniseMediaFiles(modifier, clip);
   return 1;
}

int ServerNotices::handlePartialCopyCompletion(const Zb::Ptr<JSON::Element>& message, const Zb::Ptr<iTaskLog>&)
{
   const Zb::Ptr<JSON::Element> value = valueOf(message);
   if (!value || !isCurrentProject(value))
      return 1;
   const TypedAssetID id(MediaRepository::eClip, idOf(value, "clip_id"));
   const Cookie local = repository_.findLocalAsset(id);
   // A clip that is already held locally needs nothing more, so a repeated notice ends here
   // without asking the server.
   if (!local.isNull() && local.kind() != Cookie::eInvalid)
      return 1;
   // Opening an edit on the freshly retrieved metadata is what brings the clip in. If that fails,
   // the modifier is empty and nothing is marked.
   const EditModifier modifier(repository_.openEdit(repository_.searcher().retrieveMetadata(id, false), eOpenNormal), L"Sarn");
   if (modifier)
      modifier->setImported(true);
   return 1;
}

LogAttribute MediaRepository::findCustomCueAttribute(const LightweightString<char>& fieldName)
{
   // A name that begins with "field" is compared with each definition's database key, and any
   // other with its internal name. The choice is made once for the whole search, and the first
   // match wins.
   const bool byKey = startsWith(fieldName, "field");
   for (const LogAttribute& definition : Cue::getCustomMetadataDefinitions())
      if (byKey ? Connection::instance()->getCustomMetadataDbKey(definition.getInternalName()) == fieldName
                : definition.getInternalName() == fieldName)
         return definition;
   return LogAttribute();
}

int MediaRepository::getSarnID(const Cookie& cookie, const wchar_t* key)
{
   return CompoundID::getSarnID(cookie, key);
}

} // namespace ZbSarn
