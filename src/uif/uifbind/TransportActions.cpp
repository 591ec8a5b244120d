// The transport, navigation, nudge, mark, cue, focus, undo and timeline-zoom actions, and
// how every editing action finds its view.
#include "outside/editing/CelEventPair.h"
#include "outside/editing/EditModification.h"
#include "outside/editing/EditingEngine.h"
#include "outside/editing/VobManager.h"
#include "outside/editing/iPermissionsManager.h"
#include "outside/editorpanels/EditingPanels.h"
#include "outside/editorpanels/Timeline.h"
#include "outside/media/UifPlayManager.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/UifStd.h"
#include "outside/toolkit/WidgetPosition.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/GlobalConfig.h"
#include "project/texts/EditorTexts.h"
#include "uif/uifbind/EditingActions.h"

#include <algorithm>
#include <map>

namespace {

// Read once, on first use.
int previewPrerollSecs()
{
   static const int secs = config_int("preview_preroll_secs", 3);
   return secs;
}

bool multiSourceTab()
{
   // Kept for the life of the process, so a later change to the setting is not noticed.
   static const bool on = config_int("multi_source_tab", 0) != 0;
   return on;
}

UifPlayManager* player()
{
   return UifPlayManager::instance();
}

Vob* playMachine()
{
   return Vob::getPlayMachine().get();
}

// Marks and cues are placed at this time rather than the raw current time, so they are passed on
// rounded to the edit's cel resolution. A view without an edit passes a resolution of 0 to
// frameRound.
double currentRounded(const Vob* view)
{
   const double resolution = view->getEdit() ? view->getEdit()->getCelResolution() : 0;
   return frameRound(view->getCurrentTime(1), resolution);
}

// The live-cut remap of the mark and cue keys: true when the key cut to source n instead.
bool liveCutInstead(int source)
{
   // Callers must return at once on true, or the key would cut and also do its normal work.
   // Sources count from 0: mark in cuts to 0, unmark and clear all cues to 1, swap to 2 and add
   // cue to 3.
   if (!isLiveEditPossible() || !console_active())
      return false;
   player()->liveCut(source);
   return true;
}

// Whether a cue of the view's edit may change (modification 17, sub-value 1): cue changes
// the permissions manager refuses are dropped silently.
bool cueChangeAllowed(const Vob* view)
{
   // Without a permissions manager nothing is refused.
   iPermissionsManager* permissions = iPermissionsManager::instance();
   return !permissions || permissions->isModificationAllowed(
                             view->getCookie(), EditModification(EditModification::eMarkerChange, LogAttribute::eType(1)));
}

// Borrows the view's event search mode for one move: the callers pass 1 for cuts and 4 for cue
// markers. The former mode must be put back afterwards, or later event moves on this view would
// keep using the borrowed one.
void searchWithMode(const Cmd::Context& context, int mode, bool next)
{
   Vob* target = getTarget(context);
   if (!target)
      return;
   player()->stopPlay(false);
   const int former = target->getEventSearchMode();
   target->setEventSearchMode(mode);
   if (next)
      target->setTimeToNextEvent();
   else
      target->setTimeToPrevEvent();
   target->setEventSearchMode(former);
}

void jumpToEvent(const Cmd::Context& context, bool next)
{
   Vob* target = getTarget(context);
   if (!target)
      return;
   player()->stopPlay(false);
   // Gives a signed distance from the current time, positive ahead and negative behind, since the
   // caller adds it to the current time. 1e99 means there is no such event and must not be used in
   // arithmetic.
   auto distance = [next](const Vob* view) {
      const double now = view->getCurrentTime(1);
      const auto event = next ? view->getNextEvent(now, false, false) : view->getPrevEvent(now, false, false);
      return event.first == 1e99 ? 1e99 : event.first - event.second;
   };
   double d = 1e99;
   if (multiSourceTab()) {
      for (const Zb::Ptr<Vob>& member : VobManager::getVobGroup(target)) {
         const double m = distance(member.get());
         if (m == 1e99)
            continue;
         // Picks the group's nearest event. Going forwards, 2 and 5 give min 2; going backwards,
         // -2 and -5 give max -2. The first distance found replaces 1e99 outright, because
         // std::max would otherwise keep 1e99.
         d = d == 1e99 ? m : next ? std::min(d, m) : std::max(d, m);
      }
   } else {
      d = distance(target);
   }
   // The view stays put when no event was found or the distance is zero. The distance may come
   // from another member of the group, but it is the target that moves.
   if (d != 1e99 && d != 0)
      target->setCurrentTimeTrim(target->getCurrentTime(1) + d, true, true);
}

// Sets the in mark at the rounded current time when the view has no marks.
void markInWhenUnmarked(Vob* view)
{
   // An existing mark is left alone, so repeated select commands extend the selection from where
   // it began instead of restarting it at each step.
   if (!view->getEditModule().isMarked())
      view->setMarkTime(IdStamp(), currentRounded(view), 1);
}

void selectTo(void (Vob::*move)())
{
   Vob* view = playMachine();
   if (!view)
      return;
   player()->stopPlay(false);
   // Must come before the move: the mark is taken from the current time, which the move changes.
   markInWhenUnmarked(view);
   (view->*move)();
}

void goToMark(int type)
{
   Vob* view = playMachine();
   if (!view)
      return;
   const double t = view->getEditModule().getMarkTime(type);
   // 1e99 means the mark is not set. Testing it before the stop lets playback carry on when there
   // is nowhere to go.
   if (t == 1e99)
      return;
   if (view->isPlaying())
      player()->stopPlay(false);
   view->setCurrentTime(t);
}

void setMark(const Cmd::Context& context, int type)
{
   Vob* target = getTarget(context);
   if (!target)
      return;
   // Looks at the opposite mark: setting type 1 checks 2, and setting type 2 checks 1. The action
   // is thus recorded when this mark joins one that already exists.
   if (target->getEditModule().isMarked(type == 1 ? 2 : 1))
      GlobManager::instance()->recordAction(13, WidgetPosition());
   // The changes are made on a copy and handed back in one call, so the view never holds the state
   // between clearing the old mark and placing the new one.
   EditModule copy = target->getEditModule();
   // Without advanced marks, the old marks of this type are first cleared by setting them to 1e99,
   // so just the new time remains.
   if (!target->allowAdvancedMarks())
      copy.markAllAt(1e99, type, false);
   copy.markAllAt(currentRounded(target), type, target->allowAdvancedMarks());
   target->setEditModule(copy, true);
}

void clearMark(Vob* target, int type)
{
   // Clearing is setting the mark to 1e99, the same value goToMark reads as unset.
   EditModule copy = target->getEditModule();
   copy.markAllAt(1e99, type, target->allowAdvancedMarks());
   target->setEditModule(copy, true);
}

void slipMulticamSync(Cmd::eCallType callType, int direction)
{
   Vob* view = playMachine();
   if (!view)
      return;
   // The slip lasts from the start call to the end call. Both flags must be on before the nudge so
   // that it counts as a transient slip; other call types do nothing.
   if (callType == Cmd::eStartCall) {
      view->setTransientTimeChange(true);
      view->setMulticamSlip(true);
      nudge(view, direction);
   } else if (callType == Cmd::eEndCall) {
      view->setTransientTimeChange(false);
      view->setMulticamSlip(false);
      // Sets the unchanged time once more with the transient flag already off, so the view gets a
      // final, non-transient time change.
      view->setCurrentTimeTrim(view->getCurrentTime(1), false, true);
   }
}

void switchTo(const Zb::Ptr<Vob>& view, int missingMessage)
{
   if (inLobby())
      return;
   if (!view) {
      makeMessage(UIString(missingMessage));
      return;
   }
   // A view that already has the focus is left as it is, so its windows are not raised again.
   if (view.get() != playMachine())
      giveFocusTo(view.get());
}

void zoomTimeline(const char* message)
{
   // Without a play machine the record machine is zoomed instead.
   Vob* view = playMachine() ? playMachine() : Vob::getRecordMachine().get();
   if (!view)
      return;
   if (StripView* strip = view->findClientTyped<StripView>())
      sendMsg(strip, nullptr, message);
}

// Speeds are in units where 1024 is normal forward play: 512 is half speed, 2048 is double, and a
// negative value plays backwards.
void setSpeed(int speed)
{
   player()->ispeed(speed);
}

} // namespace

