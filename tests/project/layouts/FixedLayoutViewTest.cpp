// The docked page layout: its pages and their split trees, page switches through the tabs,
// the machines it sets up, and the state files it keeps per project (round trips, edit-module
// strings, hostile files, failed writes).
#include "outside/editing/BinUtils.h"
#include "outside/editing/Cue.h"
#include "outside/editing/EditContent.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/EditingEngine.h"
#include "outside/editorpanels/Bins.h"
#include "outside/editorpanels/TileView.h"
#include "outside/editorpanels/ContentManager.h"
#include "outside/toolkit/ScrollList.h"
#include "outside/toolkit/SpaceDivider.h"
#include "outside/toolkit/Splitter.h"
#include "outside/toolkit/TabbedDialogue.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/StringConversion.h"
#include "project/layouts/FixedEffectPanes.h"
#include "project/layouts/FixedLayoutProjectView.h"
#include "project/layouts/FixedPreviewPanels.h"
#include "project/layouts/FixedTimeLines.h"
#include "project/layouts/FixedViewer.h"
#include "ZbResourcesBase/ZbPluginBase.h"
#include "ZbResourcesBase/ZbResourceTypeBase.h"
#include "outside/editing/ProjectFilterManager.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/editing/iPermissionsManager.h"
#include "outside/plugins/ZbDeviceDriverManager.h"
#include "project/views/ProjectViewBase.h"

#include "project/layouts/ViewerFixture.h"
#include "support/Files.h"
#include "support/OnExit.h"
#include "outside/utility/EditorPreferences.h"
#include "support/Text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace ZbTest;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

using Page = FixedLayoutProjectView::eViewType;

// Holds one docked view at a time and the means to stage its files. Because a view saves its state
// when deleted, the order is: close the view, write or remove files, then open a new one. Files
// written while a view is open are overwritten by its last save.
class FixedLayoutViewTest : public ViewerFixture
{
protected:
   void TearDown() override
   {
      // Deleting the view writes its state files, so it goes before the base fixture takes down
      // what it set up.
      delete view_;
      view_ = nullptr;
      ViewerFixture::TearDown();
   }

   // Asks the view class for the path, so the tests read and write the very files that the view
   // uses.
   static std::string stateFile(const std::string& name)
   {
      return narrow(FixedLayoutProjectView::stateFilePath(wide(name)));
   }
   // The view goes first: it saves its own state as it goes.
   void writeState(const std::string& text)
   {
      close();
      writeFile(stateFile("UIState.txt"), text);
   }
   // Can be called repeatedly: the pointer is cleared, and deleting null does nothing.
   void close()
   {
      delete view_;
      view_ = nullptr;
   }
   // A page's file bears the page's view name, as "Edit.txt" for the Edit page.
   static std::string pageFile(Page page)
   {
      return stateFile(narrow(FixedLayoutProjectView::getViewName(page)) + ".txt");
   }
   FixedLayoutProjectView* open()
   {
      // The old view goes before the new one is made, so its last save is what the new one reads.
      // After writeState() there is no old view, and the text written by the test stands.
      delete view_;
      view_ = new FixedLayoutProjectView(FixedLayoutProjectView::InitArgs());
      return view_;
   }
   // Opens the view and returns what it logged on the way.
   std::string openLogged()
   {
      // open() also deletes a view still standing, whose messages would be captured too; a test
      // that wants those of the opening alone closes the view first.
      testing::internal::CaptureStdout();
      testing::internal::CaptureStderr();
      open();
      // The two streams are joined one after the other, so the result says what was logged but not
      // in which order across them.
      return testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
   }
   // Keeps the order of the components, which the page tests compare along with the names.
   static std::vector<std::string> idstrings(const std::vector<Glob*>& globs)
   {
      std::vector<std::string> names;
      for (const Glob* glob : globs)
         names.push_back(glob->idstring().c_str());
      return names;
   }

   // A double click on the item's line in the page's bin: the content viewer's on the Log page,
   // the first component on the Edit page.
   void doubleClickInTheBin(const Cookie& item)
   {
      // On the Log page the first component is a content viewer that holds the bin; elsewhere the
      // component is cast to the bin itself. The assertion below catches a page with neither.
      auto* content = dynamic_cast<FixedContentViewer*>(view_->getComponents().front());
      ContentManager* bin = content ? content->getContentManager() : dynamic_cast<ContentManager*>(view_->getComponents().front());
      ASSERT_NE(bin, nullptr);
      const auto found = std::find(bin->getItems().begin(), bin->getItems().end(), item);
      ASSERT_NE(found, bin->getItems().end()) << "listed";
      // The position among the items is taken as the line on screen, counted from 0 at the top.
      const int line = int(found - bin->getItems().begin());
      ScrollList* list = bin->getList();
      const NSPoint at{double(list->getX() + 20),
                       double(list->getY() + list->height() - line * list->getRowHeight() - list->getRowHeight() / 2)};
      // A double click arrives as two full clicks, the first with a click count of 1 and the
      // second with 2.
      for (NSInteger count : {1, 2}) {
         WindowServer::mouse(NSEventTypeLeftMouseDown, window_, at, 0, WindowServer::Delivery::Send, count);
         WindowServer::mouse(NSEventTypeLeftMouseUp, window_, at, 0, WindowServer::Delivery::Send, count);
         // Lets the main loop take a turn after each click, so the second meets whatever the first
         // has changed.
         Glib::runTurn();
      }
   }

   // Owned by the fixture; null while no view is open.
   FixedLayoutProjectView* view_ = nullptr;
};

TEST_F(FixedLayoutViewTest, EachPageBuildsItsTreeAndMachines)
{
   // What a page must show: the root's orientation, the components in order, and which of the two
   // machines it sets up.
   struct Row
   {
      Page page;
      int orientation;
      std::vector<std::string> components;
      bool record, source;
   };
   const Row rows[] = {
      {Page::eLog, 1, {"FixedContentViewer"}, false, true},
      {Page::eEdit, 0, {"FixedContentManager", "SourceRecordViewerPanel", "FixedEditTimeLine"}, true, true},
      {Page::eVFX, 1, {"FixedEffectSettingsPanel", "FixedViewer", "FixedVFXTimeLine"}, true, false},
      {Page::eAudio, 0, {"FixedEffectSettingsPanel", "FixedAudioViewer", "FixedAudioTimeLine"}, true, false},
   };
   for (const Row& row : rows) {
      SCOPED_TRACE(int(row.page));
      // Both machines are cleared so that one found after opening was set up by this page and not
      // left by the row before.
      Vob::setRecordMachine(Zb::Ptr<Vob>());
      Vob::setSourceMachine(Zb::Ptr<Vob>());
      // The page's number serves as the saved Tab, so the view opens on it directly, without a
      // switch.
      writeState("{\nTab=" + std::to_string(int(row.page)) + "\n}\n");
      FixedLayoutProjectView* view = open();
      EXPECT_EQ(view->getCurrentView(), row.page);
      EXPECT_EQ(FixedLayoutProjectView::instance_, view);
      ASSERT_NE(view->getPageRoot(), nullptr);
      // True on the Log page and false on the others; the comparison checks both directions at
      // once.
      EXPECT_EQ(dynamic_cast<FixedContentViewer*>(view->getPageRoot()) != nullptr, row.page == Page::eLog)
         << "the Log page's root is the content viewer";
      EXPECT_EQ(view->getPageRoot()->getOrientation(), row.orientation);
      // The Log page is a single split, while the three others nest a second divider inside the
      // root.
      EXPECT_EQ(view->getInnerDivider() != nullptr, row.page != Page::eLog);
      EXPECT_EQ(idstrings(view->getComponents()), row.components);
      EXPECT_EQ(bool(Vob::getRecordMachine()), row.record);
      EXPECT_EQ(bool(Vob::getSourceMachine()), row.source);
      EXPECT_EQ(view->getTabs()->getCurrentTabIndex(), int(row.page));
      // The page covers the view under the tab strip.
      const auto [from, to] = view->calcPageSize();
      EXPECT_EQ(view->getPageRoot()->width(), to.x - from.x);
      EXPECT_EQ(view->getPageRoot()->height(), to.y - from.y);
      // Y grows upwards: position plus height is the page's upper edge, the tab strip lies on top
      // of that, and what is left up to the view's height is a margin equal to from.y.
      EXPECT_EQ(view->getPageRoot()->ypos() + view->getPageRoot()->height() + view->getTabs()->height(),
                view->height() - from.y);
   }
   // The fixed split values of the pages without a state file.
   writeState("{\nTab=2\n}\n");
   // The loop above has visited this page, and a view saves its page when it closes. The file is
   // removed after writeState() has closed the last view, so the page falls back on its fixed
   // values.
   fs::remove(pageFile(Page::eVFX));
   FixedLayoutProjectView* view = open();
   EXPECT_FLOAT_EQ(view->getPageRoot()->getSplitValue(), 0.25f);
   EXPECT_FLOAT_EQ(view->getInnerDivider()->getSplitValue(), 0.15f);
}

