#pragma once

#include "OS/ZbExport.h"

#include <atomic>

// The live-playback transport status. Its two states are set by the play engine (and by
// tests); reading them is not recorded, since the main loop reads them on every turn.
class MEDIA_API TransitStatus
{
public:
   // The process's transport, made on the first call; only that call is recorded
   // ("TransitStatus::manager").
   static TransitStatus* manager();

   // 1 while the transport is live (playing or recording); 0 at rest.
   int getState() const;
   // The transport's second state; 0 until set.
   int getSecondState() const;

   void setState(int state);
   void setSecondState(int state);
   // Stops playback: the state goes to rest (recorded "TransitStatus::stop").
   void stop();
   // Told that the docked layout shows another page (recorded "TransitStatus::viewChanged"
   // with the page).
   void viewChanged(int page);

   TransitStatus(const TransitStatus&) = delete;
   TransitStatus& operator=(const TransitStatus&) = delete;

private:
   TransitStatus() = default;

   std::atomic<int> state_{0};
   std::atomic<int> secondState_{0};
};
