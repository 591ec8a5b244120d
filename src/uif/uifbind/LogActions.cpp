// Logs, sequences, the clipboard, track enabling, mute and solo, images and the small
// panels of the editing commands.
#include "OS/iHeap.h"
#include "OS/iOperatingSystem.h"
#include "OS/iShell.h"
#include "misc/ResourceStrings.h"
#include "outside/editing/CelEventPair.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/EditingEngine.h"
#include "outside/editing/VobManager.h"
#include "outside/editing/iPermissionsManager.h"
#include "outside/editorpanels/EditingPanels.h"
#include "outside/editorpanels/Timeline.h"
#include "outside/media/SourceImageGrabber.h"
#include "outside/media/UifPlayManager.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/MessageBase.h"
#include "outside/toolkit/UifStd.h"
#include "outside/toolkit/WidgetPosition.h"
#include "outside/toolkit/YesNoDialogue.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/FilespecUtils.h"
#include "outside/utility/Log.h"
#include "outside/utility/StringConversion.h"
#include "project/texts/EditorTexts.h"
#include "uif/uifbind/EditingActions.h"
#include "uif/uifbind/NudgePanel.h"

#include <algorithm>

namespace {

// The returned pointer is not an owning one, because the Zb::Ptr it comes from ends with this
// function. It may be null, so callers test it, and they use it only within the running command
// instead of storing it.
Vob* playMachine()
{
   return Vob::getPlayMachine().get();
}

// A menu action: keeps the change of the last message and performs itself.
class MenuItemAction : public iCallbackBase<int, NotifyMsg>
{
public:
   // Stores the message's object before calling perform(), so an override can read change_ while
   // it runs. The result is 0 whatever perform() did.
   int execute(const NotifyMsg& message) override
   {
      change_ = message.getData<iObject>();
      perform();
      return 0;
   }
   virtual void perform() = 0;

protected:
   Zb::Ptr<iObject> change_;
};

// Makes logs of a type from the cue points of a view, when the user confirms.
class MultiLogCreator : public MenuItemAction
{
public:
   MultiLogCreator(const Zb::Ptr<Vob>& view, eLogType logType) : vob_(view), logType_(logType) {}

   // Asks first and makes the logs only from the callback. The creator is owned by a Zb::Ptr
   // inside the first callback, so it does not depend on this function still running. The second
   // button gets an empty callback and changes nothing.
   static void create(const Zb::Ptr<Vob>& view, eLogType logType)
   {
      Zb::Ptr<iCallbackBase<int, NotifyMsg>> creator(new MultiLogCreator(view, logType));
      const std::vector<WidgetCallback> callbacks = {WidgetCallback(creator, LightweightString<char>()), WidgetCallback()};
      std::wstring text(resourceStrW(EditorTexts::kMakeFromCuePoints).c_str());
      const std::wstring types(getDisplayString(logType, true, 1).c_str());
      // Each pass replaces one occurrence of the ten-character token and searches again from the
      // start, so a translated text may hold it several times or not at all. The inserted display
      // text must not contain the token itself, or the loop would not end.
      for (size_t at; (at = text.find(L"$LOGTYPES$")) != std::wstring::npos;)
         text.replace(at, 10, types);
      makeYesNoDialogue(UIString(kNoResId), UIString(text.c_str()), callbacks, nullptr, 0, 0);
   }

