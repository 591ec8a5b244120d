#pragma once

// The Sarn repository's tests: the fake server of SarnSession and a fresh repository per test,
// held counted as the module holds it.

#include "../SarnFixture.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "zbd/Sarn/repository/RemoteProjectSpace.h"
#include "zbd/Sarn/repository/RepositoryPublisher.h"

namespace ZbTest {

// The fake server's session with a fresh repository. A fixture takes it as a base beside
// testing::Test and calls startRepositorySession and endRepositorySession from its own set-up
// and tear-down.
class RepositorySession : public SarnSession
{
protected:
   void startRepositorySession()
   {
      startSarnSession();
      previousSpace_ = ProjectSpacesManager::getCurrentProjectSpace();
      repository_ = Zb::Ptr<ZbSarn::RemoteProjectSpace>(new ZbSarn::RemoteProjectSpace);
   }

   void endRepositorySession()
   {
      repository_->disconnect();
      if (const Zb::Ptr<ZbSarn::TaskQueue>& tasks = connection()->getTaskQueue()) {
         tasks->setManualRun(false);
         tasks->waitForIdle(10000);
      }
      repository_ = Zb::Ptr<ZbSarn::RemoteProjectSpace>();
      if (!previousSpace_.empty())
         ProjectSpacesManager::setCurrentProjectSpace(previousSpace_);
      endSarnSession();
   }

   // Makes the current project space the Sarn server's.
   static void enterSarnSpace()
   {
      ProjectSpacesManager::setCurrentProjectSpace(RepositorySyncer::getRepositoryLocation(L"Sarn") + L"server-1/",
                                                   ProjectSpacesManager::eRemote);
   }

   void signInRepository(const char* user = "jane", const char* password = "correct horse")
   {
      ASSERT_EQ(repository_->connect(request(), LoggerHandle()), 0);
      ASSERT_EQ(repository_->signIn(Credentials(wide(user), wide(password))), 0);
   }

   Zb::Ptr<ZbSarn::RemoteProjectSpace> repository_;
   LightweightString<wchar_t> previousSpace_;
};

class RepositoryTest : public testing::Test, public RepositorySession
{
protected:
   void SetUp() override { startRepositorySession(); }
   void TearDown() override { endRepositorySession(); }
};

} // namespace ZbTest
