#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "OS/iObject.h"
#include "OS/Ptr.h"
#include "Zb/Callback.h"
#include "Zb/NotifyMsg.h"
#include "misc/UIString.h"
#include "outside/toolkit/DragDrop.h"
#include "outside/toolkit/Glob.h"
#include "outside/toolkit/StandardPanel.h"

#include <vector>

// The payload of a message event that carries a plain value.
template <class T>
class EventMsgData : public iObject
{
public:
   explicit EventMsgData(const T& data) : data_(data) {}
   T data_;
};

// One tab of a tabbed dialogue: a label; a left click inside an active tab selects its page.
// With a drag callback (TabbedDialogue::setDragDropCallback) an active tab is a drag
// destination: the callback hears an item under the pointer as a notice whose payload is an
// iDragDropDestination::AcceptanceCheck and answers non-zero when the tab accepts it; an item
// the tab accepts while it hovers selects the tab's page, as a click would. Nothing is dropped
// on a tab.
class TOOLKIT_API Tab : public Glob, public DragDropDestination
{
public:
   Tab(const UIString& label, const GlobCreationInfo& info);
   ~Tab() override;

   const UIString& getLabel() const { return label_; }
   void setLabel(const UIString& label)
   {
      label_ = label;
      redraw();
   }

   int handleEvent(Event& event) override;
   // The label on the tab's face: raised and marked when it is the current tab.
   void draw() override;
   bool isCurrent() const;

   void setDragDropCallback(const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback) { dragCallback_ = callback; }
   bool canAccept(DragDropItemType type, eDropReason reason) const override;
   bool canAccept(DragDropItem* item, eDropReason reason) const override;
   void indicateAcceptability(DragDropItem* item, eAcceptance acceptance) override;

private:
   UIString label_;
   bool pressed_ = false;
   Zb::Ptr<iCallbackBase<int, NotifyMsg>> dragCallback_;
};

// A dialogue of named pages, one shown at a time, with a row of tabs along its top edge.
class TOOLKIT_API TabbedDialogue : public Glob
{
public:
   static constexpr int kTabHeight = 20;
   static constexpr int kTabWidth = 80;
   static constexpr int kJumboTabWidth = 160;

   // The message a dialogue sends its parent when the user chose a tab: its payload is an
   // EventMsgData<TabDetails> (sendMessageWithData).
   static const char* const changePageMsg; // "TabbedDialogue::changePage"
   struct TabDetails
   {
      unsigned short index_ = 0;
      LightweightString<wchar_t> name_;
   };

   // A strip of large tabs only, `width` wide and height() high.
   class TOOLKIT_API JumboInitArgs : public GlobCreationInfo
   {
   public:
      explicit JumboInitArgs(int width);
      static int height();
   };

   // A tab per title along the top. With the flag kFullTabSet, a full tab set: below the
   // tabs a page panel per tab (getPage), only the current page shown; named messages that
   // its pages hear go on to the dialogue's parent with their sender. Other flags are kept
   // for the toolkit.
   static constexpr int kFullTabSet = 128;
   class TOOLKIT_API InitArgs : public GlobCreationInfo
   {
   public:
      InitArgs(const std::vector<UIString>& titles, int width, int height, int flags);
      std::vector<UIString> titles;
      int flags = 0;
   };
   // The height of the row of tabs, and the width that shows every one of the titles.
   static int minHeight();
   static int calcMinimumWidth(const std::vector<UIString>& titles);
   // The height of a dialogue whose pages are `contentsHeight` high: the contents under the
   // row of tabs (the flags, those of InitArgs, do not change it).
   static int calcHeightForContents(int contentsHeight, int flags);

   explicit TabbedDialogue(const GlobCreationInfo& info);
   explicit TabbedDialogue(const InitArgs& args);
   ~TabbedDialogue() override;

   // Adds a page and its tab, the tab after the others; the first page becomes current.
   Tab* addPage(const LightweightString<wchar_t>& name);
   // Adds a page with its page panel (the dialogue becomes a full tab set) and returns the
   // panel.
   StandardPanel* createStandardPage(const UIString& title);
   std::vector<LightweightString<wchar_t>> getPageNames() const;
   // The name of the current page; empty without pages.
   LightweightString<wchar_t> getCurrentTabName() const;
   // Makes the first page of that name current (exact match), as selectPage of its index
   // does. A name that no page has changes nothing. Returns whether the page exists.
   bool selectPage(const LightweightString<wchar_t>& name, bool redrawNow, bool notify);
   // How many changes of page were notified.
   unsigned selectionCount() const { return selections_; }

   // Replaces every page by one page per name, the first current. The tab widget kind and
   // the flag are kept for the toolkit.
   void setPages(const std::vector<LightweightString<wchar_t>>& names, int tabWidget, bool flag);
   // Makes the page at index current; with `redrawNow` the dialogue is redrawn, with
   // `notify` the change counts as made by the user (selectionCount) and the parent hears
   // changePageMsg. An index without page changes nothing. Returns whether the page exists.
   bool selectPage(unsigned short index, bool redrawNow, bool notify);
   // The current page's index; -1 without pages.
   int getCurrentTabIndex() const { return current_; }
   std::vector<Tab*> getTabs() const;
   // The page panel of a tab of a full tab set; null otherwise or past the end.
   StandardPanel* getPage(unsigned short index) const;
   int handleEvent(Event& event) override;
   // The tool-tip of one tab; the 8-bit text is kept for the toolkit.
   void setTabContextString(unsigned short index, const LightweightString<wchar_t>& text, const LightweightString<char>& extra);
   // The callback asked about items dragged over one tab (see Tab); an index without tab is
   // ignored. setPages drops every callback with the tabs.
   void setDragDropCallback(unsigned short index, const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback);
   // (De)activates one tab: an inactive tab takes no clicks.
   void setActive(unsigned short index, bool active, int redraw);
   using Glob::setActive;
   void draw() override;
   const NormalisedRGB& getBackgroundColour() const { return background_; }
   void setBackgroundColour(const NormalisedRGB& colour) { background_ = colour; }

protected:
   // The tabs stand along the top, as tall as a tab or the dialogue if it is shorter.
   void resized() override;
   // Called when a page became current (the first page as it is added).
   virtual void pageShown(unsigned short index);
   // Called when setPages removed every page.
   virtual void pagesRemoved();

private:
   friend class Tab;
   // A click of the user on a tab.
   void chooseTab(const Tab* tab);
   // Tabs that do not fit side by side at their standard width share the dialogue's width.
   void layTabs();
   int tabHeight() const;

   std::vector<LightweightString<wchar_t>> pages_;
   std::vector<Tab*> tabs_;
   // Full tab sets only: one panel per tab.
   std::vector<StandardPanel*> panels_;
   bool full_ = false;
   int tabWidth_ = kTabWidth;
   NormalisedRGB background_;
   int current_ = -1;
   unsigned selections_ = 0;
};

// A full tab set whose pages are filled when first shown: the first page as it is added,
// any other when it is first chosen. A derived dialogue fills a page in buildPage.
class TOOLKIT_API LazyTabbedDialogue : public TabbedDialogue
{
public:
   explicit LazyTabbedDialogue(const GlobCreationInfo& info);
   ~LazyTabbedDialogue() override;

   // Fills the page of that name (its panel is getPage of its index); true when done.
   virtual bool buildPage(const LightweightString<wchar_t>& name) = 0;
   bool isPageBuilt(unsigned short index) const { return index < built_.size() && built_[index]; }

protected:
   void pageShown(unsigned short index) override;
   void pagesRemoved() override;

private:
   std::vector<bool> built_;
};
