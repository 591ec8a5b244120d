// The segment and edit operations: four-point edits, record creation on demand, trims and
// shot moves, joins, segment activation and selection, segment removal, effect inputs,
// fades, the speed, render and unrender panels, and command macros.
#include "OS/iOperatingSystem.h"
#include "OS/iWindowManager.h"
#include "misc/ResourceStrings.h"
#include "outside/editing/CelEventPair.h"
#include "outside/editing/EditingEngine.h"
#include "outside/editorpanels/EditingPanels.h"
#include "outside/editorpanels/Timeline.h"
#include "outside/media/UifPlayManager.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobCreationInfo.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/UifStd.h"
#include "outside/toolkit/WidgetPosition.h"
#include "outside/utility/GlobalConfig.h"
#include "outside/utility/Journal.h"
#include "project/texts/EditorTexts.h"
#include "uif/uifbind/EditingActions.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Nesting depth of the command macros, shared by macroStart, macroEnd and macroDepth. It is a
// plain int without a lock, so it relies on these running on one thread.
int macroCallDepth = 0;

UifPlayManager* player()
{
   return UifPlayManager::instance();
}

// The record machine when editing is allowed (the actions that take the record machine as
// it is apply the same test as findEditableView).
Vob* recordMachine()
{
   // The raw pointer holds no reference of its own, so use it within the running command and do
   // not store it.
   return isEditingAllowed() ? Vob::getRecordMachine().get() : nullptr;
}

// Common path of the trims, slip, slide and cut move. The action code goes to the view unchanged
// (2, 3, 9, 10, 12 or 13 from the callers below), and without an editable view the call has no
// effect.
void consoleUnjoin(int action)
{
   if (Vob* view = findEditableView())
      view->consoleUnjoin(action, 1e99, {});
}

// Takes the segment under the current time on the first selected video or audio channel. The op
// decides what happens to it: deleteSegment passes 4 and removeSegment passes 7.
void removeSegmentAtCurrentTime(int op)
{
   Vob* view = findEditableView();
   if (!view)
      return;
   const double now = view->getCurrentTime(1);
   const int32_t channel = view->firstSelectedChannel(eChanVideoAndAudio, 0);
   // The iterator is placed at the current time first, and the pair is then built from the channel
   // index it reports. Where that gives no valid pair, nothing is removed.
   const EditGraphIterator seen(view->getEdit(), channel, now, 0);
   const CelEventPair pair(view->getEdit(), seen.getChanIndex(-1), now);
   if (pair.valid())
      removeSegment(view, pair, op, true);
}

// The record-machine part of remove and delete: audio nodes first, then segments.
void removeOrDelete(bool deleteThem)
{
   Vob* record = recordMachine();
   if (!record)
      return;
   // The first match wins. Selected audio nodes are deleted and selected segments then stay as
   // they are in this call. With neither selected, the edit functions take over: cut_edit for
   // delete, move_edit for remove.
   if (record->audioNodesSelected())
      record->deleteSelectedAudioNodes();
   else if (record->anySelectedSegments())
      record->deleteSelectedSegments(deleteThem, 7);
   else if (deleteThem)
      cut_edit();
   else
      move_edit();
}

} // namespace

