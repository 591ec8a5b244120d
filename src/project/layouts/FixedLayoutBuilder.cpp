/*
 * Turns a layout description into a tree of dividers and widgets. build() finds the top element
 * and hands it to its maker. That maker checks for two widget elements, creates its divider, then
 * passes both to createWidget(), which looks up the maker of each type, so nested dividers recurse
 * through the same path. The registry is one map for the process, and the depth counter and log
 * flag are shared by all builders without a lock. Makers must be registered before a build reaches
 * their type, or the pane gets the placeholder. A test command shows a described layout in a
 * window.
 */
#include "project/layouts/FixedLayoutBuilder.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/TextBox.h"
#include "outside/toolkit/TitleButtons.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/CommandMap.h"
#include "outside/utility/FileData.h"
#include "outside/utility/FilespecUtils.h"
#include "outside/utility/Log.h"

#include <cmath>
#include <map>
#include <string>

namespace {

using Registry = std::map<std::wstring, Zb::Ptr<FixedLayoutBuilder::iWidgetCreator>>;

// The map is made on the first call, so a registration that runs during static initialisation
// finds it ready whatever the order of the source files.
Registry& factory()
{
   static Registry registry;
   return registry;
}

std::wstring key(const LightweightString<wchar_t>& name)
{
   return std::wstring(name.c_str(), name.size());
}

// How deep the element being made lies, and whether this build said so already.
int depth = 0;
// Only build() clears this, so createWidget() called directly keeps the state left by the last
// build.
bool deepLogged = false;

// Counts one level for as long as it lives, so depth falls again on an early return or an
// exception. It can't be copied because each copy's destructor would count down once more.
struct Deeper
{
   Deeper() { ++depth; }
   ~Deeper() { --depth; }
   Deeper(const Deeper&) = delete;
   Deeper& operator=(const Deeper&) = delete;
};

// The placeholder of a type nobody registered: a text box showing the type's name.
class UnknownWidgetCreator : public FixedLayoutBuilder::iWidgetCreator
{
public:
   Glob* create(const Zb::Ptr<JSON::Element>& element, SpaceDivider* parent,
                SpaceDivider::eWidgetId pane) const override
   {
      auto* box = parent->createWidget<TextBox>(pane, GlobCreationInfo(0, 0));
      box->setIdString("LayoutPlaceholder");
      box->setString(UIString(element->getWString("type")));
      box->setEditable(false);
      return box;
   }
};

// Gives -1, meaning no split value, when "value" is missing, not a number or negative: 0.3 stays
// 0.3, 1.7 becomes 1 and -0.2 becomes -1.
float splitValueOf(const Zb::Ptr<JSON::Element>& element)
{
   if (!element->hasNum("value"))
      return -1;
   // Kept within 0..1 before it narrows to a float, so that no value overflows.
   const double value = element->getDouble("value", -1);
   // Written as a negated comparison so that a NaN, which fails every comparison, also ends as -1.
   if (!(value >= 0))
      return -1;
   return float(std::fmin(value, 1.0));
}

// The window of the test command: the built tree follows the window's size.
class LayoutGeneratorPanel : public StandardPanel
{
public:
   explicit LayoutGeneratorPanel(const StandardPanel::InitArgs& args) : StandardPanel(args)
   {
      setIdString("LayoutGeneratorTest");
      setBorder(getDefaultBorder());
      const int r = UifStd::getRowHeight() - 4;
      // The square button sits 4 in from the right and the top: with r = 20 in a window 1500 wide
      // its left edge is at 1476, leaving 1500 - 1476 - 20 = 4.
      auto* close = createChild<PootButton>(GlobCreationInfo(r, r), Glob::BottomLeft(width() - r - 4, height() - r - 4));
      close->setIdString("Close");
   }
   void setTop(Glob* top) { top_.set(top); }

protected:
   void resized() override
   {
      // There is no tree to fit before setTop() is called or when the description built nothing,
      // so a null top is normal here.
      if (Glob* top = top_.get()) {
         const Zb::Rectangle<int> area = getUserArea();
         top->resize(area.x1 - area.x0, area.y1 - area.y0);
      }
   }

private:
   GlobHandle<> top_;
};

// Opens a window built from the "Edit.txt" description in the application's "Layouts" folder.
void layoutGeneratorTest()
{
   // Declared first, so it is destroyed last, after the final redraw() and after the builder has
   // gone.
   const Glib::UpdateDeferrer deferred(glib_rootcanvas());
   StandardPanel::InitArgs args(1500, 800);
   args.placement = Glob::Centre(0, 0, 2);
   args.title = L"Layout Generator Test";
   auto* panel = GlobManager::create<LayoutGeneratorPanel>(args);
   FixedLayoutBuilder builder(joinPaths(OS()->fileMgr()->getAppPath() + L"Layouts", L"Edit.txt"));
   if (Glob* top = builder.build(panel)) {
      // Reached only when build() gave a widget, which needs a root, so root() can't be null
      // below.
      panel->setTop(top);
      panel->setTitle(builder.root()->getWString("name"));
   }
   panel->redraw();
}

const CommandRegistrar layoutGeneratorTestCommand("LayoutGeneratorTest", &layoutGeneratorTest, UIString(999999),
                                                  UIString(999999), eCmdScopeGlobal, MapItem());

} // namespace

