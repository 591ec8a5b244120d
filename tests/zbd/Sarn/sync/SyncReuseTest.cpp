// Local items that come to stand for server items the server holds already.

#include "zbd/Sarn/repository/LocalSync.h"
#include "SyncFixture.h"

#include "outside/editing/DocumentManager.h"

namespace ZbTest {
namespace {

// Each test puts records on the server, makes a local item and asks which of the two stands for it
// afterwards. The answer shows in the cookie of the result: that of the server's uuid, or the one
// the local item had.
class SyncReuseTest : public SyncFixture
{
protected:
   // Gives the cookie a server item with uuid(n) has locally: kind 'E' for clips, 'D' for
   // documents. The parse result is not checked, so uuid(n) must be well formed.
   static Cookie cookieOf(int n, char kind = 'E')
   {
      Zb::UUID id;
      Zb::UUIDFromString(wide(uuid(n)), id);
      return Cookie(kind, id, 0);
   }
};

// With the same cookie, the local clip is bound to the server's id. With another cookie, the
// counterpart is returned if the clip is not yet imported; if it is, the local clip comes back,
// but the counterpart is made all the same.
TEST_F(SyncReuseTest, AClipTheServerHoldsStandsForTheLocalOne)
{
   sarn_.addRecord("clips", 71, clipJSON(71, 71));
   sarn_.addRecord("clips", 72, clipJSON(72, 72));
   sarn_.addRecord("clips", 73, clipJSON(73, 73));
   const struct
   {
      const char* name;
      int serverID;
      Cookie localCookie; // null: a new cookie
      bool imported;
      bool counterpartReturned;
   } rows[] = {
      {"not on the server", 70, Cookie(), false, false},
      {"the same item", 71, cookieOf(71), true, false},
      {"another item, not yet imported", 72, Cookie(), false, true},
      {"another item, imported: swapped later", 73, Cookie(), true, false},
   };
   for (const auto& row : rows) {
      const EditModifier made = EditManager::makeNewClip(1, 2, 10, Zb::eFrameRate25, row.localCookie);
      ASSERT_TRUE(made) << row.name;
      made->setImported(row.imported);
      const EditPtr result = repository_->local().reuseExistingRemoteClip(ZbSarn::DatabaseID(row.serverID), made.getEdit());
      ASSERT_TRUE(result) << row.name;
      if (row.counterpartReturned)
         EXPECT_EQ(result->getCookie(), cookieOf(row.serverID)) << row.name;
      else
         EXPECT_EQ(result->getCookie(), made->getCookie()) << row.name;
   }
   EXPECT_EQ(ExtIDMgr::getAssociatedID(cookieOf(71), L"Sarn"), clip(71, 71)->makePersistableID()) << "the same item is bound";
   EXPECT_FALSE(EditManager::openEdit(cookieOf(71))->getConfig().read<LightweightString<char>>("media_date").empty());
   EXPECT_TRUE(EditManager::exists(cookieOf(73))) << "the counterpart of an imported item is made for the swap";
}

TEST_F(SyncReuseTest, AClipThatCannotJoinTheProjectStaysLocal)
{
   sarn_.addRecord("clips", 74, clipJSON(74, 74));
   sarn_.failNext("POST database/project_clips", replyOf(500, "refused"));
   const EditModifier made = EditManager::makeNewClip(1, 2, 10, Zb::eFrameRate25, Cookie());
   // Compares the pointers: the very edit passed in must come back, not an equal one.
   EXPECT_EQ(repository_->local().reuseExistingRemoteClip(ZbSarn::DatabaseID(74), made.getEdit()).get(), made.getEdit().get());
   // The refused request must not leave a half-made counterpart behind.
   EXPECT_FALSE(EditManager::exists(cookieOf(74)));
}

// The local document has a new uuid and is not imported, so the server's document takes its place,
// named after the record's display_name. An id the server does not know gives back the same
// object.
TEST_F(SyncReuseTest, ADocumentTheServerHoldsStandsForTheLocalOne)
{
   sarn_.addRecord("files", 81,
                   R"({"display_name":"notes","file":{"file_id":81,"asset":{"asset_id":181,"uuid":")" + uuid(81) + R"("}}})");
   Zb::Ptr<::Document> local(new ::Document(Cookie('D', OS()->utils()->generateUUID(), 0)));
   DocumentManager::addDocument(local);
   const Zb::Ptr<::Document> result = repository_->reuseExistingRemoteDocument(ZbSarn::DatabaseID(81), local);
   ASSERT_TRUE(result);
   EXPECT_EQ(result->getCookie(), cookieOf(81, 'D')) << "a document not yet imported is replaced";
   EXPECT_EQ(narrow(result->getName()), "notes");
   EXPECT_EQ(repository_->reuseExistingRemoteDocument(ZbSarn::DatabaseID(80), local).get(), local.get()) << "not on the server";
}

} // namespace
} // namespace ZbTest