TEST_F(FixedLayoutViewTest, TabsChosenByTheUserSwitchPagesAndSaveTheOneLeft)
{
   writeState("{\nTab=1\n}\n");
   FixedLayoutProjectView* view = open();
   // The Edit page sets up a record machine; it is kept here to be compared by identity after each
   // switch.
   const Zb::Ptr<Vob> record = Vob::getRecordMachine();
   ASSERT_TRUE(record);
   // Starts from the Edit page and ends there, so each of the four pages is left once and its file
   // must appear.
   for (Page page : {Page::eVFX, Page::eAudio, Page::eLog, Page::eEdit}) {
      SCOPED_TRACE(int(page));
      // Has to be read before the switch, which changes the current view.
      const Page left = view->getCurrentView();
      // Goes through the tabs and not through setView(), so the path from a chosen tab to the page
      // switch is covered too.
      ASSERT_TRUE(view->getTabs()->selectPage((unsigned short)page, false, true));
      EXPECT_EQ(view->getCurrentView(), page);
      EXPECT_TRUE(fs::exists(pageFile(left))) << "the page left is saved";
      // The Log page is left out, as it sets up no record machine of its own; the check on the
      // Edit page, after the Log page, still demands the first machine.
      if (page != Page::eLog) {
         EXPECT_EQ(Vob::getRecordMachine(), record) << "the record machine survives page switches";
      }
   }
   EXPECT_TRUE(view->setView(Page::eEdit)) << "the same page: nothing to do";
   // A number beyond the four pages is refused.
   EXPECT_FALSE(view->setView(Page(7)));
}

TEST_F(FixedLayoutViewTest, SplitValuesAreRestoredPerPage)
{
   // Without a page file the Edit page computes its split from the component sizes.
   writeState("{\nTab=1\n}\n");
   FixedLayoutProjectView* view = open();
   // The computed split depends on sizes, so only its range is checked: above 0 and at most one
   // half.
   EXPECT_LE(view->getPageRoot()->getSplitValue(), 0.5f);
   EXPECT_GT(view->getPageRoot()->getSplitValue(), 0.0f);
   // The preset before any page file names a tile size; the first row below moves it to 4.
   EXPECT_EQ(Zb::ImageSize::getDefaultTileSizePreset(), 2);

   // One text of a page file with the split values expected of the root and of the divider inside
   // it.
   struct Row
   {
      const char* what;
      std::string pageText;
      float outer, inner;
   };
   // "Value" belongs to the root and "Top" to the inner divider. A value above 1 is cut and the
   // reading goes on, so 4.5 and 0.2 give 1 and 0.2. A negative or text value ends the reading
   // there, and both dividers keep 0.5, even where the inner value was good.
   const Row rows[] = {
      {"saved values", R"({"Splits":{"Value":0.3,"Top":{"Value":0.7}},"Misc":{"TileSize":"large"}})", 0.3f, 0.7f},
      {"a value above 1 is 1", R"({"Splits":{"Value":4.5,"Top":{"Value":0.2}},"Misc":{}})", 1.0f, 0.2f},
      {"a negative value stops there", R"({"Splits":{"Value":-1,"Top":{"Value":0.2}},"Misc":{}})", 0.5f, 0.5f},
      {"no Splits, with Misc", R"({"Misc":{}})", 0.5f, 0.5f},
      {"a text value is none", R"({"Splits":{"Value":"0.3"},"Misc":{}})", 0.5f, 0.5f},
   };
   for (const Row& row : rows) {
      SCOPED_TRACE(row.what);
      // The page file is written after the close; the old view's last save would otherwise replace
      // it.
      close();
      writeFile(pageFile(Page::eEdit), row.pageText);
      view = open();
      EXPECT_FLOAT_EQ(view->getPageRoot()->getSplitValue(), row.outer);
      EXPECT_FLOAT_EQ(view->getInnerDivider()->getSplitValue(), row.inner);
   }
   // The first row's "large" is preset 4. The later rows name no tile size, so they leave it as it
   // is.
   EXPECT_EQ(Zb::ImageSize::getDefaultTileSizePreset(), 4) << "the first row's tile size";

   // What the view saves, it reads back.
   view->getPageRoot()->setSplitValue(0.42f);
   view->getInnerDivider()->setSplitValue(0.61f);
   // Saved explicitly, then once more when open() deletes this view; both saves hold the same two
   // values.
   view->saveState();
   view = open();
   EXPECT_FLOAT_EQ(view->getPageRoot()->getSplitValue(), 0.42f);
   EXPECT_FLOAT_EQ(view->getInnerDivider()->getSplitValue(), 0.61f);
}