   // The edit module is fetched here, when the user has confirmed, so the cue points used are
   // those of that moment and not those present when the question was asked.
   void perform() override { revealLogsInBinView(makeLogsUsingCuePoints(logType_, vob_->getEditModule()), 33); }

private:
   // An owning pointer, so the view still exists when the dialogue's callback reaches perform().
   Zb::Ptr<Vob> vob_;
   eLogType logType_;
};

bool canCreate(const Cookie& cookie, eLogType logType)
{
   // With no permissions manager present, creation is allowed. A manager that exists has the final
   // say for the given cookie and log type.
   iPermissionsManager* permissions = iPermissionsManager::instance();
   return !permissions || permissions->canCreate(cookie, logType);
}

// The first selected track, or the track seen at the current time on it for video.
IdStamp getFirstSignificantTrack(Vob* view)
{
   if (!view || !view->getEdit())
      return {};
   const EditContent& content = view->getEdit()->content();
   // firstSelectedChannel answers 0x8000 when nothing is selected, so the id must be tested for
   // null before its channel type is asked for.
   IdStamp id = content.getId(view->firstSelectedChannel(eChanAny, 15));
   // Only a video track is swapped for the one seen at the current time. An audio track, or a
   // video track whose iterator is not valid, is returned as selected.
   if (!id.isNull() && content.getChanType(id) == eChanVideo) {
      const EditGraphIterator seen(view->getEdit(), id, view->getCurrentTime(1), 0);
      if (seen.valid())
         id = seen.getChanId(-1);
   }
   return id;
}

// The marked region, else the segment from the current time to its end on the first
// significant track.
NumRange clipboardRange(Vob* view)
{
   NumRange range = view->getEditModule().getMarkedRegion(1);
   if (range.length() != 0)
      return range;
   const double now = view->getCurrentTime(1);
   const CelEventPair pair(view->getEdit(), getFirstSignificantTrack(view), now);
   // The end may lie on either side of the current time, so the two are put in order: now 12 and
   // end 8 give the range 8 to 12. If the pair is not valid, the zero-length range from above is
   // returned, which copyToClipboard and cutToClipboard treat as nothing to do.
   if (pair.valid())
      range = NumRange(std::min(now, pair.endEditTime()), std::max(now, pair.endEditTime()));
   return range;
}

// Shared body of the paste commands. It takes the whole clipboard as source and applies it to the
// editable view; op is handed unchanged to Editor::apply and is the sole difference between those
// commands.
void fromClipboard(int op)
{
   Vob* view = findEditableView();
   if (!view)
      return;
   // Playback is stopped before the edit under it is changed.
   if (view->isPlaying())
      UifPlayManager::instance()->stopPlay(false);
   EditModule dst = view->getEditModule();
   dst.clearMarks(IdStamp());
   EditPtr clipboard;
   clipboard.i_open(get_clipboard_cookie(true), eOpenNormal);
   if (!clipboard)
      return;
   EditModule src(clipboard, 0);
   const double end = clipboard->getLength();
   // Keeps the range in ascending order whatever the sign of the length: a length of 12 gives 0 to
   // 12, and -5 gives -5 to 0.
   const NumRange range = end < 0 ? NumRange(end, 0) : NumRange(0, end);
   src.markAllAt(range, true);
   const int32_t mods = Editor::apply(src, dst, op, 0x842);
   // The modification flags returned by the edit are passed on to the view, together with the
   // start of the pasted range, so this must follow the apply call.
   view->setChangeDescription(mods, 0, 2, range.start);
}

using TrackIndexes = std::vector<int32_t>;

void toggleTrack(const Cmd::Context& context, int32_t type, int32_t subType)
{
   Vob* view = playMachine();
   if (!view || !view->getEdit())
      return;
   const TrackIndexes tracks = view->getEdit()->content().getChans(type, subType);
   const int64_t n = int32_t(context.data_);
   // Track numbers start at 1. With three tracks, 1 to 3 are accepted, while 0, 4 and negative
   // numbers leave the selection alone. Comparing in 64 bits avoids mixing a signed number with
   // the unsigned size.
   if (n < 1 || n > int64_t(tracks.size()))
      return;
   const int32_t channel = tracks[size_t(n - 1)];
   view->setSelected(channel, !view->getSelected(channel));
}

// The id of track n (1-based, low 16 bits) of a type; null outside the tracks.
IdStamp trackId(Vob* view, const Cmd::Context& context, int32_t type, int32_t subType)
{
   const std::vector<IdStamp> ids = view->getEdit()->content().getChanIds(type, subType);
   // The subtraction wraps in 16 bits, so one comparison covers both ends: argument 1 gives index
   // 0, while argument 0 gives 65535, which lies past the end of the list and yields a null id.
   // Higher bits are dropped first, so 0x10002 means track 2.
   const uint16_t index = uint16_t(uint16_t(context.data_) - 1);
   return index < ids.size() ? ids[index] : IdStamp();
}

// Only track n enabled, or (invert) every track but n.
void soloTrack(const Cmd::Context& context, int32_t type, int32_t subType, bool invert)
{
   Vob* view = playMachine();
   if (!view || !view->getEdit())
      return;
   const IdStamp id = trackId(view, context, type, subType);
   if (id.isNull())
      return;
   // The selection is changed on a local module and handed back once, so the view does not receive
   // the intermediate solo state when the selection is then inverted.
   EditModule copy = view->getEditModule();
   copy.soloSelect(id);
   if (invert)
      copy.invertSelection();
   view->setEditModule(copy, true);
}

// Toggles a whole channel group together. The argument is added to the first audio channel as an
// offset, so 0 addresses that first channel.
void muteOrSolo(const Cmd::Context& context, bool mute)
{
   Vob* view = playMachine();
   if (!view || !view->getEdit())
      return;
   const EditPtr edit = view->getEdit();
   const EditContent& content = edit->content();
   const int32_t first = content.getFirstChan(eChanAudio, 15);
   // 0x8000 is the answer when the edit has no audio channel; adding the argument to it would give
   // a meaningless index.
   if (first == 0x8000)
      return;
   const std::vector<IdStamp> group = content.getGroupContainingChan(content.getId(first + int32_t(context.data_)));
   if (group.empty())
      return;
   AudioMixWriter mix(edit, L"");
   const int32_t lead = content.getIndexWithinType(group.front());
   // The first member decides for the entire group, so a mixed group becomes uniform: if the first
   // is muted and the second is not, both end up unmuted. It is read before the loop because the
   // loop overwrites it.
   const bool state = mute ? mix.getMute(lead) : mix.getSolo(lead);
   for (const IdStamp& id : group) {
      const int32_t index = content.getIndexWithinType(id);
      if (mute) {
         // The mute command clears solo in both directions, when muting and when unmuting. The
         // solo command below leaves the mute state as it is.
         mix.setChannelSoloState(index, false);
         mix.setChannelMuteState(index, !state);
      } else {
         mix.setChannelSoloState(index, !state);
      }
   }
}

// The clamp works on the int, before narrowing: 300 becomes 255 and -3 becomes 0, whereas a bare
// cast would turn 256 into 0.
uint8_t channelCount(const char* preference, int defaultValue)
{
   // Counts above 255 become 255 rather than wrap; negative ones 0.
   return uint8_t(std::clamp(prefs().getPreference(preference, defaultValue), 0, 255));
}

} // namespace

