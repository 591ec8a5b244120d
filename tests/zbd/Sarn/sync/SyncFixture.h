#pragma once

// What the inbound synchronisation tests share: a project of the test's own, the
// repository signed in to the fake server (its file providers registered), server records
// made from JSON text, and the journal lines written since a mark.

#include "../repository/PublishFixture.h"
#include "outside/utility/Journal.h"
#include "zbd/Sarn/server/SarnClip.h"
#include "zbd/Sarn/server/SarnDocument.h"
#include "zbd/Sarn/server/SarnImage.h"
#include "zbd/Sarn/server/SarnSequence.h"

#include <string>
#include <vector>

namespace ZbTest {

class SyncFixture : public PublishFixture
{
protected:
   void SetUp() override
   {
      PublishFixture::SetUp();
      ASSERT_EQ(repository_->connect(request(), LoggerHandle()), 0);
      ASSERT_EQ(repository_->signIn(Credentials(L"jane", L"correct horse")), 0);
      connection()->setCurrentProjectID(ZbSarn::DatabaseID(42));
      journalMark_ = Journal::lines().size();
   }

   void TearDown() override
   {
      repository_->disconnect();
      PublishFixture::TearDown();
   }

   static Zb::Ptr<JSON::Element> json(const std::string& text) { return JSON::parse(wide(text)); }

   // A uuid text of its own for each n (the same n, the same uuid).
   static std::string uuid(int n)
   {
      char text[40];
      std::snprintf(text, sizeof(text), "5a2e0000-0000-4000-8000-%012d", n);
      return text;
   }

   // A clip record: server id, uuid number (-1: no uuid), and more members.
   static Zb::Ptr<ZbSarn::Clip> clip(int id, int uuidNumber, const std::string& more = "")
   {
      return Zb::Ptr<ZbSarn::Clip>(new ZbSarn::Clip(json(clipJSON(id, uuidNumber, more))));
   }

   static std::string clipJSON(int id, int uuidNumber, const std::string& more = "")
   {
      return "{\"clip_id\":" + std::to_string(id) + ",\"asset\":{\"asset_id\":" + std::to_string(100 + id) +
             (uuidNumber < 0 ? std::string() : ",\"uuid\":\"" + uuid(uuidNumber) + "\"") +
             "},\"metadata\":{\"clip_name\":\"Clip " + std::to_string(id) +
             "\",\"timecode_start\":\"10:00:00:00:25/1\"}" + (more.empty() ? "" : "," + more) + "}";
   }

   static iMediaFileRepository::RemoteAsset asset(iMediaFileRepository::eRemoteAssetType type, const Zb::Ptr<iObject>& payload)
   {
      iMediaFileRepository::RemoteAsset remote;
      remote.type_ = type;
      remote.payload_ = payload;
      remote.id_ = L"asset";
      return remote;
   }

   // The journal lines of a call since the test began.
   std::vector<std::string> journal(const std::string& call) const
   {
      std::vector<std::string> out;
      const std::vector<std::string> all = Journal::lines();
      for (std::size_t i = journalMark_; i < all.size(); ++i)
         if (all[i].rfind(call, 0) == 0)
            out.push_back(all[i]);
      return out;
   }

   std::size_t journalMark_ = 0;
};

} // namespace ZbTest