// Sets up a record module with a time, marks and a track left out, carries it through a page
// switch and a restart of the view, and compares what comes back.
TEST_F(FixedLayoutViewTest, TheStateFileRoundTripsThePageMachinesAndBin)
{
   writeState("{\nTab=1\n}\n");
   FixedLayoutProjectView* view = open();
   const Zb::Ptr<Vob> record = Vob::getRecordMachine();
   ASSERT_TRUE(record && record->getEdit());
   // This is a copy: the changes below reach the machine with setEditModule() and not before.
   EditModule module = record->getEditModule();
   module.setCurrentTime(3600.04);
   module.markAllAt(2.0, 1, true);
   module.markAllAt(8.0, 2, true);
   const std::vector<IdStamp> chans = record->getEdit()->content().getChanIds(eChanAny, 15);
   ASSERT_FALSE(chans.empty());
   // One track is taken out, since a selection of all tracks could not be told from a default one.
   module.setSelected(chans.front(), false);
   record->setEditModule(module, false);
   // The saved Tab must follow the switch, so the file has to say 2 where the test began with 1.
   ASSERT_TRUE(view->setView(Page::eVFX));
   // Nothing is saved by hand here: the deletion alone must write the state read below.
   delete view_;
   view_ = nullptr;

   const std::string saved = readFile(stateFile("UIState.txt"));
   EXPECT_THAT(saved, HasSubstr("Tab=2"));
   EXPECT_THAT(saved, HasSubstr("RecordViewID=" + std::string(record->getIdentifier().c_str())));

   view = open();
   EXPECT_EQ(view->getCurrentView(), Page::eVFX);
   // The module as the view read it from the file, apart from the one the machine still holds.
   const EditModule& restored = view->getRecordModule();
   ASSERT_TRUE(restored.getEdit());
   EXPECT_EQ(restored.getEdit()->getCookie(), record->getCookie());
   EXPECT_NEAR(restored.getCurrentTime(1), 3600.04, 0.05) << "single precision, on the frame grid";
   const double frame = record->getEdit()->getFrameTime();
   // Marks return on the frame grid, with half a frame added before the rounding. The expectation
   // repeats that formula, because 2.0 need not be a whole number of frames at every rate.
   EXPECT_DOUBLE_EQ(restored.getMarkTime(1), res_round(2.0 + 0.5 * frame, frame));
   EXPECT_DOUBLE_EQ(restored.getMarkTime(2), res_round(8.0 + 0.5 * frame, frame));
   EXPECT_FALSE(restored.isSelected(chans.front()));
   // The record machine lives on after the view, so the saved id must lead to the same object and
   // not to a new view of the same edit.
   EXPECT_EQ(Vob::getRecordMachine(), record) << "the view id finds the same machine";
}

// Covers reading both forms of a module, the rounding of times, and writing the JSON form and
// reading it back.
TEST_F(FixedLayoutViewTest, EditModuleStringsInBothForms)
{
   const Zb::Ptr<Vob> vob = makeView(eLogSequence);
   const Cookie cookie = vob->getCookie();
   const std::string id = cookie.asString().c_str();
   const double frame = vob->getEdit()->getFrameTime();
   // The grid roundings below divide time into frames, which needs a positive frame time.
   ASSERT_GT(frame, 0);
   // A stored text with the module it must give; 1e99 stands for a mark that is not set.
   struct Row
   {
      const char* what;
      std::string text;
      bool hasEdit;
      double time, in, out;
   };
   // Pairs are split at "|". A missing or mistyped "t" gives -1 in JSON, but 0 in pairs whose
   // number is text. Text after a number is dropped, so "12.5s" is 12.5; 1e999 has no finite value
   // and gives 0, while the "in=3" after it still counts. An id that finds no edit leaves the time
   // as read.
   const Row rows[] = {
      {"older pairs", "id=" + id + "|t=12.5|in=2|out=8", true, 12.5, 2, 8},
      {"older pairs, other names ignored", "x=1|id=" + id + "|t=1.5", true, 1.5, 1e99, 1e99},
      {"JSON without t", R"({"id":")" + id + R"("})", true, -1, 1e99, 1e99},
      {"JSON without id", R"({"t":12})", false, 0, 1e99, 1e99},
      {"JSON with an id of no edit", R"({"id":"E99999","t":1})", false, 1, 1e99, 1e99},
      {"JSON of the wrong types", R"({"id":")" + id + R"(","t":"x","in":[1],"sel":3})", true, -1, 1e99, 1e99},
      {"broken JSON", R"({"id":")" + id, false, 0, 1e99, 1e99},
      {"empty", "", false, 0, 1e99, 1e99},
      {"pairs without id", "t=4", false, 0, 1e99, 1e99},
      {"pairs with text numbers", "id=" + id + "|t=abc", true, 0, 1e99, 1e99},
      {"pairs with text after the numbers", "id=" + id + "|t=12.5s|in=2x|out=8 s", true, 12.5, 2, 8},
      {"pairs with a number of no end", "id=" + id + "|t=1e999|in=3", true, 0, 3, 1e99},
   };
   for (const Row& row : rows) {
      SCOPED_TRACE(row.what);
      const EditModule module = FixedLayoutProjectView::restoreEditModule(row.text.c_str());
      EXPECT_EQ(bool(module.getEdit()), row.hasEdit);
      // Rows with neither an edit nor a time expected skip this comparison; the marks are compared
      // in every row.
      if (row.hasEdit || row.time != 0) {
         EXPECT_DOUBLE_EQ(module.getCurrentTime(1), row.time);
      }
      EXPECT_DOUBLE_EQ(module.getMarkTime(1), row.in);
      EXPECT_DOUBLE_EQ(module.getMarkTime(2), row.out);
   }

   // A time is put on the edit's frame grid; without an open edit it stays as written.
   const Zb::Ptr<JSON::Element> object = JSON::parse(LightweightString<char>(R"({"t":10.02})"));
   // With no edit there is no frame time to round to.
   EXPECT_DOUBLE_EQ(FixedLayoutProjectView::restoreTime(EditPtr(), object, "t"), 10.02);
   // At a frame of 0.04, for instance, 10.02 is 250.5 frames, and the half frame added makes it
   // 251, or 10.04.
   EXPECT_DOUBLE_EQ(FixedLayoutProjectView::restoreTime(vob->getEdit(), object, "t"),
                    res_round(10.02 + 0.5 * frame, frame));
   // A member that is absent gives -1, which sets it apart from a saved time of 0.
   EXPECT_DOUBLE_EQ(FixedLayoutProjectView::restoreTime(vob->getEdit(), object, "x"), -1.0);

   // JSON round trip with a track left out of the selection.
   EditModule module(vob->getEdit());
   // The time and one mark are set and the second mark is left open, so the text shows both what
   // is written and what is left out.
   module.setCurrentTime(4.0);
   module.markAllAt(1.0, 1, true);
   const IdStamp chan = vob->getEdit()->content().getChanIds(eChanAny, 15).front();
   module.setSelected(chan, false);
   const std::string text = FixedLayoutProjectView::getPersistableString(module).c_str();
   // The closing brace belongs to the match: the selection holds the one track switched off, and
   // the selected ones are not listed.
   EXPECT_THAT(text, HasSubstr(R"("sel":{")" + std::string(chan.asString().c_str()) + R"(":false})"));
   EXPECT_EQ(text.find("\"out\""), std::string::npos) << "an unset mark is not written";
   const EditModule back = FixedLayoutProjectView::restoreEditModule(text.c_str());
   EXPECT_EQ(back.getEdit()->getCookie(), cookie);
   EXPECT_DOUBLE_EQ(back.getCurrentTime(1), res_round(4.0 + 0.5 * frame, frame));
   EXPECT_FALSE(back.isSelected(chan));
   // A module without an edit has nothing to come back to, so it is written as an empty text.
   EXPECT_TRUE(FixedLayoutProjectView::getPersistableString(EditModule()).empty());
}