// Returns true when it has made a new record edit and already carried out the operation there, so
// the caller must not edit again. False means that a condition failed or that no edit could be
// made, and the caller goes on with its normal edit. The op is 2 for replace, 3 for the inserts, 4
// for delete and 7 for remove.
bool autoCreateRecEdit(int op)
{
   Vob* source = Vob::getSourceMachine().get();
   if (!Vob::createEditsOnDemand() || !source || Vob::getRecordMachine() || !source->getEdit() || !isEditingAllowed())
      return false;
   const EditPtr sourceEdit = source->getEdit();
   sourceEdit->setImported(true);
   LightweightString<wchar_t> name = sourceEdit->getName();
   name += paddedResourceStrW(EditorTexts::kCopy, L" (", L")").c_str();
   // The track counts are capped before the narrowing to uint8_t; without the cap, 256 tracks
   // would wrap to 0.
   EditModifier made = createEmptyEdit(Cookie(), name, uint8_t(std::min(sourceEdit->getNumVideoTracks(), 255)),
                                       uint8_t(std::min(sourceEdit->getNumAudioTracks(), 255)), 0.0, Zb::eFrameRateNone);
   // This exit has to come before the refresh is switched off. From there to glib_refresh_on the
   // function has no return, which keeps the two calls paired.
   if (!made)
      return false;
   glib_refresh_off();
   GlobCreationInfo viewer(-1234, -1234);
   viewer.config.set("COOKIE", made->getCookie().asString());
   // Delete and remove work on existing material, so the new edit is first filled from the source
   // edit with op 2 and then changed with the requested op. Insert and replace take the other
   // branch, where both end as a single op 2 into the empty edit.
   if (op == 7 || op == 4) {
      EditPtr fresh;
      fresh.i_open(sourceEdit->getCookie(), eOpenNormal);
      EditModule src(fresh, 0);
      EditModule dst(made.getEdit(), 0);
      Editor::apply(src, dst, 2, 0);
      // Marks and current time must be in place before the op is applied, because the op gets an
      // empty source module and has just dst to tell it where to work.
      EditModule::makeSimilarMarks(source->getEditModule(), dst, 0.0);
      dst.setCurrentTime(source->getCurrentTime(1));
      Editor::apply(EditModule(), dst, op, 0);
      // Read after the op, so the viewer opens at the time the op left behind. The number travels
      // as text with six decimals, for example 1.5 as "1.500000".
      viewer.config.set("CURRENT_TIME", LightweightString<char>(std::to_string(dst.getCurrentTime(1)).c_str()));
   } else {
      EditModule dst(made.getEdit(), 0);
      Editor::apply(source->getEditModule(), dst, 2, 0);
   }
   addModification(made.getEdit(), EditModification(26), true);
   GlobManager::create("RecViewer", viewer);
   GlobManager::instance()->recordAction(15, WidgetPosition());
   glib_refresh_on();
   return true;
}

void insert(const Cmd::Context& context)
{
   if (inLobby())
      return;
   // Called for its side effect, the move of the focus to the context's view; the returned view is
   // not needed.
   getTarget(context);
   if (!autoCreateRecEdit(3))
      insert_edit(3, 0x847);
}

// Differs from insert in the flags: 0xC47 is 0x847 with the bit 0x400 added. It takes no context,
// so the focus stays where it is.
void insertPreserveSync()
{
   if (!inLobby() && !autoCreateRecEdit(3))
      insert_edit(3, 0xC47);
}

// Uses operation 14 for the edit itself but still asks autoCreateRecEdit for 3, as insertAndJump
// does, so a newly made record edit comes out the same for each insert command.
void insertNextPreserveSync()
{
   if (!inLobby() && !autoCreateRecEdit(3))
      insert_edit(14, 0xC47);
}

void insertAndJump(const Cmd::Context& context)
{
   if (inLobby())
      return;
   getTarget(context);
   if (!autoCreateRecEdit(3))
      insert_edit(14, 0x847);
}

// Makes the same insert_edit call as insertAndJump, but neither moves the focus nor creates a
// record edit on demand.
void backwardsInsert()
{
   if (!inLobby())
      insert_edit(14, 0x847);
}

void replace(const Cmd::Context& context)
{
   if (inLobby())
      return;
   getTarget(context);
   if (!autoCreateRecEdit(2))
      replace_edit(false);
}

void replaceAndJump(const Cmd::Context& context)
{
   if (inLobby())
      return;
   getTarget(context);
   if (!autoCreateRecEdit(2))
      replace_edit(true);
}

void backwardsReplace()
{
   if (!inLobby())
      backwards_replace_edit();
}

void remove(const Cmd::Context&)
{
   if (!autoCreateRecEdit(7))
      removeOrDelete(false);
}

