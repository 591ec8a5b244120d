#pragma once

#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "Zb/Callback.h"
#include "Zb/NotifyMsg.h"
#include "outside/editing/DocumentListener.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/utility/Cookie.h"

class Button;

// A viewer of a project document: a panel that shows the document's page (its description)
// under its title, and listens to the document's changes (DocumentListener: its asset id is
// the document shown). Found by idstring ("DocumentViewer").
class EDITORPANELS_API DocumentViewer : public StandardPanel, public DocumentListener
{
public:
   class EDITORPANELS_API InitArgs : public StandardPanel::InitArgs
   {
   public:
      InitArgs() = default;
      InitArgs(const Cookie& document, const XY<int>& size);
      Cookie document;
   };

   explicit DocumentViewer(const InitArgs& args);
   ~DocumentViewer() override;

   // The component creator (recorded); it makes no widget.
   static Glob* create(GlobCreationInfo* info);

   // Shows another document.
   void setAssetID(const Cookie& document);
   // A close button at the top-right corner of the title strip that runs the callback (with an
   // empty message) when clicked; adding twice keeps the first.
   void addCloseWidget(const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback);
   Button* getCloseButton() const { return close_; }

   void draw() override;
   void handleModifications(const ContainerManagerBase::Modification<Document>& modification) override;

protected:
   void resized() override;

private:
   Button* close_ = nullptr;
};