FixedLayoutBuilder::iWidgetCreator::~iWidgetCreator() = default;
FixedLayoutBuilder::SpaceDividerCreator::~SpaceDividerCreator() = default;

FixedLayoutBuilder::FixedLayoutBuilder(const LightweightString<wchar_t>& path)
{
   // Comes before the file check so that the divider maker is registered even when the constructor
   // returns early. root_ then stays null and build() returns null.
   init();
   if (!OS()->fileMgr()->fileExists(path)) {
      LogStringW(LightweightString<wchar_t>(L"Layout description ") + path + L" is missing: no layout is built\n");
      return;
   }
   root_ = JSON::parseFile(path, StoredFile::eSetting);
}

FixedLayoutBuilder::FixedLayoutBuilder(const Zb::Ptr<JSON::Element>& root) : root_(root)
{
   init();
}

void FixedLayoutBuilder::init()
{
   // Each builder made runs this again. Only the first maker is kept, so the repeats change
   // nothing, and a "SpaceDivider" maker registered before the first builder takes precedence.
   registerBuilder(L"SpaceDivider", Zb::Ptr<iWidgetCreator>(new SpaceDividerCreator));
}

void FixedLayoutBuilder::registerBuilder(const LightweightString<wchar_t>& name, Zb::Ptr<iWidgetCreator> creator)
{
   if (name.empty() || !creator)
      return;
   factory().emplace(key(name), creator);
}

Zb::Ptr<FixedLayoutBuilder::iWidgetCreator> FixedLayoutBuilder::getBuilder(const LightweightString<wchar_t>& name)
{
   const auto found = factory().find(key(name));
   if (found != factory().end())
      return found->second;
   // The placeholder maker is not stored in the registry, so a later registration of the same name
   // still takes effect.
   return Zb::Ptr<iWidgetCreator>(new UnknownWidgetCreator);
}

Glob* FixedLayoutBuilder::createWidget(const Zb::Ptr<JSON::Element>& element, SpaceDivider* parent,
                                       SpaceDivider::eWidgetId pane)
{
   if (!parent)
      return nullptr;
   if (!element || !element->isObject()) {
      Log("Layout description: a widget element is not an object; its pane stays empty\n");
      return nullptr;
   }
   // An element at level n arrives here with depth n - 1, the top being level 1. Level 32 sees 31
   // and is built; level 33 sees 32 and is left out.
   if (depth >= kMaxDepth) {
      if (!deepLogged)
         Log("Layout description: widgets nested deeper than %d levels are left out\n", kMaxDepth);
      deepLogged = true;
      return nullptr;
   }
   // Has to live across the create() call below, because a divider's maker comes back here for its
   // own panes.
   const Deeper deeper;
   return getBuilder(element->getWString("type"))->create(element, parent, pane);
}

Zb::Ptr<JSON::Element> FixedLayoutBuilder::topElement(const Zb::Ptr<JSON::Element>& root)
{
   if (!root || !root->isObject())
      return {};
   // The member's own name is not looked at, so a text such as "name" is skipped, but an object
   // placed ahead of the layout would be taken as the top.
   for (unsigned i = 0; i < root->getNumChildren(); ++i)
      if (Zb::Ptr<JSON::Element> child = root->getChild(int(i)); child && child->isObject())
         return child;
   return {};
}

