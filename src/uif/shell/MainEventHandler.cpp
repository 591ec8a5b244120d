/*
 * Runs one turn of the toolkit's loop: poll the services, receive an event, run the timed jobs,
 * then route the event. TimedOperations holds the timers and sees each turn, even one without an
 * event. A root time tick stops there and drives the toolkit's time events instead of being
 * dispatched. Other events pass the high interception stack, the low one, the widgets and finally
 * the key bindings, stopping at the first that takes them.
 */
#include "uif/shell/MainEventHandler.h"

#include "outside/editing/AssetAssociationGroupManager.h"
#include "outside/editing/BinManager.h"
#include "outside/editing/DocumentManager.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/RackManager.h"
#include "outside/media/EngineInit.h"
#include "outside/media/PollServer.h"
#include "outside/media/SystemBusyMonitor.h"
#include "outside/media/TransitStatus.h"
#include "outside/media/ZbVideoResourceInfo.h"
#include "outside/toolkit/Event.h"
#include "outside/toolkit/EventTimeServer.h"
#include "outside/toolkit/FilterStack.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/Glob.h"
#include "outside/utility/Framework.h"
#include "outside/utility/GlobalConfig.h"
#include "outside/utility/KeybindingManager.h"
#include "outside/utility/StringConversion.h"
#include "outside/utility/SystemUtils.h"
#include "project/lobby/iUILauncher.h"
#include "project/texts/EditorTexts.h"
#include "project/texts/LobbyTexts.h"
#include "uif/shell/AppEventHandler.h"
#include "uif/shell/AppSettings.h"
#include "uif/shell/UiRegistration.h"

#include <cstdint>
#include <cstdio>

namespace {

uint32_t now32()
{
   // Narrowing from a 64-bit integer keeps the low 32 bits, so a count of 4294967301 becomes 5 and
   // the timers simply wrap.
   return static_cast<uint32_t>(static_cast<int64_t>(msecsNow()));
}

bool transportIsLive()
{
   return TransitStatus::manager()->getState() == 1;
}

} // namespace

// The backup interval is configured in seconds and held in milliseconds: the default 3 becomes
// 3000.
TimedOperations::TimedOperations()
   : editBackupIntervalMs_(static_cast<uint32_t>(config_int(AppSettings::kEditBackupTime, 3)) * 1000u),
     maxBoardTemperature_(config_int(AppSettings::kMaxBoardTemperature, 70)),
     editBackupDebug_(config_int(AppSettings::kEditBackupDebug, 0) != 0)
{
}

// Made on first use rather than while the program loads: the configuration is only sound
// once the OS layer is up and the user's folders are known.
TimedOperations& TimedOperations::instance()
{
   static TimedOperations timers;
   return timers;
}

bool TimedOperations::run(const Event* event, uint32_t now)
{
   // Starting the backup timer at the first turn makes the first backup wait one full interval.
   if (!started_) {
      started_ = true;
      lastEditBackup_ = now;
   }

   const bool isTick = event && event->canvas_ == glib_rootcanvas() && event->type_ == eTimeTick;

   TransitStatus* transport = TransitStatus::manager();
   // While the transport is in state 1 with a second state other than 1, the hardware check,
   // backup and layout save are all skipped, and mouse events don't count as activity. Only
   // herc_update still runs.
   const bool frozen = transport->getState() == 1 && transport->getSecondState() != 1;
   if (!frozen) {
      monitorHardware(now);
      if (event && mouse_event(event))
         lastUserActivity_ = now;
      // A non-zero click state holds back both saves; their timers keep running, so an overdue one
      // happens on the first turn after it returns to 0.
      if (getMouseClickState() == 0) {
         // Unsigned subtraction survives the wrap: with the last backup at 4294967000 and now at
         // 2704, the difference is 3000, which meets a 3000 ms interval.
         if (now - lastEditBackup_ >= editBackupIntervalMs_)
            editBackup(now);
         if (!transportIsLive() && now - lastUserActivity_ > kLayoutSaveIdleMs) {
            saveCurrentLayout();
            // Restarting the idle time spaces the attempts more than 5 s apart on an idle desk;
            // this happens even when saveCurrentLayout declined to save.
            lastUserActivity_ = now;
         }
      }
   }

   herc_update();
   return isTick;
}

