#pragma once

#include <cstdint>

class Event;

// The event-queue handler of the running editor (installed once the user interface has
// started): one call per turn of the toolkit's loop, on the user-interface thread. Returns
// the toolkit's result code: 0 not handled, non-zero handled.
int mainEventHandler();

// The timed jobs of the editor (video-board temperature, edit backup, layout save), run
// every turn with the turn's event (may be null), on the process's timers. True when the
// event is the root canvas's time tick, which goes no further.
bool checkEtimeDrivenOps(const Event* event);

// The event's way through the interception stacks (1, then 0), the widgets and the key
// bindings: the answer of the first that took it, or 0.
int processEvent(Event* event);

// Checks the video board's temperature, at most once every 300 s (process's timers).
void doHardwareMonitoringTasks();

// Has the launcher save the window layout, unless a modal poll, a live transport, a
// minimised window or the widget backup level forbids it now.
void saveCurrentLayout();

// The timers of the timed jobs and their configuration ("edit_backup_time",
// "MaxBoardTemperature", "edit_backup_debug", read when the timers are made). Times are
// 32-bit millisecond counts of msecsNow(), handed in by the caller; all differences are
// unsigned, so the wrap of the count does no harm. The process has one set (instance()),
// made on first use; user-interface thread only.
class TimedOperations
{
public:
   TimedOperations();

   static TimedOperations& instance();

   // checkEtimeDrivenOps at the time now.
   bool run(const Event* event, uint32_t now);

   // doHardwareMonitoringTasks at the time now.
   void monitorHardware(uint32_t now);

   static constexpr uint32_t kTemperatureCheckPeriodMs = 300000;
   static constexpr uint32_t kLayoutSaveIdleMs = 5000;

private:
   void editBackup(uint32_t now);

   uint32_t editBackupIntervalMs_;
   int maxBoardTemperature_;
   bool editBackupDebug_;

   bool started_ = false;
   uint32_t lastTemperatureCheck_ = 0;
   uint32_t lastEditBackup_ = 0;
   // The last mouse event, or the last layout save.
   uint32_t lastUserActivity_ = 0;
};
