/*
 * Carries out editing operations on edits and notes the calls in the journal. Track contents are
 * changed by reading a channel's segments, building a new list and handing the whole list back
 * through setSegments. New edits come from EditManager::makeNewClip, often by way of makeLog, and
 * are named only once they are known to exist; an empty EditModifier tells the caller that there
 * is none. Change reports leave by two routes: addModification goes through SaveCoalescing, while
 * a copied range is announced directly through EditManager. The clipboard cookie and the name
 * counters are function statics, so they last as long as the process.
 */
#include "outside/editing/EditingEngine.h"

#include "outside/editing/CurrentProject.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/SaveCoalescing.h"
#include "outside/editing/Vob.h"
#include "outside/utility/Journal.h"
#include "outside/utility/StringConversion.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

std::string hex(uint32_t value)
{
   char text[16];
   // The longest result, 0x and eight digits with the closing null, takes 11 of the 16 characters;
   // 2119 gives 0x847.
   std::snprintf(text, sizeof text, "0x%X", value);
   return text;
}

std::string cookieText(const EditPtr& edit)
{
   // The returned string copies the characters before the temporary made by asString goes away, so
   // no pointer into it is kept.
   return edit ? edit->getCookie().asString().c_str() : "none";
}

const char* yes(bool b)
{
   return b ? "true" : "false";
}

// A new edit of the project shaped like source (its tracks and length), of logType.
EditModifier makeLog(const EditPtr& source, eLogType logType, const LightweightString<wchar_t>& name, double length,
                     const Cookie& target = Cookie())
{
   // Without a source the shape falls back to one video track, two audio tracks and no frame rate.
   const int32_t video = source ? source->getNumVideoTracks() : 1;
   const int32_t audio = source ? source->getNumAudioTracks() : 2;
   EditModifier made =
      EditManager::makeNewClip(video, audio, length, source ? source->getSourceFrameRate() : Zb::eFrameRateNone, target);
   // An empty modifier has no edit to name or type, so it goes back to the caller as it is.
   if (made) {
      made->setName(name, false);
      made->setLogType(logType); // the edit's own setter: the kind is kept in its file
   }
   return made;
}

} // namespace

// Overwrites one span on every channel of dst's edit, whichever tracks are selected in either
// module. The span starts at dst's current time and is as long as src's marked section: marks at
// 10 and 14 with dst at 5 cover 5 to 9. The other comments in this function use these numbers.
int32_t Editor::apply(const EditModule& src, const EditModule& dst, int32_t op, uint32_t flags)
{
   Journal::record("Editor::apply", {cookieText(src.getEdit()), cookieText(dst.getEdit()), std::to_string(op), hex(flags)});
   const NumRange marked = src.getMarkedRegion(0);
   const EditPtr& target = dst.getEdit();
   // Past this point both edits exist and the span has a positive length, which the cutting below
   // relies on.
   if (op != 2 || !src.getEdit() || !target || !marked.isSet() || marked.length() <= 0)
      return 1;
   EditContent& content = target->content();
   const double at = dst.getCurrentTime();
   for (int32_t channel = 0; channel < content.getNumChans(); ++channel) {
      // What lies under the overwritten span goes; a segment reaching past either end keeps
      // its parts outside it.
      const double until = at + marked.length();
      std::vector<EditContent::Segment> kept;
      for (const EditContent::Segment& segment : content.getSegments(channel)) {
         // Segments that only touch the span, ending at 5 or starting at 9, do not overlap it and
         // are kept whole.
         if (segment.end <= at || segment.start >= until) {
            kept.push_back(segment);
            continue;
         }
         if (segment.start < at) {
            EditContent::Segment before = segment;
            before.end = at;
            // Time in the edit is scaled by speed to find the source time. A segment from 2 to 12
            // with its source starting at 100 keeps 2 to 5 here, so its source ends at 103 at
            // speed 1, or at 106 at speed 2.
            before.sourceEnd = segment.sourceStart + (at - segment.start) * segment.speed;
            kept.push_back(before);
         }
         if (segment.end > until) {
            EditContent::Segment after = segment;
            // A segment that reaches past both ends leaves two pieces. The front piece keeps the
            // id and the rear one drops it, so that they do not share one. A rear piece without a
            // front piece loses its id as well.
            after.id = IdStamp();
            after.start = until;
            // The rear piece of the same segment starts at 9, which is 7 into it, so its source
            // starts at 107 at speed 1. Its end and source end stay as they were.
            after.sourceStart = segment.sourceStart + (until - segment.start) * segment.speed;
            kept.push_back(after);
         }
      }
      // The source stretch is exactly as long as the span, so speed is left at the value a new
      // segment has.
      EditContent::Segment shown;
      shown.start = at;
      shown.end = until;
      shown.material = src.getEdit()->getCookie();
      shown.sourceStart = marked.start;
      shown.sourceEnd = marked.end;
      kept.push_back(shown);
      // The new segment was appended after any pieces that follow it in time, so the list is
      // sorted by start before it is handed over.
      std::sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
      content.setSegments(channel, kept);
   }
   target->setDirty(true);
   return 1;
}

