#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OS/XY.h"
#include "Zb/NotifierBase.h"
#include "Zb/NotifyMsg.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/MenuGlob.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/toolkit/iTreeViewAdaptor.h"
#include "outside/utility/JSON.h"

#include <string>
#include <unordered_map>
#include <vector>

class LoggingJSONServer;
class TreeView;

namespace ZbSarn {

// A floating panel showing the server client's request log as a tree: one top-level row per
// kept request or bus message, opening into the JSON kept with it. It follows the log live
// (auto-scroll until the user touches the tree), saves, clears, and switches the bus status
// and reply messages in or out of the log. Closing it sets the log's mask to 0.
//
// User-interface thread only; the log's notices come from the threads that send requests and
// reach the panel through a user-interface-thread callback dropped once the panel has gone.
// The rows are built from a copy of the list taken under the log's lock.
class ServerLogPanel : public StandardPanel, public iTreeViewAdaptor
{
public:
   class InitArgs : public StandardPanel::InitArgs
   {
   public:
      // The saved size ("ServerLogPanel : Size"), else 30 by 30 rows.
      explicit InitArgs(LoggingJSONServer& log);
      LoggingJSONServer* log_;
   };

   explicit ServerLogPanel(const InitArgs& args);
   ~ServerLogPanel() override;

   // At the saved position ("ServerLogPanel : Position"), else centred.
   static ServerLogPanel* create(LoggingJSONServer& log);

   // iTreeViewAdaptor: the empty id gives the top-level rows.
   std::vector<Item> getChildItems(const LightweightString<wchar_t>& id) const override;

   // The tree takes the user area.
   void resized() override;
   // Rebuilds the panel menu (the menu of the settings button) before it shows.
   void reviewMenu(const Event* event);
   // Opens the panel menu; a second call closes it.
   MenuGlob* openMenu();
   MenuGlob* getMenu() const { return menu_.get(); }

   TreeView* getTreeView() const { return tree_; }
   bool isAutoScrolling() const { return autoScroll_; }
   LoggingJSONServer& getLog() const { return log_; }

   int handleTreeViewEvent(const NotifyMsg&);
   int handleLogModification(const NotifyMsg&);
   int toggleScroll(const NotifyMsg&);
   int toggleShowAMQPStatus(const NotifyMsg&);
   int toggleShowAMQPResponses(const NotifyMsg&);
   int saveToFile(const NotifyMsg&);
   int clearLog(const NotifyMsg&);

   // "api/v2/" dropped, the query's parameters after single spaces.
   static LightweightString<wchar_t> makePrintableURI(const LightweightString<wchar_t>& uri);
   // The text of the index-th child of an element (its member name, or an array entry's label).
   static LightweightString<wchar_t> getChildName(const Zb::Ptr<JSON::Element>& element, int index);
   // Where saveToFile writes: "SarnServerLog.txt" in the Documents folder, or the first
   // "SarnServerLog <n>.txt" that does not exist.
   static LightweightString<wchar_t> makeSavePath(int attempt);

private:
   static void addSimpleItem(const LightweightString<wchar_t>& name, const LightweightString<wchar_t>& value,
                             std::vector<Item>& rows);
   int openMenuFromButton(const NotifyMsg&);
   int reviewMenuMsg(const NotifyMsg&);

   LoggingJSONServer& log_;
   std::vector<Zb::Ptr<Zb::Guard>> guards_;
   TreeView* tree_ = nullptr;
   bool autoScroll_ = true;
   // The JSON behind every openable row built so far; hashed, since the top level alone enters
   // one per logged item on every change of the log.
   // Top-level rows by their id stamp's number, the rows below by their path.
   mutable std::unordered_map<uint64_t, Zb::Ptr<JSON::Element>> topElements_;
   mutable std::unordered_map<std::wstring, Zb::Ptr<JSON::Element>> elements_;
   // What the top-level rows need of each log item, copied under the log's lock; kept between
   // calls with their room, as the log is read again on every change. Texts are ranges of
   // rowTexts_: the item's key and its id stamp's decimal text.
   struct RowSource
   {
      uint32_t type = 0;
      int32_t status = 0;
      double duration = 0;
      size_t keyAt = 0, keyLength = 0, stampAt = 0, stampLength = 0;
      bool openable = false;
   };
   mutable std::vector<RowSource> rowSources_;
   mutable std::wstring rowTexts_;
   GlobHandle<MenuGlob> menu_;
};

} // namespace ZbSarn