TEST_F(FixedLayoutViewTest, RestoringStateAsATable)
{
   const Zb::Ptr<Vob> sequence = makeView(eLogSequence);
   const std::string id = sequence->getCookie().asString().c_str();
   // A state text with the page and the record side that it must lead to.
   struct Row
   {
      const char* what;
      std::string text;
      Page page;
      bool recordEdit;
      const char* recordViewID;
   };
   // A number outside the pages leads to the Log page, but a Tab that is no number counts as not
   // given and leads to the default, the Edit page. A view id is kept only beside a module whose
   // edit was found.
   const Row rows[] = {
      {"missing file: the default page", "", Page::eEdit, false, ""},
      {"Tab 9", "{\nTab=9\n}\n", Page::eLog, false, ""},
      {"Tab -1", "{\nTab=-1\n}\n", Page::eLog, false, ""},
      {"Tab as text", "{\nTab=three\n}\n", Page::eEdit, false, ""},
      {"older RecordSettings", "{\nTab=0\nRecordSettings=id=" + id + "|t=12.5\nRecordViewID=r1\n}\n", Page::eLog, true, "r1"},
      {"a view id without an edit is dropped", "{\nTab=0\nRecordViewID=r1\n}\n", Page::eLog, false, ""},
   };
   for (const Row& row : rows) {
      SCOPED_TRACE(row.what);
      close();
      // Removed after the close, which would write the file again.
      fs::remove(stateFile("UIState.txt"));
      // An empty text stands for no file at all, not for an empty file.
      if (!row.text.empty())
         writeState(row.text);
      FixedLayoutProjectView* view = open();
      EXPECT_EQ(view->getCurrentView(), row.page);
      // The Edit page names a record machine of its own; the Log page sets none up.
      if (row.page == Page::eLog) {
         // The Log page has no record machine to change these, so they show what was read from the
         // file.
         EXPECT_EQ(bool(view->getRecordModule().getEdit()), row.recordEdit);
         EXPECT_EQ(std::string(view->getRecordViewID().c_str()), row.recordViewID);
      }
   }
}

namespace {

// A user who may look but not edit, listed with the plug-in manager while the object lives.
class ViewOnlyUser : public ZbPluginBase
{
   // Both a permissions manager and a plug-in component, so it can be found through the plug-in
   // manager like any other component.
   class Permissions : public LocalPermissionsManager, public ZbResourceTypeBase
   {
   public:
      Permissions() : LocalPermissionsManager("ViewOnly"), ZbResourceTypeBase("ViewOnly", 0x4d524550, 1000) {}
      // No capability at all, which is what makes isEditingAllowed() answer false while this is
      // listed.
      uint32_t getCaps() override { return 0; }
   };

public:
   ViewOnlyUser() : ZbPluginBase(1, "", "View only")
   {
      components_.push_back(new Permissions);
      loaded_ = true;
      // The manager is given this very object, so the destructor has to take it off the list
      // again; an entry left behind would point to a dead object.
      ZbDeviceDriverManager::theDeviceDriverManager()->addBuiltIn(this);
   }
   ~ViewOnlyUser() override { ZbDeviceDriverManager::theDeviceDriverManager()->removeBuiltIn(this); }
};

} // namespace

TEST_F(FixedLayoutViewTest, AUserWhoMayNotEditStartsOnTheLogPage)
{
   for (const int tab : {0, 1, 2, 3}) {
      SCOPED_TRACE(tab);
      writeState("{\nTab=" + std::to_string(tab) + "\n}\n");
      {
         // The block ends the restriction before the same Tab is opened again for an ordinary
         // user.
         const ViewOnlyUser viewOnly;
         // Checks the arrangement itself: without the restriction in force, Tab 0 would pass below
         // for the wrong reason.
         ASSERT_FALSE(iPermissionsManager::instance()->isEditingAllowed());
         EXPECT_EQ(open()->getCurrentView(), Page::eLog);
      }
      // The file has to be written anew, as the view opened above was on the Log page and saves
      // that when it closes.
      writeState("{\nTab=" + std::to_string(tab) + "\n}\n");
      EXPECT_EQ(open()->getCurrentView(), Page(tab)) << "a user who may edit gets the saved page";
   }
}

TEST_F(FixedLayoutViewTest, TheOlderSourceSettingsAndTheSavedBinComeBack)
{
   const Zb::Ptr<Vob> clip = makeView(eLogClip);
   const Zb::Ptr<Vob> sequence = makeView(eLogSequence);
   const std::string clipID = clip->getCookie().asString().c_str();
   const std::string sequenceID = sequence->getCookie().asString().c_str();
   // The bin of all sequences stands in for a bin that a user had chosen; its handle must be valid
   // to be taken back.
   const BinHandle sequences(LogsFilter::getBinID(eLogSequence));
   ASSERT_FALSE(sequences.isNull());
   // The keys are set against each other: "Source" is present but empty, and "Record" names the
   // sequence while "RecordSettings" names the clip, so a wrong precedence shows as the wrong
   // edit.
   const std::string state = "{\nTab=0\nSource=\nSourceSettings=id=" + clipID +
                             "|t=4\nSourceViewID=s1\nRecord=id=" + sequenceID +
                             "|t=2\nRecordSettings=id=" + clipID + "\nBin=" + sequences.asString().c_str() + "\n}\n";
   writeState(state);
   FixedLayoutProjectView* view = open();
   ASSERT_TRUE(view->getSourceModule().getEdit()) << "an empty Source gives way to SourceSettings";
   EXPECT_EQ(view->getSourceModule().getEdit()->getCookie(), clip->getCookie());
   EXPECT_DOUBLE_EQ(view->getSourceModule().getCurrentTime(1), 4.0);
   EXPECT_EQ(std::string(view->getSourceViewID().c_str()), "s1");
   ASSERT_TRUE(view->getRecordModule().getEdit());
   EXPECT_EQ(view->getRecordModule().getEdit()->getCookie(), sequence->getCookie()) << "Record before RecordSettings";
   EXPECT_EQ(view->getBinHandle(), sequences);

   // A bin handle of no stored bin is not taken.
   writeState("{\nTab=0\nBin=" + std::string(BinHandle(Cookie('I', 7)).asString().c_str()) + "\n}\n");
   view = open();
   // The handle is well formed, so what rejects it is the lookup of the bin and not the reading of
   // the text.
   EXPECT_NE(view->getBinHandle(), BinHandle(Cookie('I', 7)));
}

TEST_F(FixedLayoutViewTest, HostileStateFilesGiveDefaultsAndOneLogLine)
{
   // A pair of state text and page text; an empty page text means that there is no page file.
   struct Row
   {
      const char* what;
      std::string state;
      std::string page;
      const char* logged; // "" when nothing need be logged
   };
   // The binary state is given its length of 4, since a plain C string would end at its first
   // byte, the zero. The oversized page carries 2 << 20, or 2097152, letters, and the deep one
   // 5000 arrays inside each other. The state cut short says Tab=2, yet the Edit page must open: a
   // damaged block is not used in part.
   const Row rows[] = {
      {"state not a block", "Tab=1\n", "", "UIState.txt"},
      {"state cut short", "{\nTab=2\n", "", "UIState.txt"},
      {"binary state", std::string("\x00\xff{\x01", 4), "", "UIState.txt"},
      {"page not JSON", "{\nTab=1\n}\n", "{\"Splits\":", "Edit.txt"},
      {"page an array", "{\nTab=1\n}\n", "[1,2,3]", "Edit.txt"},
      {"page members of the wrong types", "{\nTab=1\n}\n", R"({"Components":7,"Splits":[1],"Misc":"x"})", ""},
      {"page oversized", "{\nTab=1\n}\n", "{\"Components\":{\"x\":\"" + std::string(2 << 20, 'a') + "\"}}", "Edit.txt"},
      {"deep page", "{\nTab=1\n}\n", std::string(5000, '[') + std::string(5000, ']'), "Edit.txt"},
   };
   for (const Row& row : rows) {
      SCOPED_TRACE(row.what);
      // The view goes before any file is touched, so the captured log below comes from the new
      // view alone.
      delete view_;
      view_ = nullptr;
      writeState(row.state);
      if (row.page.empty())
         fs::remove(pageFile(Page::eEdit));
      else
         writeFile(pageFile(Page::eEdit), row.page);
      const std::string logged = openLogged();
      EXPECT_EQ(view_->getCurrentView(), Page::eEdit) << "the default page";
      // However damaged the files are, a complete page must stand, not just a view without one.
      ASSERT_NE(view_->getPageRoot(), nullptr);
      // The limits hold both for a computed split and for the plain 0.5.
      EXPECT_GE(view_->getPageRoot()->getSplitValue(), 0.0f);
      EXPECT_LE(view_->getPageRoot()->getSplitValue(), 0.5f);
      // Rows with an empty expectation leave the log unchecked; a message there is allowed.
      if (*row.logged) {
         EXPECT_THAT(logged, HasSubstr(row.logged));
      }
   }
}

