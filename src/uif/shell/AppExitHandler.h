#pragma once

#include "outside/toolkit/EventHandler.h"

#include <cstdint>

// The exit filter: sits on interception stack 0, ahead of the widgets, and turns the exit
// key (and any key bound to "ExitApp") into an exit request that the project library may
// refuse. One per process, made by init.
class AppExitHandler : public EventHandler
{
public:
   // Always treated as the exit key, whatever is bound to it.
   static constexpr uint32_t kExitKey = 0x24000078;

   // Makes the filter and registers the command "ExitApp"; once, on the user-interface
   // thread (later calls only register the command again).
   static void init();

   ~AppExitHandler() override;

   // Not taken: 0.
   int handleEvent(Event& event) override;

   // 0 when the event is no exit request; for one, 3 when the exit is allowed and 1 when it
   // is refused (the key is swallowed).
   int intercept(Event& event) override;

   // The function of "ExitApp": the command alone does nothing; only the key, through
   // the filter, asks for the exit.
   static void dummyCommandFunction();

private:
   AppExitHandler();
};