// Finding the view ------------------------------------------------------------------------------

Vob* getTarget(const Cmd::Context& context)
{
   // Without a client in the context the play machine is the target. Otherwise the client's view
   // is the target and takes the console focus if it is not yet the play machine. Several
   // transport commands call this for that side effect alone and ignore the result.
   if (!context.client_)
      return playMachine();
   Vob* target = context.client_->getVob();
   if (target != playMachine())
      set_console_focus(target);
   return target;
}

// The editor allows editing only while the permissions manager grants its editing
// capability.
bool isEditingAllowed()
{
   iPermissionsManager* permissions = iPermissionsManager::instance();
   return !permissions || (permissions->getCaps() & iPermissionsManager::eCapsEditing) != 0;
}

Vob* findEditableView()
{
   Vob* record = Vob::getRecordMachine().get();
   // The record machine qualifies if it exists, is not read-only and editing is granted. Callers
   // treat null as a reason to do nothing.
   return record && !record->isReadOnly() && isEditingAllowed() ? record : nullptr;
}

void giveFocusTo(Vob* view)
{
   if (!view)
      return;
   set_console_focus(view);
   // Raising windows matters just in the floating arrangement. Globs with a parent are skipped,
   // leaving the top-level ones to be raised.
   if (UifStd::getWindowArrangement() == UifStd::eFloating)
      for (Glob* glob : view->findClients<Glob>())
         if (!glob->parent())
            glob->popToTop(false);
}

