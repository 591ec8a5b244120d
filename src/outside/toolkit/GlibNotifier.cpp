#include "outside/toolkit/GlibNotifier.h"

#include "Zb/Notifier.h"

namespace {

GenericNotifier<NotifyMsg>& notifier()
{
   // Lives to the end of the process: guards may be released during exit.
   static auto* const instance = new GenericNotifier<NotifyMsg>;
   return *instance;
}

} // namespace

namespace Glib {

Zb::Ptr<Zb::Guard> addListener(const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback, int type)
{
   return notifier().addListener(callback, type);
}

void issueNotification(int type)
{
   notifier().issueNotification(NotifyMsg(), type);
}

} // namespace Glib