TEST_F(FixedLayoutViewTest, AFailedWriteKeepsThePreviousFiles)
{
   writeState("{\nTab=1\n}\n");
   FixedLayoutProjectView* view = open();
   // Makes sure that both files exist, as there must be something for the failed save to preserve.
   view->saveState();
   // Both files differ from what the next save makes (a file holding it is not written).
   writeFile(stateFile("UIState.txt"), "{\nTab=2\n}\n");
   // Both texts are read back before the failing save, to be compared byte for byte afterwards.
   const std::string state = readFile(stateFile("UIState.txt"));
   const std::string page = readFile(pageFile(Page::eEdit));
   // Moves the split so that the page's text differs from the file and a write is really
   // attempted.
   view->getPageRoot()->setSplitValue(0.11f);

   testing::internal::CaptureStdout();
   testing::internal::CaptureStderr();
   {
      // The limit lasts for this block, so neither the comparisons below nor the view's last save
      // in TearDown fall under it.
      const FileSizeLimit tiny(4);
      view->saveState();
   }
   const std::string logged = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();

   // An unchanged file means that the save did not cut the old one short before it failed.
   EXPECT_EQ(readFile(stateFile("UIState.txt")), state);
   EXPECT_EQ(readFile(pageFile(Page::eEdit)), page);
   // Each file that could not be written is named, so the failure of the first does not keep the
   // second from being tried.
   EXPECT_THAT(logged, HasSubstr("UIState.txt"));
   EXPECT_THAT(logged, HasSubstr("Edit.txt"));
}

TEST_F(FixedLayoutViewTest, ComponentSettingsGoToThePageFileWithoutStockSettings)
{
   configb block;
   // A setting is stored as "<type>=<value>", and the block receives the part after the sign:
   // "Int=3" is read as "3".
   FixedLayoutProjectView::setConfigFromJSON(
      block, JSON::parse(LightweightString<char>(R"({"SourceVisible":"String=true","N":"Int=3","bad":4,"raw":"x"})")));
   EXPECT_EQ(block.read<LightweightString<char>>("SourceVisible"), "true");
   EXPECT_EQ(block.read<LightweightString<char>>("N"), "3");
   // in() answers -1 for a name that the block does not hold.
   EXPECT_EQ(block.in("bad"), -1) << "only string members";

   writeState("{\nTab=1\n}\n");
   // Written after writeState() has closed the view, with the setting under the component's id.
   writeFile(pageFile(Page::eEdit), R"({"Components":{"SourceRecordViewerPanel":{"SourceVisible":"String=true"}},"Misc":{}})");
   FixedLayoutProjectView* view = open();
   // The viewer pair is the second of the Edit page's three components.
   auto* pair = dynamic_cast<SourceRecordViewerPanel*>(view->getComponents()[1]);
   ASSERT_NE(pair, nullptr);
   EXPECT_TRUE(pair->isAssetVisible()) << "the saved source side shows";
   view->saveState();
   // Parses the file afresh, so the checks concern what is on disk and not what the view holds.
   const Zb::Ptr<JSON::Element> saved = JSON::parseFile(wide(pageFile(Page::eEdit)), StoredFile::eSetting);
   ASSERT_TRUE(saved);
   const Zb::Ptr<JSON::Element> components = saved->getObject("Components");
   ASSERT_TRUE(components);
   // The type prefix is written back, so what was saved can be read again by the same rule.
   EXPECT_EQ(std::string(components->getObject("SourceRecordViewerPanel")->getString("SourceVisible").c_str()), "String=true");
   // A component without settings of its own gets no empty entry.
   EXPECT_FALSE(saved->getObject("Components")->has("FixedEditTimeLine")) << "no settings, no member";
   ASSERT_TRUE(saved->getObject("Splits"));
   EXPECT_TRUE(saved->getObject("Splits")->getObject("Top")) << "the inner divider of a stacked root";
   EXPECT_TRUE(saved->getObject("Misc")->hasString("TileSize"));
}

TEST_F(FixedLayoutViewTest, AnItemDraggedOverATabShowsItsPageAndIsNotDroppedThere)
{
   writeState("{\nTab=1\n}\n");
   FixedLayoutProjectView* view = open();
   TileSource source(makeView(eLogClip));
   // The tabs stand in the order of the pages, so the page's number is also its index.
   const Tab* vfx = view->getTabs()->getTabs()[Page::eVFX];
   // Carries the item from a point in the view to the middle of the tab; by the checks below, the
   // drag is over when this returns.
   carry(source, XY<int>(400, 400), centreOf(vfx));
   EXPECT_EQ(view->getCurrentView(), Page::eVFX) << "the page under the hovering item";
   EXPECT_FALSE(DragDropManager::isDragging());

   // What the view answers its tabs: a hovering item only.
   using Check = iDragDropDestination::AcceptanceCheck;
   // The answer is 1 for a hover and 0 for a release, so the tab can turn the page but takes no
   // item. A message without an object is answered with 0 too.
   EXPECT_EQ(view->handleTabDragDrop(NotifyMsg(Zb::Ptr<iObject>(new Check(nullptr, iDragDropDestination::eDropHover)))), 1);
   EXPECT_EQ(view->handleTabDragDrop(NotifyMsg(Zb::Ptr<iObject>(new Check(nullptr, iDragDropDestination::eDropRelease)))), 0);
   EXPECT_EQ(view->handleTabDragDrop(NotifyMsg()), 0);
}