bool isLiveEditPossible()
{
   Vob* record = findEditableView();
   Vob* source = Vob::getSourceMachine().get();
   // Playback must run at exactly normal forward speed; at 2048 or -1024 the live-cut keys keep
   // their ordinary meaning.
   const bool playing = player()->playInProgress() && player()->playSpeed() == 1024;
   if (record == playMachine() || !source || !record || !playing)
      return false;
   // The source has to be part of a group and the record machine must not be. The preference
   // counts as on when it has never been stored.
   return VobManager::isGrouped(source) && !VobManager::isGrouped(record) && prefs().getPreference("Live Editing Enabled", true);
}

// Transport ---------------------------------------------------------------------------------------

void play()
{
   setSpeed(1024);
}

void stopPlaying()
{
   player()->stopPlay(false);
}

void playBackwards(const Cmd::Context& context)
{
   // Moves the console focus to the client's view before the speed is set.
   getTarget(context);
   setSpeed(-1024);
}

void play2x(const Cmd::Context& context)
{
   getTarget(context);
   setSpeed(2048);
}

void playBackwards2x(const Cmd::Context& context)
{
   getTarget(context);
   setSpeed(-2048);
}

void playHalf(const Cmd::Context& context)
{
   getTarget(context);
   setSpeed(512);
}

void playBackwardsHalf(const Cmd::Context& context)
{
   getTarget(context);
   setSpeed(-512);
}

void playFasterFwd(const Cmd::Context& context)
{
   getTarget(context);
   const int s = player()->playSpeed();
   // Steps up to the next multiple of 1024, with 4096 as the limit: 512 gives 1024, 1500 gives
   // (2524 & ~1023) = 2048, and 4096 stays. From a standstill or reverse it starts at 1024.
   setSpeed(s <= 0 ? 1024 : std::min((s + 1024) & ~1023, 4096));
}

void playFasterRev(const Cmd::Context& context)
{
   getTarget(context);
   const int s = player()->playSpeed();
   // The mirror image of the forward step. Masking a negative number rounds it away from zero, so
   // subtracting 1 is enough to reach the next multiple: -1024 gives (-1025 & ~1023) = -2048, and
   // -512 gives -1024.
   setSpeed(s >= 0 ? -1024 : std::max((s - 1) & ~1023, -4096));
}

