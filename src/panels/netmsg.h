#pragma once

#include "OS/LightweightString.h"
#include "outside/editorpanels/FileMessage.h"
#include "misc/UIString.h"
#include "outside/toolkit/StandardPanel.h"

#include <vector>

class TilesView;
class VerticalScrollingBase;

// One entry of the message window: the message's text and a button ("gall", an icon at the
// top right) that reveals the items it names in a bin view.
class MessageUIBase : public StandardPanel
{
public:
   class InitArgs : public StandardPanel::InitArgs
   {
   public:
      InitArgs(const LightweightString<wchar_t>& text, const Cookie& item, int width);
      InitArgs(const LightweightString<wchar_t>& text, const CookieVec& items, int width);
      std::vector<LightweightString<wchar_t>> lines;
      CookieVec items;
   };

   MessageUIBase(const InitArgs& args, const UIString& heading);
   ~MessageUIBase() override;

   virtual void reveal() = 0;
   int handleMessageEvent(const LightweightString<char>& message, Glob* sender);
   int handleEvent(Event& event) override;
   const CookieVec& getItems() const { return items_; }
   const std::vector<LightweightString<wchar_t>>& getLines() const { return lines_; }

   // The entry's height for text lines at a width.
   static int calcHeight(const std::vector<LightweightString<wchar_t>>& lines, int width);
   // Opens a bin view that lists the items, in the middle of the screen.
   static TilesView* showInBinView(const CookieVec& items);

protected:
   CookieVec items_;
   std::vector<LightweightString<wchar_t>> lines_;
};

// An entry about one bin-like item ('B', 'G', 'M'): reveals a bin or sync group of the
// project in a bin view that lists its items.
class GroupMessageUI : public MessageUIBase
{
public:
   explicit GroupMessageUI(const InitArgs& args);
   void reveal() override;
};

// An entry about edits and other assets: with an edit among them, a bin view lists the items;
// else image documents ('A') or documents ('D') open the bin of their named filter.
class AssetsMessageUI : public MessageUIBase
{
public:
   explicit AssetsMessageUI(const InitArgs& args);
   void reveal() override;
};

// The message window: a scrolling list of message entries; at most one exists.
class FileMessageDisplayer : public StandardPanel
{
public:
   static FileMessageDisplayer* theDisplayer_;

   static void create();
   static void display();
   static void addMessages(const std::vector<FileMessage>& messages);

   explicit FileMessageDisplayer(const InitArgs& args);
   ~FileMessageDisplayer() override;

   VerticalScrollingBase* getList() const { return list_; }
   std::vector<MessageUIBase*> getEntries() const;

private:
   void add(const std::vector<FileMessage>& messages);

   VerticalScrollingBase* list_ = nullptr;
};
