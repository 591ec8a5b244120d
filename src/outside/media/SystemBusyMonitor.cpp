/*
 * Journals the start, with its period, and the heartbeats; no timer runs and no lateness is
 * measured.
 */
#include "outside/media/SystemBusyMonitor.h"

#include "outside/utility/Journal.h"

#include <string>

void SystemBusyMonitor::start(int periodMs)
{
   Journal::record("SystemBusyMonitor::start", {std::to_string(periodMs)});
}

void SystemBusyMonitor::heartbeat()
{
   Journal::record("SystemBusyMonitor::heartbeat");
}
