// The preview panels, the content viewer of the Log page and the source and record pair of the
// Edit page: what they show, what drops dragged through the window server make them show, and
// how the pair grows and narrows.
#include "outside/editing/DocumentManager.h"
#include "outside/editorpanels/MetadataPanels.h"
#include "outside/toolkit/EventTimeServer.h"
#include "outside/toolkit/ScrollList.h"
#include "outside/toolkit/Splitter.h"
#include "outside/utility/EditorPreferences.h"
#include "project/layouts/FixedLayoutComponents.h"
#include "project/layouts/FixedPreviewPanels.h"
#include "project/layouts/FixedViewer.h"

#include "project/layouts/ViewerFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace ZbTest;

namespace {

// Preference key that getDefaultSplitPos() reads. The fixture removes it before and after each
// test, so a test starts from the default of 0.5 and leaves no split behind for the next one.
constexpr const char* kSplit = "Preview panel split";

// A dragged document, as a bin's list would carry it (drag type 4).
class DocumentItem : public DragDropItemBase, public iAssetContainer
{
public:
   // The rectangle comes from info and decides where the item lies over a panel; the cookie is
   // what getAssetID() hands to whoever takes the drop.
   DocumentItem(const GlobCreationInfo& info, const Cookie& document) : DragDropItemBase(info), document_(document) {}
   DragDropItemType dragDropType() const override { return 4; }
   Cookie getAssetID() const override { return document_; }

private:
   Cookie document_;
};

// Makes the item for a drag on demand. It keeps only the cookie, so a test can name a document
// that was never registered and see how the drop is refused.
class DocumentSource : public DragDropSource
{
public:
   explicit DocumentSource(const Cookie& document) : document_(document) {}
   bool canCreate(DragDropItemType type) const override { return type == 4; }
   // The type goes unread because canCreate() admits 4 alone. The source keeps no pointer to the
   // item it returns.
   DragDropItem* create(DragDropItemType, const XY<int>& position) override
   {
      GlobCreationInfo info(30, 20);
      // Centres the 30 by 20 item on the pointer: a position of (100, 50) puts its bottom left
      // corner at (85, 40).
      info.placement = Glob::BottomLeft(position.x - 15, position.y - 10);
      return new DocumentItem(info, document_);
   }

private:
   Cookie document_;
};

// Gives each test a clip view set as the source machine, which is what a new content viewer
// previews until something else is dropped on it.
class FixedPreviewPanelsTest : public ViewerFixture
{
protected:
   void SetUp() override
   {
      ViewerFixture::SetUp();
      // Done before any panel is made, since a stored split would change how the first preview
      // divides its height.
      prefs().removePreference(kSplit);
      source_ = makeView(eLogClip);
      Vob::setSourceMachine(source_);
   }
   void TearDown() override
   {
      prefs().removePreference(kSplit);
      ViewerFixture::TearDown();
   }

   // Registers the document with the manager as well as making it, because a drop carries only the
   // cookie and the document has to be found from that. The tests each pass a number of their own,
   // 71 to 73.
   static Zb::Ptr<Document> makeDocument(uint64_t number)
   {
      Zb::Ptr<Document> document(new Document(Cookie('D', number)));
      document->setDescription(L"Shooting script");
      DocumentManager::addDocument(document);
      return document;
   }
   // A null argument leaves SourceVisible out of the config altogether, which is a different case
   // from storing some text there. The viewer comes back as a bare pointer, so a test that wants
   // it gone early deletes it.
   static FixedContentViewer* makeContentViewer(const char* sourceVisible = nullptr)
   {
      FixedContentViewer::InitArgs args(BinHandle(), 1200, 600);
      if (sourceVisible)
         args.config.set("SourceVisible", sourceVisible);
      args.placement = Glob::BottomLeft(20, 20);
      return new FixedContentViewer(args);
   }
   // A point well inside the preview's upper pane.
   static XY<int> upperPaneOf(FixedContentViewer* viewer)
   {
      // Asks for the current preview on each call. A drop can replace the panel, so the point has
      // to be worked out again for each drag and not kept from an earlier one.
      return centreOf(viewer->getPreviewPanel()->getWidget(SpaceDivider::eWidget1));
   }

