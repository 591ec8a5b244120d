/*
 * Keeps the process-wide table of machines (record, source, previous source and console focus) and
 * carries out what a view does with its edit, time, marks, selection and cues. The play machine is
 * not stored on its own: it is the console focus when that is a view. The machine setters update
 * the table first and then issue a notice, so a listener that asks back reads the new state. Views
 * and clients point at each other, and that link changes only in VobClient::setVob. Many engine
 * operations just write a journal line through note, while others change state here and then write
 * it.
 */
#include "outside/editing/Vob.h"
#include "outside/editing/VobManager.h"
#include "outside/editing/EditManager.h"

#include "outside/utility/Journal.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>

namespace {

// One instance serves the process. The three Zb::Ptr members hold their views, while focus is a
// plain pointer that keeps nothing alive, so ~ConsoleHandler has to clear it.
struct Machines
{
   Zb::Ptr<Vob> record;
   Zb::Ptr<Vob> source;
   Zb::Ptr<Vob> previousSource;
   ConsoleHandler* focus = nullptr;
   bool consoleActive = false;
   bool lobby = false;
   bool onDemand = false;
   int32_t maxVideo = 8;
   int32_t maxAudio = 16;
};

Machines& machines()
{
   static Machines m;
   return m;
}

} // namespace

// 1e99 is the value for no time, as getNextEvent returns it. Other values keep six significant
// digits: 12.5 gives "12.5" and 1234567 gives "1.23457e+06".
std::string timeText(double time)
{
   if (time == 1e99)
      return "none";
   char text[32];
   std::snprintf(text, sizeof text, "%g", time);
   return text;
}

// Without this the focus would go on pointing at a destroyed handler, and getPlayMachine would
// cast it. No notice is issued here.
ConsoleHandler::~ConsoleHandler()
{
   if (machines().focus == this)
      machines().focus = nullptr;
}

// The focus is stored first, so that clients moved by followPlayMachine and listeners to the
// notice already find the new play machine. Sticky clients have moved by the time the notice goes
// out. A null handler, or one that is not a view, fails the cast, and the sticky clients then stay
// with the view they had.
void set_console_focus(ConsoleHandler* handler)
{
   machines().focus = handler;
   Journal::record("set_console_focus", {handler ? "view" : "null"});
   if (auto* view = dynamic_cast<Vob*>(handler))
      VobManager::followPlayMachine(Zb::Ptr<Vob>(view));
   VobManager::machineNotifier().issueNotification(NotifyMsg(), VobManager::focusChangeMsgType_);
}

ConsoleHandler* get_console_focus()
{
   return machines().focus;
}

bool console_active()
{
   return machines().consoleActive;
}

void set_console_active(bool active)
{
   machines().consoleActive = active;
}

bool inLobby()
{
   return machines().lobby;
}

void setInLobby(bool lobby)
{
   machines().lobby = lobby;
}

// Clients ----------------------------------------------------------------------------------------

VobClient::~VobClient()
{
   // The sticky list and the view's list both hold plain pointers to this client, so both entries
   // must go before it does. The vobChanged call inside setVob reaches the base version here,
   // since the derived part is already destroyed.
   VobManager::removeStickyClient(this, -1);
   setVob(Zb::Ptr<Vob>());
}

// Leaves the old view's list before joining the new one, and calls vobChanged even when the view
// is the same. A client given the view it already has moves to the end of the list, so the oldest
// of two clients stops being the master client.
void VobClient::setVob(const Zb::Ptr<Vob>& vob)
{
   if (vob_)
      std::erase(vob_->clients_, this);
   vob_ = vob;
   if (vob_)
      vob_->clients_.push_back(this);
   vobChanged();
}

EditPtr VobClient::getEdit() const
{
   return vob_ ? vob_->getEdit() : EditPtr();
}

// The view ---------------------------------------------------------------------------------------

namespace {

// Never destroyed: views held by other statics go after it at exit.
std::vector<Vob*>& registry()
{
   static auto* all = new std::vector<Vob*>;
   return *all;
}

} // namespace

const std::vector<Vob*>& Vob::liveVobs()
{
   return registry();
}

// The counter is raised before use, so the first view is "vob1". Appending keeps the registry
// oldest first.
Vob::Vob(const EditPtr& edit) : edit_(edit), module_(edit)
{
   static std::atomic<unsigned> count{0};
   identifier_ = LightweightString<char>(("vob" + std::to_string(++count)).c_str());
   registry().push_back(this);
}