TEST_F(FixedLayoutViewTest, AMarkerShowsItsEditOnTheLogPageWithItsMetadataPage)
{
   writeState("{\nTab=1\n}\n");
   FixedLayoutProjectView* view = open();
   const Zb::Ptr<Vob> clip = makeView(eLogClip);
   // The stamps are kept from addCue(), since the request below names a marker by its stamp.
   IdStamp timed, untimed;
   {
      ASSERT_TRUE(clip->getEdit());
      CueList& cues = clip->getEdit()->getCues();
      Cue cue(LightweightString<wchar_t>(L"timed"), Cue::eMarker);
      cue.setTime(3.0);
      timed = cues.addCue(cue);
      // This marker is given no time, which is the one difference between the two rows.
      untimed = cues.addCue(Cue(LightweightString<wchar_t>(L"untimed"), Cue::eMarker));
   }
   struct Row
   {
      const char* what;
      IdStamp marker;
      std::wstring metadataPage;
   };
   const Row rows[] = {
      {"a marker with a time: its metadata page", timed, L"Marker fields"},
      {"a marker without a time: no page asked for", untimed, L"File card"},
   };
   // The component creators answer for the docked arrangement.
   UifStd::instance()->setWindowArrangement(UifStd::eFixed);
   // Sets the floating arrangement again however the test ends; a failed assertion returns early
   // and would skip a plain statement at the end.
   struct Floating
   {
      ~Floating() { UifStd::instance()->setWindowArrangement(UifStd::eFloating); }
   } restore;
   for (const Row& row : rows) {
      SCOPED_TRACE(row.what);
      // Back to the Edit page before each request, so being on the Log page afterwards is the work
      // of the request.
      ASSERT_TRUE(view->setView(Page::eEdit));
      // As the component creators' callers ask for it: the marker's stamp in text form.
      GlobCreationInfo info;
      info.typeName = "VirtualMarkersPanel";
      info.config.set("AssetID", clip->getCookie().asString());
      info.config.set("MarkerID", row.marker.asString());
      // Null does not mean failure here: no new component is made, because the page already
      // standing shows the edit.
      EXPECT_EQ(ProjectViewBase::createUiComponent(&info), nullptr);
      ASSERT_EQ(view->getCurrentView(), Page::eLog);
      auto* viewer = dynamic_cast<FixedContentViewer*>(view->getPageRoot());
      ASSERT_NE(viewer, nullptr);
      // The way from the page to the edit shown leads through the preview panel and its viewer;
      // each step is asserted, as the next one dereferences it.
      auto* preview = dynamic_cast<EditPreviewPanel*>(viewer->getPreviewPanel());
      ASSERT_NE(preview, nullptr);
      Vob* shown = preview->getViewer()->getVob();
      ASSERT_NE(shown, nullptr);
      EXPECT_EQ(shown->getCookie(), clip->getCookie());
      EXPECT_EQ(std::wstring(preview->getMetadataPanel()->getCurrentTabName().c_str()), row.metadataPage);
   }
}

} // namespace

namespace {

// A component that writes the settings it is given, in order.
class Settled : public Glob
{
public:
   Settled(const char* name, std::vector<std::pair<std::string, std::string>> settings) : Glob(40, 20), settings_(std::move(settings))
   {
      setIdString(name);
   }
   // Called when component states are saved; what it puts in the block is all that the save can
   // know of this component.
   void dump(configb& block) const override
   {
      for (const auto& [key, value] : settings_)
         block.set(key.c_str(), LightweightString<char>(value.c_str()));
   }

private:
   // A list of pairs and not a map, so that the order given is the order written and can be
   // checked.
   std::vector<std::pair<std::string, std::string>> settings_;
};

// The bin viewer the view asks for its bin, listed while the object lives.
class ShownBin : public iBinDataContainer
{
public:
   explicit ShownBin(const Cookie& bin) : bin_(bin) { BinUtils::addBinViewer(this); }
   ~ShownBin() override { BinUtils::removeBinViewer(this); }
   Cookie getBinID() const override { return bin_; }

private:
   Cookie bin_;
};

// A double click on a clip of the bin shows it as the page's bins would: in the Log page's
// preview, and on the Edit page in the source viewer, which the first one shows.
TEST_F(FixedLayoutViewTest, ADoubleClickInTheBinShowsTheClipInThePagesViewer)
{
   // A clip made here and not with makeView(), so there is no view of it yet: the double click has
   // to bring one about.
   EditModifier made = EditManager::makeNewClip(1, 2, 10, Zb::eFrameRate25, Cookie());
   ASSERT_TRUE(made);
   made->setName(L"Gulls", false);
   const Cookie gulls = made->getCookie();
   EditManager::flushChanges(true);
   // The view's component types answer in the docked arrangement. A test before may have
   // cleared the toolkit's registrations and left the views' own, which the view would then
   // not hand the toolkit again: the view registers its types afresh.
   prefs().setPreference("UI : Window Arrangement", 1);
   // Removes the preference at every exit, failed assertions included, so later tests find it
   // unset.
   const OnExit arrangementBack([] { prefs().removePreference("UI : Window Arrangement"); });
   ProjectViewBase::clearRegistrations();
   open();
   ASSERT_TRUE(view_->setView(Page::eLog));
   auto* content = dynamic_cast<FixedContentViewer*>(view_->getComponents().front());
   ASSERT_NE(content, nullptr);
   // The helper asserts inside a function of its own, which ends just that function; this wrapper
   // ends the test as well.
   ASSERT_NO_FATAL_FAILURE(doubleClickInTheBin(gulls));
   EXPECT_EQ(content->getAssetID(), gulls) << "the preview shows the clip";

   ASSERT_TRUE(view_->setView(Page::eEdit));
   auto* pair = SourceRecordViewerPanel::instance_;
   ASSERT_NE(pair, nullptr);
   // Starts with the source side hidden, so the first double click has something to reveal.
   pair->setAssetVisible(false);
   // The same gesture is made twice on the same line: while the source viewer is hidden, the first
   // is spent on showing it.
   ASSERT_NO_FATAL_FAILURE(doubleClickInTheBin(gulls));
   EXPECT_TRUE(pair->isAssetVisible()) << "the first shows the source viewer";
   ASSERT_NO_FATAL_FAILURE(doubleClickInTheBin(gulls));
   // Checked after the second double click alone; the test does not demand the clip in the viewer
   // after the first.
   EXPECT_EQ(pair->getAssetID(), gulls) << "the next shows the clip in it";
}

// After a restart the Log page's preview shows a view named in the state file, a name counted in
// the run before, which this run's next new view may be counted to as well. The first double
// click on another clip of the bin shows that clip all the same.
TEST_F(FixedLayoutViewTest, TheFirstDoubleClickShowsTheClipThoughThePreviewBearsTheNextNewViewsName)
{
   // Makes a named clip and returns its cookie; the modifier ends with the call, so no edit is
   // held open by the test.
   const auto clip = [](const wchar_t* name) {
      EditModifier made = EditManager::makeNewClip(1, 2, 10, Zb::eFrameRate25, Cookie());
      made->setName(name, false);
      return made->getCookie();
   };
   const Cookie quay = clip(L"Quay"), gulls = clip(L"Gulls");
   EditManager::flushChanges(true);
   prefs().setPreference("UI : Window Arrangement", 1);
   const OnExit arrangementBack([] { prefs().removePreference("UI : Window Arrangement"); });
   ProjectViewBase::clearRegistrations();
   // The saved source stands for the view of the run before, so the preview already shows a clip
   // when the test clicks another.
   writeState("{\nTab=0\nSource=id=" + std::string(quay.asString().c_str()) + "\n}\n");
   open();
   ASSERT_TRUE(view_->setView(Page::eLog));
   auto* content = dynamic_cast<FixedContentViewer*>(view_->getComponents().front());
   ASSERT_NE(content, nullptr);
   // The preview must start on the first clip, or showing the second would prove nothing.
   ASSERT_EQ(content->getAssetID(), quay);
   const Zb::Ptr<Vob> shown = Vob::getSourceMachine();
   ASSERT_TRUE(shown);
   // The name the run before gave it: the one this run counts to next ("view-" and a count).
   const std::string now = Vob::makeUniqueID().c_str();
   // Asking for a name uses up one count. If the answer is "view-7", the part after the last "-"
   // is 7, and the machine is named "view-8", the name that the next new view would be given. A
   // lookup by that name then finds the machine already on show.
   shown->setIdentifier(("view-" + std::to_string(std::stoul(now.substr(now.rfind('-') + 1)) + 1)).c_str());

   // Needs a view of the second clip while its likely name is borne by the view of the first; the
   // click must still change what is shown.
   ASSERT_NO_FATAL_FAILURE(doubleClickInTheBin(gulls));
   EXPECT_EQ(content->getAssetID(), gulls) << "the preview shows the clip";
}

} // namespace

