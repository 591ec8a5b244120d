#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/ZbExport.h"
#include "outside/editing/CelEventPair.h"
#include "outside/editing/EditModification.h"
#include "outside/editing/EditModifier.h"
#include "outside/editing/EditModule.h"
#include "outside/editing/FrameRate.h"
#include "outside/editing/LogType.h"
#include "outside/utility/Cookie.h"

#include <cstdint>
#include <vector>

class Vob;

// The editing engine's operations on views and edits, as the editing commands call them.
// Operations whose only contract is the call are recorded in the journal with their
// arguments ("insert_edit(3, 0x847)"); those that hand back an edit also make a real one
// in the current project. User-interface thread.

namespace Editor {
// Applies src (its edit, marks and time) to dst with an edit operation; answers the
// modifications made (recorded: "Editor::apply(src, dst, op, flags)" with "edit" or "none"
// for each module). Operation 2 (overwrite) with a marked source and a destination edit
// puts the marked section on every track of dst's edit at dst's current time, as one
// segment showing src's edit.
EDITING_API int32_t apply(const EditModule& src, const EditModule& dst, int32_t op, uint32_t flags);
} // namespace Editor

EDITING_API void insert_edit(int32_t op, uint32_t flags);
EDITING_API void replace_edit(bool jump);
EDITING_API void backwards_replace_edit();
EDITING_API void move_edit();
EDITING_API void cut_edit();
EDITING_API void vari_edit();
EDITING_API void removeSegment(Vob* view, const CelEventPair& pair, int32_t op, bool b);
EDITING_API void closeGaps(const EditModule& module);
EDITING_API void track_move_edit();
EDITING_API void track_swap_edit();
EDITING_API void track_copy_edit();

namespace FXEditor {
EDITING_API void cycleAliasedTrack(const CelEventPair& pair);
EDITING_API void cycleInputs(const CelEventPair& pair);
} // namespace FXEditor

namespace RenderRecords {
// A copy of the edit with every render dropped; empty when the edit is.
EDITING_API EditModifier makeCopyAndUnrenderAll(const EditPtr& edit);
} // namespace RenderRecords

// A change reported to an edit's listeners (recorded "Edit::addModification" with the kind,
// sub-value, channel and time range); with notify, also to the project listeners, tagged
// with the edit's modifier on this thread (Edit::getModifierTag), not kept in its records.
EDITING_API void addModification(const EditPtr& edit, const EditModification& modification, bool notify,
                                 const IdStamp& channel = IdStamp(), const NumRange& range = NumRange());
// A backup of the edit's state (recorded "EditManager::makeBackup").
EDITING_API void makeEditBackup(const EditPtr& edit);

// A new empty sequence (log type 2) of the tracks, length (seconds; 1e99, no time, gives no
// length) and rate; a null cookie gets a new one. Empty when it cannot be made.
EDITING_API EditModifier createEmptyEdit(const Cookie& cookie, const LightweightString<wchar_t>& name, uint8_t videoTracks,
                                         uint8_t audioTracks, double length, Zb::FrameRate rate);
// The clipboard edit of the current project, made when missing and make is set.
EDITING_API Cookie get_clipboard_cookie(bool make);
// The value put on a grid of that resolution: the grid point at or below it (a resolution of
// 0 or less leaves it as it is).
EDITING_API double res_round(double value, double resolution);
// Whether the log is one of the engine's kemroll logs, which are never shown as the record
// sequence. The engine here makes none: false for every cookie.
EDITING_API bool isKemroll(const Cookie& cookie);
// A log of type logType of the marked section of module's edit, named after it with suffix.
EDITING_API EditModifier edcopy_general_copy_range(const Cookie& source, eLogType logType,
                                                   const LightweightString<wchar_t>& suffix, const EditModule& module);
// The same, the new log stored under target (a null cookie: a new one).
EDITING_API EditModifier edcopy_general_copy_range(const Cookie& source, const Cookie& target, eLogType logType,
                                                   const LightweightString<wchar_t>& suffix, const EditModule& module);
// Records parent as the item the edit was cut from (its configuration value "AssetParent").
EDITING_API void setAssetParent(const EditModifier& edit, const Cookie& parent);

// Coalesces the project database's change notices and saves while it lives (recorded at its
// start and end: "ProjDbModificationCoalescer" "begin" / "end"): on its thread, the external
// ids are written once at its end, and edits made meanwhile at EditManager::flushChanges or
// its end (SaveCoalescing). Coalescers nest; the outermost end writes.
class EDITING_API ProjDbModificationCoalescer
{
public:
   ProjDbModificationCoalescer();
   ~ProjDbModificationCoalescer();
   ProjDbModificationCoalescer(const ProjDbModificationCoalescer&) = delete;
   ProjDbModificationCoalescer& operator=(const ProjDbModificationCoalescer&) = delete;
};
// A sequence holding the selected tracks of module's edit.
EDITING_API EditModifier makeSequenceFromClip(const EditModule& module);
// One log of logType per stretch between consecutive cue points of module's edit.
EDITING_API std::vector<Cookie> makeLogsUsingCuePoints(eLogType logType, const EditModule& module);

EDITING_API void revealLogInBinView(const Cookie& cookie, int32_t flags);
EDITING_API void revealLogsInBinView(const std::vector<Cookie>& cookies, int32_t flags);
// Opens a bin view on a bin, rack or group (recorded "makeBinView" with the cookie).
EDITING_API void makeBinView(const Cookie& bin);
EDITING_API bool canRevealLogsInBinView();
EDITING_API Cookie makeNewEditCookie();
// "Untitled N" for the next free N; with a base and word: "<word> N".
EDITING_API LightweightString<wchar_t> generateNewEditName();
EDITING_API LightweightString<wchar_t> generateNewEditName(const LightweightString<wchar_t>& base,
                                                           const LightweightString<wchar_t>& word, int32_t flags);
// The name of a log type ("subclip", "sync", "sequence"; plural with an "s").
EDITING_API LightweightString<wchar_t> getDisplayString(eLogType type, bool plural, int32_t format);
// The rate of a stored rate text (its number, "25"); none for text that is not one.
EDITING_API Zb::FrameRate getFrameRateFromPersistableString(const LightweightString<wchar_t>& text);
// The sequence frame rates offered for new sequences.
EDITING_API std::vector<Zb::FrameRate> getSequenceFrameRates();

// Undo steps: each opens one step of the engine's undo history for its lifetime (recorded
// when opened, with the edit's cookie).
class EDITING_API EditUndoStep
{
public:
   EditUndoStep(const EditPtr& edit, const LightweightString<wchar_t>& name);
};
class EDITING_API VobModifier
{
public:
   explicit VobModifier(Vob* view);
};
class EDITING_API EasyBackup
{
public:
   explicit EasyBackup(const EditPtr& edit);
};
// Writes the audio mix of the edit (mute and solo) within one undo step.
class EDITING_API AudioMixWriter
{
public:
   AudioMixWriter(const EditPtr& edit, const LightweightString<wchar_t>& name);
   bool getMute(int32_t indexWithinAudio) const;
   bool getSolo(int32_t indexWithinAudio) const;
   void setChannelMuteState(int32_t indexWithinAudio, bool mute);
   void setChannelSoloState(int32_t indexWithinAudio, bool solo);

private:
   EditPtr edit_;
};