// Logs and sequences ----------------------------------------------------------------------------

void makeLog(const Zb::Ptr<Vob>& view, eLogType logType)
{
   if (!view || !view->getEdit())
      return;
   const EditPtr e = view->getEdit();
   const int32_t type = e->content().getLogType();
   // A sync log is accepted only from a sequence and does not consult the permissions manager; the
   // other log types must pass both the source type test and that check.
   if (logType == 4) {
      if (type != eLogSequence)
         return;
   } else if ((type != 1 && type != 4 && type != 8 && type != 16 && type != 1024) || !canCreate(e->getCookie(), logType)) {
      // Every log but a sync log is made only when the permissions manager allows it.
      return;
   }
   const EditModule m = view->getEditModule();
   if (m.isMarked()) {
      // The flag is set and the action recorded only the first time; later logs from the same edit
      // find it already imported and skip both.
      if (!e->isImported()) {
         e->setImported(true);
         GlobManager::instance()->recordAction(33, WidgetPosition());
      }
      // Builds a suffix in the form " (name)", where the generated name combines the log type's
      // display text with a counter keyed by "subclip" or "sync".
      LightweightString<wchar_t> suffix(L" (");
      suffix +=
         generateNewEditName(getDisplayString(logType, false, 3), logType == eLogSubclip ? L"subclip" : L"sync", 1).c_str();
      suffix += L")";
      EditModifier log = edcopy_general_copy_range(e->getCookie(), logType, suffix, m);
      // A copy that failed gives a null modifier, and then nothing is revealed.
      if (log)
         revealLogInBinView(log->getCookie(), 21);
      return;
   }
   if (e->content().getNumCuePoints() >= 2)
      MultiLogCreator::create(view, logType);
}

void makeSubClip(const Cmd::Context& context)
{
   // A command sent from a particular client acts on that client's target; otherwise it falls back
   // to the source machine. Either may be null, which makeLog accepts.
   Zb::Ptr<Vob> view = context.client_ ? Zb::Ptr<Vob>(getTarget(context)) : Vob::getSourceMachine();
   makeLog(view, eLogSubclip);
}

