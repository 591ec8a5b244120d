/*
 * Fills the parts that server records share and reads their media files. The Asset constructor
 * takes ids, date, comment and custom metadata from the "asset" block, and derived constructors
 * then add name, status and files through the helpers here. Media files come from getMediaFile,
 * which merges online locations and backups into one ordered set that getMediaFilesAsString later
 * prints. Stored edit files sit in a second ordered set, newest first, and the blob methods rely
 * on that order.
 */
#include "zbd/Sarn/server/SarnItemBase.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "misc/ResourceStrings.h"
#include "outside/editing/CurrentProject.h"
#include "outside/utility/FilespecUtils.h"
#include "outside/utility/StringConversion.h"
#include "zbd/Sarn/server/SarnConnection.h"
#include "zbd/Sarn/server/SarnConversions.h"
#include "zbd/Sarn/server/SarnServer.h"
#include "zbd/Sarn/texts/SarnTaskTexts.h"

#include <cctype>
#include <charconv>
#include <string_view>

namespace ZbSarn {

namespace {

// parseSarnDateString returns such a record for a text it can't read.
bool isZero(const std::tm& time)
{
   return time.tm_year == 0 && time.tm_mon == 0 && time.tm_mday == 0 && time.tm_hour == 0 && time.tm_min == 0 && time.tm_sec == 0;
}

// The elements of a media file that are its media-space locations.
JSON::Element::Children locationsOf(const Zb::Ptr<JSON::Element>& element)
{
   JSON::Element::Children list;
   // A "locations" key decides alone: even when its list is empty, the element's own "file_id" is
   // not used instead. The element must not be null.
   if (element->has("locations")) {
      const Zb::Ptr<JSON::Element> locations = element->getChild("locations");
      list = locations ? locations->getChildren() : list;
   } else if (element->hasNum("file_id")) {
      list.push_back(element);
   }
   return list;
}

// The path is a display text, such as "... Tape (A1, A2)", and no media space is set. A backup
// type other than "tape" or "disk" leaves the path empty, which getMediaFile takes as the sign to
// skip it.
RemoteMediaFile::Location backupLocation(const Zb::Ptr<JSON::Element>& backup)
{
   RemoteMediaFile::Location location;
   location.kind = MountPointInfo::eArchive;
   const LightweightString<char> type = backup->getString("backup_type");
   if (type == "tape") {
      location.path = L"Keldar";
      const Zb::Ptr<JSON::Element> tapes = backup->getChild("tapes");
      if (!tapes) {
         location.path += L" Tape (unknown)";
         return location;
      }
      LightweightString<wchar_t> names;
      for (const Zb::Ptr<JSON::Element>& tape : tapes->getChildren()) {
         if (tape->getType() != JSON::Element::eString)
            continue;
         if (!names.empty())
            names += L", ";
         names += tape->asWString().c_str();
      }
      location.path += (LightweightString<wchar_t>(L" Tape (") + names + L")").c_str();
   } else if (type == "disk") {
      location.path = LightweightString<wchar_t>(L"Keldar Disk (") + fixForeignOSFileName(backup->getString("path")) + L")";
   }
   return location;
}

} // namespace

// An all-zero record would otherwise count as 31 December 1899, which is -2209075200 seconds; 0
// stands for no known time.
RemoteFileBlob::RemoteFileBlob(const LightweightString<wchar_t>& blobName, eType blobType, const std::tm& writeTime)
   : type(blobType), time(isZero(writeTime) ? 0 : Conversions::makeLogTime(writeTime)), name(blobName)
{
}

LightweightString<wchar_t> RemoteFileBlob::getEndPoint() const
{
   // Indexed by eType, so the order must follow the enum; a value outside it falls back to the
   // empty kind.
   static const wchar_t* const kinds[] = {L"", L"shared", L"aaf", L"xml"};
   return Server::makeFileURI(kinds[type >= eNone && type <= eXML ? type : eNone], name);
}

bool RemoteMediaFile::Location::operator<(const Location& other) const
{
   if (kind != other.kind)
      return kind < other.kind;
   // The media space name takes no part, so a set keeps one of two locations that differ in name
   // alone.
   return mediaSpaceUUID + path < other.mediaSpaceUUID + other.path;
}

Asset::Asset(const Zb::Ptr<JSON::Element>& element)
{
   const Zb::Ptr<JSON::Element> asset = element ? element->getChild("asset") : Zb::Ptr<JSON::Element>();
   // Without the block the defaults stand: asset id -1, an empty uuid and an all-zero date.
   if (!asset)
      return;
   uuid_ = asset->getString("uuid");
   assetID_ = numberOr(asset, "asset_id", -1);
   lastModified_ = Conversions::parseSarnDateString(asset->getString("last_modified"));
   addLogAttribute(7, asset->getString("comment"));
   // Kept as the server has them, so what is sent back from the local item loses nothing.
   attributes_.add(Conversions::convertCustomMetadataToLogAttributes(asset->getChild("custom"),
                                                                     Zb::CurrentProject::getCustomAttributes()));
}

void Asset::addLogAttribute(int32_t type, const LightweightString<char>& text)
{
   if (!text.empty())
      attributes_.add(LogAttribute(LogAttribute::eType(type)), text);
}

LightweightString<wchar_t> Asset::getLogAttribute(int32_t type) const
{
   return fromUTF8(attributes_.find(LogAttribute(LogAttribute::eType(type))));
}

RemoteFileBlob Asset::getRemoteBlob(RemoteFileBlob::eType type) const
{
   // The set runs from newest to oldest, so the first match is the newest blob of the type.
   for (const RemoteFileBlob& blob : blobs_)
      if (blob.type == type)
         return blob;
   return RemoteFileBlob();
}

void Asset::removeRemoteBlob(RemoteFileBlob::eType type)
{
   for (auto it = blobs_.begin(); it != blobs_.end(); ++it) {
      if (it->type == type) {
         blobs_.erase(it);
         // Leaves at once, as the erase invalidates the iterator. The next older blob of the type,
         // if there is one, is then what getRemoteBlob finds.
         return;
      }
   }
}

void Asset::addBlob(const RemoteFileBlob& blob)
{
   // The set compares time and type only, so a blob that equals a stored one in both is not added,
   // whatever its name.
   if (blob.valid())
      blobs_.insert(blob);
}

LightweightString<wchar_t> Asset::makeIdAssetID(int64_t id, int64_t asset)
{
   // Numbers hold no delimiter: the compound id is written directly, as generate would; one
   // buffer, as every search hit makes one.
   char text[64] = "id=";
   // A 64-bit number takes at most 20 characters with its sign, which fits the 21 up to text + 24.
   // The whole id then needs at most 3 + 20 + 7 + 20 = 50 of the 64.
   char* end = std::to_chars(text + 3, text + 24, id).ptr;
   for (const char c : std::string_view("|asset="))
      *end++ = c;
   end = std::to_chars(end, text + sizeof(text), asset).ptr;
   // The text is plain ASCII, so widening it character by character is enough. It has no
   // terminator of its own, hence the explicit length.
   wchar_t wide[64];
   for (char* c = text; c != end; ++c)
      wide[c - text] = wchar_t(*c);
   return LightweightString<wchar_t>(wide, unsigned(end - text));
}

void Asset::setStatus(LightweightString<char> text)
{
   std::string lower(text.c_str(), text.size());
   // std::tolower is undefined for negative values, which bytes beyond ASCII can be where char is
   // signed; the cast prevents that.
   for (char& c : lower)
      c = char(std::tolower(static_cast<unsigned char>(c)));
   LightweightString<char> words;
   const struct
   {
      const char* word;
      ResId id;
   } statuses[] = {
      {"online", SarnTaskTexts::kOnline}, {"offline", SarnTaskTexts::kOffline}, {"archived", SarnTaskTexts::kArchived}};
   for (const auto& status : statuses) {
      // A plain substring search works because "offline" does not contain "online". Words come out
      // in table order, not text order: "Archived, Online" gives online first. With no match,
      // words stays empty and no attribute is stored.
      if (lower.find(status.word) == std::string::npos)
         continue;
      if (words.empty()) {
         words = toUTF8(resourceStrW(status.id));
      } else {
         words += ", ";
         words += toUTF8(resourceStrW(status.id, 1)).c_str();
      }
   }
   addLogAttribute(61, words);
}

RemoteMediaFile Asset::getMediaFile(const Zb::Ptr<JSON::Element>& element)
{
   // The locations take their kinds from the connection's media spaces, asked for only
   // when there is a location (the list may be fetched from the server).
   if (!element || locationsOf(element).empty())
      return getMediaFile(element, {});
   return getMediaFile(element, Connection::instance()->getMediaSpaces(false, LoggerHandle()));
}

RemoteMediaFile Asset::getMediaFile(const Zb::Ptr<JSON::Element>& element, const std::vector<MountPointInfo>& spaces)
{
   RemoteMediaFile file;
   if (!element)
      return file;
   for (const Zb::Ptr<JSON::Element>& e : locationsOf(element)) {
      // The file has a single id, so each entry read replaces the one before, and backups below do
      // the same.
      file.fileID = numberOr(e, "file_id", -1);
      RemoteMediaFile::Location location;
      location.mediaSpaceName = e->getWString("media_space_name");
      location.mediaSpaceUUID = e->getWString("media_space_uuid");
      location.path = fixForeignOSFileName(e->getString("callerpath"));
      // The kind has to be settled before the insert, because it is part of the set's ordering. A
      // uuid that matches no space keeps the default kind.
      for (const MountPointInfo& space : spaces) {
         if (space.args_.uuid_ == location.mediaSpaceUUID) {
            location.kind = space.accessibility_;
            break;
         }
      }
      // "userpath" is only the fallback for an empty "callerpath".
      if (location.path.empty())
         location.path = fixForeignOSFileName(e->getString("userpath"));
      file.locations.insert(location);
   }
   const Zb::Ptr<JSON::Element> backups = element->getChild("backup_locations");
   if (backups) {
      for (const Zb::Ptr<JSON::Element>& backup : backups->getChildren()) {
         const RemoteMediaFile::Location location = backupLocation(backup);
         if (location.path.empty())
            continue;
         file.locations.insert(location);
         file.fileID = numberOr(backup, "file_id", -1);
      }
   }
   return file;
}

LightweightString<char> RemoteMediaFileHolder::getMediaFilesAsString() const
{
   LightweightString<char> text;
   if (mediaFiles_.empty())
      return text;
   // Only the first media file is printed. The set's order, kind first and then uuid with path,
   // fixes the order of the lines.
   for (const RemoteMediaFile::Location& location : mediaFiles_.front().locations) {
      if (!text.empty())
         text.push_back('\n');
      text += toUTF8(getMediaLocationAsString(location)).c_str();
   }
   return text;
}

LightweightString<wchar_t> RemoteMediaFileHolder::getMediaLocationAsString(const RemoteMediaFile::Location& location)
{
   // Backup locations have no uuid, so their display text is returned without a leading separator.
   if (location.mediaSpaceUUID.empty())
      return location.path;
   return location.mediaSpaceUUID + OS()->fileMgr()->getPathSeparator() + location.path;
}

} // namespace ZbSarn
