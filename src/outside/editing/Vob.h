#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "OS/iObject.h"
#include "misc/IdStamp.h"
#include "outside/editing/Edit.h"
#include "outside/editing/EditModification.h"
#include "outside/editing/EditModule.h"

#include <cstdint>
#include <utility>
#include <vector>

class Vob;

// What the editing console sends its keys to; a view is one.
class EDITING_API ConsoleHandler
{
public:
   virtual ~ConsoleHandler();
};

// The console focus: the handler the transport and console keys drive (null for none).
EDITING_API void set_console_focus(ConsoleHandler* handler);
EDITING_API ConsoleHandler* get_console_focus();
// Whether the editing console (the control surface) is in use; false until set.
EDITING_API bool console_active();
EDITING_API void set_console_active(bool active);
// Whether the user is in the lobby (no project open); false until set.
EDITING_API bool inLobby();
EDITING_API void setInLobby(bool lobby);

// Something that shows a view (a viewer or timeline widget). A client joins its view's list
// of clients when given one and leaves it when destroyed. A view tells its clients on the
// user-interface thread, after the change; a client may change its view from inside the call.
class EDITING_API VobClient
{
public:
   VobClient() = default;
   virtual ~VobClient();
   VobClient(const VobClient&) = delete;
   VobClient& operator=(const VobClient&) = delete;

   Vob* getVob() const { return vob_.get(); }
   void setVob(const Zb::Ptr<Vob>& vob);
   // The edit of the view; empty without one.
   EditPtr getEdit() const;

protected:
   // After setVob gave the client another view (sticky clients follow the play machine).
   virtual void vobChanged() {}
   // After its view was given another edit (Vob::setEdit, whatever its notify flag).
   virtual void editChanged() {}

private:
   friend class Vob;
   Zb::Ptr<Vob> vob_;
};

// A view of the editing engine: an open edit with its current time, marks, selection,
// cues and clients. The engine names three machines among the views: the play machine (the
// one with the console focus), the record machine and the source machine. Engine
// operations that only need to be made are recorded in the journal ("Vob::consoleUnjoin"
// with its arguments); the rest is kept here. User-interface thread only.
class EDITING_API Vob : public iObject, public ConsoleHandler
{
public:
   explicit Vob(const EditPtr& edit);
   ~Vob() override;

   // Machines ------------------------------------------------------------------------------------
   static Zb::Ptr<Vob> getPlayMachine();
   static Zb::Ptr<Vob> getRecordMachine();
   static Zb::Ptr<Vob> getSourceMachine();
   static Zb::Ptr<Vob> getPreviousSourceMachine();
   static void setRecordMachine(const Zb::Ptr<Vob>& vob);
   // The source before becomes the previous source machine.
   static void setSourceMachine(const Zb::Ptr<Vob>& vob);
   // No record, source, previous source or play machine any more (a project left).
   static void releaseMachines();
   // The largest number of channels of a type an edit may have (1 video, 2 audio); the
   // engine's edit type decides it (8 video and 16 audio until set).
   static int32_t getMaxNumChans(int32_t type);
   static void setMaxNumChans(int32_t type, int32_t count);
   // Whether an insert or replace of a source with no record makes the record (false
   // until set).
   static bool createEditsOnDemand();
   static void setCreateEditsOnDemand(bool on);
   static void registerCommands();
   // A text no other view of the process has had and no live view bears (one named from an
   // earlier run's state may), for a view's identifier.
   static LightweightString<char> makeUniqueID();
   // Moves every client of `from` to `to` (flags kept for the engine).
   static void transferClients(const Zb::Ptr<Vob>& from, const Zb::Ptr<Vob>& to, int flags);


   // The view's identifier, kept in rooms; a new view's is unique in the process ("vob" and
   // a number) until set.
   const LightweightString<char>& getIdentifier() const { return identifier_; }
   // Every view that exists now, oldest first.
   static const std::vector<Vob*>& liveVobs();
   void setIdentifier(const LightweightString<char>& identifier) { identifier_ = identifier; }
   // The number of clients showing the view (the type is kept for the engine: 0 all).
   int getNumClients(int type) const;

   // The edit ----------------------------------------------------------------------------------
   EditPtr getEdit() const { return edit_; }
   // Shows another edit from its start, marks and selection cleared (recorded with its cookie).
   void setEdit(const EditPtr& edit, bool notify);
   Cookie getCookie() const;
   bool isReadOnly() const { return readOnly_; }
   void setReadOnly(bool readOnly) { readOnly_ = readOnly; }

   // Time ----------------------------------------------------------------------------------------
   double getCurrentTime(int accuracy = 1) const;
   void setCurrentTime(double time);
   void setCurrentTimeTrim(double time, bool a, bool b);
   void setCurrentTimeTrimDelta(double delta, bool a, bool b);
   bool isPlaying() const { return playing_; }
   void setPlaying(bool playing) { playing_ = playing; }
   bool getTransientTimeChange() const { return transient_; }
   void setTransientTimeChange(bool on);
   // How trims show in the viewers of this viewable (kept for them; 0 at first).
   int32_t getTrimViewType() const { return trimViewType_; }
   void setTrimViewType(int32_t type) { trimViewType_ = type; }
   bool getMulticamSlip() const { return multicamSlip_; }
   void setMulticamSlip(bool on) { multicamSlip_ = on; }
   void setPreviewing(bool on, bool b);

