#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "misc/UIString.h"
#include "outside/toolkit/WidgetCallback.h"

#include <vector>

// One entry of a menu: its text, the narrow identifier that names it to code, and whether
// it can be chosen.
class TOOLKIT_API MenuItem
{
public:
   MenuItem() = default;
   MenuItem(const UIString& text, const LightweightString<char>& id = LightweightString<char>(), bool enabled = true)
      : text_(text), id_(id), enabled_(enabled)
   {
   }

   // An item whose choice runs callback (with the callback's message name).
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
};

// The entries of a menu, in order. Indices are 16-bit; 0xFFFF answers "none".
class TOOLKIT_API MenuData
{
public:
   static constexpr unsigned short kNoItem = 0xFFFF;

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
