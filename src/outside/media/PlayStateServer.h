#pragma once

#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "OS/iObject.h"
#include "Zb/Notifier.h"
#include "Zb/NotifyMsg.h"

// The play engine's notices of its play state. Each notice is a NotifyMsg of the general
// type whose payload is a PlayStateServer::Message; it is issued on the thread that changes
// the state (the play engine's, or a test's), so a listener that touches widgets carries the
// notice over to the user-interface thread itself.
class MEDIA_API PlayStateServer : public GenericNotifier<NotifyMsg>
{
public:
   class MEDIA_API Message : public iObject
   {
   public:
      explicit Message(int state) : state_(state) {}
      ~Message() override;
      int state() const { return state_; }

   private:
      int state_;
   };

   // The process's server, made on the first call and never destroyed.
   static PlayStateServer* thePlayStateServer();

   Zb::Ptr<Zb::Guard> registerNotification(const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback, int type)
   {
      return addListener(callback, type);
   }
   // Tells every listener the new state (recorded "PlayStateServer::issue" with it).
   void issueState(int state) const;

   PlayStateServer(const PlayStateServer&) = delete;
   PlayStateServer& operator=(const PlayStateServer&) = delete;

private:
   PlayStateServer() = default;
};
