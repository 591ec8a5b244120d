#pragma once

#include "OS/ZbExport.h"
#include "outside/importexport/ServerSpace.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/toolkit/TextBox.h"
#include "outside/toolkit/WidgetCallback.h"

class iRemoteProjectSpace;

// The dialog that defines a repository server space: its name and one address
// ("host" or "host:port"). Its do-it button hands the space to the owner's callback.
class PROJECT_API AddRepositoryServerPanel : public StandardPanel
{
public:
   class PROJECT_API InitArgs : public StandardPanel::InitArgs
   {
   public:
      InitArgs(iRemoteProjectSpace* space, const WidgetCallback& callback, const ServerSpace& serverSpace);
      iRemoteProjectSpace* space;
      WidgetCallback callback;
      ServerSpace serverSpace;
   };

   explicit AddRepositoryServerPanel(const InitArgs& args);
   ~AddRepositoryServerPanel() override;

   TextBox* getNameBox() const { return name_; }
   TextBox* getAddressBox() const { return address_; }
   Button* getDoItButton() const { return doIt_; }
   // The space the fields describe; no address when the address field is empty.
   ServerSpace getServerSpace() const;

private:
   int handleDoIt(const NotifyMsg& message);

   WidgetCallback callback_;
   ServerSpace space_;
   TextBox* name_ = nullptr;
   TextBox* address_ = nullptr;
   Button* doIt_ = nullptr;
};