   // Held for the whole test, so that the view stays alive and its cookie can be compared with
   // what the panels report.
   Zb::Ptr<Vob> source_;
};

// Checks the setting on the way in and on the way out, then the same switch worked by the close
// button and by setAssetVisible().
TEST_F(FixedPreviewPanelsTest, TheContentViewerFollowsItsSourceVisibleSetting)
{
   struct Row
   {
      const char* stored;
      bool preview;
   };
   // Only the text "false" hides the preview. An absent value and one that can't be read both
   // count as true, so a damaged layout still opens with its preview.
   for (const Row& row : {Row{nullptr, true}, Row{"false", false}, Row{"true", true}, Row{"garbage", true}}) {
      SCOPED_TRACE(row.stored ? row.stored : "absent");
      FixedContentViewer* viewer = makeContentViewer(row.stored);
      EXPECT_EQ(viewer->isAssetVisible(), row.preview);
      ASSERT_NE(viewer->getContentManager(), nullptr) << "the bin contents are always there";
      if (row.preview) {
         EXPECT_EQ(viewer->getAssetID(), source_->getCookie()) << "an edit preview of the source machine";
      }
      configb dumped;
      viewer->dump(dumped);
      // The dump writes the state of the viewer and not the text it was given: "garbage" goes in
      // and "true" comes out.
      EXPECT_EQ(std::string(dumped.read<LightweightString<char>>("SourceVisible").c_str()), row.preview ? "true" : "false");
      EXPECT_GE(dumped.in("BinHandle"), 0);
      delete viewer;
   }

   // Closing the preview by its close button leaves the contents; showing it again makes one.
   FixedContentViewer* viewer = makeContentViewer();
   auto* preview = dynamic_cast<EditPreviewPanel*>(viewer->getPreviewPanel());
   ASSERT_NE(preview, nullptr);
   ASSERT_NE(preview->getViewer()->getCloseButton(), nullptr);
   // The checks wait for a turn of the run loop, so that a close which is queued and not carried
   // out inside the button's own call has happened by then.
   preview->getViewer()->getCloseButton()->activate();
   Glib::runTurn();
   EXPECT_FALSE(viewer->isAssetVisible());
   EXPECT_NE(viewer->getContentManager(), nullptr);
   EXPECT_TRUE(viewer->getAssetID().isNull());
   EXPECT_FALSE(viewer->requestShowMetadata(LogMetadataPanel::pageTitles()[0])) << "nothing shown, no metadata";
   // Showing the preview again builds a new panel, so the pointer taken before the close must not
   // be used from here on.
   viewer->setAssetVisible(true);
   EXPECT_TRUE(viewer->isAssetVisible());
   EXPECT_TRUE(viewer->requestShowMetadata(LogMetadataPanel::pageTitles()[1]));
}

// Takes one viewer through edit, document and edit again, then a failed drop. After each step both
// the class of the panel and the asset it reports are checked, as either could be left behind by
// the other.
TEST_F(FixedPreviewPanelsTest, DropsOnThePreviewSwitchItBetweenEditAndDocument)
{
   const Zb::Ptr<Document> document = makeDocument(71);
   FixedContentViewer* viewer = makeContentViewer();
   ASSERT_EQ(viewer->getAssetID().kind(), 'E');

   // A document dropped on the edit preview replaces it by a document preview.
   DocumentSource documents(document->getCookie());
   // The drag starts at (10, 880), outside the viewer, which is placed at (20, 20) and is 1200 by
   // 600. The last argument is the drag type and has to be the 4 that DocumentSource can create.
   carry(documents, XY<int>(10, 880), upperPaneOf(viewer), 4);
   ASSERT_NE(dynamic_cast<DocumentPreviewPanel*>(viewer->getPreviewPanel()), nullptr);
   EXPECT_EQ(viewer->getAssetID(), document->getCookie());
   // The qualified call asks the listener base which document it follows. The plain getAssetID()
   // above answers for the asset shown, so the two have to be checked apart.
   EXPECT_EQ(viewer->DocumentListener::getAssetID(), document->getCookie()) << "the viewer listens to it";
   EXPECT_FALSE(viewer->requestShowMetadata(LogMetadataPanel::pageTitles()[0])) << "a document preview shows no clip metadata";

   // A clip's tile dropped on the document preview brings an edit preview of that clip back.
   const Zb::Ptr<Vob> clip = makeView(eLogClip);
   TileSource tiles(clip);
   carry(tiles, XY<int>(10, 880), upperPaneOf(viewer));
   auto* preview = dynamic_cast<EditPreviewPanel*>(viewer->getPreviewPanel());
   ASSERT_NE(preview, nullptr);
   EXPECT_EQ(viewer->getAssetID(), clip->getCookie());
   // Going back to an edit must also drop the listener's document. Otherwise the removal of a
   // document no longer on view could still replace the preview.
   EXPECT_TRUE(viewer->DocumentListener::getAssetID().isNull());
   EXPECT_EQ(DragDropManager::currentItem(), nullptr);

   // A document the manager does not know changes nothing.
   DocumentSource unknown(Cookie('D', 999));
   carry(unknown, XY<int>(10, 880), upperPaneOf(viewer), 4);
   EXPECT_EQ(viewer->getPreviewPanel(), preview);
   EXPECT_EQ(viewer->getAssetID(), clip->getCookie());
}

// Covers the two stages of a drop: canAccept() on the preview judges type and place, then
// handleDataMessageEvent() on the viewer tries to show the asset and reports whether it did.
TEST_F(FixedPreviewPanelsTest, ThePreviewForwardsOnlyDropsOfItsKindsInsideItsUpperPane)
{
   FixedContentViewer* viewer = makeContentViewer();
   PreviewPanelBase* preview = viewer->getPreviewPanel();
   // Types 1, 3 and 4 are taken and the neighbours 0, 2 and 5 are not, so a test by range instead
   // of by value would fail here.
   for (int type : {0, 1, 2, 3, 4, 5, 9})
      EXPECT_EQ(preview->canAccept(type, iDragDropDestination::eDropRelease), type == 1 || type == 3 || type == 4) << type;

   const Glob* upper = preview->getWidget(SpaceDivider::eWidget1);
   struct Row
   {
      const char* where;
      int x, y;
      bool taken;
   };
   // These are the first coordinates past the pane, as they are origin plus size.
   const int right = upper->getX() + upper->width(), top = upper->getY() + upper->height();
   // The whole item must lie in the pane, not just its corner or the pointer. At right - 30 a 30
   // wide item ends exactly on the edge and is taken; at right - 10 it sticks out by 20 and is
   // refused. Starting 5 below the pane is refused too, though 15 of its 20 rows are inside.
   for (const Row& row : {Row{"inside", upper->getX() + 10, upper->getY() + 10, true},
                          Row{"touching the top-right corner", right - 30, top - 20, true},
                          Row{"over the right edge", right - 10, upper->getY() + 10, false},
                          Row{"over the lower pane", upper->getX() + 10, upper->getY() - 5, false}}) {
      SCOPED_TRACE(row.where);
      GlobCreationInfo info(30, 20);
      info.placement = Glob::BottomLeft(row.x, row.y);
      // This document is not registered, yet the preview takes the item: at this stage only type
      // and position count, and the lookup is left to the viewer.
      DocumentItem item(info, Cookie('D', 1));
      EXPECT_EQ(preview->canAccept(&item, iDragDropDestination::eDropRelease), row.taken);
   }
   // The cast chooses the overload for items, since canAccept() can also be called with a type or
   // a cookie.
   EXPECT_FALSE(preview->canAccept(static_cast<DragDropItem*>(nullptr), iDragDropDestination::eDropRelease));

   // The content viewer reports only the requests it acted on as handled.
   GlobCreationInfo info(30, 20);
   info.placement = Glob::BottomLeft(upper->getX() + 10, upper->getY() + 10);
   // The drag type is still 4 but the cookie's kind is 'Q', so the refusal has to come from
   // looking at the asset and not at the type.
   DocumentItem foreign(info, Cookie('Q', 3));
   // The request is given the address of an item on the stack, so the item is declared first and
   // outlives it.
   const Zb::Ptr<iObject> request(new iDragDropDestination::AcceptanceRequest(&foreign, iDragDropDestination::eDropRelease));
   EXPECT_FALSE(viewer->handleDataMessageEvent("accept", preview, request)) << "an item of no kind it shows";
   // An object of another class in the same argument must be recognised as no request and turned
   // down, not read as if it were one.
   EXPECT_FALSE(viewer->handleDataMessageEvent("accept", preview, Zb::Ptr<iObject>(new Splitter::Event(1, 0, XY<int>()))))
      << "data that is no request";
   const Zb::Ptr<Document> document = makeDocument(72);
   DocumentItem known(info, document->getCookie());
   // The message name plays no part: what decides is the class of the data and whether its item
   // can be shown.
   EXPECT_TRUE(viewer->handleDataMessageEvent(
      "anything", preview, Zb::Ptr<iObject>(new iDragDropDestination::AcceptanceRequest(&known, iDragDropDestination::eDropRelease))));
   EXPECT_EQ(viewer->getAssetID(), document->getCookie());
}

// Drives the viewer with notifications sent through the document manager, the way it hears of a
// document that goes while it is on view.
TEST_F(FixedPreviewPanelsTest, RemovingTheShownDocumentLeavesAnEmptyHiddenClip)
{
   const Zb::Ptr<Document> document = makeDocument(73);
   FixedContentViewer* viewer = makeContentViewer();
   ASSERT_TRUE(viewer->acceptDocument(document));
   PreviewPanelBase* shown = viewer->getPreviewPanel();
   // Accepting the document already shown counts as success but keeps the panel, so a caller may
   // repeat the request freely.
   EXPECT_TRUE(viewer->acceptDocument(document)) << "the document already shown";
   EXPECT_EQ(viewer->getPreviewPanel(), shown) << "nothing rebuilt";
   EXPECT_FALSE(viewer->acceptDocument(Zb::Ptr<Document>()));

   // A change other than the removal leaves it.
   const auto notify = [&](uint32_t flags) {
      DocumentManager::instance()->issueNotification(
         NotifyMsg(Zb::Ptr<iObject>(new ContainerManagerBase::Modification<Document>(
            document, ContainerBase::Modifications(flags), LightweightString<char>()))),
         NotifyMsgTypeDictionary::instance().generalType());
   };
   notify(ContainerBase::Modifications::eDetails);
   EXPECT_EQ(viewer->getPreviewPanel(), shown);

   // From here on the pointer in shown must not be used, as the document preview has been
   // replaced.
   notify(ContainerBase::Modifications::eDeleted);
   auto* preview = dynamic_cast<EditPreviewPanel*>(viewer->getPreviewPanel());
   ASSERT_NE(preview, nullptr);
   // The replacement is a hidden, empty clip and not the source machine's edit, so the pane stays
   // in place but has nothing of the user's in it.
   const EditPtr clip = preview->getViewer()->getEdit();
   ASSERT_TRUE(clip);
   EXPECT_TRUE(clip->isHidden());
   EXPECT_TRUE(clip->isEmpty(1));
}

// Follows the split from the default, through a change and a hidden preview, to the next panel,
// and then feeds unusable values to the preference.
TEST_F(FixedPreviewPanelsTest, TheLastPreviewsSplitCarriesOverToTheNext)
{
   EXPECT_FLOAT_EQ(PreviewPanelBase::getDefaultSplitPos(), 0.5f);
   FixedContentViewer* viewer = makeContentViewer();
   EXPECT_FLOAT_EQ(viewer->getPreviewPanel()->getSplitValue(), 0.5f);
   viewer->getPreviewPanel()->setSplitValue(0.3f);
   viewer->setAssetVisible(false);
   // The panel that was moved to 0.3 is gone at this point, so the value can only come from what
   // was stored.
   EXPECT_FLOAT_EQ(PreviewPanelBase::getDefaultSplitPos(), 0.3f);
   viewer->setAssetVisible(true);
   EXPECT_FLOAT_EQ(viewer->getPreviewPanel()->getSplitValue(), 0.3f);

   // Text that is no number and values outside 0 to 1 fall back to 0.5. The "nan" needs a case of
   // its own: comparisons with it are false, so a check for "below 0 or above 1" would let it
   // through.
   for (const char* stored : {"abc", "-1", "3", "nan"}) {
      prefs().setPreference(kSplit, stored);
      EXPECT_FLOAT_EQ(PreviewPanelBase::getDefaultSplitPos(), 0.5f) << stored;
   }
}

TEST_F(FixedPreviewPanelsTest, TheEditPreviewTakesOnlyANewView)
{
   // The panel is made on its own, without a content viewer around it, so the answers below are
   // the panel's and no parent has a say in them.
   auto preview = std::make_unique<EditPreviewPanel>(EditPreviewPanel::InitArgs(XY<int>(600, 700), 0, 0.5f, source_));
   EXPECT_FALSE(preview->acceptEdit(nullptr));
   EXPECT_FALSE(preview->acceptEdit(source_.get())) << "the view already shown";
   const Zb::Ptr<Vob> other = makeView(eLogClip);
   EXPECT_TRUE(preview->acceptEdit(other.get()));
   EXPECT_EQ(preview->getAssetID(), other->getCookie());
   // This overload gets a cookie alone and judges it by kind: 'E' will do even for an edit that
   // was never made here.
   EXPECT_TRUE(preview->canAccept(Cookie('E', 1)));
   EXPECT_FALSE(preview->canAccept(Cookie('D', 1)));
   EXPECT_EQ(preview->getViewer()->getDisplayOptions(), unsigned(FixedViewer::kPreviewPanel));
   // The split is the share of the height left below the middle of the splitter. A viewer 340 high
   // with a splitter 20 thick would give 1 - (340 + 10) / 700 = 0.5.
   EXPECT_NEAR(EditPreviewPanel::calcSplitPos(XY<int>(600, 700)),
               1 - (FixedViewer::calcHeight(600, FixedViewer::kAllFeatures) + Splitter::calcThickness() / 2.0) / 700, 1e-5);
}

// Adds a sequence as the record machine, so that the pair has a different view for each side and a
// mix-up shows in the cookies.
class SourceRecordPairTest : public FixedPreviewPanelsTest
{
protected:
   void SetUp() override
   {
      FixedPreviewPanelsTest::SetUp();
      record_ = makeView(eLogSequence);
      Vob::setRecordMachine(record_);
   }
   // Each call makes a new pair, and the latest one becomes SourceRecordViewerPanel::instance_. A
   // test that needs an earlier pair to answer must not make another in between.
   SourceRecordViewerPanel* makePair(bool sourceVisible, int w, int h)
   {
      SourceRecordViewerPanel::InitArgs args(source_, record_, sourceVisible, w, h);
      args.placement = Glob::BottomLeft(10, 10);
      return new SourceRecordViewerPanel(args);
   }
   Zb::Ptr<Vob> record_;
};

// Walks one pair through record only, both sides, record only and both again, checking which
// measure is kept at each step.
TEST_F(SourceRecordPairTest, ShowingTheSourceSideWidensThePairAndHidingNarrowsIt)
{
   const int t = Splitter::calcThickness();
   SourceRecordViewerPanel* pair = makePair(false, 400, 300);
   ASSERT_EQ(pair->getRecordViewer()->width(), 400);
   EXPECT_EQ(pair->getSourceViewer(), nullptr);
   // Sized as its pane sizes it (the toolkit's resize): the record viewer fills it.
   static_cast<Glob*>(pair)->resize(500, 300);
   EXPECT_EQ(pair->getRecordViewer()->width(), 500);
   EXPECT_EQ(pair->getRecordViewer()->height(), 300);

   pair->setAssetVisible(true);
   ASSERT_NE(pair->getSourceViewer(), nullptr);
   // The record viewer keeps its 500 and the source side gets as much, with the splitter between
   // them, so the pair grows instead of squeezing what was there.
   EXPECT_EQ(pair->width(), 1000 + t);
   EXPECT_EQ(pair->height(), 300);
   EXPECT_EQ(pair->getSourceViewer()->getVob(), source_.get()) << "the source machine";
   EXPECT_EQ(pair->getAssetID(), source_->getCookie());
   EXPECT_EQ(pair->getSourceViewer()->getDisplayOptions(), unsigned(FixedViewer::kPairSource));
   EXPECT_EQ(pair->getRecordViewer()->getDisplayOptions(), unsigned(FixedViewer::kAllFeatures));

   // The source viewer's close button hides it again.
   ASSERT_NE(pair->getSourceViewer()->getCloseButton(), nullptr);
   pair->getSourceViewer()->getCloseButton()->activate();
   Glib::runTurn();
   EXPECT_EQ(pair->getSourceViewer(), nullptr);
   // Hiding the source does not bring back the earlier 500. The height of 300 is kept and the
   // width is worked out from it for a viewer with all features.
   EXPECT_EQ(pair->width(), FixedViewer::calcWidth(300, FixedViewer::kAllFeatures));
   EXPECT_EQ(pair->height(), 300);
   EXPECT_TRUE(pair->getAssetID().isNull());
   configb dumped;
   pair->dump(dumped);
   EXPECT_EQ(std::string(dumped.read<LightweightString<char>>("SourceVisible").c_str()), "false");

   // Both viewers shown, a pane's size is shared between them.
   pair->setAssetVisible(true);
   static_cast<Glob*>(pair)->resize(1500, 300);
   EXPECT_EQ(pair->width(), 1500);
   // Here the outer size is fixed and the viewers give way: with a splitter 10 thick each side
   // would get (1500 - 10) / 2 = 745.
   EXPECT_EQ(pair->getSourceViewer()->width(), (1500 - t) / 2);
   EXPECT_EQ(pair->getRecordViewer()->width(), (1500 - t) / 2);
   // Measured from the pair's own left edge, since the pair is placed at 10 and not at 0.
   EXPECT_EQ(pair->getRecordViewer()->getX() - pair->getX(), (1500 - t) / 2 + t) << "right of the splitter's gap";
}

// A double click in the Edit page's bin while the source side is hidden loads the clip at the
// first go: the side is shown and takes the edit.
TEST_F(SourceRecordPairTest, AnEditForTheHiddenSourceSideShowsItWithTheEdit)
{
   SourceRecordViewerPanel* pair = makePair(false, 400, 300);
   const Zb::Ptr<Vob> other = makeView(eLogClip);
   EXPECT_TRUE(pair->acceptEdit(other.get()));
   ASSERT_NE(pair->getSourceViewer(), nullptr);
   // Merely showing the side would load the source machine, as the test above does with
   // setAssetVisible(). The edit passed in has to win over that.
   EXPECT_EQ(pair->getAssetID(), other->getCookie()) << "the view passed is loaded the first time";

   const Zb::Ptr<Vob> next = makeView(eLogClip);
   EXPECT_TRUE(pair->acceptEdit(next.get()));
   EXPECT_EQ(pair->getAssetID(), next->getCookie());
   // With the side already on view a null edit has nothing to do and is refused; the same call
   // succeeds below because there it still has the side to show.
   EXPECT_FALSE(pair->acceptEdit(nullptr));
   pair->setAssetVisible(false);
   EXPECT_TRUE(pair->acceptEdit(nullptr)) << "no edit: the source side is only shown";
   EXPECT_NE(pair->getSourceViewer(), nullptr);
}

// Opens metadata by request while the play machine moves from a stranger to the record view and
// then to the source view. The panel opens in the viewer that shows the play machine, and nowhere
// if neither does.
TEST_F(SourceRecordPairTest, MetadataRequestsReachTheViewerTheTransportDrives)
{
   const UIString tab = LogMetadataPanel::pageTitles()[0];
   SourceRecordViewerPanel* pair = makePair(true, 1300, 700);

   VobManager::setPlayMachine(makeView(eLogClip).get(), true);
   EXPECT_FALSE(pair->requestShowMetadata(tab)) << "neither viewer shows the play machine";
   EXPECT_FALSE(pair->getRecordViewer()->isMetadataPanelOpen());
   EXPECT_FALSE(pair->getSourceViewer()->isMetadataPanelOpen());

   VobManager::setPlayMachine(record_.get(), true);
   EXPECT_TRUE(pair->requestShowMetadata(tab));
   EXPECT_TRUE(pair->getRecordViewer()->isMetadataPanelOpen());
   EXPECT_FALSE(pair->getSourceViewer()->isMetadataPanelOpen());

   VobManager::setPlayMachine(source_.get(), true);
   EXPECT_TRUE(pair->requestShowMetadata(tab));
   EXPECT_TRUE(pair->getSourceViewer()->isMetadataPanelOpen());

   // With the current pair gone, no pair answers.
   delete makePair(false, 400, 300);
   EXPECT_EQ(SourceRecordViewerPanel::instance_, nullptr);
   EXPECT_FALSE(pair->requestShowMetadata(tab));
   EditPreviewPanel preview(EditPreviewPanel::InitArgs(XY<int>(400, 500), 0, 0.5f, source_));
   // A single preview is not a pair, so the null instance_ does not stop it.
   EXPECT_TRUE(preview.requestShowMetadata(tab)) << "an edit preview always has its metadata";
}

// Deletes the pairs in the order they were made. The destructor has to compare itself with
// instance_ before clearing it, or the older pair would cut off the newer one.
TEST_F(SourceRecordPairTest, OnlyThePairThatIsTheInstanceClearsIt)
{
   SourceRecordViewerPanel* first = makePair(false, 400, 300);
   EXPECT_EQ(SourceRecordViewerPanel::instance_, first);
   SourceRecordViewerPanel* second = makePair(false, 400, 300);
   EXPECT_EQ(SourceRecordViewerPanel::instance_, second) << "the most recent pair";
   delete first;
   EXPECT_EQ(SourceRecordViewerPanel::instance_, second) << "an older pair going leaves the newer one";
   VobManager::setPlayMachine(record_.get(), true);
   EXPECT_TRUE(second->requestShowMetadata(LogMetadataPanel::pageTitles()[0]));
   delete second;
   EXPECT_EQ(SourceRecordViewerPanel::instance_, nullptr);
}

// The bin of the Log page lists the project's clips a line each, by name, kind and length,
// follows the clips made later, and a click chooses a line.
TEST_F(FixedPreviewPanelsTest, TheBinListsItsClipsByNameKindAndLengthAndAClickChoosesOne)
{
   // Makes a clip with a length of 10 at 25 frames a second, listed as 00:00:10:00. The check
   // inside is an EXPECT because an ASSERT returns without a value and can't stand in a function
   // that gives back a cookie.
   const auto clip = [](const wchar_t* name) {
      EditModifier made = EditManager::makeNewClip(1, 2, 10, Zb::eFrameRate25, Cookie());
      EXPECT_TRUE(made);
      made->setName(name, false);
      return made->getCookie();
   };
   const Cookie quay = clip(L"Quay at dawn");
   // Flushed before the viewer is made, so that the bin can find the first clip when it fills its
   // list.
   EditManager::flushChanges(true);
   FixedContentViewer* viewer = makeContentViewer("false");
   ContentManager* bin = viewer->getContentManager();
   ASSERT_NE(bin, nullptr);
   // Reads the list afresh on each call; a copy taken earlier does not follow clips made later.
   const auto lines = [bin] {
      std::vector<std::string> out;
      for (const LightweightString<wchar_t>& line : bin->getList()->getItems())
         out.push_back(narrow(line));
      return out;
   };
   const std::string quayLine = "Quay at dawn    Clip    00:00:10:00";
   EXPECT_TRUE(bin->getList()->isVisible());
   std::vector<std::string> shown = lines();
   ASSERT_EQ(std::count(shown.begin(), shown.end(), quayLine), 1) << "the clip by name, kind and length";

   // A clip made later, and one without a name (listed by its kind, never by its cookie).
   const Cookie gulls = clip(L"Gulls");
   const Cookie unnamed = clip(L"");
   const Cookie hidden = clip(L"Hidden");
   {
      // The block lets go of the edit before the changes are flushed below.
      EditPtr edit;
      edit.i_open(hidden, eOpenNormal);
      ASSERT_TRUE(edit);
      edit->setHidden(true);
   }
   EditManager::flushChanges(true);
   EventTimeServer::instance().tick();
   bin->refresh();
   shown = lines();
   EXPECT_EQ(std::count(shown.begin(), shown.end(), std::string("Gulls    Clip    00:00:10:00")), 1);
   // At least one and not exactly one, because any other clip without a name would give the very
   // same line.
   EXPECT_GE(std::count(shown.begin(), shown.end(), std::string("Clip    Clip    00:00:10:00")), 1);
   for (const std::string& line : shown) {
      EXPECT_EQ(line.find(unnamed.asString().c_str()), std::string::npos) << line;
      EXPECT_EQ(line.find("Hidden"), std::string::npos) << "a hidden edit is not listed";
   }

   // A click chooses a line.
   const auto found = std::find(bin->getItems().begin(), bin->getItems().end(), gulls);
   ASSERT_NE(found, bin->getItems().end());
   // The index in getItems() is used as the row in the list, so both must stay in the same order.
   const int line = int(found - bin->getItems().begin());
   ScrollList* list = bin->getList();
   const XY<int> at(list->getX() + 20, list->getY() + list->height() - line * list->getRowHeight() - list->getRowHeight() / 2);
   mouse(NSEventTypeLeftMouseDown, at);
   mouse(NSEventTypeLeftMouseUp, at);
   EXPECT_EQ(list->getSelectedItem(), line);
   EXPECT_NE(std::find(bin->getItems().begin(), bin->getItems().end(), quay), bin->getItems().end());
}

} // namespace
