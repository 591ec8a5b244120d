#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "OS/iObject.h"
#include "outside/toolkit/SpaceDivider.h"
#include "outside/utility/JSON.h"

class Glob;

// Builds a tree of split panes inside a widget from a layout description, a JSON document:
//
//    {"name": "Edit",
//     "layout": {"type": "SpaceDivider", "orientation": "vertical", "value": 0.3,
//                "widgets": [{"type": "Bin"}, {"type": "SpaceDivider", "widgets": [...]}]}}
//
// The root's "name" titles the window showing the layout; its first member that is an object
// is the top widget, which must be a divider. A divider's "orientation" "vertical" puts its
// panes side by side (anything else stacks them), "value" is its split value (-1: none) and
// "widgets" holds exactly two widget elements, the first pane's and the second's. Each
// widget's "type" picks its maker from a process-wide registry; an unregistered type gets
// a placeholder showing the type's name. Descriptions are outside input: anything malformed
// builds nothing where it stands, with a log line, and nesting stops at kMaxDepth levels.
// Main thread.
class PROJECT_API FixedLayoutBuilder
{
public:
   // The deepest nesting of widget elements built; deeper elements are left out.
   static constexpr int kMaxDepth = 32;

   // Makes the widget of a description element in a pane of a divider.
   class PROJECT_API iWidgetCreator : public virtual iObject
   {
   public:
      ~iWidgetCreator() override;
      virtual Glob* create(const Zb::Ptr<JSON::Element>& element, SpaceDivider* parent,
                           SpaceDivider::eWidgetId pane) const = 0;
   };

   // Makes dividers, nested in a pane or at the top of a tree.
   class PROJECT_API SpaceDividerCreator : public iWidgetCreator
   {
   public:
      ~SpaceDividerCreator() override;
      Glob* create(const Zb::Ptr<JSON::Element>& element, SpaceDivider* parent,
                   SpaceDivider::eWidgetId pane) const override;
      // The top of a tree, a child of any widget at its user area's bottom-left corner.
      virtual Glob* create(const Zb::Ptr<JSON::Element>& element, Glob* parent) const;
      // The divider's record: the parent's user area's size, the element's orientation and
      // split value.
      static SpaceDivider::InitArgs makeArgs(const Zb::Ptr<JSON::Element>& element, Glob* parent);

   private:
      // The element's two widget elements, when it has exactly two.
      static bool twoWidgets(const Zb::Ptr<JSON::Element>& element, Zb::Ptr<JSON::Element>& first,
                             Zb::Ptr<JSON::Element>& second);
      static void fill(const Zb::Ptr<JSON::Element>& first, const Zb::Ptr<JSON::Element>& second,
                       SpaceDivider* divider);
   };

   // The description in the file (none when it is missing or unreadable, with a log line).
   explicit FixedLayoutBuilder(const LightweightString<wchar_t>& path);
   explicit FixedLayoutBuilder(const Zb::Ptr<JSON::Element>& root);

   // Adds the maker of a type name; an empty name or a null maker is refused, and the first
   // registration of a name stays.
   static void registerBuilder(const LightweightString<wchar_t>& name, Zb::Ptr<iWidgetCreator> creator);
   // The maker of the name, or one of placeholders.
   static Zb::Ptr<iWidgetCreator> getBuilder(const LightweightString<wchar_t>& name);
   // The element's widget in the pane, by its type; null for an element that is not an
   // object or lies deeper than kMaxDepth.
   static Glob* createWidget(const Zb::Ptr<JSON::Element>& element, SpaceDivider* parent, SpaceDivider::eWidgetId pane);

   // The description's top divider inside the parent; null when there is none.
   Glob* build(Glob* parent);
   const Zb::Ptr<JSON::Element>& root() const { return root_; }
   // The root's first member that is an object; null for none.
   static Zb::Ptr<JSON::Element> topElement(const Zb::Ptr<JSON::Element>& root);

private:
   void init();

   Zb::Ptr<JSON::Element> root_;
};
