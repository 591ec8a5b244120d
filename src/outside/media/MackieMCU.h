#pragma once

#include "OS/ZbExport.h"

// The control-surface (Mackie MCU) service. Journal stand-in: each call is recorded under
// "MackieMCU::Manager::<call>".
namespace MackieMCU {

// What the manager hands control-surface input to. The manager owns its handler.
class MEDIA_API Handler
{
public:
   virtual ~Handler();
};

// The editor's standard mapping of the surface's controls.
class MEDIA_API StandardHandler : public Handler
{
public:
   StandardHandler() = default;
};

class MEDIA_API Manager
{
public:
   // Starts the manager in the background. Recorded only.
   static void initAsync();
   // The one manager, made on the first call and never destroyed; only that call is recorded.
   static Manager* instance();

   // Takes ownership of handler (null allowed), deleting the previous one. Recorded with
   // "MackieMCU::StandardHandler", "handler" (another kind) or "null".
   void setHandler(Handler* handler);
   Handler* getHandler() const { return handler_; }

   Manager(const Manager&) = delete;
   Manager& operator=(const Manager&) = delete;

private:
   Manager() = default;

   Handler* handler_ = nullptr;
};

} // namespace MackieMCU