void insert_edit(int32_t op, uint32_t flags)
{
   Journal::record("insert_edit", {std::to_string(op), hex(flags)});
}

void replace_edit(bool jump)
{
   Journal::record("replace_edit", {yes(jump)});
}

void backwards_replace_edit()
{
   Journal::record("backwards_replace_edit");
}

void move_edit()
{
   Journal::record("move_edit");
}

void cut_edit()
{
   Journal::record("cut_edit");
}

void vari_edit()
{
   Journal::record("vari_edit");
}

void removeSegment(Vob*, const CelEventPair& pair, int32_t op, bool b)
{
   Journal::record("removeSegment", {pair.trackId().asString().c_str(), std::to_string(op), yes(b)});
}

void closeGaps(const EditModule& module)
{
   Journal::record("closeGaps", {cookieText(module.getEdit())});
}

void track_move_edit()
{
   Journal::record("track_move_edit");
}

void track_swap_edit()
{
   Journal::record("track_swap_edit");
}

void track_copy_edit()
{
   Journal::record("track_copy_edit");
}

void FXEditor::cycleAliasedTrack(const CelEventPair& pair)
{
   Journal::record("FXEditor::cycleAliasedTrack", {pair.trackId().asString().c_str()});
}

void FXEditor::cycleInputs(const CelEventPair& pair)
{
   Journal::record("FXEditor::cycleInputs", {pair.trackId().asString().c_str()});
}

EditModifier RenderRecords::makeCopyAndUnrenderAll(const EditPtr& edit)
{
   Journal::record("makeCopyAndUnrenderAll", {cookieText(edit)});
   if (!edit)
      return {};
   return makeLog(edit, edit->content().getLogType(), edit->getName(), edit->getLength());
}

// The journal entry is written in every case, even for a null edit. Only a call with notify set
// and an edit present goes on to wrap the change in a list of one and report it.
void addModification(const EditPtr& edit, const EditModification& modification, bool notify, const IdStamp& channel,
                     const NumRange& range)
{
   Journal::record("Edit::addModification",
                   {cookieText(edit), std::to_string(modification.getKind()),
                    std::to_string(int(modification.getAttributeType())), channel.isNull() ? "null" : channel.asString().c_str(),
                    timeText(range.start), timeText(range.end), yes(notify)});
   if (notify && edit) {
      EditModifications changes{modification};
      // The tag belongs to the modifier now open on this thread, so it has to be read here, on the
      // caller's thread and before that modifier closes.
      changes.setOrigin(edit->getModifierTag());
      SaveCoalescing::reportModification(EditManager::Modification(edit, changes));
   }
}

void makeEditBackup(const EditPtr& edit)
{
   Journal::record("EditManager::makeBackup", {cookieText(edit)});
}

EditModifier createEmptyEdit(const Cookie& cookie, const LightweightString<wchar_t>& name, uint8_t videoTracks,
                             uint8_t audioTracks, double length, Zb::FrameRate rate)
{
   // No time (1e99 or more) asks for a sequence of no length.
   EditModifier made = EditManager::makeNewClip(videoTracks, audioTracks, length < 1e99 ? length : 0.0, rate, cookie);
   // Journaled after the attempt so that the entry can tell the outcome. The length written is the
   // one asked for, not the 0 used in place of 1e99.
   Journal::record("createEmptyEdit", {toUTF8(name).c_str(), std::to_string(videoTracks), std::to_string(audioTracks),
                                       timeText(length), std::to_string(int(rate)), made ? "made" : "failed"});
   if (made) {
      made->setName(name, false);
      made->setLogType(eLogSequence); // kept in the edit's file
   }
   return made;
}

Cookie get_clipboard_cookie(bool make)
{
   // The remembered cookie can outlast the edit it names, hence the exists test. A cookie whose
   // edit is gone is replaced only when make is set, so callers should ask again rather than keep
   // an old answer.
   static Cookie clipboard;
   if (!clipboard.isNull() && EditManager::exists(clipboard))
      return clipboard;
   if (!make)
      return {};
   EditModifier made = EditManager::makeNewClip(1, 2, 0, Zb::eFrameRateNone, Cookie());
   // A failed attempt leaves the static cookie alone, and the next call with make set tries again.
   if (!made)
      return {};
   made->setName(L"Clipboard", false);
   clipboard = made->getCookie();
   return clipboard;
}