void TimedOperations::editBackup(uint32_t now)
{
   if (editBackupDebug_)
      herc_printf("Doing edit backup, %d secs since last one\n", static_cast<int>((now - lastEditBackup_) / 1000));
   EditManager::flushChanges(false);
   BinManager::instance()->saveAll();
   RackManager::instance()->saveAll();
   DocumentManager::instance()->saveAll();
   AssetAssociationGroupManager::instance()->flushChanges();
   saveSettings();
   fflush(stdout);
   // The next interval counts from the turn's time, not from the end of the saves, so their
   // duration is part of it.
   lastEditBackup_ = now;
}

void TimedOperations::monitorHardware(uint32_t now)
{
   if (now - lastTemperatureCheck_ <= kTemperatureCheckPeriodMs)
      return;
   // Stamped before the reading, so a board that stays hot gives one message per period rather
   // than one per turn.
   lastTemperatureCheck_ = now;

   const unsigned temperature = ZbVideoResourceInfo::getVideoBoardTemperature();
   // The limit itself is still accepted: with the default of 70, a reading of 70 is silent and 71
   // gives the message.
   if (static_cast<int>(temperature) > maxBoardTemperature_) {
      LightweightString<wchar_t> text = UIString(EditorTexts::kVideoBoardHot).getString();
      const LightweightString<wchar_t> degrees = Zb::WStringFromInteger(temperature);
      text.substitute(L"$NUM$", LightweightString<wchar_t>::npos, degrees.c_str(), degrees.length());
      makeMessage(UIString(LobbyTexts::kProjectTitle), UIString(text));
   }
}

int mainEventHandler()
{
   SystemBusyMonitor::heartbeat();
   if (PollServer* server = PollServer::theUifPollServer())
      server->triggerPollNotification();
   console_poll();

   Event* event = event_receive();
   int r = checkEtimeDrivenOps(event) ? 1 : 0;
   // The root's time tick also drives the toolkit's time events (tool-tips, timers).
   if (r)
      EventTimeServer::instance().tick();
   // Only a turn without a root tick gets here; a null event is answered with 0. The event belongs
   // to this function and is freed below, after its last use.
   if (r == 0)
      r = processEvent(event);
   if (event)
      event_free(event);
   return r;
}

bool checkEtimeDrivenOps(const Event* event)
{
   return TimedOperations::instance().run(event, now32());
}

int processEvent(Event* event)
{
   if (!event)
      return 0;

   int r = 0;
   event->intercepted_ = true;
   {
      // The filters work on a copy, so fields they change don't reach the widgets; each stack
      // starts from the event as received.
      Event copy = *event;
      r = getEventInterceptStack(eInterceptStackHigh).filterThis(copy);
   }
   if (r) {
      event->intercepted_ = false;
   } else {
      Event copy = *event;
      r = getEventInterceptStack(eInterceptStackLow).filterThis(copy);
      // The mark is cleared before dispatch, so widgets see an event that is no longer under
      // interception.
      event->intercepted_ = false;
      if (r == 0) {
         r = Glob::dispatch(*event);
         // Key bindings come last, so a widget that uses a key, such as a text box, keeps it from
         // triggering a command.
         if (r == 0 && (event->type_ & 0x600) != 0) {
            const int kind = event->type_ == eKeyPress ? KeybindingManager::eKeyPressed : KeybindingManager::eOtherKeyEvent;
            r = KeybindingManager::instance()->tryKey(event->keyboard_, kind) ? 1 : 0;
         }
      }
   }

   if (mouse_up_event(event))
      Glib::updateMouseCursor(false);
   return r;
}

void doHardwareMonitoringTasks()
{
   TimedOperations::instance().monitorHardware(now32());
}

void saveCurrentLayout()
{
   // Each of these conditions drops the request; nothing is queued, and the caller has to ask
   // again.
   if (get_glob_backup_level() < 0 || poll_get_mode() == 3 || transportIsLive() || glib_rootWindowIsMinimized())
      return;
   if (iUILauncher* launcher = AppEventHandler::launcher())
      launcher->saveState();
}
