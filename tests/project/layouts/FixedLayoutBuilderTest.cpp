// The layout builder: description texts as a table of the trees they build, its registry,
// and hostile descriptions (malformed, wrongly typed, nested without end).
#include "outside/toolkit/SpaceDivider.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/toolkit/TextBox.h"
#include "outside/utility/CommandMap.h"
#include "outside/utility/JSON.h"
#include "project/layouts/FixedLayoutBuilder.h"

#include "support/Files.h"
#include "support/Text.h"
#include "support/Widgets.h"
#include "support/ToolkitFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

using namespace ZbTest;

namespace {

// A tree as text: a divider "D<orientation>@<value>[<pane 1>,<pane 2>]", a placeholder
// "T:<its text>", an empty pane "-"; the value with at most two decimals.
std::string describe(Glob* widget)
{
   // A pane left unfilled shows as "-", so the tables can tell it from "?", a widget of a kind
   // that no row expects.
   if (!widget)
      return "-";
   if (auto* box = dynamic_cast<TextBox*>(widget))
      return "T:" + narrow(box->getString());
   // The recursion goes down through dividers alone; a text box or an unknown widget ends its
   // branch.
   auto* divider = dynamic_cast<SpaceDivider*>(widget);
   if (!divider)
      return "?";
   // Default stream formatting drops trailing zeros, so a split of 0.3 reads "0.3" and an unset
   // one "-1", just as the tables spell them.
   std::ostringstream out;
   out << "D" << divider->getOrientation() << "@" << divider->getSplitValue() << "["
       << describe(divider->getWidget(SpaceDivider::eWidget1)) << ","
       << describe(divider->getWidget(SpaceDivider::eWidget2)) << "]";
   return out.str();
}

// Counts the widgets on the longest way down: nothing is 0, a leaf 1, and a divider over two
// leaves 1 + max(1, 1) = 2.
int depthOf(Glob* widget)
{
   auto* divider = dynamic_cast<SpaceDivider*>(widget);
   if (!divider)
      return widget ? 1 : 0;
   return 1 + std::max(depthOf(divider->getWidget(SpaceDivider::eWidget1)),
                       depthOf(divider->getWidget(SpaceDivider::eWidget2)));
}

// A made-up kind that the tests register.
class MarkerCreator : public FixedLayoutBuilder::iWidgetCreator
{
public:
   // Ignores the description and fills the given pane with a fixed text. A placeholder for the
   // same type would read "T:Marker", so "T:made by Marker" in a tree proves that the registered
   // creator ran.
   Glob* create(const Zb::Ptr<JSON::Element>&, SpaceDivider* parent, SpaceDivider::eWidgetId pane) const override
   {
      // The parent is used unchecked: this creator serves panes of a divider, not a widget at the
      // top.
      auto* box = parent->createWidget<TextBox>(pane, GlobCreationInfo(0, 0));
      box->setString(UIString(L"made by Marker"));
      return box;
   }
};

// Gives each test a parent of known size and a registered "Marker" kind. build() keeps the last
// tree in built_ for checks beyond its text.
class FixedLayoutBuilderTest : public ToolkitFixture
{
protected:
   void SetUp() override
   {
      ToolkitFixture::SetUp();
      // Runs again before every test. Repeating it does no harm, since a name that is already
      // registered keeps its first creator.
      FixedLayoutBuilder::registerBuilder(L"Marker", Zb::Ptr<FixedLayoutBuilder::iWidgetCreator>(new MarkerCreator));
      parent_ = new StandardPanel(StandardPanel::InitArgs(800, 600));
   }

   // What the text builds, with what it logged.
   std::string build(const std::string& text, std::string* logged = nullptr)
   {
      // Capturing starts before the text is parsed, so complaints of the JSON parser land in the
      // same log as those of the builder.
      testing::internal::CaptureStdout();
      FixedLayoutBuilder builder(JSON::parse(LightweightString<char>(text.c_str())));
      // Overwrites the pointer to the tree before without deleting it; a test that builds in a
      // loop deletes built_ after each round.
      built_ = builder.build(parent_);
      const std::string log = testing::internal::GetCapturedStdout();
      if (logged)
         *logged = log;
      return describe(built_);
   }

