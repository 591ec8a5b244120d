#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OS/Rectangle.h"
#include "OS/ZbExport.h"
#include "OS/iObject.h"

#include <cstdint>

class Glob;

// A way to find a widget that others create and destroy at will: hints and tours keep a
// locator, never the widget. A locator runs each time its answer is needed; nothing is cached.
// User-interface thread only (locators walk the live widget tree).
class TOOLKIT_API iWidgetLocator : public iObject
{
public:
   // What a locator found: the widget (null for none) and a part of it, in the widget's own
   // coordinates (x0, y0, x1, y1, y up); all zero mean the whole widget.
   struct LogicalWidget
   {
      Glob* glob = nullptr;
      int32_t region[4] = {0, 0, 0, 0};

      bool hasRegion() const { return region[0] || region[1] || region[2] || region[3]; }
   };

   ~iWidgetLocator() override = default;
   virtual LogicalWidget locate() const = 0;
};

// A widget that names parts of itself (a scroll bar's thumb, a navigator's entries), so that a
// hint can point at one part.
class TOOLKIT_API iNamedRegions
{
public:
   virtual ~iNamedRegions() = default;
   // The named part in the widget's own coordinates; false when the widget has no such part.
   virtual bool getNamedRegion(const LightweightString<wchar_t>& name, Zb::Rectangle<int>& area) const = 0;
};

// Finds the first widget, in the order of walk_all_globs, whose idstring is the name.
class TOOLKIT_API WidgetLocator : public iWidgetLocator
{
public:
   explicit WidgetLocator(const LightweightString<char>& name) : name_(name) {}
   ~WidgetLocator() override;

   LogicalWidget locate() const override;
   static LogicalWidget locate(const LightweightString<char>& name);

   const LightweightString<char>& getName() const { return name_; }

private:
   LightweightString<char> name_;
};

// Finds a widget by name and the named region inside it: no widget when the widget is
// missing or does not publish that region (iNamedRegions).
class TOOLKIT_API WidgetRegionLocator : public iWidgetLocator
{
public:
   WidgetRegionLocator(const LightweightString<char>& name, const LightweightString<wchar_t>& region)
      : name_(name), region_(region)
   {
   }
   ~WidgetRegionLocator() override;

   LogicalWidget locate() const override;
   static LogicalWidget locate(const LightweightString<char>& name, const LightweightString<wchar_t>& region);

private:
   LightweightString<char> name_;
   LightweightString<wchar_t> region_;
};
