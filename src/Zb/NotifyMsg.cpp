/*
 * Builds messages as handles on a counted body and gives out numbers for message names. Copies of
 * a message share one body, and a default message has none. The numbers come from one process-wide
 * table, which takes its own lock for each lookup by name.
 */
#include "Zb/NotifyMsg.h"

NotifyMsgRep::NotifyMsgRep(const LightweightString<char>& name, const Zb::Ptr<iObject>& payload)
   : name_(name), payload_(payload)
{
}

NotifyMsgRep::~NotifyMsgRep() = default;

NotifyMsg::NotifyMsg() = default;

NotifyMsg::NotifyMsg(const Zb::Ptr<iObject>& payload)
   : rep_(new NotifyMsgRep(LightweightString<char>(), payload))
{
}

NotifyMsg::NotifyMsg(const LightweightString<char>& name, const Zb::Ptr<iObject>& payload)
   : rep_(new NotifyMsgRep(name, payload))
{
}

NotifyMsg::NotifyMsg(const Zb::Ptr<NotifyMsgRep>& rep)
   : rep_(rep)
{
}

NotifyMsg::NotifyMsg(const NotifyMsg&) = default;
NotifyMsg& NotifyMsg::operator=(const NotifyMsg&) = default;
NotifyMsg::~NotifyMsg() = default;

LightweightString<char> NotifyMsg::getMessageName() const
{
   return rep_ ? rep_->getMessageName() : LightweightString<char>();
}

// Dictionary numbers lie far above the small numbers that notifiers use for their own
// message types, so the two never meet.
namespace {
constexpr int firstDictionaryType = 0x40000000;
}

NotifyMsgTypeDictionary& NotifyMsgTypeDictionary::instance()
{
   // Allocated and not deleted, so a notifier destroyed during static destruction can still ask
   // for the type numbers.
   static NotifyMsgTypeDictionary* const dictionary = new NotifyMsgTypeDictionary;
   return *dictionary;
}

NotifyMsgTypeDictionary::NotifyMsgTypeDictionary()
   : generalType_(firstDictionaryType), dyingNotifierType_(firstDictionaryType + 1), next_(firstDictionaryType + 2)
{
}

int NotifyMsgTypeDictionary::getType(const LightweightString<char>& name)
{
   CriticalSectionScope hold(lock_);
   // try_emplace leaves an existing entry alone, so a repeated name gets its earlier number; the
   // first name added gets 0x40000002, just after the two fixed types.
   auto [entry, added] = types_.try_emplace(std::string(name.c_str(), name.size()), next_);
   if (added)
      ++next_;
   return entry->second;
}
