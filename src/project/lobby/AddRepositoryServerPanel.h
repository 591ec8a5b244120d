#pragma once

#include "OS/ZbExport.h"
#include "OSPrivate/iHTTPServer.h"
#include "outside/importexport/ServerSpace.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/toolkit/TabOrderManager.h"
#include "outside/toolkit/TextBox.h"
#include "outside/toolkit/WidgetCallback.h"

class iRemoteProjectSpace;

// The dialog that defines a repository's server space or changes one: its name and up to
// two addresses ("host", "host:port", optionally after "http://" or "https://"). It stores
// nothing: confirming hands a new ServerSpace to the owner's callback, with the callback's
// own message. The confirm button is active only when there is something to hand over (a
// first address for a new space; a change for an existing one) and every port typed lies
// in 1-65535. User-interface thread only.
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

   // Content 15 rows wide and three rows (with their gaps) high, within the panel's border.
   static XY<int> calcSize();

   TextBox* getNameBox() const { return name_; }
   TextBox* getAddressBox() const { return address1_; }
   TextBox* getSecondAddressBox() const { return address2_; }
   Button* getDoItButton() const { return doIt_; }

   // The space the boxes describe: the first address always, the second when it has a host.
   ServerSpace gatherUserData() const;
   ServerSpace getServerSpace() const { return gatherUserData(); }
   // An address box's text as a connection request (secure unless "http://"); false when a
   // port is given outside 1-65535 (the request then has no host and port 0).
   static bool makeConnectionRequest(const LightweightString<wchar_t>& text, iHTTPServer::ConnectionRequest& request);
   // The address as a box shows it: the host, and ":" and the port when both are set.
   static LightweightString<wchar_t> addressText(const LightweightString<wchar_t>& host, int port);

   // Tells the user that the space the dialog handed over was not added (RepositorySyncer::
   // createServerSpace gave no server id, for `refusal`): a message titled with the
   // component's repository name that says why, its first address named where it matters.
   static void reportNotAdded(iRemoteProjectSpace* component, const ServerSpace& space, int refusal);

   int handleEvent(Event& event) override;
   const TabOrderManager& getTabOrder() const { return tabOrder_; }

   int handleKeyPress(const NotifyMsg& message);
   int handleDoIt(const NotifyMsg& message);

private:
   bool portsValid() const;

   TextBox* address1_ = nullptr;
   TextBox* address2_ = nullptr;
   iRemoteProjectSpace* component_ = nullptr;
   ServerSpace space_;
   TextBox* name_ = nullptr;
   WidgetCallback callback_;
   Button* doIt_ = nullptr;
   TabOrderManager tabOrder_;
};
