/*
 * Tests the cache that keeps file hashes under name, size and modification time. The first test
 * shows which changes to that key cause a new hash and that failures are not stored; the second
 * fills the cache past its limit from four threads. Both share the one process-wide instance.
 */
#include "zbd/Sarn/assets/HashCache.h"

#include "outside/utility/Hash.h"

#include "support/Files.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using ZbSarn::HashCache;

namespace {

// Size and time are taken as given and need not match the file on disk, which lets a test choose
// the key freely.
iFileManager::DirectoryItem itemOf(const std::string& path, uint64_t size, uint64_t modified)
{
   iFileManager::DirectoryItem item;
   item.name = ZbTest::wide(path);
   item.size = size;
   item.modified = modified;
   return item;
}

const char* const kAbcSHA256 = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

} // namespace

TEST(HashCache, AFileIsHashedOncePerNameSizeAndTime)
{
   const std::string path = ZbTest::writeFile(ZbTest::homeFile("clip.mov"), "abc");
   EXPECT_EQ(ZbTest::narrow(Hash::calculateFromFile(ZbTest::wide(path))), kAbcSHA256);

   HashCache* cache = HashCache::instance();
   // Entries from other tests may already be present, so growth is measured from here.
   const std::size_t before = cache->size();
   EXPECT_EQ(ZbTest::narrow(cache->getFileHash(itemOf(path, 3, 100))), std::string("2:") + kAbcSHA256);
   ZbTest::writeFile(path, "changed");
   EXPECT_EQ(ZbTest::narrow(cache->getFileHash(itemOf(path, 3, 100))), std::string("2:") + kAbcSHA256)
      << "an equal key is answered from the cache";
   EXPECT_NE(ZbTest::narrow(cache->getFileHash(itemOf(path, 7, 101))), std::string("2:") + kAbcSHA256)
      << "a new size and time are hashed again";
   EXPECT_EQ(cache->size(), before + 2);

   EXPECT_TRUE(cache->getFileHash(itemOf(ZbTest::homeFile("missing.mov"), 1, 1)).empty());
   EXPECT_EQ(cache->size(), before + 2) << "an unreadable file is not kept";
}

TEST(HashCache, KeepsAtMostItsLimitAndServesManyThreads)
{
   const std::string path = ZbTest::writeFile(ZbTest::homeFile("small.wav"), "abc");
   HashCache* cache = HashCache::instance();
   std::vector<std::thread> threads;
   // Four threads together ask for more keys than fit: with a limit of 1000, 260 each makes 1040.
   const uint64_t perThread = HashCache::kMaxEntries / 4 + 10;
   for (uint64_t t = 0; t < 4; ++t) {
      threads.emplace_back([&, t] {
         // Each thread gets its own range of times, the second starting at perThread, so no key
         // repeats while the content and hash stay the same.
         for (uint64_t i = 0; i < perThread; ++i)
            EXPECT_EQ(ZbTest::narrow(cache->getFileHash(itemOf(path, 3, t * perThread + i))), std::string("2:") + kAbcSHA256);
      });
   }
   for (std::thread& thread : threads)
      thread.join();
   EXPECT_EQ(cache->size(), HashCache::kMaxEntries);
}
