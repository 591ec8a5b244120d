/*
 * Supplies the shared state behind value servers: the two message types by which observers tell an
 * announced change from a completed one, and, for each thread, a pointer to the server constructed
 * last. The callbacks of an observer's owner do nothing by default. One product-information server
 * is created on first use, and observers attach to it here.
 */
#include "Zb/ValServerBase.h"

#include "Zb/ValServer.h"

int ValServerBase::valChangedMsgType_ = NotifyMsgTypeDictionary::instance().getType("ValServer.valChanged");
int ValServerBase::preValChangedMsgType_ = NotifyMsgTypeDictionary::instance().getType("ValServer.preValChanged");

namespace {
thread_local LastValServer* lastValServer = nullptr;
}

LastValServer::LastValServer()
{
   lastValServer = this;
}

LastValServer::LastValServer(const LastValServer&)
{
   lastValServer = this;
}

LastValServer::~LastValServer()
{
   // Destroying an older server leaves the newer one remembered; destroying the remembered one
   // leaves null, not its predecessor.
   if (lastValServer == this)
      lastValServer = nullptr;
}

LastValServer* LastValServer::getLastValServer()
{
   return lastValServer;
}

ValObserverBase::~ValObserverBase() = default;

ValObserverClient::~ValObserverClient() = default;

void ValObserverClient::notifyValChanged(const ValObserverBase&)
{
}

void ValObserverClient::notifyValPreChanged(const ValObserverBase&)
{
}

Notifier::Notifier() = default;
Notifier::~Notifier() = default;

void Notifier::issueNotification(const NotifyMsg& message, int messageType) const
{
   // The qualified name reaches the base's version; unqualified, this would call itself.
   GenericNotifier<NotifyMsg>::issueNotification(message, messageType);
}

NotifyWithDisable::~NotifyWithDisable() = default;

namespace Zb {

ValServer<LightweightString<wchar_t>>& productInformation()
{
   // Lives as long as the process, so observers in any deliverable may outlast static
   // destruction order.
   static auto* const information = new ValServer<LightweightString<wchar_t>>();
   return *information;
}

void registerForProductChangeNotification(ValObserver<LightweightString<wchar_t>>& observer, ValObserverClient* owner)
{
   // The owner is set first, so that a change arriving once registered finds it.
   observer.setOwner(owner);
   observer.registerWith(&productInformation());
}

} // namespace Zb
