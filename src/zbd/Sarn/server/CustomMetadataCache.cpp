/*
 * Builds the map of custom-metadata configurations from JSON and serves it until a refresh or
 * clear. While connected, the JSON comes from the server and a copy of the reply is written to
 * disk; otherwise that stored file is parsed. Both sources run through the same loop, which sorts
 * fields into asset and log attributes, collects codecs, and records the database keys and default
 * name along the way. One mutex covers the rebuild and the lookups, but not the reading of the
 * returned map.
 */
#include "zbd/Sarn/server/CustomMetadataCache.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "outside/importexport/RepositorySyncer.h"
#include "outside/utility/FileData.h"
#include "outside/utility/LogBoth.h"
#include "outside/utility/StringConversion.h"
#include "zbd/Sarn/server/SarnConversions.h"
#include "zbd/Sarn/server/SarnServer.h"

#include <utility>

namespace ZbSarn {

namespace {

const char kCustomMetadataFile[] = "CustomMetadata.json";

// The text without the carriage returns at its end.
LightweightString<wchar_t> withoutTrailingCR(const LightweightString<wchar_t>& text)
{
   // Only the end is trimmed: "a\r\r" becomes "a", while "a\rb" stays whole.
   unsigned n = text.size();
   while (n > 0 && text[n - 1] == L'\r')
      --n;
   return n == text.size() ? text : LightweightString<wchar_t>(text.c_str(), n);
}

bool isMember(const Zb::Ptr<JSON::Element>& members, const LightweightString<wchar_t>& user)
{
   // Without a member list nobody is a member, so such a configuration is available only when
   // public.
   if (!members)
      return false;
   for (const Zb::Ptr<JSON::Element>& member : members->getChildren())
      if (member && member->getType() == JSON::Element::eString && member->asWString() == user)
         return true;
   return false;
}

} // namespace

CustomMetadataCache::CustomMetadataCache(Server& server) : server_(server)
{
}

const std::map<LightweightString<wchar_t>, Template>& CustomMetadataCache::get(bool refresh, const Source& source)
{
   // Held through the request and the file access, so the lookups below wait for a rebuild. The
   // mutex is not recursive: calling them or clear from in here would deadlock.
   std::lock_guard<std::mutex> hold(lock_);
   // An empty map counts as not cached, so after a failed load the next call tries again even
   // without refresh.
   if (!refresh && !configurations_.empty())
      return configurations_;
   // Cleared before loading, so a failed request leaves the map empty; while connected there is no
   // fall back to the stored file.
   configurations_.clear();
   dbKeys_.clear();
   defaultConfiguration_ = LightweightString<wchar_t>();

   Zb::Ptr<JSON::Element> configurations;
   if (source.connected) {
      const auto [json, response] = server_.getEx(Server::getEndPoint(eCustomMetadataConfigurations));
      if (json && response && LoggingJSONServer::isSuccess(response->getStatus())) {
         configurations = json;
         // Kept for offline work; only under an instance id that is one folder name.
         const LightweightString<wchar_t> folder = RepositorySyncer::getServerSpaceLocation(L"Sarn", source.instanceID);
         const Zb::Ptr<iMemHolder> body = response->getBody();
         // The comma drops createDirectory's result, so only saveFile's decides whether a failure
         // is logged. Neither failure affects the configurations already taken from the reply.
         if (folder.empty())
            LogBoth("ZbSarn::Connection::getCustomMetadata : instance id '%s' is not a folder name; %s not kept\n",
                    toUTF8(source.instanceID).c_str(), kCustomMetadataFile);
         else if (OS()->fileMgr()->createDirectory(folder), // fails harmlessly when it exists
                  !saveFile(folder + LightweightString<wchar_t>(L"CustomMetadata.json"), body ? body->getBuffer() : nullptr,
                            body ? body->getUsed() : 0, true))
            LogBoth("ZbSarn::Connection::getCustomMetadata : %s could not be written\n", kCustomMetadataFile);
      }
   } else {
      // source.instanceID is not consulted on this path; the folder follows from the server id
      // that RepositorySyncer gives.
      const LightweightString<wchar_t> folder =
         RepositorySyncer::getServerSpaceLocation(L"Sarn", RepositorySyncer::getServerIDFromProjectSpace(L""));
      if (!folder.empty())
         configurations = JSON::parseFile(folder + LightweightString<wchar_t>(L"CustomMetadata.json"), StoredFile::eMetadata);
   }
   if (!configurations)
      return configurations_;

   const LightweightString<wchar_t>& user = source.userName;
   for (const Zb::Ptr<JSON::Element>& configuration : configurations->getChildren()) {
      if (!configuration)
         continue;
      Template entry;
      // A disabled configuration is unavailable even to its members. Unavailable ones still enter
      // the map, so callers have to check the flag.
      entry.available_ = configuration->getBool("is_enabled", false) &&
                         (configuration->getBool("is_public", false) || isMember(configuration->getChild("members"), user));
      if (const Zb::Ptr<JSON::Element> fields = configuration->getChild("fields")) {
         for (const Zb::Ptr<JSON::Element>& field : fields->getChildren()) {
            const LightweightString<char> extends = field->getString("extends");
            const bool assets = extends == "assets";
            int32_t dataType = Conversions::getCustomDataType(field->getString("type"));
            // A field dropped here leaves no database key either, as keys are recorded further
            // down.
            if ((!assets && extends != "logs") || dataType == 0)
               continue;
            std::vector<LogAttribute::ListItem> allowed;
            if (const Zb::Ptr<JSON::Element> choices = field->getChild("allowed_values")) {
               if (const Zb::Ptr<JSON::Element> values = choices->getChild("values")) {
                  for (const Zb::Ptr<JSON::Element>& value : values->getChildren()) {
                     LogAttribute::ListItem item{withoutTrailingCR(value->getWString("value")),
                                                 withoutTrailingCR(value->getWString("thumbnail")), LightweightString<char>()};
                     // A list that starts over ends where the repeat begins.
                     if (!allowed.empty() && item.value == allowed.front().value)
                        break;
                     // Only the first value is watched for: a, b, c, a, b ends as a, b, c, while
                     // a, b, b keeps all three.
                     allowed.push_back(std::move(item));
                  }
               }
               // Having allowed_values overrides the type converted above, even when the list
               // turns out empty. The server's type must still have been a known one to get this
               // far.
               dataType = field->getBool("multi_select", false) ? 'W' : 'w';
            }
            const LightweightString<char> key = field->getString("uuid");
            LogAttribute attribute = LogAttribute::makeCustom(UIString(field->getWString("name")), key, dataType, 5139,
                                                              field->getString("attributes") == "editable" ? 3 : 1, 0);
            if (!allowed.empty())
               attribute.setAllowedValues(std::move(allowed));
            (assets ? entry.assetFields_ : entry.logFields_).push_back(std::move(attribute));
            // emplace keeps the first entry, so when several configurations share a field uuid,
            // the first database key stands.
            dbKeys_.emplace(key, field->getString("db_key"));
         }
      }
      if (const Zb::Ptr<JSON::Element> codecs = configuration->getChild("codecs"))
         for (const Zb::Ptr<JSON::Element>& codec : codecs->getChildren())
            entry.codecs_.push_back({codec->getString("wrapper"), codec->getString("name")});
      // Skipped before the default is looked at, so a configuration without usable fields or
      // codecs cannot become the default.
      if (entry.assetFields_.empty() && entry.logFields_.empty() && entry.codecs_.empty())
         continue;
      const LightweightString<wchar_t> name = configuration->getWString("name");
      // For a repeated name the first configuration stays and the later one is discarded.
      configurations_.emplace(name, std::move(entry));
      // When several are flagged as default, the last one wins.
      if (configuration->getBool("is_default", false))
         defaultConfiguration_ = name;
   }
   return configurations_;
}

LightweightString<wchar_t> CustomMetadataCache::getDefaultConfiguration() const
{
   std::lock_guard<std::mutex> hold(lock_);
   // Returns a copy made under the lock, which a later rebuild cannot change.
   return defaultConfiguration_;
}

LightweightString<char> CustomMetadataCache::getDbKey(const LightweightString<char>& key) const
{
   std::lock_guard<std::mutex> hold(lock_);
   const auto found = dbKeys_.find(key);
   return found == dbKeys_.end() ? LightweightString<char>() : found->second;
}

void CustomMetadataCache::clear()
{
   std::lock_guard<std::mutex> hold(lock_);
   // Empties the same map that get handed out by reference, so entries a caller still holds from
   // it become invalid.
   configurations_.clear();
   defaultConfiguration_ = LightweightString<wchar_t>();
}

} // namespace ZbSarn