void togglePlay(const Cmd::Context& context)
{
   // Playback in progress at speed 0 counts as stopped, so the key starts it. When it halts, the
   // focus is not changed, because getTarget is called later.
   if (player()->playInProgress() && player()->playSpeed() != 0) {
      player()->halt();
      return;
   }
   Vob* target = getTarget(context);
   LightweightVector<Zb::Ptr<Vob>> group = VobManager::getPlaybackGroup(Zb::Ptr<Vob>(target));
   if (group.empty())
      return;
   // playGroup takes iObject pointers, so the group is copied into a vector of that type.
   std::vector<Zb::Ptr<iObject>> views;
   for (const Zb::Ptr<Vob>& member : *group)
      views.push_back(Zb::Ptr<iObject>(member.get()));
   player()->playGroup(views);
}

void togglePlayReverse(const Cmd::Context& context)
{
   // Called ahead of the test, so the focus moves to the client's view even when the key merely
   // stops playback.
   getTarget(context);
   if (player()->playInProgress() && player()->playSpeed() != 0)
      player()->stopPlay(false);
   else
      setSpeed(-1024);
}

void setupPreviewMode()
{
   player()->stopPlay(false);
   EditGlob* widget = get_play_machine();
   Vob* view = widget ? widget->getVob() : nullptr;
   if (!view)
      return;
   widget->ifJogEnabled_suspend();
   view->setPreviewing(true, true);
   // Backs up by the preroll before playing: with the default of 3 seconds, a preview asked for at
   // 10 starts at 7. The previewing state is set before this move.
   view->setCurrentTime(view->getCurrentTime(1) - previewPrerollSecs());
   setSpeed(1024);
}

void twinPreview()
{
   player()->twinPreview();
}

void shuttleInc()
{
   handlers_software_shuttle_increment();
}

void shuttleDec()
{
   handlers_software_shuttle_decrement();
}

void liveCut1()
{
   // Live-cut commands are numbered from 1, while the player's sources count from 0.
   player()->liveCut(0);
}
void liveCut2()
{
   player()->liveCut(1);
}
void liveCut3()
{
   player()->liveCut(2);
}
void liveCut4()
{
   player()->liveCut(3);
}
void liveCut5()
{
   player()->liveCut(4);
}
void liveCut6()
{
   player()->liveCut(5);
}
void liveCut7()
{
   player()->liveCut(6);
}
void liveCut8()
{
   player()->liveCut(7);
}

// Navigation -------------------------------------------------------------------------------------

void nextEvent(const Cmd::Context& context)
{
   jumpToEvent(context, true);
}

void prevEvent(const Cmd::Context& context)
{
   jumpToEvent(context, false);
}

void nextCut(const Cmd::Context& context)
{
   searchWithMode(context, 1, true);
}

void prevCut(const Cmd::Context& context)
{
   searchWithMode(context, 1, false);
}

void goToNextCueMarker(const Cmd::Context& context)
{
   searchWithMode(context, 4, true);
}

void goToPreviousCueMarker(const Cmd::Context& context)
{
   searchWithMode(context, 4, false);
}

void jumpToStart(const Cmd::Context& context)
{
   if (Vob* target = getTarget(context)) {
      player()->stopPlay(false);
      target->setTimeToFirstEvent();
   }
}

void jumpToEnd(const Cmd::Context& context)
{
   if (Vob* target = getTarget(context)) {
      player()->stopPlay(false);
      target->setTimeToLastEvent();
   }
}

void selectRight()
{
   selectTo(&Vob::setTimeToNextEvent);
}

void selectLeft()
{
   selectTo(&Vob::setTimeToPrevEvent);
}

void selectStart()
{
   selectTo(&Vob::setTimeToFirstEvent);
}

void selectEnd()
{
   selectTo(&Vob::setTimeToLastEvent);
}

void goToMarkIn()
{
   goToMark(1);
}

void goToMarkOut()
{
   goToMark(2);
}