void deleteSection(const Cmd::Context&)
{
   if (!inLobby() && !autoCreateRecEdit(4))
      removeOrDelete(true);
}

void fill(const Cmd::Context&)
{
   if (!inLobby())
      vari_edit();
}

void emptyCut()
{
   Vob* view = findEditableView();
   if (!view)
      return;
   EditModule dst = view->getEditModule();
   // Marks an empty range, with start and end equal, on the local module. Together with the empty
   // source module this makes op 4 an edit without incoming material.
   dst.markAllAt(NumRange(1e99, 1e99), true);
   view->performEdit(EditModule(), dst, 4, 0x847, true);
}

void trimRecordMachineLeft()
{
   consoleUnjoin(2);
}

void trimRecordMachineRight()
{
   consoleUnjoin(3);
}

void trimRecordMachinePrevious()
{
   consoleUnjoin(9);
}

void trimRecordMachineNext()
{
   consoleUnjoin(10);
}

void slipShot()
{
   consoleUnjoin(12);
}

void slideShot()
{
   consoleUnjoin(13);
}

// Two console actions in a row, 9 and then 2. The refresh is held off between them so that the
// state after the first is not drawn, and the view is tested up front so that the refresh is not
// touched for nothing.
void moveCut()
{
   if (!findEditableView())
      return;
   glib_refresh_off();
   consoleUnjoin(9);
   consoleUnjoin(2);
   glib_refresh_on();
}

void toggleUnjoinAll()
{
   if (Vob* view = findEditableView()) {
      player()->stopPlay(false);
      view->toggleSelectAll();
   }
}

void rejoinAll()
{
   if (Vob* view = findEditableView()) {
      player()->stopPlay(false);
      // toggleSelectAll works in both directions, so without this test a call with all cuts joined
      // would unjoin them. Playback has been stopped by then in either case.
      if (view->anyUnjoinedCuts())
         view->toggleSelectAll();
   }
}

// Action 1 activates, 2 inverts each selected segment on its own, and any other value (0 from the
// caller above all) deactivates. With action 2, a selection of one active and one inactive segment
// swaps their states.
void changeSegmentStatus(int action)
{
   Vob* record = recordMachine();
   if (!record || !record->getEdit())
      return;
   const EditPtr edit = record->getEdit();
   EditUndoStep step(edit, L"");
   bool changed = false;
   for (const IdStamp& track : edit->content().getChanIds(eChanVideoAndAudio, 15)) {
      for (const IdStamp& segment : record->getTrackSelections(track)) {
         CelEventPair pair(edit, track, segment);
         if (!pair.valid())
            continue;
         const bool wanted = action == 1 ? true : action == 2 ? !pair.isActive() : false;
         // A segment already in the wanted state is passed over, so a call that would change
         // nothing makes no backup and no change description.
         if (wanted == pair.isActive())
            continue;
         // The backup must precede the first setActive, and the flag keeps it to one for the whole
         // run.
         if (!changed)
            record->makeBackup();
         changed = true;
         pair.setActive(wanted);
      }
   }
   if (changed) {
      VobModifier scope(record);
      record->toggleSelectAll();
      record->setChangeDescription(1, 0, 0);
   }
}

void deactivateSelectedSegments()
{
   changeSegmentStatus(0);
}

void activateSelectedSegments()
{
   changeSegmentStatus(1);
}

void toggleActivateSelectedSegments()
{
   changeSegmentStatus(2);
}