// The view names kept in the state file are counted afresh in every run: one may name a view
// of another project now. That view is not taken; the machine shows the project's own edit
// under a name of its own.
TEST_F(FixedLayoutViewTest, AStoredViewNameThatAViewOfAnotherProjectBearsIsNotTaken)
{
   // The project and its space are remembered, because opening the second project below makes that
   // one current.
   const Cookie mine = EditManager::getCurrentProjectID();
   const LightweightString<wchar_t> space = ProjectSpacesManager::getCurrentProjectSpace();
   const Zb::Ptr<Vob> clip = makeView(eLogClip);
   const Zb::Ptr<Vob> sequence = makeView(eLogSequence);
   ASSERT_FALSE(openTestProject("layouts-viewers", "AnotherProject").isNull());
   // Made while the other project is current, so this view and its edit belong there.
   const Zb::Ptr<Vob> theirs = makeView(eLogClip);
   // The space is set back before the project in it is made current again.
   ProjectSpacesManager::setCurrentProjectSpace(space);
   ASSERT_EQ(EditManager::setCurrentProject(mine, 0), 0);
   const std::string taken = theirs->getIdentifier().c_str();
   const Cookie trailer = theirs->getCookie();
   // The function pointers let one loop check the source and the record side, each on a page that
   // sets up its machine.
   struct Row
   {
      const char* what;
      Page page;
      std::string key, module;
      Cookie own;
      Zb::Ptr<Vob> (*machine)();
      const LightweightString<char>& (FixedLayoutProjectView::*name)() const;
   };
   // The source is tested on the Log page and the record on the VFX page, since neither page sets
   // up both machines.
   const Row rows[] = {
      {"the source", Page::eLog, "Source", clip->getCookie().asString().c_str(), clip->getCookie(), &Vob::getSourceMachine,
       &FixedLayoutProjectView::getSourceViewID},
      {"the record", Page::eVFX, "Record", sequence->getCookie().asString().c_str(), sequence->getCookie(),
       &Vob::getRecordMachine, &FixedLayoutProjectView::getRecordViewID},
   };
   for (const Row& row : rows) {
      SCOPED_TRACE(row.what);
      // Builds the module under the key and the contested name under the key with "ViewID" added,
      // as "Source=id=..." and "SourceViewID=...".
      writeState("{\nTab=" + std::to_string(int(row.page)) + "\n" + row.key + "=id=" + row.module + "\n" + row.key +
                 "ViewID=" + taken + "\n}\n");
      FixedLayoutProjectView* view = open();
      const Zb::Ptr<Vob> machine = row.machine();
      ASSERT_TRUE(machine);
      EXPECT_NE(machine, theirs);
      EXPECT_EQ(machine->getCookie(), row.own);
      // Reads the id through the member pointer of the row: the view must have given up the name
      // along with the foreign view.
      EXPECT_NE(std::string((view->*row.name)().c_str()), taken);
      // A machine wrongly taken over would show up here as well, since it would have been given
      // the project's own edit.
      EXPECT_EQ(theirs->getCookie(), trailer) << "the other project's view is left as it was";
   }
}

TEST_F(FixedLayoutViewTest, TheNineStockSettingsAreNeverWrittenAndOthersAreInOrder)
{
   const char* const stock[] = {"ID", "MOVEABLE", "RESIZEABLE", "REPARENT", "TRASHABILITY", "HOT_X", "HOT_Y", "TIDY_X", "TIDY_Y"};
   // The stock settings stand between the component's own, so leaving them out must not disturb
   // the order of the rest.
   std::vector<std::pair<std::string, std::string>> mixed{{"Zoom", "2"}};
   for (const char* key : stock)
      mixed.emplace_back(key, "1");
   // Compared exactly: a name that only begins or ends like a stock one is the component's own.
   mixed.insert(mixed.end(), {{"TIDY", "3"}, {"IDS", "4"}, {"Alpha", "5"}});
   std::vector<std::pair<std::string, std::string>> stockOnly;
   for (const char* key : stock)
      stockOnly.emplace_back(key, "0");
   // Three cases side by side: settings of both sorts, stock settings alone, and none of the stock
   // ones.
   Settled first("Mixed", mixed);
   Settled second("StockOnly", stockOnly);
   Settled third("Plain", {{"Width", "7"}});

   // An unnamed outer object and the "Components" child are opened first, as saveComponentStates()
   // adds its members to whichever object is open. The two endChild() calls close them in turn.
   JSON::Builder builder;
   builder.startChild(nullptr);
   builder.startChild("Components");
   FixedLayoutProjectView::saveComponentStates({&first, &second, &third}, builder);
   builder.endChild();
   builder.endChild();
   // The output is parsed again, so the test depends on names, values and order and not on
   // spacing.
   const Zb::Ptr<JSON::Element> document = JSON::parse(toUTF8(builder.getOutput()));
   ASSERT_TRUE(document);
   const Zb::Ptr<JSON::Element> components = document->getObject("Components");
   ASSERT_TRUE(components);
   // Gathered by index, so the comparison covers the order of the components and would show an
   // extra one.
   std::vector<std::string> names;
   for (unsigned i = 0; i < components->getNumChildren(); ++i)
      names.push_back(components->getName(int(i)).c_str());
   EXPECT_EQ(names, (std::vector<std::string>{"Mixed", "Plain"})) << "a component of stock settings only writes nothing";
   const Zb::Ptr<JSON::Element> written = components->getObject("Mixed");
   // Each member becomes "name:value" in a single text, so one comparison covers names, values and
   // order; the values carry the "String=" prefix of the stored form.
   std::vector<std::string> members;
   for (unsigned i = 0; i < written->getNumChildren(); ++i)
      members.push_back(std::string(written->getName(int(i)).c_str()) + ":" + written->getChild(int(i))->asString().c_str());
   EXPECT_EQ(members, (std::vector<std::string>{"Zoom:String=2", "TIDY:String=3", "IDS:String=4", "Alpha:String=5"}));
}

TEST_F(FixedLayoutViewTest, TheShownBinIsWrittenAndComesBack)
{
   const BinHandle sequences(LogsFilter::getBinID(eLogSequence));
   const BinHandle clips(LogsFilter::getBinID(eLogClip));
   ASSERT_FALSE(sequences.isNull());
   // The two stock bins must differ, or finding one of them in the view would not tell which bin
   // it took.
   ASSERT_NE(sequences, clips);
   writeState("{\nTab=0\n}\n");
   open();
   {
      // The newest bin viewer is the one asked, at every save (the view's last one included).
      const ShownBin shown(sequences.getBinID());
      // Saving is the moment at which the view asks the listed viewer for its bin and takes it
      // over.
      view_->saveState();
      EXPECT_EQ(view_->getBinHandle(), sequences) << "the viewer's bin becomes the view's";
      EXPECT_THAT(readFile(stateFile("UIState.txt")), HasSubstr("Bin=" + std::string(sequences.asString().c_str())));
      // Closed while the viewer is still listed, so the last save writes the same bin and does not
      // undo the one above.
      close();
   }
   // No viewer of the test is listed any more, so the bin can come only from the file.
   EXPECT_EQ(open()->getBinHandle(), sequences);
}

