#pragma once

#include "AppKitTestSupport.h"

#include "fakes/PrivateXServer.h"

#include <memory>
#include <string>

namespace AppKitTest {

// A fresh window server shown on a private X server of 1920 × 1080 (skipped without Xvfb).
class DisplayFixture : public Fixture
{
protected:
   void SetUp() override
   {
      Fixture::SetUp();
      if (!PrivateXServer::installed())
         GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it)";
      std::string why;
      server_ = PrivateXServer::start(1920, 1080, why);
      ASSERT_TRUE(server_) << why;
      ASSERT_TRUE(WindowServer::useDisplay(server_->display().c_str()));
   }
   void TearDown() override
   {
      Fixture::TearDown(); // back to no display before the server goes
      server_.reset();
   }

   std::unique_ptr<PrivateXServer> server_;
};

} // namespace AppKitTest
