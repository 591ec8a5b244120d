// The swaps that replace a local clip or document by the item standing for the server's copy,
// over edits stored in a project folder of the test's own.

#include "PublishFixture.h"
#include "outside/editing/BinManager.h"
#include "outside/editing/Cel.h"
#include "outside/editing/DocumentManager.h"
#include "outside/editing/ProjectPaths.h"
#include "outside/editing/Vob.h"
#include "outside/utility/Journal.h"
#include "zbd/Sarn/repository/SpaceActions.h"

#include <atomic>

namespace ZbTest {
namespace {

class SwapActionsTest : public PublishFixture
{
protected:
   // The counter lives across tests, so each bin gets a cookie number of its own. The bin is also
   // registered with the BinManager, since the swap actions are handed clips or documents and no
   // bins.
   static Zb::Ptr<BinData> makeBin(const std::vector<Cookie>& items)
   {
      static std::atomic<int> next{0};
      Zb::Ptr<BinData> bin(new BinData(Cookie('G', uint64_t(0x7000 + next++))));
      for (const Cookie& item : items)
         bin->addItem(item, 0);
      BinManager::instance()->addBin(bin);
      return bin;
   }

   static std::vector<Cookie> itemsOf(const Zb::Ptr<BinData>& bin)
   {
      std::vector<Cookie> items;
      for (uint32_t i = 0; i < bin->numItems(0); ++i)
         items.push_back(bin->getItem(i).cookie);
      return items;
   }

