// The temporaries of crash-safe saves as the deliverables make them: held by their save from
// their making until the hold goes, as a killed save lets them go.

#include "OS/TemporaryFiles.h"

#include "OS/LightweightString.h"
#include "support/Files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

TEST(TemporaryFiles, ATemporaryStaysHeldUntilItsHoldGoes)
{
   const std::string folder = ZbTest::homeFile("TemporaryFiles/");
   std::filesystem::create_directories(folder);
   Zb::claimFolder(LightweightString<char>(folder.c_str()));
   const LightweightString<char> target((folder + "data.bin").c_str());

   LightweightString<char> temporary;
   auto hold = std::make_unique<Zb::TemporaryHold>();
   const int fd = Zb::createTemporaryBeside(target, temporary, 0666, *hold);
   ASSERT_GE(fd, 0);
   const std::string made(temporary.c_str(), temporary.size());
   // The save closes what it wrote before its rename; its hold keeps the temporary locked.
   ASSERT_EQ(::close(fd), 0);
   EXPECT_FALSE(ZbTest::HeldFile(made).locked()) << "another save sees it held";
   Zb::removeStaleTemporaries(target);
   EXPECT_TRUE(std::filesystem::exists(made)) << "a sweep leaves a save under way alone";

   hold.reset();
   EXPECT_TRUE(ZbTest::HeldFile(made).locked()) << "let go with its hold";
}
