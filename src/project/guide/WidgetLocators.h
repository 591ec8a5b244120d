#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "misc/Identified.h"
#include "misc/UIString.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/Checkbox.h"
#include "outside/toolkit/Glob.h"
#include "outside/toolkit/HintWindow.h"
#include "outside/toolkit/TabbedDialogue.h"
#include "outside/toolkit/TextBox.h"
#include "outside/toolkit/TrackButton.h"
#include "outside/toolkit/WidgetLocator.h"


// The locators of hints and tours beside the toolkit's own (WidgetLocator by name,
// WidgetRegionLocator for a named part): a child of a named widget, and a control found by its
// label under a named widget. They walk the live widget tree: user-interface thread only.

// The child `childName` of the first widget named `parentName`: the first descendant of that
// name in subtree order, then the oldest of its siblings bearing the name.
class PROJECT_API ChildWidgetLocator : public WidgetLocator
{
public:
   ChildWidgetLocator(const LightweightString<char>& parentName, const LightweightString<char>& childName)
      : WidgetLocator(parentName), childName_(childName)
   {
   }
   ~ChildWidgetLocator() override;

   LogicalWidget locate() const override;
   static LogicalWidget locate(const LightweightString<char>& parentName, const LightweightString<char>& childName);

private:
   LightweightString<char> childName_;
};

// The label a search by text compares, per kind of control.
inline const LightweightString<wchar_t>& labelOf(const Tab& tab)
{
   return tab.getLabel().getString();
}
inline LightweightString<wchar_t> labelOf(const TextBox& box)
{
   return box.getString();
}
inline const LightweightString<wchar_t>& labelOf(const Button& button)
{
   return button.getLabel().getString();
}
inline const LightweightString<wchar_t>& labelOf(const Checkbox& box)
{
   return box.getLabel().getString();
}

// A T under a widget named `parentName` whose label reads `text` (letter case ignored): every
// widget of that name is searched in turn, in the order of walk_all_globs, each in subtree
// order. T is Tab (its title), TextBox (its current text), TrackButton, Button or Checkbox
// (their labels).
template <class T>
class UIStringLocator : public iWidgetLocator
{
public:
   UIStringLocator(const LightweightString<char>& parentName, const UIString& text) : parentName_(parentName), text_(text)
   {
   }

   LogicalWidget locate() const override { return locate(parentName_, text_); }
   static LogicalWidget locate(const LightweightString<char>& parentName, const UIString& text)
   {
      LogicalWidget found;
      Glob::visitAll([&](const Glob* glob) {
         if (glob->idstring() != parentName)
            return false;
         found = locate(glob, text);
         return found.glob != nullptr;
      });
      return found;
   }
   // The search under one widget alone.
   static LogicalWidget locate(const Glob* parent, const UIString& text)
   {
      LogicalWidget found;
      if (!parent)
         return found;
      const LightweightString<wchar_t>& wanted = text.getString();
      found.glob = parent->visitSubtree([&](const Glob* glob) {
         const T* typed = dynamic_cast<const T*>(glob);
         return typed && LightweightString<wchar_t>::icompare(labelOf(*typed).c_str(), wanted.c_str()) == 0;
      });
      return found;
   }

private:
   LightweightString<char> parentName_;
   UIString text_;
};

// One stage of a guided tour: how to find its widget, what to say about it, and on which side
// of the widget its panel goes. Copies share the locator.
class PROJECT_API TourStage : public Identified
{
public:
   TourStage(const Zb::Ptr<iWidgetLocator>& locator, const UIString& text, eWidgetRelativity relativity)
      : locator_(locator), text_(text), relativity_(relativity)
   {
   }

   const Zb::Ptr<iWidgetLocator>& getLocator() const { return locator_; }
   const UIString& getText() const { return text_; }
   eWidgetRelativity getRelativity() const { return relativity_; }

private:
   Zb::Ptr<iWidgetLocator> locator_;
   UIString text_;
   eWidgetRelativity relativity_;
};