void nextKeyframe()
{
   CompoundEffectMonitor::moveToAdjacentKeyframe(true);
}

void prevKeyframe()
{
   CompoundEffectMonitor::moveToAdjacentKeyframe(false);
}

// Nudging -----------------------------------------------------------------------------------------

void nudge(Vob* view, int frames)
{
   if (!view)
      return;
   const uint8_t ticks = Zb::getTicksPerSecond(VobManager::getGroupFrameRate(Zb::Ptr<Vob>(view)));
   if (ticks == 0)
      return; // no frame rate: no frame to move by
   player()->stopPlay(false);
   // One frame lasts 1 / ticks seconds at the group's frame rate: at 25 ticks, 10 frames move the
   // time by 0.4 and -10 by -0.4.
   view->setCurrentTimeTrim(view->getCurrentTime(1) + frames * (1.0 / ticks), false, true);
}

namespace {

void nudgeBy(Vob* view, Cmd::eCallType callType, int direction)
{
   if (!view)
      return;
   // A single call is one complete nudge. A held key comes as a start, which nudges with the view
   // marked transient, and an end, which settles the time without moving any further.
   switch (callType) {
   case Cmd::eSingleCall:
      nudge(view, direction);
      break;
   case Cmd::eStartCall:
      view->setTransientTimeChange(true);
      nudge(view, direction);
      break;
   case Cmd::eEndCall:
      // An end call for a view not in a transient change is ignored. Otherwise the flag is cleared
      // first, so that setting the same time again counts as the final change.
      if (view->getTransientTimeChange()) {
         view->setTransientTimeChange(false);
         view->setCurrentTimeTrim(view->getCurrentTime(1), false, true);
      }
      break;
   default:
      break;
   }
}

void selectNudge(const Cmd::Context& context, int direction)
{
   Vob* view = playMachine();
   if (!view)
      return;
   // Anchors the selection at the time before the nudge; later nudges find the mark present and
   // leave it.
   markInWhenUnmarked(view);
   nudgeBy(view, context.callType_, direction);
}

} // namespace

void nudgeLeft(Vob* view, Cmd::eCallType callType)
{
   nudgeBy(view, callType, -1);
}

void nudgeRight(Vob* view, Cmd::eCallType callType)
{
   nudgeBy(view, callType, 1);
}

void nudgePlayMachineRight(const Cmd::Context& context)
{
   nudgeRight(getTarget(context), context.callType_);
}

void nudgePlayMachineLeft(const Cmd::Context& context)
{
   nudgeLeft(getTarget(context), context.callType_);
}

void nudgePlayMachineRight10(const Cmd::Context& context)
{
   nudge(getTarget(context), 10);
}

void nudgePlayMachineLeft10(const Cmd::Context& context)
{
   nudge(getTarget(context), -10);
}

void selectNudgeRight(const Cmd::Context& context)
{
   selectNudge(context, 1);
}

void selectNudgeLeft(const Cmd::Context& context)
{
   selectNudge(context, -1);
}

void slipMulticamSyncRight(const Cmd::Context& context)
{
   slipMulticamSync(context.callType_, 1);
}

void slipMulticamSyncLeft(const Cmd::Context& context)
{
   slipMulticamSync(context.callType_, -1);
}

// Marks ------------------------------------------------------------------------------------------

void markPlayMachine(const Cmd::Context& context)
{
   if (!liveCutInstead(0))
      setMark(context, 1);
}

void markOutPlayMachine(const Cmd::Context& context)
{
   setMark(context, 2);
}

void unmarkPlayMachine(const Cmd::Context& context)
{
   if (liveCutInstead(1))
      return;
   if (Vob* target = getTarget(context)) {
      // Both mark types are cleared on one copy, so the view receives a single change.
      EditModule copy = target->getEditModule();
      copy.markAllAt(1e99, 1, target->allowAdvancedMarks());
      copy.markAllAt(1e99, 2, target->allowAdvancedMarks());
      target->setEditModule(copy, true);
   }
}

void clearIn(const Cmd::Context& context)
{
   if (Vob* target = getTarget(context))
      clearMark(target, 1);
}