int Vob::getNumClients(int) const
{
   return int(clients_.size());
}

Vob::~Vob()
{
   std::erase(registry(), this);
}

// Null without a focus and also when the focused handler is not a Vob, because dynamic_cast gives
// null in either case.
Zb::Ptr<Vob> Vob::getPlayMachine()
{
   return Zb::Ptr<Vob>(dynamic_cast<Vob*>(machines().focus));
}

Zb::Ptr<Vob> Vob::getRecordMachine()
{
   return machines().record;
}

Zb::Ptr<Vob> Vob::getSourceMachine()
{
   return machines().source;
}

Zb::Ptr<Vob> Vob::getPreviousSourceMachine()
{
   return machines().previousSource;
}

void Vob::setRecordMachine(const Zb::Ptr<Vob>& vob)
{
   machines().record = vob;
   VobManager::machineNotifier().issueNotification(NotifyMsg(), VobManager::recordChangeMsgType_);
}

// The old source is remembered only on a real change: after setting one view and then a second
// view twice, the previous source is still the first. The notice goes out in every case.
void Vob::setSourceMachine(const Zb::Ptr<Vob>& vob)
{
   Machines& m = machines();
   if (m.source != vob)
      m.previousSource = m.source;
   m.source = vob;
   VobManager::machineNotifier().issueNotification(NotifyMsg(), VobManager::sourceChangeMsgType_);
}

void Vob::releaseMachines()
{
   Machines& m = machines();
   m.focus = nullptr;
   setSourceMachine(Zb::Ptr<Vob>());
   // Has to follow setSourceMachine, which has just moved the old source into previousSource.
   m.previousSource = Zb::Ptr<Vob>();
   setRecordMachine(Zb::Ptr<Vob>());
   // Comes last, when all four places are empty. The source notice went out earlier, while the
   // record machine was still set.
   VobManager::machineNotifier().issueNotification(NotifyMsg(), VobManager::focusChangeMsgType_);
}

// Types other than video and audio give 0, and setMaxNumChans ignores them.
int32_t Vob::getMaxNumChans(int32_t type)
{
   return type == eChanVideo ? machines().maxVideo : type == eChanAudio ? machines().maxAudio : 0;
}

void Vob::setMaxNumChans(int32_t type, int32_t count)
{
   if (type == eChanVideo)
      machines().maxVideo = count;
   else if (type == eChanAudio)
      machines().maxAudio = count;
}

bool Vob::createEditsOnDemand()
{
   return machines().onDemand;
}

void Vob::setCreateEditsOnDemand(bool on)
{
   machines().onDemand = on;
}

void Vob::registerCommands()
{
   Journal::record("Vob::registerCommands");
}

LightweightString<char> Vob::makeUniqueID()
{
   static std::atomic<unsigned> next{0};
   // A view named from a state file bears a name counted in an earlier run, which this run's
   // count reaches too: such a name is passed over.
   for (;;) {
      // The number is spent even when the name is taken: with a live view called "view-1", the
      // first call passes over that name and returns "view-2".
      const LightweightString<char> name(("view-" + std::to_string(++next)).c_str());
      if (std::none_of(liveVobs().begin(), liveVobs().end(), [&](const Vob* view) { return view->getIdentifier() == name; }))
         return name;
   }
}

// A null view, or a transfer to the same view, changes nothing and leaves no journal line. The
// moved clients keep their order and join after those the target already has.
void Vob::transferClients(const Zb::Ptr<Vob>& from, const Zb::Ptr<Vob>& to, int flags)
{
   if (!from || !to || from == to)
      return;
   Journal::record("Vob::transferClients", {from->getCookie().asString().c_str(), to->getCookie().asString().c_str(),
                                            std::to_string(flags)});
   // setVob changes the list being walked.
   const std::vector<VobClient*> clients = from->clients_;
   for (VobClient* client : clients)
      client->setVob(to);
}

void Vob::setEdit(const EditPtr& edit, bool)
{
   // Edit, module and segment selection are all replaced before the clients are told, so
   // editChanged finds the new state throughout.
   edit_ = edit;
   module_ = EditModule(edit);
   selectedSegments_.clear();
   note("setEdit", {getCookie().asString().c_str()});
   // A client may leave this view from inside the call: the list is walked as it was.
   const std::vector<VobClient*> clients = clients_;
   // A client that left during an earlier call, perhaps by being destroyed, is skipped: its
   // pointer is looked up in the present list before it is used.
   for (VobClient* client : clients)
      if (std::find(clients_.begin(), clients_.end(), client) != clients_.end())
         client->editChanged();
}

