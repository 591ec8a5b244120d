#include "zbd/Sarn/server/AutomationTemplate.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "OSPrivate/JSONServer.h"
#include "outside/importexport/RepositorySyncer.h"
#include "outside/utility/FileData.h"
#include "outside/utility/LogBoth.h"
#include "outside/utility/StringConversion.h"
#include "zbd/Sarn/server/SarnConnection.h"
#include "zbd/Sarn/server/SarnConversions.h"

#include <cstring>

namespace ZbSarn {

namespace {

const char kCustomMetadataFile[] = "CustomMetadata.json";

// The UUID of "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx"; all zero for any other text.
Zb::UUID uuidOf(const LightweightString<char>& text)
{
   Zb::UUID id;
   if (text.size() != 36)
      return id;
   unsigned byte = 0;
   for (unsigned i = 0; i < 36; ++i) {
      const char c = text[i];
      if (i == 8 || i == 13 || i == 18 || i == 23) {
         if (c != '-')
            return Zb::UUID();
         continue;
      }
      int nibble = -1;
      if (c >= '0' && c <= '9')
         nibble = c - '0';
      else if (c >= 'a' && c <= 'f')
         nibble = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F')
         nibble = c - 'A' + 10;
      if (nibble < 0)
         return Zb::UUID();
      id.bytes[byte / 2] = uint8_t(id.bytes[byte / 2] << 4 | nibble);
      ++byte;
   }
   return id;
}

// The text without the carriage returns at its end.
LightweightString<wchar_t> withoutTrailingCR(const LightweightString<wchar_t>& text)
{
   unsigned n = text.size();
   while (n > 0 && text[n - 1] == L'\r')
      --n;
   return n == text.size() ? text : LightweightString<wchar_t>(text.c_str(), n);
}

bool isMember(const Zb::Ptr<JSON::Element>& members, const LightweightString<wchar_t>& user)
{
   if (!members)
      return false;
   for (const Zb::Ptr<JSON::Element>& member : members->getChildren())
      if (member && member->getType() == JSON::Element::eString && member->asWString() == user)
         return true;
   return false;
}

} // namespace

bool AutomationTemplate::isTriggeredBy(eLogType type) const
{
   if (type == eLogClip || type == eLogSubclip || type == eLogDocument)
      return isTriggeredBy(eClips);
   if (type == eLogSequence)
      return isTriggeredBy(eSequences);
   return false;
}

uint32_t AutomationTemplate::triggerFromString(const LightweightString<char>& name)
{
   static const std::pair<const char*, eTrigger> kNames[] = {
      {"clips", eClips},       {"sequences", eSequences}, {"log_entries", eLogEntries}, {"media_spaces", eMediaSpaces},
      {"projects", eProjects}, {"files", eFiles},         {"images", eImages},
   };
   for (const auto& [text, bit] : kNames)
      if (name == text)
         return bit;
   return 0;
}

const std::map<LightweightString<wchar_t>, Template>& Connection::getCustomMetadata(bool refresh)
{
   std::lock_guard<std::mutex> hold(metadataLock_);
   if (!refresh && !customMetadata_.empty())
      return customMetadata_;
   customMetadata_.clear();
   dbKeys_.clear();
   defaultConfiguration_ = LightweightString<wchar_t>();

   Zb::Ptr<JSON::Element> configurations;
   if (isConnected()) {
      const auto [json, response] = server_.getEx(Server::getEndPoint(eCustomMetadataConfigurations));
      if (json && response && LoggingJSONServer::isSuccess(response->getStatus())) {
         configurations = json;
         // Kept for offline work; only under an instance id that is one folder name.
         const LightweightString<wchar_t> folder = RepositorySyncer::getServerSpaceLocation(L"Sarn", instanceID_);
         const Zb::Ptr<iMemHolder> body = response->getBody();
         if (folder.empty())
            LogBoth("ZbSarn::Connection::getCustomMetadata : instance id '%s' is not a folder name; %s not kept\n",
                    toUTF8(instanceID_).c_str(), kCustomMetadataFile);
         else if (OS()->fileMgr()->createDirectory(folder), // fails harmlessly when it exists
                  !saveFile(folder + LightweightString<wchar_t>(L"CustomMetadata.json"), body ? body->getBuffer() : nullptr,
                            body ? body->getUsed() : 0, true))
            LogBoth("ZbSarn::Connection::getCustomMetadata : %s could not be written\n", kCustomMetadataFile);
      }
   } else {
      const LightweightString<wchar_t> folder =
         RepositorySyncer::getServerSpaceLocation(L"Sarn", RepositorySyncer::getServerIDFromProjectSpace(L""));
      if (!folder.empty())
         configurations = JSON::parseFile(folder + LightweightString<wchar_t>(L"CustomMetadata.json"), StoredFile::eMetadata);
   }
   if (!configurations)
      return customMetadata_;

   const LightweightString<wchar_t> user = details_.credentials.getUserName();
   for (const Zb::Ptr<JSON::Element>& configuration : configurations->getChildren()) {
      if (!configuration)
         continue;
      Template entry;
      entry.available_ = configuration->getBool("is_enabled", false) &&
                         (configuration->getBool("is_public", false) || isMember(configuration->getChild("members"), user));
      if (const Zb::Ptr<JSON::Element> fields = configuration->getChild("fields")) {
         for (const Zb::Ptr<JSON::Element>& field : fields->getChildren()) {
            const LightweightString<char> extends = field->getString("extends");
            const bool assets = extends == "assets";
            int32_t dataType = Conversions::getCustomDataType(field->getString("type"));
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
                     allowed.push_back(item);
                  }
               }
               dataType = field->getBool("multi_select", false) ? 'W' : 'w';
            }
            const LightweightString<char> key = field->getString("uuid");
            LogAttribute attribute = LogAttribute::makeCustom(UIString(field->getWString("name")), key, dataType, 5139,
                                                              field->getString("attributes") == "editable" ? 3 : 1, 0);
            if (!allowed.empty())
               attribute.setAllowedValues(allowed);
            (assets ? entry.assetFields_ : entry.logFields_).push_back(attribute);
            dbKeys_.emplace(key, field->getString("db_key"));
         }
      }
      if (const Zb::Ptr<JSON::Element> codecs = configuration->getChild("codecs"))
         for (const Zb::Ptr<JSON::Element>& codec : codecs->getChildren())
            entry.codecs_.push_back({codec->getString("wrapper"), codec->getString("name")});
      if (entry.assetFields_.empty() && entry.logFields_.empty() && entry.codecs_.empty())
         continue;
      const LightweightString<wchar_t> name = configuration->getWString("name");
      customMetadata_.emplace(name, entry);
      if (configuration->getBool("is_default", false))
         defaultConfiguration_ = name;
   }
   return customMetadata_;
}

