/*
 * Builds small trees of named widgets and checks which of them a locator finds by widget name, by
 * label text or by a named region inside a widget. Most searches run through a static locate call,
 * and several also through a constructed locator object. Results are compared by widget pointer,
 * and a search without a match is expected to give a null glob. The last test turns to tour stages
 * and checks that a copy shares its locator and how texts compare.
 */
#include "outside/toolkit/Button.h"
#include "outside/toolkit/TabbedDialogue.h"
#include "outside/toolkit/TextBox.h"
#include "outside/toolkit/TrackButton.h"
#include "outside/toolkit/WidgetLocator.h"
#include "project/guide/WidgetLocators.h"

#include "support/ToolkitFixture.h"

#include <gtest/gtest.h>

namespace {

// Without a parent the widget stands on its own, and a locator can reach it only by its id string.
// The tests keep the raw pointer to compare results against.
Glob* named(const char* name, Glob* parent = nullptr)
{
   auto* glob = new Glob(40, 20, parent);
   glob->setIdString(name);
   return glob;
}

// Arguments after the parent are forwarded to the constructor of T behind the creation info and a
// null pointer. A button or tab gets its label that way, while the text box is made without one
// and filled through setString.
template <class T, class... More>
T* labelled(Glob* parent, More&&... more)
{
   return parent->createChild<T>(GlobCreationInfo(40, 20), nullptr, std::forward<More>(more)...);
}

// A widget that names one part of itself.
class Scale : public Glob, public iNamedRegions
{
public:
   Scale() : Glob(100, 20) { setIdString("Scale"); }
   // On a name other than Thumb the area is left untouched, so a caller may read it only after
   // true.
   bool getNamedRegion(const LightweightString<wchar_t>& name, Zb::Rectangle<int>& area) const override
   {
      if (name != L"Thumb")
         return false;
      area = Zb::Rectangle<int>(30, 0, 50, 20);
      return true;
   }
};

} // namespace

class WidgetLocators : public ZbTest::ToolkitFixture
{
};

TEST_F(WidgetLocators, ChildLocatorGivesTheOldestChildOfTheNameOrNothing)
{
   Glob* toolbox = named("toolbox");
   Glob* row = named("row", toolbox);
   // This one hangs three levels down (toolbox, row, group, PinButton), yet it must win over the
   // direct children made after it.
   Glob* deep = named("PinButton", named("group", row));
   Glob* older = named("PinButton", toolbox);
   named("PinButton", toolbox);

   EXPECT_EQ(ChildWidgetLocator::locate("toolbox", "PinButton").glob, deep) << "the first in subtree order";
   // Deleting the row takes the deep button with it, which leaves the two direct children to
   // choose between.
   delete row;
   EXPECT_EQ(ChildWidgetLocator("toolbox", "PinButton").locate().glob, older) << "of two siblings, the older";
   older->popToTop(false);
   EXPECT_NE(ChildWidgetLocator::locate("toolbox", "PinButton").glob, older) << "raised, it is the younger now";

   struct Row
   {
      const char* parent;
      // Each entry spoils one thing: a child that does not exist, a parent that does not exist,
      // the child's letter case, the parent's letter case.
      const char* child;
   } missing[] = {{"toolbox", "RecordIcon"}, {"nobody", "PinButton"}, {"toolbox", "pinbutton"}, {"Toolbox", "PinButton"}};
   for (const Row& r : missing)
      EXPECT_EQ(ChildWidgetLocator::locate(r.parent, r.child).glob, nullptr)
         << r.parent << " / " << r.child << ": widget names match exactly";
   EXPECT_FALSE(ChildWidgetLocator::locate("toolbox", "PinButton").hasRegion());
}