bool Vob::set_edit_cookie(const Cookie& cookie, bool notify)
{
   // Opening into a local is what leaves edit_ untouched when the open fails.
   EditPtr edit;
   edit.i_open(cookie, eOpenNormal);
   if (!edit)
      return false;
   setEdit(edit, notify);
   return true;
}

// The notice goes out through EditManager and not by walking clients_.
void Vob::addModification(const VobModification& change)
{
   if (!edit_)
      return;
   const Zb::Ptr<iObject> payload(new EditManager::Modification(edit_, EditModifications(), change));
   EditManager::issueNotification(NotifyMsg(LightweightString<char>(), payload), EditManager::editAlteredMsgType_);
}

void Vob::note(const char* call, std::initializer_list<std::string> args) const
{
   std::string name = "Vob::";
   name += call;
   Journal::record(name.c_str(), args);
}

Cookie Vob::getCookie() const
{
   return edit_ ? edit_->getCookie() : Cookie();
}

double Vob::getCurrentTime(int accuracy) const
{
   return module_.getCurrentTime(accuracy);
}

namespace {

// Moves a view's time; what shows the time (a ruler's timecode, a position line) hears of a
// move as a change to draw again.
void moveTime(EditModule& module, Vob& view, double time)
{
   // The module is read before and after the set, and those readings are compared, not the
   // requested time. A request that leaves the time as it was therefore asks for no redraw.
   const double before = module.getCurrentTime();
   module.setCurrentTime(time);
   if (module.getCurrentTime() != before)
      view.addModification(VobModification(VobModification::eRedrawNeeded));
}

} // namespace

void Vob::setCurrentTime(double time)
{
   moveTime(module_, *this, time);
}

void Vob::setCurrentTimeTrim(double time, bool a, bool b)
{
   moveTime(module_, *this, time);
   note("setCurrentTimeTrim", {timeText(time), a ? "true" : "false", b ? "true" : "false"});
}

// The delta is added to the module's present time: at 10, a delta of -2 asks for 8. The two flags
// go only into the journal line, as in setCurrentTimeTrim.
void Vob::setCurrentTimeTrimDelta(double delta, bool a, bool b)
{
   moveTime(module_, *this, module_.getCurrentTime() + delta);
   note("setCurrentTimeTrimDelta", {timeText(delta), a ? "true" : "false", b ? "true" : "false"});
}

void Vob::setTransientTimeChange(bool on)
{
   transient_ = on;
   note("setTransientTimeChange", {on ? "true" : "false"});
}

void Vob::setPreviewing(bool on, bool b)
{
   note("setPreviewing", {on ? "true" : "false", b ? "true" : "false"});
}

std::vector<double> Vob::eventTimes() const
{
   std::vector<double> times;
   if (!edit_)
      return times;
   const EditContent& content = edit_->content();
   // Segments of every channel count, whether or not the channel is selected.
   if (eventMode_ != 4)
      for (int32_t i = 0; i < content.getNumChans(); ++i)
         for (const EditContent::Segment& s : content.getSegments(i)) {
            times.push_back(s.start);
            times.push_back(s.end);
         }
   if (eventMode_ != 1)
      for (int32_t i = 0; i < content.getNumCuePoints(); ++i)
         times.push_back(content.getCuePoint(i).time);
   std::sort(times.begin(), times.end());
   // Segments 0 to 10 and 10 to 25 give 0, 10, 10, 25, and one 10 is dropped. std::unique removes
   // only adjacent equals, so the sort must come first.
   times.erase(std::unique(times.begin(), times.end()), times.end());
   return times;
}

// The margin of 1e-9 keeps the search from finding the event it stands on: with events at 0, 10
// and 25, time 10 gives 25. Without it a tiny rounding difference could hold setTimeToNextEvent in
// place.
std::pair<double, double> Vob::getNextEvent(double time, bool, bool) const
{
   for (double t : eventTimes())
      if (t > time + 1e-9)
         return {t, time};
   return {1e99, 0};
}

// Walks the sorted times backwards, so the first match is the nearest earlier one: with 0, 10 and
// 25, time 25 gives 10.
std::pair<double, double> Vob::getPrevEvent(double time, bool, bool) const
{
   const std::vector<double> times = eventTimes();
   for (auto t = times.rbegin(); t != times.rend(); ++t)
      if (*t < time - 1e-9)
         return {*t, time};
   return {1e99, 0};
}