Glob* FixedLayoutBuilder::build(Glob* parent)
{
   deepLogged = false;
   const Zb::Ptr<JSON::Element> top = topElement(root_);
   if (!top || !parent)
      return nullptr;
   const Zb::Ptr<iWidgetCreator> creator = getBuilder(top->getWString("type"));
   // The cast picks out makers that can work without a pane. The others, the placeholder included,
   // need a divider as parent. The pointer stays valid because creator holds the maker until the
   // end of build().
   auto* dividers = dynamic_cast<SpaceDividerCreator*>(creator.get());
   if (!dividers) {
      Log("Layout description: the top widget is not a divider; no layout is built\n");
      return nullptr;
   }
   // Counts the top divider as level 1, since it doesn't pass through createWidget().
   const Deeper deeper;
   return dividers->create(top, parent);
}

// Dividers ---------------------------------------------------------------------------------------

SpaceDivider::InitArgs FixedLayoutBuilder::SpaceDividerCreator::makeArgs(const Zb::Ptr<JSON::Element>& element,
                                                                        Glob* parent)
{
   // For a nested divider the parent is the enclosing divider, so this is the size of its whole
   // user area, not of the one pane. The absolute values keep the size positive whichever way the
   // corners are ordered.
   const Zb::Rectangle<int> area = parent->getUserArea();
   StandardPanel::InitArgs panel(std::abs(area.x1 - area.x0), std::abs(area.y1 - area.y0));
   const int orientation = element->getString("orientation") == LightweightString<char>("vertical")
                              ? SpaceDivider::eSideBySide
                              : SpaceDivider::eStacked;
   return SpaceDivider::InitArgs(panel, orientation, splitValueOf(element));
}

bool FixedLayoutBuilder::SpaceDividerCreator::twoWidgets(const Zb::Ptr<JSON::Element>& element,
                                                         Zb::Ptr<JSON::Element>& first, Zb::Ptr<JSON::Element>& second)
{
   const Zb::Ptr<JSON::Element> widgets = element->getChild("widgets");
   // Only the number is checked here. A wrong kind of element is caught later by createWidget(),
   // which leaves that pane empty while its neighbour is still built.
   if (!widgets || widgets->getNumChildren() != 2) {
      Log("Layout description: a divider without exactly two widgets is left out\n");
      return false;
   }
   first = widgets->getChild(0);
   second = widgets->getChild(1);
   return true;
}

// Builds the whole subtree of the first pane before starting the second. The results are ignored,
// so a failure in one pane doesn't undo the divider or the other pane.
void FixedLayoutBuilder::SpaceDividerCreator::fill(const Zb::Ptr<JSON::Element>& first,
                                                   const Zb::Ptr<JSON::Element>& second, SpaceDivider* divider)
{
   createWidget(first, divider, SpaceDivider::eWidget1);
   createWidget(second, divider, SpaceDivider::eWidget2);
}

Glob* FixedLayoutBuilder::SpaceDividerCreator::create(const Zb::Ptr<JSON::Element>& element, Glob* parent) const
{
   Zb::Ptr<JSON::Element> first, second;
   // The widgets are checked before anything is created, so a malformed element leaves no empty
   // divider behind in the parent.
   if (!element || !parent || !twoWidgets(element, first, second))
      return nullptr;
   auto* divider = parent->createChild<SpaceDivider>(makeArgs(element, parent), Glob::UserBottomLeft(0, 0));
   fill(first, second, divider);
   return divider;
}

Glob* FixedLayoutBuilder::SpaceDividerCreator::create(const Zb::Ptr<JSON::Element>& element, SpaceDivider* parent,
                                                      SpaceDivider::eWidgetId pane) const
{
   Zb::Ptr<JSON::Element> first, second;
   // Same order as for the top divider: a null result here means that the enclosing divider's pane
   // was never given a widget.
   if (!element || !parent || !twoWidgets(element, first, second))
      return nullptr;
   auto* divider = parent->createWidget<SpaceDivider>(pane, makeArgs(element, parent));
   fill(first, second, divider);
   return divider;
}