   StandardPanel* parent_ = nullptr;
   // The result of the last build(), null when nothing could be built.
   Glob* built_ = nullptr;
};

TEST_F(FixedLayoutBuilderTest, DescriptionsBuildTheirTreesOfDividers)
{
   struct Case
   {
      const char* name;
      const char* text;
      const char* tree;
   };
   // The expected texts show the reading rules: only the exact "vertical" gives orientation 1, an
   // absent value stays -1, 7 is cut to 1, and both -3 and a text count as no value.
   const Case cases[] = {
      {"side by side with placeholders",
       R"({"name": "Edit", "layout": {"type": "SpaceDivider", "orientation": "vertical", "value": 0.3,
           "widgets": [{"type": "Bin"}, {"type": "Viewer"}]}})",
       "D1@0.3[T:Bin,T:Viewer]"},
      {"the orientation is compared exactly",
       R"({"layout": {"type": "SpaceDivider", "orientation": "Vertical", "value": 0.3,
           "widgets": [{"type": "Bin"}, {"type": "Viewer"}]}})",
       "D0@0.3[T:Bin,T:Viewer]"},
      {"nested, without value, a registered kind, the name after the layout",
       R"({"layout": {"type": "SpaceDivider", "value": 0.6, "widgets": [
             {"type": "SpaceDivider", "orientation": "vertical", "widgets": [{"type": "A"}, {"type": "Marker"}]},
             {"type": "C"}]}, "name": "Audio"})",
       "D0@0.6[D1@-1[T:A,T:made by Marker],T:C]"},
      {"widgets as an object of two members",
       R"({"layout": {"type": "SpaceDivider", "widgets": {"left": {"type": "A"}, "right": {"type": "B"}}}})",
       "D0@-1[T:A,T:B]"},
      {"values beyond 0..1 and of other types",
       R"({"layout": {"type": "SpaceDivider", "value": 7, "widgets": [
             {"type": "SpaceDivider", "value": -3, "widgets": [{"type": "A"}, {"type": "B"}]},
             {"type": "SpaceDivider", "value": "half", "widgets": [{"type": "C"}, {"type": "D"}]}]}})",
       "D0@1[D0@-1[T:A,T:B],D0@-1[T:C,T:D]]"},
      {"a type that is no text makes a placeholder of no name",
       R"({"layout": {"type": "SpaceDivider", "widgets": [{"type": 5}, {}]}})", "D0@-1[T:,T:]"},
   };
   for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(build(c.text), c.tree);
      // Stops here on a null tree, as the next checks dereference it.
      ASSERT_TRUE(built_);
      EXPECT_EQ(built_->parent(), parent_);
      EXPECT_EQ(built_->width(), 800) << "the top divider takes the parent's user area";
      // Takes the tree out of the parent before the next row builds into the same one.
      delete built_;
   }
}

TEST_F(FixedLayoutBuilderTest, WhatCannotBeBuiltIsLeftOutWithALogLine)
{
   struct Case
   {
      const char* name;
      const char* text;
      const char* tree;
      const char* logged; // a part of the log; empty: nothing logged
   };
   // A fault in the top divider leaves no tree at all, while one further down costs just its own
   // pane: with three widgets inside the first pane, the second still gets its "D".
   const Case cases[] = {
      {"three widgets at the top", R"({"layout": {"type": "SpaceDivider", "widgets": [{}, {}, {}]}})", "-",
       "exactly two widgets"},
      {"three widgets inside: the sibling pane is still built",
       R"({"layout": {"type": "SpaceDivider", "widgets": [
             {"type": "SpaceDivider", "widgets": [{"type": "A"}, {"type": "B"}, {"type": "C"}]}, {"type": "D"}]}})",
       "D0@-1[-,T:D]", "exactly two widgets"},
      {"widgets that are no objects", R"({"layout": {"type": "SpaceDivider", "widgets": [1, {"type": "B"}]}})",
       "D0@-1[-,T:B]", "not an object"},
      {"widgets that is text", R"({"layout": {"type": "SpaceDivider", "widgets": "two"}})", "-", "exactly two"},
      {"a top widget that is no divider", R"({"layout": {"type": "Bin"}})", "-", "not a divider"},
      {"no widget at all", R"({"name": "Edit"})", "-", ""},
      {"an array", R"([{"type": "SpaceDivider"}])", "-", ""},
      {"malformed JSON", R"({"name": "Edit", "layout": {"type": )", "-", "JSON"},
   };
   for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      std::string logged;
      EXPECT_EQ(build(c.text, &logged), c.tree);
      // An empty expectation is strict: the row then demands a silent build, not merely one
      // without a certain text.
      if (*c.logged)
         EXPECT_NE(logged.find(c.logged), std::string::npos) << logged;
      else
         EXPECT_EQ(logged, "");
      // Most rows leave built_ null here, which delete accepts.
      delete built_;
   }
}