bool isKemroll(const Cookie&)
{
   return false;
}

EditModifier edcopy_general_copy_range(const Cookie& source, eLogType logType, const LightweightString<wchar_t>& suffix,
                                       const EditModule& module)
{
   return edcopy_general_copy_range(source, Cookie(), logType, suffix, module);
}

void setAssetParent(const EditModifier& edit, const Cookie& parent)
{
   // This lets a caller pass on the result of a copy without testing it first: an empty modifier
   // is skipped.
   if (edit)
      edit->setConfigValue("AssetParent", parent.asString());
}

// Each object makes one begin here and one end in its destructor. Copying is deleted because a
// copy would add an end without a begin and upset the nesting.
ProjDbModificationCoalescer::ProjDbModificationCoalescer()
{
   SaveCoalescing::begin();
   Journal::record("ProjDbModificationCoalescer", {"begin"});
}

ProjDbModificationCoalescer::~ProjDbModificationCoalescer()
{
   SaveCoalescing::end();
   Journal::record("ProjDbModificationCoalescer", {"end"});
}

EditModifier edcopy_general_copy_range(const Cookie& source, const Cookie& target, eLogType logType,
                                       const LightweightString<wchar_t>& suffix, const EditModule& module)
{
   // The module's edit takes precedence; source is opened only when the module has none. The
   // journal entry shows source in both cases.
   const EditPtr edit = module.getEdit() ? module.getEdit() : EditManager::openEdit(source);
   Journal::record("edcopy_general_copy_range",
                   {source.asString().c_str(), std::to_string(int(logType)), toUTF8(suffix).c_str()});
   if (!edit)
      return {};
   LightweightString<wchar_t> name = edit->getName();
   name += suffix.c_str();
   const NumRange marked = module.getMarkedRegion(1);
   // Without both marks the length is 0, and the log is still made, but its first track is not
   // filled below.
   EditModifier log = makeLog(edit, logType, name, marked.length(), target);
   if (log) {
      // The log shows the marked stretch of the source on its first track; the new item is
      // announced to the views as one to publish.
      EditContent& content = log->content();
      if (marked.isSet() && content.getNumChans() > 0) {
         const std::vector<EditContent::Segment> before = content.getSegments(0);
         // The new log's own first segment serves as the pattern, so fields not set below keep its
         // values; an empty track starts from a default segment. Marks at 10 and 14 give a segment
         // from 0 to 4 showing source 10 to 14.
         EditContent::Segment shown = before.empty() ? EditContent::Segment() : before.front();
         shown.start = 0;
         shown.end = marked.length();
         shown.material = edit->getCookie();
         shown.sourceStart = marked.start;
         shown.sourceEnd = marked.end;
         content.setSegments(0, {shown});
      }
      // Sent after the segment is in place, so a listener that reads the log on this message finds
      // its contents.
      EditManager::issueNotification(
         NotifyMsg(LightweightString<char>(),
                   Zb::Ptr<iObject>(new EditManager::Modification(
                      log.getEdit(), EditModifications{EditModification(EditModification::ePublish)}))),
         EditManager::editAlteredMsgType_);
   }
   return log;
}

EditModifier makeSequenceFromClip(const EditModule& module)
{
   Journal::record("makeSequenceFromClip", {cookieText(module.getEdit())});
   if (!module.getEdit())
      return {};
   return makeLog(module.getEdit(), eLogSequence, module.getEdit()->getName(), module.getEdit()->getLength());
}

std::vector<Cookie> makeLogsUsingCuePoints(eLogType logType, const EditModule& module)
{
   std::vector<Cookie> made;
   const EditPtr& edit = module.getEdit();
   Journal::record("makeLogsUsingCuePoints", {std::to_string(int(logType)), cookieText(edit)});
   if (!edit)
      return made;
   const EditContent& content = edit->content();
   // Each cue point is paired with the next, so n points give at most n - 1 logs and fewer than
   // two give none. Points at 0, 4 and 9 give logs of length 4 and 5, with 1 and 2 after the name.
   // The points must be in time order for the lengths to come out positive.
   for (int32_t i = 0; i + 1 < content.getNumCuePoints(); ++i) {
      const double length = content.getCuePoint(i + 1).time - content.getCuePoint(i).time;
      LightweightString<wchar_t> name = edit->getName();
      name += (L" " + std::to_wstring(i + 1)).c_str();
      // A log that could not be made is left out of the result, but its number is not reused. The
      // modifier closes at the end of each pass; only the cookie is kept.
      if (EditModifier log = makeLog(edit, logType, name, length))
         made.push_back(log->getCookie());
   }
   return made;
}