void makeSync()
{
   makeLog(Vob::getRecordMachine(), eLogType(4));
}

void copyMarkedSection()
{
   EditGlob* widget = get_play_machine();
   Vob* view = widget ? widget->getVob() : nullptr;
   if (!view || !view->getEdit())
      return;
   // A subclip of original material, else a sequence.
   if (view->getEdit()->content().getOriginalMaterial() != 0) {
      // The tests run from basic to specific, and the first that fails chooses the message, so
      // missing marks are reported as such and not as misaligned ones.
      if (!view->isMarkValid(0xFFFF))
         makeMessage(UIString(EditorTexts::kSetMarksFirst));
      else if (!view->marksAligned(true))
         makeMessage(UIString(EditorTexts::kMarksNotAligned));
      else
         widget->popOutCopy(16, false, true);
   } else if (!view->marksAligned(true)) {
      makeMessage(UIString(EditorTexts::kMarksNotAligned));
   } else {
      widget->popOutCopy(2, false, true);
   }
}

void revealSourceClip()
{
   EditGlob* widget = get_play_machine();
   if (widget && widget->getEdit() && widget->getEdit()->isImported())
      widget->popOutOriginal(0);
}

void stepSequenceNumber()
{
   EditGlob* widget = get_play_machine();
   if (widget && widget->getEdit() && widget->getEdit()->isImported())
      widget->stepSequenceNumber();
}

void newSequenceChooseSettings(const Cmd::Context&)
{
   if (inLobby())
      return;
   // The command works as a toggle: if the panel is already open, running it again closes it. The
   // lookup is by name, so the string must match the name the panel registers under.
   if (Glob* open = findGlob("MakeEmptySequencePanel"))
      requestDeletion(open);
   else
      MakeEmptySequencePanel::make(Cookie());
}

void newSequenceCurrentSettings()
{
   if (inLobby())
      return;
   const LightweightString<wchar_t> rateText = prefs().getPreference("New edit framerate", L"");
   // An unset preference is not parsed but passed on as "no frame rate".
   const Zb::FrameRate rate = rateText.empty() ? Zb::eFrameRateNone : getFrameRateFromPersistableString(rateText);
   const Cookie cookie = makeNewEditCookie();
   const LightweightString<wchar_t> name = generateNewEditName();
   EditModifier made =
      createEmptyEdit(cookie, name, channelCount("New edit video channels", 1), channelCount("New edit audio channels", 2),
                      prefs().getPreference("New edit length", 30) * 60.0, rate);
   if (made)
      revealLogInBinView(made->getCookie(), 21);
}

void makeSequenceCopy(const Cmd::Context& context)
{
   if (inLobby())
      return;
   Vob* target = getTarget(context);
   if (!target || !target->getEdit())
      return;
   EditModule m = target->getEditModule();
   // Puts the module into a fixed state, so the copy does not depend on which tracks were enabled,
   // where the view stood or what was marked. The changes are made on the local module m.
   m.selectAll(true);
   m.setCurrentTime(0);
   m.clearMarks(IdStamp());
   EditModifier sequence = makeSequenceFromClip(m);
   if (!sequence)
      return;
   sequence->setName(m.getEdit()->getName(), false);
   revealLogInBinView(sequence->getCookie(), 21);
}

void addSequenceVariantsToProject()
{
   // Each frame rate yields its own set of variants. Every variant that can be opened is flagged
   // as imported; a cookie that does not open is passed over and the rest continue.
   for (const Zb::FrameRate rate : getSequenceFrameRates())
      for (const Cookie& cookie : SequenceExportTestsTask::createSequenceVariants(int(rate), 1))
         if (EditPtr edit = EditManager::openEdit(cookie))
            edit->setImported(true);
}

void exportAllSequenceVariants()
{
   SequenceExportTestsTask::queueExport();
}

void exportSelectedSequenceVariants()
{
   const int row = UifStd::getRowHeight();
   // The size follows the user interface scale: with a row height of 20 and a gap of 4, the panel
   // is 360 wide and 68 high.
   makeSequenceExportTestsPanel(XY<int>(18 * row, 3 * row + 2 * UifStd::getWidgetGap()));
}

// Clipboard -----------------------------------------------------------------------------------------