   // Events: mode 1 cuts, 4 cue markers, any other both.
   int32_t getEventSearchMode() const { return eventMode_; }
   void setEventSearchMode(int32_t mode) { eventMode_ = mode; }
   // (event time, time); (1e99, 0) when there is no event after (before) time.
   std::pair<double, double> getNextEvent(double time, bool a, bool b) const;
   std::pair<double, double> getPrevEvent(double time, bool a, bool b) const;
   void setTimeToNextEvent();
   void setTimeToPrevEvent();
   void setTimeToFirstEvent();
   void setTimeToLastEvent();

   // Extent and visible region (start, end); both the edit's length until set.
   NumRange getExtent() const;
   void setExtent(const NumRange& range) { extent_ = range; }
   NumRange getViewRegion() const;
   void setViewRegion(const NumRange& range, bool redraw);

   // Marks and selection -------------------------------------------------------------------------
   EditModule getEditModule() const { return module_; }
   void setEditModule(const EditModule& module, bool notify);
   bool allowAdvancedMarks() const { return advancedMarks_; }
   void setAllowAdvancedMarks(bool on) { advancedMarks_ = on; }
   bool isMarkValid(uint32_t channel) const;
   bool marksAligned(bool b) const;
   void setMarksAligned(bool aligned) { marksAligned_ = aligned; }
   void exchangeCurrentAndMark(uint32_t channel);
   void setMarkTime(uint32_t channel, double time, int type);
   void setMarkTime(const IdStamp& channel, double time, int type);
   void setMarkTime(const IdStamp& channel, const NumRange& range);
   void alignMarks(int type);
   // The first selected track of a type; 0x8000 (channel) or the null stamp (track) for none.
   int32_t firstSelectedChannel(int32_t type, int32_t subType) const;
   IdStamp firstSelectedTrack(int32_t type, int32_t subType) const;
   bool getSelected(int32_t channel) const;
   // channel 0xFFFF: every track.
   void setSelected(int32_t channel, bool on);
   std::vector<IdStamp> getSelectedChans(int32_t type, int32_t subType) const;

   // Segments ------------------------------------------------------------------------------------
   std::vector<IdStamp> getTrackSelections(const IdStamp& track) const;
   void selectSegments(const std::vector<std::pair<IdStamp, IdStamp>>& trackAndSegment);
   bool anySelectedSegments() const;
   void clearSelectedSegments();
   bool audioNodesSelected() const { return audioNodes_; }
   void setAudioNodesSelected(bool on) { audioNodes_ = on; }
   bool anyUnjoinedCuts() const { return unjoined_; }
   void setAnyUnjoinedCuts(bool on) { unjoined_ = on; }
   // The engine's status bits of the view (1: it is held for playing out); 0 until set.
   bool hasStatus(int32_t status) const { return (status_ & status) != 0; }
   void setStatus(int32_t status) { status_ = status; }
   // Opens the edit of the cookie and shows it (setEdit); false, showing what it showed,
   // when it cannot be opened.
   bool set_edit_cookie(const Cookie& cookie, bool notify);
   // Tells the view's clients how the way it shows its edit changed: an edit-altered notice
   // of its edit with no edit changes and that view change. Nothing without an edit.
   void addModification(const VobModification& change);

   // Cues ----------------------------------------------------------------------------------------
   // The index of the cue at time; -1 for none.
   int32_t atCue(double time) const;
   void addCue(double time);
   // time 1e99: the cue at the current time.
   void deleteCue(double time);

   // Engine operations (journal) -----------------------------------------------------------------
   void undoRequest();
   void redoRequest();
   void makeBackup();
   int32_t getBackupCount() const { return backups_; }
   void consoleUnjoin(int32_t action, double time, const std::vector<IdStamp>& tracks);
   void toggleSelectAll();
   void deleteSelectedAudioNodes();
   void deleteSelectedSegments(bool deleteThem, uint32_t flags);
   void simplify();
   void performEdit(const EditModule& src, const EditModule& dst, int32_t op, uint32_t flags, bool b);
   void addChannel(int32_t type, int32_t subType, int32_t after, int32_t count, bool a, bool b);
   void setChangeDescription(int32_t modification, int32_t subValue, int32_t vobModification, double time = 0);

   // Clients -------------------------------------------------------------------------------------
   const std::vector<VobClient*>& getClients() const { return clients_; }
   // The view's master client: the oldest client still showing it; null for none.
   VobClient* findMasterClient() const { return clients_.empty() ? nullptr : clients_.front(); }
   template <class T>
   std::vector<T*> findClients() const
   {
      std::vector<T*> found;
      for (VobClient* client : clients_)
         if (T* t = dynamic_cast<T*>(client))
            found.push_back(t);
      return found;
   }
   template <class T>
   T* findClientTyped() const
   {
      for (VobClient* client : clients_)
         if (T* t = dynamic_cast<T*>(client))
            return t;
      return nullptr;
   }

private:
   friend class VobClient;
   std::vector<double> eventTimes() const;
   void note(const char* call, std::initializer_list<std::string> args = {}) const;

   EditPtr edit_;
   LightweightString<char> identifier_;
   EditModule module_;
   bool readOnly_ = false;
   bool playing_ = false;
   bool transient_ = false;
   bool multicamSlip_ = false;
   int32_t trimViewType_ = 0;
   bool advancedMarks_ = false;
   bool marksAligned_ = true;
   bool audioNodes_ = false;
   bool unjoined_ = false;
   int32_t eventMode_ = 0;
   int32_t backups_ = 0;
   int32_t status_ = 0;
   NumRange extent_;
   NumRange viewRegion_;
   std::vector<std::pair<IdStamp, IdStamp>> selectedSegments_;
   std::vector<VobClient*> clients_;
};

// Text of a time for journal lines: "%g", "none" for 1e99.
EDITING_API std::string timeText(double time);
