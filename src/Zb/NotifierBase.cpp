/*
 * Ties each listener's guard to its list record by a pair of raw pointers, one each way. Whichever
 * side goes first clears the other's pointer: a guard's destructor removes the record, and a
 * record's destructor detaches the guard. Lock and list sit in one counted object held by the
 * notifier and by each guard, so a guard released late still finds a lock to take.
 */
#include "Zb/NotifierBase.h"

#include "outside/utility/Journal.h"
#include "Zb/NotifyMsg.h"

// The lock and the listener list of one notifier, counted so that guards keep them alive
// after the notifier has gone.
class NotifierListeners : public iObject
{
public:
   NotifierListeners() { list_.ownsRecords(true); }

   CriticalSection lock_;
   DLList list_;
};

namespace Zb {

Guard::Guard(const Zb::Ptr<NotifierListeners>& listeners, CallbackInvokerBase* record)
   : listeners_(listeners), record_(record)
{
}

Guard::~Guard()
{
   CriticalSectionScope hold(listeners_->lock_);
   if (CallbackInvokerBase* record = record_) {
      record_ = nullptr;
      // During a notification remove only marks the record, which then outlives this guard; a
      // guard_ left set would make the later detachGuard write to freed memory.
      record->guard_ = nullptr;
      listeners_->list_.remove(record);
   }
}

} // namespace Zb

CallbackInvokerBase::CallbackInvokerBase(int messageType)
   : messageType_(messageType)
{
}

CallbackInvokerBase::~CallbackInvokerBase()
{
   detachGuard();
}

bool CallbackInvokerBase::typeMatch(int messageType) const
{
   return messageType_ == messageType || messageType_ == NotifyMsgTypeDictionary::instance().generalType();
}

void CallbackInvokerBase::detachGuard()
{
   if (guard_) {
      guard_->record_ = nullptr;
      guard_ = nullptr;
   }
}

NotifierBase::NotifierBase()
   : shared_(new NotifierListeners)
{
   lock_ = &shared_->lock_;
   listeners_ = &shared_->list_;
}

NotifierBase::~NotifierBase()
{
   {
      CriticalSectionScope hold(*lock_);
      listeners_->clear();
   }
   lock_ = nullptr;
   listeners_ = nullptr;
}

Zb::Ptr<Zb::Guard> NotifierBase::registerInternal(CallbackInvokerBase* record)
{
   if (!record)
      return Zb::Ptr<Zb::Guard>();
   Zb::Ptr<Zb::Guard> guard(new Zb::Guard(shared_, record));
   CriticalSectionScope hold(*lock_);
   record->guard_ = guard.get();
   listeners_->append(record);
   return guard;
}

void NotifierBase::registerCommands()
{
   Journal::record("NotifierBase::registerCommands");
}
