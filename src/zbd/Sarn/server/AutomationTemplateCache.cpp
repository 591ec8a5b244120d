/*
 * Keeps the list of automation templates that the server lets clients show, and hands out those
 * matching a mask of trigger bits. A request for fresh data replaces the whole list from the
 * server's JSON before filtering, and both steps happen under one lock. Each template's triggers
 * and visibility come from its trigger's key and value properties.
 */
#include "zbd/Sarn/server/AutomationTemplateCache.h"

#include "OSPrivate/JSONServer.h"
#include "zbd/Sarn/server/SarnServer.h"

namespace ZbSarn {

namespace {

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
      // Two digits fill one byte, the high one first: "a7" gives 0x0a, then 0x0a << 4 | 7 = 0xa7.
      // The 32 digits besides the dashes fill 16 bytes.
      id.bytes[byte / 2] = uint8_t(id.bytes[byte / 2] << 4 | nibble);
      ++byte;
   }
   return id;
}

} // namespace

AutomationTemplateCache::AutomationTemplateCache(const Server& server) : server_(server)
{
}

std::vector<AutomationTemplate> AutomationTemplateCache::get(uint32_t mask, bool cached)
{
   CriticalSectionScope hold(lock_);
   // fetch takes no lock itself and relies on the one held here, so other callers wait while the
   // request runs.
   if (!cached)
      fetch();
   std::vector<AutomationTemplate> chosen;
   for (const AutomationTemplate& made : templates_)
      if (made.triggers_ & mask)
         chosen.push_back(made);
   return chosen;
}

void AutomationTemplateCache::clear()
{
   CriticalSectionScope hold(lock_);
   templates_.clear();
}

void AutomationTemplateCache::fetch()
{
   templates_.clear();
   // A plain client on the same connection: not logged, and its failure does not mark the
   // connection lost.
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
               // Names within one array are joined, so "clips" and "images" give 1 | 64 = 65, but
               // a later trigger_on replaces the bits of an earlier one.
               made.triggers_ = 0;
               for (const Zb::Ptr<JSON::Element>& name : value->getChildren())
                  made.triggers_ |= AutomationTemplate::triggerFromString(name->asString());
            }
         } else if (key == "show_in_clients" && !(value && value->asBool(false))) {
            // A property without a value counts as false, while a template lacking the property
            // altogether stays shown.
            shown = false;
            break;
         }
      }
      // A template without a known trigger is kept too, but get never returns it, since 0 & mask
      // is 0.
      if (shown)
         templates_.push_back(made);
   }
}

} // namespace ZbSarn
