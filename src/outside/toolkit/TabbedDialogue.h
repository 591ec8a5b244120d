#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "misc/UIString.h"
#include "outside/toolkit/Glob.h"

#include <vector>

// One tab of a tabbed dialogue: a label; a left click inside an active tab selects its page.
class TOOLKIT_API Tab : public Glob
{
public:
   Tab(const UIString& label, const GlobCreationInfo& info);
   ~Tab() override;

   const UIString& getLabel() const { return label_; }
   void setLabel(const UIString& label) { label_ = label; }

   int handleEvent(Event& event) override;

private:
   UIString label_;
   bool pressed_ = false;
};

// A dialogue of named pages, one shown at a time, with a row of tabs along its top edge.
class TOOLKIT_API TabbedDialogue : public Glob
{
public:
   static constexpr int kTabHeight = 20;
   static constexpr int kTabWidth = 80;

   explicit TabbedDialogue(const GlobCreationInfo& info);
   ~TabbedDialogue() override;

   // Adds a page and its tab, the tab after the others; the first page becomes current.
   Tab* addPage(const LightweightString<wchar_t>& name);
   std::vector<LightweightString<wchar_t>> getPageNames() const;
   // The name of the current page; empty without pages.
   LightweightString<wchar_t> getCurrentTabName() const;
   // Makes the page of that name current (exact match); with `redrawNow` the dialogue is
   // redrawn, with `notify` the change counts as made by the user (selectionCount). A name
   // that no page has changes nothing. Returns whether the page exists.
   bool selectPage(const LightweightString<wchar_t>& name, bool redrawNow, bool notify);
   // How many changes of page were notified.
   unsigned selectionCount() const { return selections_; }

private:
   std::vector<LightweightString<wchar_t>> pages_;
   int current_ = -1;
   unsigned selections_ = 0;
};
