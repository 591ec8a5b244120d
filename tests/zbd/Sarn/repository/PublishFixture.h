#pragma once

// What the publishing tests share: a repository (the remote project space, held counted) with a synced project open in a project
// folder of the test's own, items known to the fake server by chosen ids, and the requests
// the fake saw.

#include "OS/iOperatingSystem.h"
#include "OS/iUtils.h"
#include "SarnFixture.h"
#include "outside/editing/CurrentProject.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/EditingEngine.h"
#include "outside/editing/ExtIDMgr.h"
#include "outside/utility/UUIDText.h"
#include "zbd/Sarn/assets/SarnExportUploads.h"
#include "zbd/Sarn/repository/RemoteProjectSpace.h"
#include "zbd/Sarn/repository/RepositoryPublisher.h"
#include "zbd/Sarn/server/SarnConversions.h"

#include "support/CurrentProjectGuard.h"

#include <atomic>
#include <ostream>
#include <string>
#include <vector>

namespace ZbTest {

struct Call
{
   std::string method;
   std::string path; // without "/api/v2/", with the query
   std::string body;
   bool operator==(const Call&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Call& call)
{
   return out << call.method << " " << call.path << " " << call.body;
}

class PublishFixture : public testing::Test, public SarnSession
{
protected:
   void SetUp() override
   {
      startSarnSession();
      static std::atomic<int> next{0};
      ASSERT_TRUE(Zb::CurrentProject::setFolder(wide(homeFile("publish-" + std::to_string(next++)))));
      repository_ = Zb::Ptr<ZbSarn::RemoteProjectSpace>(new ZbSarn::RemoteProjectSpace);
      repository_->setSyncedProjectUUID(OS()->utils()->generateUUID());
   }

   void TearDown() override
   {
      // Tasks still queued would run against the next test's project.
      EXPECT_TRUE(connection()->getTaskQueue()->waitForIdle(10000));
      repository_ = Zb::Ptr<ZbSarn::RemoteProjectSpace>();
      endSarnSession();
   }

   void signInTo(const char* user = "jane", const char* password = "correct horse")
   {
      signIn(user, password);
      connection()->setCurrentProjectID(ZbSarn::DatabaseID(42));
   }

   // An edit of the current project of that log type, known to the server by these ids
   // (none: null), with the user label the server's marker times count from: 10:00:00:00,
   // 10 s at 25 fps; two sound tracks and videoTracks picture tracks.
   static EditPtr makeEdit(const char* ids, int32_t logType = 1, uint8_t videoTracks = 1)
   {
      const EditModifier made = createEmptyEdit(Cookie(), L"Shot", videoTracks, 2, 10, Zb::eFrameRate25);
      EXPECT_TRUE(made);
      if (!made)
         return EditPtr();
      made->setLogType(eLogType(logType));
      EditLabel user = ZbSarn::Conversions::makeLabel("10:00:00:00:25/1");
      user.labelType_ = 3;
      user.mediumRoll_ = {1, 2};
      user.length_ = 250;
      user.lengthState_ = 1;
      user.hasLength_ = true;
      made->addLabel(user, true);
      if (ids) {
         EXPECT_TRUE(ExtIDMgr::associate(made->getCookie(), L"Sarn", wide(ids)));
      }
      return made.getEdit();
   }

   // The publishing requests since `first` (logins, versions and record reads left out).
   std::vector<Call> calls(std::size_t first = 0) const
   {
      std::vector<Call> out;
      const std::vector<HTTPTestRequest> all = sarn_.requests();
      for (std::size_t i = first; i < all.size(); ++i) {
         std::string path = all[i].target;
         if (path.rfind("/api/v2/", 0) == 0)
            path.erase(0, 8);
         if (path.rfind("database/", 0) != 0 || path.rfind("database/version", 0) == 0 ||
             (all[i].method == "GET" && path.find("?ids=") != std::string::npos))
            continue;
         out.push_back({all[i].method, path, all[i].body});
      }
      return out;
   }

   std::size_t mark() const { return sarn_.requests().size(); }

   // The uuid text the server knows a local item's asset by.
   static std::string uuidText(const Cookie& cookie)
   {
      return narrow(Zb::UUIDToWString(SarnExportUploads::cookieUUID(cookie)));
   }

   // The requests since `first`, each "METHOD path body".
   std::vector<std::string> lines(std::size_t first) const
   {
      std::vector<std::string> out;
      for (const Call& call : calls(first))
         out.push_back(call.method + " " + call.path + (call.body.empty() ? "" : " " + call.body));
      return out;
   }

   CurrentProjectGuard project_;
   Zb::Ptr<ZbSarn::RemoteProjectSpace> repository_;
};

} // namespace ZbTest