// Covers each segment on the selected video and audio tracks, whether or not the segment itself is
// selected.
void activateAllSegments()
{
   Vob* record = recordMachine();
   if (!record || !record->getEdit())
      return;
   const EditPtr edit = record->getEdit();
   EditUndoStep step(edit, L"");
   std::vector<std::pair<IdStamp, IdStamp>> activated;
   for (const IdStamp& track : record->getSelectedChans(eChanVideoAndAudio, 15)) {
      for (CelIterator segment(edit, track); segment.valid(); ++segment) {
         CelEventPair pair = segment.pair();
         if (pair.isActive())
            continue;
         if (activated.empty())
            record->makeBackup();
         pair.setActive(true);
         // Remembered as track and segment ids so that exactly the segments changed here can be
         // selected at the end.
         activated.emplace_back(track, pair.segmentId());
      }
   }
   if (!activated.empty()) {
      VobModifier scope(record);
      record->selectSegments(activated);
      record->setChangeDescription(1, 0, 0);
   }
}

void selectAllSegments(const Cmd::Context& context)
{
   if (inLobby())
      return;
   Zb::Ptr<Vob> play = Vob::getPlayMachine();
   // In the floating window arrangement a strip view is made for the play machine if it has none,
   // before the target is looked up.
   if (UifStd::getWindowArrangement() == UifStd::eFloating && play && !play->findClientTyped<StripView>())
      StripView::make(play);
   Vob* target = getTarget(context);
   if (!target)
      return;
   const EditPtr edit = target->getEditModule().getEdit();
   if (!edit)
      return;
   std::vector<std::pair<IdStamp, IdStamp>> all;
   // Walks all video and audio tracks of the edit, including those not selected, unlike
   // activateAllSegments.
   for (const IdStamp& track : edit->content().getChanIds(eChanVideoAndAudio, 15))
      for (CelIterator segment(edit, track); segment.valid(); ++segment)
         all.emplace_back(track, segment.pair().segmentId());
   target->selectSegments(all);
}

void deselectAllSegments(const Cmd::Context& context)
{
   if (inLobby())
      return;
   if (Vob* target = getTarget(context))
      target->clearSelectedSegments();
}

void deleteSelectedSegments()
{
   if (Vob* view = findEditableView())
      view->deleteSelectedSegments(true, 7);
}

void removeSelectedSegments()
{
   if (Vob* view = findEditableView())
      view->deleteSelectedSegments(false, 7);
}

void deleteSegment()
{
   removeSegmentAtCurrentTime(4);
}

void removeSegment()
{
   removeSegmentAtCurrentTime(7);
}

// Tries selected segments, selected audio nodes, the marked section and last the segment at the
// current time, and stops at the first that applies. Segments come before audio nodes here, the
// reverse of removeOrDelete.
void deleteSelection()
{
   if (inLobby())
      return;
   Vob* record = recordMachine();
   // recordMachine is also null when editing is not allowed, so the message appears in that case
   // too.
   if (!record) {
      makeMessage(UIString(EditorTexts::kNoRecordSequence));
      return;
   }
   if (record->anySelectedSegments())
      record->deleteSelectedSegments(false, 7);
   else if (record->audioNodesSelected())
      record->deleteSelectedAudioNodes();
   else if (record->getEditModule().isMarked())
      cut_edit();
   else
      removeSegmentAtCurrentTime(4);
}

void closeGaps()
{
   // The call with a module picks another overload; it is not a recursion.
   if (Vob* view = findEditableView())
      closeGaps(view->getEditModule());
}

void simplifyRecordMachine()
{
   if (Vob* view = findEditableView())
      view->simplify();
}

void editMoveTrack()
{
   track_move_edit();
}

void editSwapTrack()
{
   track_swap_edit();
}

void editCopyTrack()
{
   track_copy_edit();
}

void cycleEffectInputs()
{
   Vob* view = findEditableView();
   if (!view)
      return;
   const std::vector<IdStamp> video = view->getSelectedChans(eChanVideo, 15);
   if (video.empty())
      return;
   // The time is taken before playback stops and set again at the end, so the view returns to the
   // frame the command was given on.
   const double t = view->getCurrentTime(1);
   const CelEventPair pair(view->getEdit(), video.front(), t);
   if (!pair.valid())
      return;
   if (view->isPlaying())
      player()->stopPlay(false);
   view->makeBackup();
   // The effects of the segment are the effects tracks over it; here the first one.
   const std::vector<IdStamp> effects = view->getEdit()->content().getChanIds(eChanVideo, 8);
   if (effects.empty())
      FXEditor::cycleAliasedTrack(CelEventPair(view->getEdit(), video.front(), t));
   else
      FXEditor::cycleInputs(CelEventPair(view->getEdit(), effects.front(), t));
   view->setCurrentTime(t);
}

