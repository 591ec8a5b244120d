#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "misc/UIString.h"
#include "outside/toolkit/WidgetCallback.h"

#include <vector>

// The option of a menu entry shown as chosen.
struct MenuItemIndex
{
   MenuItemIndex(int i = 0) : index(i) {}
   int index;
};

// One entry of a menu: its text, the narrow identifier that names it to code, and whether
// it can be chosen. An entry of a MenuGlob may also carry the callback it runs, a payload
// handed on when it is chosen, and either a list of options (one shown as chosen) or a list
// of sub-entries.
class TOOLKIT_API MenuItem
{
public:
   MenuItem() = default;
   MenuItem(const UIString& text, const LightweightString<char>& id = LightweightString<char>(), bool enabled = true)
      : text_(text), id_(id), enabled_(enabled)
   {
   }
   // A list of options, the chosen one shown as such.
   MenuItem(const UIString& text, const WidgetCallback& callback, const std::vector<UIString>& options, MenuItemIndex chosen)
      : text_(text), callback_(callback), options_(options), chosen_(chosen)
   {
   }
   // Sub-entries, each with its own callback.
   MenuItem(const UIString& text, const std::vector<MenuItem>& subItems, MenuItemIndex chosen)
      : text_(text), subItems_(subItems), chosen_(chosen)
   {
   }

   const std::vector<UIString>& getOptions() const { return options_; }
   const std::vector<MenuItem>& getSubItems() const { return subItems_; }
   std::vector<MenuItem>& getSubItems() { return subItems_; }
   int getChosenIndex() const { return chosen_.index; }
   const Zb::Ptr<iObject>& getPayload() const { return payload_; }
   void setPayload(const Zb::Ptr<iObject>& payload) { payload_ = payload; }
   // Presentation kept for the toolkit's drawing.
   int getTextFormat() const { return textFormat_; }
   void setTextFormat(int format) { textFormat_ = format; }
   int getFlags() const { return flags_; }
   void setFlags(int flags) { flags_ = flags; }
   void setSurround(int style, double value)
   {
      surroundStyle_ = style;
      surroundValue_ = value;
   }
   int getSurroundStyle() const { return surroundStyle_; }
   double getSurroundValue() const { return surroundValue_; }
   // A group header starts a group of entries; it is never chosen.
   bool isGroupHeader() const { return groupState_ != 0; }
   int getGroupState() const { return groupState_; }
   void setGroupState(int state) { groupState_ = state; }

   // A command: an item whose choice runs callback (with the callback's message name).
   MenuItem(const UIString& text, const WidgetCallback& callback) : text_(text), id_(callback.getMessageName()), callback_(callback) {}

   const UIString& getText() const { return text_; }
   const WidgetCallback& getCallback() const { return callback_; }
   void setCallback(const WidgetCallback& callback) { callback_ = callback; }
   void setText(const UIString& text) { text_ = text; }
   const LightweightString<char>& getId() const { return id_; }
   bool isEnabled() const { return enabled_; }
   void setEnabled(bool enabled) { enabled_ = enabled; }

private:
   UIString text_;
   LightweightString<char> id_;
   bool enabled_ = true;
   WidgetCallback callback_;
   std::vector<UIString> options_;
   std::vector<MenuItem> subItems_;
   MenuItemIndex chosen_;
   Zb::Ptr<iObject> payload_;
   int textFormat_ = 0;
   int flags_ = 0;
   int surroundStyle_ = 0;
   double surroundValue_ = 0;
   int groupState_ = 0;
};

// The entries of a menu, in order. Indices are 16-bit; 0xFFFF answers "none".
class TOOLKIT_API MenuData
{
public:
   static constexpr unsigned short kNoItem = 0xFFFF;

   // What a menu entry's callback is given when the user picks it: the chosen option's (or
   // sub-entry's, or entry's) text, its index, and the chosen sub-entry's payload.
   class TOOLKIT_API Change : public iObject
   {
   public:
      Change(const LightweightString<wchar_t>& text, int index, const Zb::Ptr<iObject>& payload)
         : text_(text), index_(index), payload_(payload)
      {
      }
      ~Change() override;

      LightweightString<wchar_t> text_;
      int index_;
      Zb::Ptr<iObject> payload_;
   };

   MenuData() = default;
   virtual ~MenuData() = default;

   unsigned short size() const { return static_cast<unsigned short>(items_.size()); }
   // The entry at an index; an empty entry for an index past the end.
   MenuItem getItem(unsigned short index) const;
   void add(const MenuItem& item);
   // Removes the entry at an index; nothing for an index past the end.
   void remove(unsigned short index);
   void clear() { items_.clear(); }
   // The index of the first entry whose text equals `name` (case counts), else kNoItem.
   unsigned short findItem(const LightweightString<wchar_t>& name) const;
   // The index of the first entry with that identifier, else kNoItem.
   unsigned short findItemById(const LightweightString<char>& id) const;

private:
   std::vector<MenuItem> items_;
};