TEST_F(FixedLayoutViewTest, SourceSettingsStandInForAMissingSourceAndASavedSourceKeepsItsModule)
{
   const Zb::Ptr<Vob> clip = makeView(eLogClip);
   const Zb::Ptr<Vob> sequence = makeView(eLogSequence);
   const std::string clipID = clip->getCookie().asString().c_str();
   // No "Source" at all, and a "RecordSettings" beside a "Record".
   writeState("{\nTab=0\nSourceSettings=id=" + clipID + "|t=3\nSourceViewID=s1\nRecordSettings=id=" +
              std::string(sequence->getCookie().asString().c_str()) + "\n}\n");
   FixedLayoutProjectView* view = open();
   // "SourceSettings" serves when "Source" is absent, as it does when "Source" is present but
   // empty.
   ASSERT_TRUE(view->getSourceModule().getEdit());
   EXPECT_EQ(view->getSourceModule().getEdit()->getCookie(), clip->getCookie());
   EXPECT_DOUBLE_EQ(view->getSourceModule().getCurrentTime(1), 3.0);
   EXPECT_EQ(std::string(view->getSourceViewID().c_str()), "s1");
   ASSERT_TRUE(view->getRecordModule().getEdit());
   EXPECT_EQ(view->getRecordModule().getEdit()->getCookie(), sequence->getCookie());

   // A source machine showing an edit that was not imported leaves the saved source as it was;
   // one showing an imported edit is saved in its place.
   for (const bool imported : {false, true}) {
      SCOPED_TRACE(imported);
      const Zb::Ptr<Vob> other = makeView(eLogClip);
      other->getEdit()->setImported(imported);
      Vob::setSourceMachine(other);
      view->saveState();
      // Read back from the file, since the rule tested is about what a save writes.
      const configb saved = FixedLayoutProjectView::readStateBlock(wide(stateFile("UIState.txt")));
      const EditModule source = FixedLayoutProjectView::restoreEditModule(saved.read<LightweightString<char>>("Source"));
      ASSERT_TRUE(source.getEdit());
      EXPECT_EQ(source.getEdit()->getCookie(), (imported ? other : clip)->getCookie());
   }

   // Without a source machine (the VFX page) and with the record machine's view id for the
   // source: the source's view id is dropped, its module is kept.
   close();
   // Cleared after the close, so the old view's last save still sees its machines, and the new
   // view starts without any.
   Vob::setSourceMachine(Zb::Ptr<Vob>());
   Vob::setRecordMachine(Zb::Ptr<Vob>());
   // Both sides are given the same view id, "v1", though one view cannot be both the source's and
   // the record's.
   writeState("{\nTab=2\nSource=id=" + clipID + "\nSourceViewID=v1\nRecord=id=" +
              std::string(sequence->getCookie().asString().c_str()) + "\nRecordViewID=v1\n}\n");
   open()->saveState();
   const configb saved = FixedLayoutProjectView::readStateBlock(wide(stateFile("UIState.txt")));
   // The key must be gone altogether, not merely empty.
   EXPECT_EQ(saved.in("SourceViewID"), -1);
   const EditModule source = FixedLayoutProjectView::restoreEditModule(saved.read<LightweightString<char>>("Source"));
   ASSERT_TRUE(source.getEdit());
   EXPECT_EQ(source.getEdit()->getCookie(), clip->getCookie());
}

TEST_F(FixedLayoutViewTest, TheAudioPageTakesItsDefaultsWithAndWithoutAPageFile)
{
   // Presets of the tile size before and after, the gallery setting after, and the inner split
   // expected.
   struct Row
   {
      const char* what;
      std::string pageText; // "" for no page file
      int presetBefore, presetAfter, galleryAfter;
      float inner;
   };
   // Without a page file the page picks preset 3 and turns the gallery on. With a file it leaves
   // the gallery at 0 and changes the preset only if the file names one, as "large" does with 4.
   const Row rows[] = {
      {"no page file: computed from the sizes", "", 1, 3, 1, 0.25f},
      {"Misc without a tile size: the fixed value", R"({"Misc":{}})", 1, 1, 0, 0.25f},
      {"Misc with a tile size", R"({"Misc":{"TileSize":"large"}})", 1, 4, 0, 0.25f},
      {"saved splits", R"({"Splits":{"Value":0.3,"Top":{"Value":0.4}},"Misc":{}})", 2, 2, 0, 0.4f},
   };
   for (const Row& row : rows) {
      SCOPED_TRACE(row.what);
      writeState("{\nTab=3\n}\n");
      // The page file is set up after writeState() has closed the row before's view, whose last
      // save would overwrite it.
      if (row.pageText.empty())
         fs::remove(pageFile(Page::eAudio));
      else
         writeFile(pageFile(Page::eAudio), row.pageText);
      // The settings outlive a view, so each row puts them in a known state before it opens one.
      Zb::ImageSize::setDefaultTileSize(row.presetBefore);
      Zb::ImageSize::setDefaultGalleryView(0);
      FixedLayoutProjectView* view = open();
      ASSERT_EQ(view->getCurrentView(), Page::eAudio);
      EXPECT_EQ(Zb::ImageSize::getDefaultTileSizePreset(), row.presetAfter);
      EXPECT_EQ(Zb::ImageSize::getDefaultGalleryView(), row.galleryAfter);
      EXPECT_FLOAT_EQ(view->getInnerDivider()->getSplitValue(), row.inner);
      const float outer = view->getPageRoot()->getSplitValue();
      if (row.pageText.empty()) {
         // The timeline's share is what the viewer beside a standard gallery leaves of the page.
         const auto [from, to] = view->calcPageSize();
         // The page's width and height and the thickness of a splitter, from which the expected
         // split is worked out as whole pixels.
         const int W = to.x - from.x, H = to.y - from.y, t = Splitter::calcThickness();
         // The width of a gallery of three by three tiles at preset 3, the one that the page picks
         // when it has no file.
         const int g = Gallery::calcSizeFor(3, 3, ImageSizeUtils::calcTileSize(3, true, true)).x;
         // The viewer gets the width that the splitter and the gallery leave, and its height
         // follows from that width.
         const int vh = FixedViewer::calcHeight((unsigned short)(W - t - g), 0x1D25D);
         // The upper part takes the viewer's height and half the splitter; the rest is the share
         // expected. With t = 6, vh = 300 and H = 800 that is 1 - 303 / 800 = 0.62125. The
         // tolerance allows for single precision.
         EXPECT_NEAR(outer, 1.0f - float(t / 2 + vh) / float(H), 1e-4);
         // Makes sure that the sizes of this test lead away from the fixed 0.6, so the two ways
         // can be told apart.
         EXPECT_NE(outer, 0.6f);
      } else if (row.pageText.find("Splits") == std::string::npos) {
         EXPECT_FLOAT_EQ(outer, 0.6f);
      } else {
         EXPECT_FLOAT_EQ(outer, 0.3f);
      }
   }
   // The tile size and the gallery setting remain after the test, so they are set to fixed values
   // for those that follow.
   Zb::ImageSize::setDefaultTileSize(3);
   Zb::ImageSize::setDefaultGalleryView(0);
}