void copyToClipboard()
{
   Vob* view = playMachine();
   if (!view || !view->getEdit())
      return;
   const Cookie clipboardCookie = get_clipboard_cookie(true);
   // The clipboard must not be copied onto itself: its tracks are removed below before the
   // material is applied, so the source would be gone.
   if (view->getCookie().compare(clipboardCookie) == 0)
      return;
   EditPtr clipboard;
   clipboard.i_open(clipboardCookie, eOpenNormal);
   if (!clipboard)
      return;
   // The range is checked before the clipboard is emptied, so a copy with nothing to take keeps
   // the earlier contents.
   const NumRange range = clipboardRange(view);
   if (range.length() == 0)
      return;
   // Old tracks go first, so the clipboard holds just the new material and not a mixture with the
   // last copy.
   clipboard->content().removeChans();
   EditModule src = view->getEditModule();
   src.markAllAt(range, true);
   Editor::apply(src, EditModule(clipboard, 0), 3, 4);
}

// Chooses its range as copyToClipboard does, but requires an editable view and runs through the
// view's own performEdit, with an empty module as the source.
void cutToClipboard()
{
   Vob* view = findEditableView();
   if (!view)
      return;
   const NumRange range = clipboardRange(view);
   if (range.length() == 0)
      return;
   EditModule dst = view->getEditModule();
   dst.markAllAt(range, true);
   view->performEdit(EditModule(), dst, 4, 0x847, true);
}

void insertFromClipboard()
{
   fromClipboard(3);
}

void replaceFromClipboard()
{
   fromClipboard(2);
}

void insertFromClipboard2()
{
   fromClipboard(14);
}

void replaceFromClipboard2()
{
   fromClipboard(1);
}

void sourceClipboard()
{
   if (inLobby())
      return;
   const Cookie cookie = get_clipboard_cookie(true);
   Zb::Ptr<Vob> view = VobManager::getVobWithCookie(cookie);
   // If the clipboard has no view yet, revealing its log may create one, hence the second lookup.
   // If there is still none, the source machine stays as it was.
   if (!view && canRevealLogsInBinView()) {
      revealLogInBinView(cookie, 1);
      view = VobManager::getVobWithCookie(cookie);
   }
   if (view)
      Vob::setSourceMachine(view);
}

// Tracks ----------------------------------------------------------------------------------------------

void toggleVideoTrack(const Cmd::Context& context)
{
   toggleTrack(context, eChanVideo, 0);
}

// The number counts within the list for sub-type 8, so 1 is the first track of that list, not the
// first video track of the edit.
void toggleVFXTrack(const Cmd::Context& context)
{
   toggleTrack(context, eChanVideo, 8);
}

void toggleAudioTrack(const Cmd::Context& context)
{
   toggleTrack(context, eChanAudio, 15);
}

void enableOnlyVideoTrack(const Cmd::Context& context)
{
   soloTrack(context, eChanVideo, 0, false);
}

void enableOnlyAudioTrack(const Cmd::Context& context)
{
   soloTrack(context, eChanAudio, 15, false);
}

void enableAllExceptVideoTrack(const Cmd::Context& context)
{
   soloTrack(context, eChanVideo, 0, true);
}

void enableAllExceptAudioTrack(const Cmd::Context& context)
{
   soloTrack(context, eChanAudio, 15, true);
}

void enableAllTracks()
{
   if (Vob* view = playMachine())
      view->setSelected(0xFFFF, true);
}

void enableNoTracks()
{
   if (Vob* view = playMachine())
      view->setSelected(0xFFFF, false);
}

void invertEnabledTracks()
{
   if (Vob* view = playMachine()) {
      EditModule copy = view->getEditModule();
      copy.invertSelection();
      view->setEditModule(copy, true);
   }
}

void toggleSelectAllTracks()
{
   // 0x8000 means that no track is selected. Only then are all enabled; with even one of five
   // enabled, the first use disables all and the next enables all.
   if (Vob* view = playMachine())
      view->setSelected(0xFFFF, view->firstSelectedChannel(eChanAny, 15) == 0x8000);
}

void toggleMuteAudioTrack(const Cmd::Context& context)
{
   muteOrSolo(context, true);
}

void toggleSoloAudioTrack(const Cmd::Context& context)
{
   muteOrSolo(context, false);
}