TEST_F(WidgetLocators, LabelSearchesIgnoreLetterCaseButNotWidgetNames)
{
   Glob* first = named("TabbedDialogue");
   labelled<Tab>(first, UIString(L"Log"));
   // Two dialogues share a name and only the second holds the wanted tab, so a search that gave up
   // after the first would fail.
   Glob* second = named("TabbedDialogue");
   Tab* edit = labelled<Tab>(second, UIString(L"Edit"));
   Glob* panel = named("LocalFilesRepositoryPanel");
   Button* import = labelled<Button>(named("bar", panel), UIString(L"Import..."));
   Glob* viewer = named("FixedRecordViewer");
   auto* name = labelled<TextBox>(viewer);
   name->setString(UIString(L"Sequence 1"));
   Glob* timeline = named("FixedEditTimeLine");
   labelled<Button>(timeline, UIString(L"V1"));
   TrackButton* v1 = labelled<TrackButton>(timeline, UIString(L"V1"));
   // The resource text is in capitals while the tab reads Edit, so the first lookup below needs
   // both the resource resolved and the letter case ignored.
   addResourceString(29101, L"EDIT");

   EXPECT_EQ(UIStringLocator<Tab>::locate("TabbedDialogue", UIString(ResId(29101))).glob, edit)
      << "found under the second dialogue of the name, by a resource text";
   EXPECT_EQ(UIStringLocator<Tab>("TabbedDialogue", UIString(L"edit")).locate().glob, edit);
   EXPECT_EQ(UIStringLocator<Tab>::locate("tabbeddialogue", UIString(L"Edit")).glob, nullptr);
   EXPECT_EQ(UIStringLocator<Tab>::locate("TabbedDialogue", UIString(L"Audio")).glob, nullptr);
   EXPECT_EQ(UIStringLocator<Button>::locate("LocalFilesRepositoryPanel", UIString(L"IMPORT...")).glob, import);
   EXPECT_EQ(UIStringLocator<Button>::locate(panel, UIString(L"import...")).glob, import);
   EXPECT_EQ(UIStringLocator<Button>::locate(first, UIString(L"import...")).glob, nullptr) << "only under the widget given";
   EXPECT_EQ(UIStringLocator<TextBox>("FixedRecordViewer", UIString(L"sequence 1")).locate().glob, name);
   EXPECT_EQ(UIStringLocator<TrackButton>("FixedEditTimeLine", UIString(L"v1")).locate().glob, v1)
      << "a plain button of that label is no track button";
}

TEST_F(WidgetLocators, RegionLocatorNeedsTheWidgetAndItsNamedPart)
{
   auto* scale = new Scale;
   const iWidgetLocator::LogicalWidget thumb = WidgetRegionLocator::locate("Scale", L"Thumb");
   EXPECT_EQ(thumb.glob, scale);
   EXPECT_EQ(thumb.region[0], 30);
   EXPECT_EQ(thumb.region[2], 50);
   EXPECT_EQ(WidgetRegionLocator("Scale", L"Track").locate().glob, nullptr) << "no such part";
   // A bare Glob does not implement iNamedRegions, so finding the widget by name is not enough
   // here.
   named("Plain");
   EXPECT_EQ(WidgetRegionLocator::locate("Plain", L"Thumb").glob, nullptr) << "a widget that names no parts";
   EXPECT_EQ(WidgetLocator::locate("Scale").glob, scale);
   EXPECT_FALSE(WidgetLocator::locate("Scale").hasRegion());
}

TEST_F(WidgetLocators, TourStagesShareTheirLocatorAndCompareTextsAsRead)
{
   addResourceString(29102, L"The toolbox");
   const TourStage stage(Zb::Ptr<iWidgetLocator>(new WidgetLocator("toolbox")), UIString(ResId(29102)), eRightOf);
   const TourStage copy = stage;
   EXPECT_EQ(copy.getLocator().get(), stage.getLocator().get());
   EXPECT_EQ(copy.id(), stage.id());
   EXPECT_TRUE(copy.getText() == UIString(L"The toolbox")) << "a resource reference equals the literal of its text";
   // The label searches ignore letter case, so they cannot rest on this equality alone.
   EXPECT_FALSE(UIString(L"The toolbox") == UIString(L"the toolbox")) << "letter case counts";
   EXPECT_TRUE(UIString() == UIString(L"")) << "no text is empty text";
}