void addFades()
{
   Vob* view = findEditableView();
   if (!view)
      return;
   const int32_t channel = view->firstSelectedChannel(eChanAudio, 15);
   // 0x8000 stands for no selected channel here and must not reach the pair below.
   if (channel == 0x8000)
      return;
   const EditPtr edit = view->getEdit();
   const CelEventPair pair(edit, channel, view->getCurrentTime(1));
   if (!pair.valid())
      return;
   const double frame = edit->getCelResolution();
   // Default length from the cel resolution: 0.04 gives 5 / 0.04 * 4 = 500. A resolution of zero
   // or less gives 0 and avoids the division.
   const int defaultLength = frame > 0 ? int(std::lround(5.0 / frame * 4)) : 0;
   // A configured "fade_length" replaces the default. The result is cut to 16 bits, so values from
   // 0 to 65535 survive unchanged.
   const uint16_t length = uint16_t(config_int("fade_length", defaultLength));
   {
      EasyBackup step(edit);
      if (edit->content().indexOf(pair.trackId()) < 0)
         return; // the track's cel is gone: nothing to fade
      Journal::record("AudCel::setFadeType", {timeText(pair.ce_handle(0)), "2"});
      Journal::record("AudCel::setFadeType", {timeText(pair.ce_handle(1)), "2"});
      Journal::record("AudCel::setFadeLength", {timeText(pair.ce_handle(0)), std::to_string(length)});
      Journal::record("AudCel::setFadeLength", {timeText(pair.ce_handle(1)), std::to_string(length)});
   }
   addModification(edit, EditModification(19, LogAttribute::eType(3)), true, pair.trackId());
}

void speedSequenceSegment(const Cmd::Context& context)
{
   if (inLobby())
      return;
   Vob* target = getTarget(context);
   // Works as a toggle: an open panel is asked to close, and otherwise one is shown for the
   // target. The target is looked up first, so the focus can move in both cases.
   if (Glob* open = findGlob("VarispeedPanel"))
      requestDeletion(open);
   else if (target)
      VarispeedPanel::show(Zb::Ptr<Vob>(target));
}

void renderSequence()
{
   if (inLobby())
      return;
   if (Vob* record = recordMachine())
      makeRenderPanel(Zb::Ptr<Vob>(record), XY<int>(-1234, -1234));
}

void unrenderAll()
{
   Vob* view = Vob::getPlayMachine().get();
   if (!view)
      return;
   EditPtr edit;
   edit.i_open(view->getCookie(), eOpenNormal);
   EditModifier copy = RenderRecords::makeCopyAndUnrenderAll(edit);
   if (!copy)
      return;
   auto* tiles = new TileView(copy->getCookie(), XY<int>(0, 0));
   const XY<int> mouse = OS()->windowMgr()->getMousePosition();
   tiles->place(Glob::BottomLeft(mouse.x, mouse.y));
}

void macroStart()
{
   // Just the outermost macro switches the refresh and the stills off. For two nested macros the
   // depth runs 1, 2, 1, 0, and the display changes at the first and last step.
   if (macroCallDepth == 0) {
      glib_refresh_off();
      EditView::setStillsEnabled(false);
   }
   ++macroCallDepth;
}

void macroEnd()
{
   --macroCallDepth;
   // Tested after the decrement, so inner macros leave the display off. The two settings are
   // restored in the reverse order of macroStart.
   if (macroCallDepth == 0) {
      EditView::setStillsEnabled(true);
      glib_refresh_on();
   }
}

int macroDepth()
{
   return macroCallDepth;
}