void addVideoTrack()
{
   if (Vob* view = findEditableView())
      view->addChannel(eChanVideo, 0, view->getEdit()->content().getFirstChan(eChanVideo, 0), 1, true, true);
}

void addAudioTrack()
{
   // Passes 0x8000, the "no channel" value, as the position, where addVideoTrack names the first
   // existing video channel.
   if (Vob* view = findEditableView())
      view->addChannel(eChanAudio, 0, 0x8000, 1, false, true);
}

void showAddTracksPanel()
{
   Zb::Ptr<Vob> view = Vob::getPlayMachine();
   if (!view)
      return;
   // A view gets one such panel: an existing one is sent a message instead of a second being
   // built.
   if (ChanTool* tool = view->findClientTyped<ChanTool>()) {
      sendMsg(tool, nullptr, "poot");
      return;
   }
   autoEnableRecordStatus(view.get());
   // The pointer is not kept here; a later call finds the panel again among the view's clients.
   new ChanTool(view);
}

void minimiseAllTracks(const Cmd::Context&)
{
   Zb::Ptr<Vob> view = Vob::getPlayMachine();
   if (!view || !view->getEdit())
      return;
   StripView* strip = view->findClientTyped<StripView>();
   // A missing strip is created only in the floating window arrangement, and must then be looked
   // up again. In other arrangements without a strip, the command does nothing.
   if (!strip && UifStd::getWindowArrangement() == UifStd::eFloating) {
      StripView::make(view);
      strip = view->findClientTyped<StripView>();
   }
   if (strip)
      for (const IdStamp& id : view->getEdit()->content().getChanIds(eChanVideoAndAudio, 15))
         strip->minimiseTrack(id);
}

// Images and diagnostics ------------------------------------------------------------------------------

void saveCurrentFrame(Vob* view)
{
   if (!view || !view->getEdit())
      return;
   Zb::Ptr<iHostImage> picture = SourceImageGrabber::grabImage(Zb::Ptr<iObject>(view), 3, XY<int>(0, 0));
   if (!picture)
      return;
   const LightweightString<wchar_t> folder = OS()->shell()->getFolderLocation(iShell::ePictures);
   const LightweightString<wchar_t> path =
      Zb::FilespecUtils::makeValidFilespecNTFS(folder, view->getEdit()->getName(), L".png", false, L'_');
   if (path.empty())
      return;
   // Success is the value 1 exactly, so any other result leads to the warning.
   if (ImageServices::saveImage(picture, path, 0) == 1)
      OS()->shell()->revealFiles({path});
   else
      Warn::fileWriteFailure(path, nullptr);
}

void saveSequenceImage()
{
   saveCurrentFrame(Vob::getRecordMachine().get());
}

void saveFocusImage()
{
   saveCurrentFrame(playMachine());
}

void focusAsEd2()
{
   Vob* view = playMachine();
   if (!view || !view->getEdit()) {
      makeMessage(UIString(L"No focus"));
      return;
   }
   LightweightString<wchar_t> path = OS()->shell()->getFolderLocation(iShell::eDocuments);
   // The name comes from the edit's cookie, so exporting the same edit again uses the same path.
   // Nothing is inserted between folder and name, so the folder text has to end with its
   // separator.
   path += fromUTF8(view->getCookie().asString()).c_str();
   path += L".ed2";
   // Only a file written here is opened.
   if (view->getEdit()->writeToFile(path, 4))
      OS()->shell()->viewDocument(path);
   else
      Warn::fileWriteFailure(path, nullptr);
}

void dumpReclaimables()
{
   iHeap* heap = OS()->heap();
   Log("---------- Memory Report before----\n\n");
   // The heap is reported on both sides of the reclaim, so the two log sections can be compared to
   // see what was released.
   heap->report();
   heap->reclaim();
   Log("---------- Memory Report after ----\n\n");
   heap->report();
   Log("-----------------------------------\n");
   makeMessage(UIString(EditorTexts::kMemoryReportInLog));
}

// Both nudge commands open the same panel and differ only in the direction they pass.
void queryNudgeForwards()
{
   NudgePanel::create(NudgePanel::eForwards);
}

void queryNudgeBackwards()
{
   NudgePanel::create(NudgePanel::eBackwards);
}