TEST_F(FixedLayoutBuilderTest, NestingStopsAtTheBoundWithOneLogLine)
{
   // Wraps a leaf in 200 dividers from the inside out, so the text describes 201 levels, far
   // beyond the bound.
   std::string text = R"({"type": "Leaf"})";
   for (int i = 0; i < 200; ++i)
      text = R"({"type": "SpaceDivider", "widgets": [)" + text + R"(, {"type": "Leaf"}]})";
   std::string logged;
   build(R"({"layout": )" + text + "}", &logged);
   ASSERT_TRUE(built_);
   // depthOf counts the leaves too, so the bound holds for widgets of either sort and not for
   // dividers alone.
   EXPECT_EQ(depthOf(built_), FixedLayoutBuilder::kMaxDepth);
   // One newline means that the levels cut off add no lines of their own.
   EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 1) << logged;
   // The bound is spelt out as a number here, so changing kMaxDepth means changing this text as
   // well.
   EXPECT_NE(logged.find("deeper than 32"), std::string::npos) << logged;
}

TEST_F(FixedLayoutBuilderTest, TheFirstRegistrationOfANameStays)
{
   // Has to come before the registrations below: otherwise the marker creator would be the first
   // under "SpaceDivider" and would stay.
   const FixedLayoutBuilder first{Zb::Ptr<JSON::Element>()}; // registers the dividers' creator
   FixedLayoutBuilder::registerBuilder(L"SpaceDivider", Zb::Ptr<FixedLayoutBuilder::iWidgetCreator>(new MarkerCreator));
   // "Marker" is taken since SetUp, so this null creator must not displace it.
   FixedLayoutBuilder::registerBuilder(L"Marker", Zb::Ptr<FixedLayoutBuilder::iWidgetCreator>());
   // An empty name must not catch descriptions with an empty type: the second widget below still
   // becomes a placeholder, "T:" and not "T:made by Marker".
   FixedLayoutBuilder::registerBuilder(L"", Zb::Ptr<FixedLayoutBuilder::iWidgetCreator>(new MarkerCreator));
   EXPECT_EQ(build(R"({"layout": {"type": "SpaceDivider", "widgets": [{"type": "Marker"}, {"type": ""}]}})"),
             "D0@-1[T:made by Marker,T:]");
   // The tree alone shows that dividers are still built; this looks at the registry entry itself.
   EXPECT_TRUE(dynamic_cast<FixedLayoutBuilder::SpaceDividerCreator*>(FixedLayoutBuilder::getBuilder(L"SpaceDivider").get()));
}

TEST_F(FixedLayoutBuilderTest, TheTestCommandOpensItsWindowFromTheDescriptionFile)
{
   CommandMapRec rec;
   // Looks the command up first, so a missing registration fails here and not as a window that did
   // not open.
   ASSERT_TRUE(CommandMap::instance()->findCommand("LayoutGeneratorTest", rec));
   EXPECT_EQ(rec.scope_, 2u);
   // The test program has no "Layouts" folder beside it: the window opens empty, with its
   // default title, and a line names the file.
   testing::internal::CaptureStdout();
   ASSERT_TRUE(CommandMap::instance()->callCommand("LayoutGeneratorTest", Cmd::Context()));
   const std::string logged = testing::internal::GetCapturedStdout();
   // The command hands back no window, so it is found by its id among the widgets.
   auto* window = dynamic_cast<StandardPanel*>(findWidget("LayoutGeneratorTest"));
   ASSERT_TRUE(window);
   EXPECT_EQ(window->width(), 1500);
   EXPECT_EQ(window->height(), 800);
   EXPECT_EQ(narrow(window->getTitle()), "Layout Generator Test");
   EXPECT_NE(logged.find("Layouts/Edit.txt is missing"), std::string::npos) << logged;
}

TEST_F(FixedLayoutBuilderTest, AFileIsReadAsTheTextIs)
{
   const std::string path = homeFile("Edit.txt");
   writeFile(path, R"({"name": "From file", "layout": {"type": "SpaceDivider", "orientation": "vertical",
                       "widgets": [{"type": "A"}, {"type": "B"}]}})");
   // A wide path picks the constructor that reads a file, where build() above passes an element
   // already parsed.
   FixedLayoutBuilder builder(wide(path));
   EXPECT_EQ(describe(builder.build(parent_)), "D1@-1[T:A,T:B]");
   // The document stays reachable through root() after the build, which is how the name beside the
   // layout can be read.
   EXPECT_EQ(narrow(builder.root()->getWString("name")), "From file");
}

} // namespace
