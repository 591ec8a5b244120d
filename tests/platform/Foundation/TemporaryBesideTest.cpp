// Temporaries of crash-safe saves: a sweep passes over the one a save holds, and removes it
// once the save has let it go.

#include "platform/Foundation/TemporaryBeside.h"

#include "support/Files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

using ZbTest::homeFile;

TEST(TemporaryBeside, ATemporaryIsHeldFromItsMakingUntilItsHoldGoes)
{
   const std::string folder = homeFile("held/");
   std::filesystem::create_directories(folder);
   const std::string target = folder + "notes.txt";

   std::string temporary;
   auto hold = std::make_unique<TemporaryBeside::Hold>();
   const int fd = TemporaryBeside::create(target, temporary, 0666, *hold);
   ASSERT_GE(fd, 0);
   EXPECT_EQ(temporary.rfind(target + ".tmp-", 0), 0u) << temporary;
   // The save closes what it wrote before it renames: the hold keeps the lock meanwhile.
   ASSERT_EQ(::close(fd), 0);
   EXPECT_FALSE(ZbTest::HeldFile(temporary).locked()) << "another save sees it held";
   TemporaryBeside::removeStale(target);
   TemporaryBeside::removeStaleInFolderOnce(target);
   EXPECT_TRUE(std::filesystem::exists(temporary)) << "a save under way keeps its temporary";

   hold.reset(); // as a killed save lets it go
   TemporaryBeside::removeStale(target);
   EXPECT_FALSE(std::filesystem::exists(temporary));

   // Moved, a hold still holds; the next temporary gets a name of its own.
   std::string second;
   TemporaryBeside::Hold made;
   const int again = TemporaryBeside::create(target, second, 0666, made);
   ASSERT_GE(again, 0);
   ::close(again);
   EXPECT_NE(second, temporary);
   TemporaryBeside::Hold moved = std::move(made);
   TemporaryBeside::removeStale(target);
   EXPECT_TRUE(std::filesystem::exists(second));
}
