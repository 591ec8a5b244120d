#pragma once

#include "OS/Ptr.h"
#include "Zb/Notifier.h"
#include "OS/ZbExport.h"
#include "Zb/NotifyMsg.h"
#include "outside/editing/ContainerBase.h"
#include "outside/editing/Document.h"
#include "outside/utility/Cookie.h"

#include <vector>

// Hears the document manager's notices about one document: a change of the document whose
// cookie it listens to goes to handleModifications, on the thread that issued the notice.
// Notices of other documents, and every notice while the cookie is empty, are ignored.
class EDITING_API DocumentListener
{
public:
   explicit DocumentListener(const Cookie& document = Cookie());
   virtual ~DocumentListener();
   DocumentListener(const DocumentListener&) = delete;
   DocumentListener& operator=(const DocumentListener&) = delete;

   const Cookie& getAssetID() const { return document_; }
   void setAssetID(const Cookie& document) { document_ = document; }

   // A change of the document listened to; nothing here.
   virtual void handleModifications(const ContainerManagerBase::Modification<Document>& modification);

private:
   int heard(const NotifyMsg& message);

   Cookie document_;
   Zb::Ptr<Zb::Guard> guard_;
};