void revealLogInBinView(const Cookie& cookie, int32_t flags)
{
   Journal::record("revealLogInBinView", {cookie.asString().c_str(), std::to_string(flags)});
}

void revealLogsInBinView(const std::vector<Cookie>& cookies, int32_t flags)
{
   std::string all;
   // The cookies are joined with spaces into one journal argument, so flags stays the second
   // argument however many there are.
   for (const Cookie& cookie : cookies)
      all += (all.empty() ? "" : " ") + std::string(cookie.asString().c_str());
   Journal::record("revealLogsInBinView", {all, std::to_string(flags)});
}

void makeBinView(const Cookie& bin)
{
   Journal::record("makeBinView", {bin.asString().c_str()});
}

bool canRevealLogsInBinView()
{
   return true;
}

Cookie makeNewEditCookie()
{
   return EditManager::newEditCookie();
}

LightweightString<wchar_t> generateNewEditName()
{
   // The count goes up with each call: the first gives Untitled 1, the next Untitled 2.
   static int32_t next = 1;
   return (L"Untitled " + std::to_wstring(next++)).c_str();
}

LightweightString<wchar_t> generateNewEditName(const LightweightString<wchar_t>&, const LightweightString<wchar_t>& word, int32_t)
{
   // This counter is separate from the one for untitled edits and is shared by all words: asking
   // for Clip and then Reel gives Clip 1 and Reel 2.
   static int32_t next = 1;
   LightweightString<wchar_t> name = word;
   name += (L" " + std::to_wstring(next++)).c_str();
   return name;
}

LightweightString<wchar_t> getDisplayString(eLogType type, bool plural, int32_t)
{
   // A type not tested here reads as log, so a new type with its own name needs a branch. The
   // plural only adds an s, which suits these four words.
   const wchar_t* word = type == eLogSubclip ? L"subclip" : type == 4 ? L"sync" : type == eLogSequence ? L"sequence" : L"log";
   LightweightString<wchar_t> text(word);
   if (plural)
      text += L"s";
   return text;
}

std::vector<Zb::FrameRate> getSequenceFrameRates()
{
   return {Zb::eFrameRate24, Zb::eFrameRate25, Zb::eFrameRate29_97, Zb::eFrameRate30};
}

EditUndoStep::EditUndoStep(const EditPtr& edit, const LightweightString<wchar_t>& name)
{
   Journal::record("EditModifier", {cookieText(edit), toUTF8(name).c_str()});
}

VobModifier::VobModifier(Vob* view)
{
   // A null view and a view without an edit both leave the entry none.
   Journal::record("VobModifier", {view ? cookieText(view->getEdit()) : "none"});
}

EasyBackup::EasyBackup(const EditPtr& edit)
{
   Journal::record("EasyBackup", {cookieText(edit)});
}

AudioMixWriter::AudioMixWriter(const EditPtr& edit, const LightweightString<wchar_t>&) : edit_(edit)
{
   Journal::record("AudioMixWriter", {cookieText(edit)});
}

bool AudioMixWriter::getMute(int32_t index) const
{
   // Without an edit every channel reads as not muted and not soloed, and the two setters do
   // nothing.
   return edit_ && edit_->content().getMute(index);
}

bool AudioMixWriter::getSolo(int32_t index) const
{
   return edit_ && edit_->content().getSolo(index);
}

void AudioMixWriter::setChannelMuteState(int32_t index, bool mute)
{
   if (edit_)
      edit_->content().setMute(index, mute);
}

void AudioMixWriter::setChannelSoloState(int32_t index, bool solo)
{
   if (edit_)
      edit_->content().setSolo(index, solo);
}

Zb::FrameRate getFrameRateFromPersistableString(const LightweightString<wchar_t>& text)
{
   const std::wstring digits(text.c_str(), text.size());
   // Only one to three plain digits pass, so stoi can neither fail nor overflow. 25 gives rate 25,
   // while 29.97, a sign or a space gives none.
   if (digits.empty() || digits.size() > 3 || digits.find_first_not_of(L"0123456789") != std::wstring::npos)
      return Zb::eFrameRateNone;
   return Zb::FrameRate(std::stoi(digits));
}

void Zb::CurrentProject::outputQualityChange()
{
   Journal::record("Zb::CurrentProject::outputQualityChange");
}

double res_round(double value, double resolution)
{
   // Written as a negated test so that a resolution that is not a number is caught too, along with
   // zero and negative ones.
   if (!(resolution > 0) || !std::isfinite(value))
      return value;
   // A hair above the quotient keeps values that lie on the grid from dropping a step.
   return std::floor(value / resolution + 1e-9) * resolution;
}
