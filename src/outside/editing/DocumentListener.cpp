/*
 * Subscribes to the document manager for the life of the object and passes on just those
 * modifications whose container carries the cookie listened to.
 */
#include "outside/editing/DocumentListener.h"

#include "Zb/Callback.h"
#include "outside/editing/DocumentManager.h"

DocumentListener::DocumentListener(const Cookie& document) : document_(document)
{
   // The callback holds a bare pointer to this object, so the guard must not outlive it.
   guard_ = DocumentManager::instance()->addListener(
      Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new MethodCallback<DocumentListener, NotifyMsg, int>(this, &DocumentListener::heard)),
      NotifyMsgTypeDictionary::instance().generalType());
}

DocumentListener::~DocumentListener()
{
   // Released first, so that no notice reaches a listener half gone.
   guard_ = Zb::Ptr<Zb::Guard>();
}

void DocumentListener::handleModifications(const ContainerManagerBase::Modification<Document>&)
{
}

int DocumentListener::heard(const NotifyMsg& message)
{
   const auto change = message.getData<ContainerManagerBase::Modification<Document>>();
   if (!change || !change->getContainer() || document_.isNull())
      return 0;
   if (change->getContainer()->getCookie() == document_)
      handleModifications(*change);
   return 0;
}