void clearOut(const Cmd::Context& context)
{
   if (Vob* target = getTarget(context))
      clearMark(target, 2);
}

void swapCurrentAndMark(const Cmd::Context& context)
{
   if (liveCutInstead(2))
      return;
   Vob* target = getTarget(context);
   // Validity is checked before stopping, so a key press without a mark to swap does not interrupt
   // playback.
   if (target && target->isMarkValid(0xFFFF)) {
      player()->stopPlay(false);
      target->exchangeCurrentAndMark(0xFFFF);
   }
}

void markToEndOfSeg()
{
   Vob* view = playMachine();
   if (!view)
      return;
   const int32_t channel = view->firstSelectedChannel(eChanAny, 15);
   // 0x8000 is the result for no matching selected channel.
   if (channel == 0x8000)
      return;
   const CelEventPair pair(view->getEdit(), channel, view->getCurrentTime(1));
   // Marks the end of the event under the current time on the first selected channel. If no event
   // is found there, the marks stay as they were.
   if (pair.valid())
      view->setMarkTime(0xFFFFu, pair.endEditTime(), 1);
}

void markSeg()
{
   Vob* view = playMachine();
   if (!view)
      return;
   const IdStamp track = view->firstSelectedTrack(eChanAny, 15);
   if (track.isNull())
      return;
   const double now = view->getCurrentTime(1);
   // The selection gives a track, but CelEventPair needs a channel, so the iterator looks up the
   // channel seen on that track at the current time.
   const EditGraphIterator seen(view->getEdit(), track, now, 0);
   if (!seen.valid())
      return;
   const CelEventPair pair(view->getEdit(), seen.getChanId(-1), now);
   // A black stretch is not treated as a segment, so the existing marks survive.
   if (!pair.valid() || pair.isBlack())
      return;
   NumRange range = pair.editRange(0);
   // Just the end is rounded to the cel resolution; the start is used as the event pair gives it.
   range.end = frameRound(range.end, view->getEdit()->getCelResolution());
   view->setMarkTime(IdStamp(), range);
}

void alignMarksOutWithIn()
{
   // Acts on the record machine, whichever view has the focus, and does nothing when that machine
   // cannot be edited.
   if (Vob* view = findEditableView())
      view->alignMarks(2);
}

void alignMarksInWithOut()
{
   if (Vob* view = findEditableView())
      view->alignMarks(1);
}

// Cues ---------------------------------------------------------------------------------------------

void addCue(const Cmd::Context& context)
{
   if (liveCutInstead(3))
      return;
   Vob* target = getTarget(context);
   if (!target || !cueChangeAllowed(target))
      return;
   const double t = currentRounded(target);
   const int32_t index = target->atCue(t);
   // -1 means no cue at this time. If there is one, no second cue is added; the code below issues
   // a marker modification for the existing cue instead.
   if (index == -1) {
      target->addCue(t);
      return;
   }
   const double now = target->getCurrentTime(1);
   const IdStamp cue = target->getEdit()->content().getCuePoint(index).id;
   // The range is empty, starting and ending at the current time, because a cue is a point.
   addModification(target->getEdit(), EditModification(EditModification::eMarkerChange, LogAttribute::eType(1)), true, cue,
                   NumRange(now, now));
}

void addCueNoDialogue()
{
   Vob* view = playMachine();
   if (!view || view->isReadOnly() || !cueChangeAllowed(view))
      return;
   const double t = currentRounded(view);
   if (view->atCue(t) == -1) {
      // The undo step is opened only when a cue will really be added, and it lives to the end of
      // this block, so addCue runs inside it. A cue already at this time is left untouched.
      EditUndoStep step(view->getEdit(), L"anything");
      view->addCue(t);
   }
}