// With no later event the time stays where it is, but the journal line is written all the same.
void Vob::setTimeToNextEvent()
{
   const double next = getNextEvent(getCurrentTime(), false, false).first;
   if (next != 1e99)
      setCurrentTime(next);
   note("setTimeToNextEvent", {std::to_string(eventMode_)});
}

void Vob::setTimeToPrevEvent()
{
   const double prev = getPrevEvent(getCurrentTime(), false, false).first;
   if (prev != 1e99)
      setCurrentTime(prev);
   note("setTimeToPrevEvent", {std::to_string(eventMode_)});
}

// Goes to the start of the extent, not to the first entry of eventTimes, so the event mode has no
// effect. An unset extent gives 0.
void Vob::setTimeToFirstEvent()
{
   setCurrentTime(getExtent().isSet() ? getExtent().start : 0);
   note("setTimeToFirstEvent");
}

void Vob::setTimeToLastEvent()
{
   setCurrentTime(getExtent().isSet() ? getExtent().end : 0);
   note("setTimeToLastEvent");
}

// An extent set on the view wins over the edit's length. With neither an extent nor an edit the
// unset range is returned, so callers test isSet before using it.
NumRange Vob::getExtent() const
{
   if (extent_.isSet() || !edit_)
      return extent_;
   return {0, edit_->getLength()};
}

NumRange Vob::getViewRegion() const
{
   return viewRegion_.isSet() ? viewRegion_ : getExtent();
}

void Vob::setViewRegion(const NumRange& range, bool)
{
   viewRegion_ = range;
   note("setViewRegion", {timeText(range.start), timeText(range.end)});
}

void Vob::setEditModule(const EditModule& module, bool)
{
   module_ = module;
}

// The channel is not looked at: the answer is for the module as a whole.
bool Vob::isMarkValid(uint32_t) const
{
   return module_.isMarked();
}

bool Vob::marksAligned(bool) const
{
   return marksAligned_;
}

void Vob::exchangeCurrentAndMark(uint32_t channel)
{
   note("exchangeCurrentAndMark", {std::to_string(channel)});
}

// The channel goes only into the journal line, since markAllAt takes none. The same holds for the
// two overloads below.
void Vob::setMarkTime(uint32_t channel, double time, int type)
{
   module_.markAllAt(time, type, advancedMarks_);
   note("setMarkTime", {std::to_string(channel), timeText(time), std::to_string(type)});
}

void Vob::setMarkTime(const IdStamp& channel, double time, int type)
{
   module_.markAllAt(time, type, advancedMarks_);
   note("setMarkTime", {channel.isNull() ? "null" : channel.asString().c_str(), timeText(time), std::to_string(type)});
}

void Vob::setMarkTime(const IdStamp& channel, const NumRange& range)
{
   module_.markAllAt(range, advancedMarks_);
   note("setMarkTime", {channel.isNull() ? "null" : channel.asString().c_str(), timeText(range.start), timeText(range.end)});
}

void Vob::alignMarks(int type)
{
   note("alignMarks", {std::to_string(type)});
}

// "First" follows the order in which getChans lists the channels, not the order in which they were
// selected.
int32_t Vob::firstSelectedChannel(int32_t type, int32_t subType) const
{
   if (!edit_)
      return 0x8000;
   const EditContent& content = edit_->content();
   for (int32_t index : content.getChans(type, subType))
      if (module_.isSelected(content.getId(index)))
         return index;
   return 0x8000;
}

IdStamp Vob::firstSelectedTrack(int32_t type, int32_t subType) const
{
   const int32_t index = firstSelectedChannel(type, subType);
   // Testing for 0x8000 also covers a view without an edit, so edit_ is not used when it is null.
   return index == 0x8000 ? IdStamp() : edit_->content().getId(index);
}

bool Vob::getSelected(int32_t channel) const
{
   return edit_ && module_.isSelected(edit_->content().getId(channel));
}

// Without an edit the call is ignored and not journaled.
void Vob::setSelected(int32_t channel, bool on)
{
   if (!edit_)
      return;
   if (channel == 0xFFFF)
      module_.selectAll(on);
   else
      module_.setSelected(edit_->content().getId(channel), on);
   note("setSelected", {std::to_string(channel), on ? "true" : "false"});
}

std::vector<IdStamp> Vob::getSelectedChans(int32_t type, int32_t subType) const
{
   std::vector<IdStamp> ids;
   if (edit_)
      for (const IdStamp& id : edit_->content().getChanIds(type, subType))
         if (module_.isSelected(id))
            ids.push_back(id);
   return ids;
}