   // The material of each event of the edit's first channel of a type, in order.
   static std::vector<Cookie> strips(const EditPtr& edit, int32_t type)
   {
      // Walks the channel from its start handle until the handle is no longer valid, so a channel
      // without events gives an empty list.
      std::vector<Cookie> out;
      for (ce_handle event = edit->get_edit_cel_p(edit->getFirstChan(type, 0xf)).get_start_ceh(); event.valid();
           event = event.get_next_ceh(1))
         out.push_back(event.get_strip_cookie());
      return out;
   }
};

// Sets up each kind of place that can refer to the old clip, runs one swap, then checks every one
// of them in memory, one sequence again from disk, and finally that the old clip's file was
// deleted.
TEST_F(SwapActionsTest, AClipSwapRepointsViewsBinsSequencesAndSubclipsThenDropsTheOldClip)
{
   signInTo();
   const EditPtr old = makeEdit("id=11|asset=13");
   const EditPtr fresh = makeEdit(nullptr);
   // Both cookies are copied up front, as the checks still compare against them after the old
   // clip's file has been deleted.
   const Cookie was = old->getCookie();
   const Cookie now = fresh->getCookie();
   // The media file is set on the old clip alone, so finding this path on the new one afterwards
   // shows that the swap carried it over.
   old->setMediaFile(L"/media/take1.mov");
   const EditPtr sequence = makeEdit(nullptr, 2);
   // An unrelated strip placed first: it has to come through unchanged and keep its position.
   const Cookie other('E', 0xfeed);
   sequence->addStripEvent(sequence->getFirstChan(1, 0xf), other, 0);
   // A reference of another kind to the same clip keeps its kind.
   sequence->addStripEvent(sequence->getFirstChan(1, 0xf), Cookie('S', was.number()), 1.5);
   sequence->addStripEvent(sequence->getFirstChan(2, 0xf), was, 0);
   const EditPtr subclip = makeEdit(nullptr, 16);
   subclip->addStripEvent(subclip->getFirstChan(1, 0xf), was, 2);
   const Zb::Ptr<BinData> dailies = makeBin({Cookie('E', 0xabc), was, Cookie('E', 0xdef)});
   // This bin already holds the new clip. Plain replacement would turn {was, now} into {now, now};
   // the swap has to leave a single entry.
   const Zb::Ptr<BinData> both = makeBin({was, now});
   const Zb::Ptr<Vob> view(new Vob(old));
   Vob::setRecordMachine(view);

   // Journal and call mark are taken after the set-up, so the counts and calls below belong to the
   // swap and not to making the edits.
   Journal::clear();
   const std::size_t first = mark();
   ClipSwapAction(old, fresh, true).execute();
   // The record machine is shared state, so it is emptied before the checks; the local pointer
   // keeps the view alive to be examined.
   Vob::setRecordMachine(Zb::Ptr<Vob>());

   EXPECT_EQ(view->getCookie(), now);
   EXPECT_EQ(itemsOf(dailies), (std::vector<Cookie>{Cookie('E', 0xabc), now, Cookie('E', 0xdef)})) << "in its place";
   EXPECT_EQ(itemsOf(both), std::vector<Cookie>{now}) << "no second entry of the new clip";
   // The number changes while the letter stays: Cookie('S', was.number()) becomes Cookie('S',
   // now.number()), and the event keeps its place after the unrelated strip.
   EXPECT_EQ(strips(sequence, 1), (std::vector<Cookie>{other, Cookie('S', now.number())}));
   EXPECT_EQ(strips(sequence, 2), std::vector<Cookie>{now});
   EXPECT_EQ(strips(subclip, 1), std::vector<Cookie>{now});
   // The stored files say so too.
   EXPECT_EQ(strips(EditPtr(EditManager::load(sequence->getCookie(), Zb::CurrentProject::getFolder() + sequence->getCookie().asWString() +
                                                                   getEditFilenameExt(false))),
                    2),
             std::vector<Cookie>{now});
   EXPECT_EQ(narrow(fresh->getMediaFile()), "/media/take1.mov") << "the media went over";
   EXPECT_EQ(Journal::count("Vidplay::flushCache"), 1u);
   EXPECT_EQ(Journal::count("Aud::SampleCache::flushReferences"), 1u);
   EXPECT_TRUE(fresh->isImported());
   EXPECT_FALSE(EditManager::exists(was)) << "the old clip's file is gone";
   EXPECT_EQ(Journal::count("EditManager::deleteEditFileAndBackups"), 1u);
   // Publishing would run as tasks on this queue, so it has to be idle first; otherwise an empty
   // call list could just mean that nothing had run yet.
   EXPECT_TRUE(connection()->getTaskQueue()->waitForIdle(10000));
   EXPECT_TRUE(calls(first).empty()) << "the swap's own changes are not published";
}

TEST_F(SwapActionsTest, AClipSwapWhoseNewClipIsGoneChangesNothing)
{
   const EditPtr old = makeEdit("id=11|asset=13");
   const EditPtr fresh = makeEdit(nullptr);
   const Cookie was = old->getCookie();
   const Zb::Ptr<BinData> bin = makeBin({was});
   // The edit is deleted while the test still holds a pointer to it. A valid pointer is therefore
   // not enough for the swap, which has to find out that the project no longer has the new clip
   // before it touches bins or deletes the old one.
   EditManager::deleteShots({fresh->getCookie()});

   ClipSwapAction(old, fresh, true).execute();
   EXPECT_TRUE(EditManager::exists(was)) << "the old clip stays while nothing replaces it";
   EXPECT_EQ(itemsOf(bin), std::vector<Cookie>{was});
}

// Runs the same swap twice. The first time the new document is not registered with the
// DocumentManager, so bin and old document stay as they are; once it is registered, the bin entry
// is replaced and the old document destroyed.
TEST_F(SwapActionsTest, ADocumentSwapRepointsBinsAndDestroysTheOldDocumentOnlyForAKnownNewOne)
{
   const Zb::Ptr<Document> old(new Document(Cookie('D', 0xd01)));
   const Zb::Ptr<Document> fresh(new Document(Cookie('D', 0xd02)));
   DocumentManager::addDocument(old);
   const Zb::Ptr<BinData> bin = makeBin({old->getCookie()});

   DocumentSwapAction(old, fresh).execute();
   EXPECT_TRUE(DocumentManager::exists(old->getCookie())) << "the new document is not the project's";
   EXPECT_EQ(itemsOf(bin), std::vector<Cookie>{old->getCookie()});

   DocumentManager::addDocument(fresh);
   // Cleared between the two runs, so the single destroy counted below comes from the second.
   Journal::clear();
   DocumentSwapAction(old, fresh).execute();
   EXPECT_FALSE(DocumentManager::exists(old->getCookie()));
   EXPECT_EQ(Journal::count("DocumentManager::destroy"), 1u);
   EXPECT_EQ(itemsOf(bin), std::vector<Cookie>{fresh->getCookie()});
   EXPECT_TRUE(fresh->isImported());
}

} // namespace
} // namespace ZbTest