void toggleCue(const Cmd::Context& context)
{
   Vob* target = getTarget(context);
   if (!target || !cueChangeAllowed(target))
      return;
   // The backup is made before the cue is added or deleted, so it holds the state before the
   // toggle. The edit is opened through its cookie and closed again before the change.
   EditPtr backup;
   backup.i_open(target->getCookie(), eOpenNormal);
   makeEditBackup(backup);
   backup.i_close();
   const double t = currentRounded(target);
   if (target->atCue(t) == -1)
      target->addCue(t);
   else
      target->deleteCue(1e99);
}

void removeCue()
{
   Vob* view = playMachine();
   if (view && !view->isReadOnly() && cueChangeAllowed(view))
      view->deleteCue(1e99);
}

void clearAllCueMarkers(const Cmd::Context&)
{
   // The live cut is tried before the source is examined, so during a live edit the key cuts to
   // source 1 and no cues are lost.
   if (inLobby() || liveCutInstead(1))
      return;
   Vob* source = Vob::getSourceMachine().get();
   if (!source || !source->getEdit() || source->isReadOnly() || !cueChangeAllowed(source))
      return;
   // Opened before the deletion so that all the cues go within one undo step.
   EditUndoStep step(source->getEdit(), L"Clear all cue markers");
   source->getEdit()->content().deleteAllCues();
}

// Focus, undo, zoom -----------------------------------------------------------------------------------

void swapSourceAndRecord()
{
   Vob* source = Vob::getSourceMachine().get();
   Vob* record = Vob::getRecordMachine().get();
   if (!source || !record)
      return;
   // Focus on the record machine goes to the source; focus anywhere else goes to the record
   // machine.
   giveFocusTo(get_console_focus() == record ? source : record);
}

void switchToSource()
{
   switchTo(Vob::getSourceMachine(), 11007);
}

void switchToRecord()
{
   switchTo(Vob::getRecordMachine(), EditorTexts::kNoRecordSequence);
}

void switchToLastSource()
{
   if (inLobby())
      return;
   Vob* source = Vob::getSourceMachine().get();
   Vob* previous = Vob::getPreviousSourceMachine().get();
   // The former source is skipped when it is the current source, or when it has since become the
   // record machine.
   if (source && previous && source != previous && previous != Vob::getRecordMachine().get())
      giveFocusTo(previous);
}

void undoRecordMachine()
{
   // Undo here needs an editable record machine, whereas undoFocus asks whichever view is the play
   // machine without that test.
   if (Vob* view = findEditableView())
      view->undoRequest();
}

void redoRecordMachine()
{
   if (Vob* view = findEditableView())
      view->redoRequest();
}

void undoFocus()
{
   if (Vob* view = playMachine())
      view->undoRequest();
}

void redoFocus()
{
   if (Vob* view = playMachine())
      view->redoRequest();
}

void zoomInTimeline()
{
   zoomTimeline("zoom_in");
}

void zoomOutTimeline()
{
   zoomTimeline("zoom_out");
}

void toggleTimelineZoom()
{
   // Holds the last zoom of each edit by cookie for the life of the process, as a fraction of the
   // edit's width and not in seconds, so it still fits after the edit changes length.
   static std::map<Cookie, double> remembered;
   Vob* view = playMachine() ? playMachine() : Vob::getRecordMachine().get();
   if (!view)
      return;
   const NumRange extent = view->getExtent();
   const NumRange region = view->getViewRegion();
   const double width = extent.end - extent.start;
   if (!(width > 0))
      return; // an edit of no extent has nothing to zoom
   if (region == extent) {
      const auto found = remembered.find(view->getCookie());
      // The whole edit is shown and no zoom was stored for it, so there is nothing to return to.
      if (found == remembered.end())
         return;
      const double w = width * found->second;
      // Centres the restored region on the current time. A stored 0.25 with a width of 200 gives w
      // = 50, and a current time of 80 gives the region 55 to 105.
      const double start = view->getCurrentTime(1) - 0.5 * w;
      view->setViewRegion(NumRange(start, start + w), true);
      return;
   }
   // Stored before zooming out, since the region is replaced on the next line: showing 20 to 45 of
   // an edit running from 0 to 100 stores 0.25.
   remembered[view->getCookie()] = (region.end - region.start) / width;
   view->setViewRegion(extent, true);
}