// The selection is one flat list of track and segment pairs, so the segments come back in the
// order selectSegments was given them.
std::vector<IdStamp> Vob::getTrackSelections(const IdStamp& track) const
{
   std::vector<IdStamp> segments;
   for (const auto& [t, s] : selectedSegments_)
      if (t == track)
         segments.push_back(s);
   return segments;
}

// Replaces the whole selection. The ids are not checked against the edit.
void Vob::selectSegments(const std::vector<std::pair<IdStamp, IdStamp>>& trackAndSegment)
{
   selectedSegments_ = trackAndSegment;
   note("selectSegments", {std::to_string(trackAndSegment.size())});
}

bool Vob::anySelectedSegments() const
{
   return !selectedSegments_.empty();
}

void Vob::clearSelectedSegments()
{
   selectedSegments_.clear();
   note("clearSelectedSegments");
}

int32_t Vob::atCue(double time) const
{
   return edit_ ? edit_->content().findCue(time) : -1;
}

void Vob::addCue(double time)
{
   if (edit_) {
      edit_->content().addCue(time);
      // A marker of the edit too (a person's: a user cue, which a repository publishes), its
      // addition told as the edit's change.
      Cue marker(LightweightString<wchar_t>(), Cue::eMarker | Cue::eUserCue);
      marker.setTime(time);
      // The id returned here goes into the notice, so the marker has to be in the edit before its
      // addition is told.
      const IdStamp id = edit_->addCue(marker, false);
      edit_->addModification(
         EditModifications{EditModification(EditModification::eMarkerChange, EditModification::eMarkerAdded, id, time)}, true);
   }
   note("addCue", {timeText(time)});
}

void Vob::deleteCue(double time)
{
   if (!edit_)
      return;
   // The journal line below keeps the time as it was asked for, so a delete at the current time is
   // recorded as "none".
   const double at = time == 1e99 ? getCurrentTime() : time;
   edit_->content().deleteCue(edit_->content().findCue(at));
   note("deleteCue", {timeText(time)});
}

void Vob::undoRequest()
{
   note("undoRequest");
}

void Vob::redoRequest()
{
   note("redoRequest");
}

// Raises the number getBackupCount reports and records the call; no copy of the edit is made here.
void Vob::makeBackup()
{
   ++backups_;
   note("makeBackup");
}

void Vob::consoleUnjoin(int32_t action, double time, const std::vector<IdStamp>& tracks)
{
   note("consoleUnjoin", {std::to_string(action), timeText(time), std::to_string(tracks.size())});
}

void Vob::toggleSelectAll()
{
   note("toggleSelectAll");
}

void Vob::deleteSelectedAudioNodes()
{
   audioNodes_ = false;
   note("deleteSelectedAudioNodes");
}

// The segment selection is cleared whatever deleteThem says. The edit's content is not touched by
// this call.
void Vob::deleteSelectedSegments(bool deleteThem, uint32_t flags)
{
   selectedSegments_.clear();
   note("deleteSelectedSegments", {deleteThem ? "true" : "false", std::to_string(flags)});
}

void Vob::simplify()
{
   note("simplify");
}

void Vob::performEdit(const EditModule& src, const EditModule& dst, int32_t op, uint32_t flags, bool b)
{
   char hex[16];
   // Flags of 26 read "0x1A". A 32-bit value needs at most eleven characters with its prefix and
   // terminator, so the buffer is large enough.
   std::snprintf(hex, sizeof hex, "0x%X", flags);
   note("performEdit", {src.getEdit() ? "edit" : "none", timeText(dst.getMarkTime(1)), timeText(dst.getMarkTime(2)),
                        std::to_string(op), hex, b ? "true" : "false"});
}

// Each new channel is given the edit's length, read again every time round. The values after, a
// and b are only journaled, and a count of 0 or less adds nothing but is still recorded.
void Vob::addChannel(int32_t type, int32_t subType, int32_t after, int32_t count, bool a, bool b)
{
   if (edit_)
      for (int32_t i = 0; i < count; ++i)
         edit_->content().addChan(type, subType, edit_->getLength());
   note("addChannel", {std::to_string(type), std::to_string(subType), std::to_string(after), std::to_string(count),
                       a ? "true" : "false", b ? "true" : "false"});
}

void Vob::setChangeDescription(int32_t modification, int32_t subValue, int32_t vobModification, double time)
{
   note("setChangeDescription",
        {std::to_string(modification), std::to_string(subValue), std::to_string(vobModification), timeText(time)});
}