LightweightString<wchar_t> Connection::getDefaultConfiguration() const
{
   std::lock_guard<std::mutex> hold(metadataLock_);
   return defaultConfiguration_;
}

LightweightString<char> Connection::getCustomMetadataDbKey(const LightweightString<char>& key) const
{
   std::lock_guard<std::mutex> hold(metadataLock_);
   const auto found = dbKeys_.find(key);
   return found == dbKeys_.end() ? LightweightString<char>() : found->second;
}

std::vector<AutomationTemplate> Connection::getAutomationTemplates(uint32_t mask, bool cached)
{
   CriticalSectionScope hold(lock_);
   if (!cached) {
      automationTemplates_.clear();
      // A plain client on the same connection: not logged, and its failure does not mark
      // the connection lost.
      JSONServer plain;
      plain.setServer(server_.getHTTPServer());
      const Zb::Ptr<JSON::Element> templates = plain.get(Server::getEndPoint(eAutomationTemplates));
      for (const Zb::Ptr<JSON::Element>& item : templates ? templates->getChildren() : JSON::Element::Children()) {
         const Zb::Ptr<JSON::Element> trigger = item ? item->getChild("trigger") : Zb::Ptr<JSON::Element>();
         const Zb::Ptr<JSON::Element> properties = trigger ? trigger->getChild("properties") : Zb::Ptr<JSON::Element>();
         if (!properties || !properties->isArray())
            continue;
         AutomationTemplate made(item->getWString("name"), uuidOf(item->getString("id")));
         made.notes_ = item->getWString("notes");
         bool shown = true;
         for (const Zb::Ptr<JSON::Element>& property : properties->getChildren()) {
            const LightweightString<char> key = property->getString("key");
            const Zb::Ptr<JSON::Element> value = property->getChild("value");
            if (key == "trigger_on" && value) {
               if (value->getType() == JSON::Element::eString)
                  made.triggers_ = AutomationTemplate::triggerFromString(value->asString());
               else if (value->isArray()) {
                  made.triggers_ = 0;
                  for (const Zb::Ptr<JSON::Element>& name : value->getChildren())
                     made.triggers_ |= AutomationTemplate::triggerFromString(name->asString());
               }
            } else if (key == "show_in_clients" && !(value && value->asBool(false))) {
               shown = false;
               break;
            }
         }
         if (shown)
            automationTemplates_.push_back(made);
      }
   }
   std::vector<AutomationTemplate> chosen;
   for (const AutomationTemplate& made : automationTemplates_)
      if (made.triggers_ & mask)
         chosen.push_back(made);
   return chosen;
}

} // namespace ZbSarn
