#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "OS/iObject.h"
#include "Zb/CriticalSection.h"

#include <map>
#include <string>

// The body of a notification message: its name (UTF-8) and an optional counted payload.
class UTILITY_API NotifyMsgRep : public iObject
{
public:
   NotifyMsgRep(const LightweightString<char>& name, const Zb::Ptr<iObject>& payload);
   ~NotifyMsgRep() override;

   const LightweightString<char>& getMessageName() const { return name_; }
   const Zb::Ptr<iObject>& getPayload() const { return payload_; }

   // The payload as a T; empty when there is none or it is not a T.
   template <class T> Zb::Ptr<T> getData() const { return Zb::dynamicCast<T>(payload_); }

private:
   LightweightString<char> name_;
   Zb::Ptr<iObject> payload_;
};

// The message handed to notifier listeners. A message without a body (the empty message)
// has no name and no payload.
class UTILITY_API NotifyMsg
{
public:
   NotifyMsg();
   explicit NotifyMsg(const Zb::Ptr<iObject>& payload);
   explicit NotifyMsg(const LightweightString<char>& name, const Zb::Ptr<iObject>& payload = Zb::Ptr<iObject>());
   explicit NotifyMsg(const Zb::Ptr<NotifyMsgRep>& rep);
   NotifyMsg(const NotifyMsg&);
   NotifyMsg& operator=(const NotifyMsg&);
   ~NotifyMsg();

   const Zb::Ptr<NotifyMsgRep>& getRep() const { return rep_; }
   // The name, or the empty text for a message without a body.
   LightweightString<char> getMessageName() const;

   // The body's payload as a T; empty without a body or when the payload is not a T.
   template <class T> Zb::Ptr<T> getData() const { return rep_ ? rep_->getData<T>() : Zb::Ptr<T>(); }

private:
   Zb::Ptr<NotifyMsgRep> rep_;
};

// The process-wide dictionary of message types: each name gets one number for the life of
// the process. Two numbers are fixed from the start: the general type, which a listener
// registers with to hear every message of a notifier, and the type a dying notifier sends.
// Thread-safe.
class UTILITY_API NotifyMsgTypeDictionary
{
public:
   static NotifyMsgTypeDictionary& instance();

   // The number of name, given out on first use.
   int getType(const LightweightString<char>& name);

   int generalType() const { return generalType_; }
   int dyingNotifierType() const { return dyingNotifierType_; }

private:
   NotifyMsgTypeDictionary();
   ~NotifyMsgTypeDictionary() = default; // lives as long as the process

   const int generalType_;
   const int dyingNotifierType_;
   CriticalSection lock_;
   std::map<std::string, int> types_;
   int next_;
};
