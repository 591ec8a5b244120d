/*
 * Checks how names of the form "Virtual:", an id, a blank and a target are parsed, matched to a
 * registered provider and passed on to it. A fake provider enters the registry in its constructor,
 * leaves it in its destructor and stores its latest arguments, so a test makes a call and then
 * reads what arrived. Some tests call the file manager normally, others call the registry's base
 * versions by qualified name. The registry belongs to the one file manager shared by the tests, so
 * the scope of each fake decides which names have an owner at a given moment.
 */
#include "OS/Shared/FileProviderManager.h"
#include "OS/iFileProvider.h"
#include "OS/iOperatingSystem.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using ZbTest::wstring;

namespace {

using String = LightweightString<wchar_t>;

iFileManager* files()
{
   return OS()->fileMgr();
}

// The registry's own versions of the forwarded operations (the file manager overrides
// some of them with its platform versions).
const FileProviderManager& registry()
{
   // The cast is to a reference, so a file manager of another type throws std::bad_cast here
   // instead of giving a null to the tests.
   return dynamic_cast<const FileProviderManager&>(*OS()->fileMgr());
}

// A provider that answers from its target and remembers what it was handed. Registered
// for its whole life, as the plug-ins' providers are.
class FakeProvider : public iFileProvider
{
public:
   explicit FakeProvider(const wchar_t* id)
      : id_(id)
   {
      // The members are initialised before this body runs, so getID() already gives the right id
      // when the registry receives the pointer.
      files()->registerFileProvider(this);
   }
   // The destructor body runs before the members are destroyed, so the pointer leaves the registry
   // while the object is still whole.
   ~FakeProvider() override { files()->deRegisterFileProvider(this); }

   // The empty pointer returned here looks the same as a failed open, so a test has to read `last`
   // to know that the call arrived.
   Zb::Ptr<iFile> openFile(const String& target, uint32_t, iFile::eOpenBehaviour, iFile::eShareMode, uint32_t) override
   {
      last = target;
      return {};
   }
   // Just one exact target exists. A true result therefore also proves that the prefix and id were
   // removed before the call.
   bool fileExists(const String& target) override
   {
      last = target;
      return target == L"here.mov";
   }
   uint64_t getFileSize(const String& target) override
   {
      last = target;
      return 1234;
   }
   // Cancelled differs from the eCopyFailed expected for a name without an owner, so a test can
   // tell the provider's answer from the registry's own.
   int copyFile(const String& target, const String& destination, bool failIfExists,
                iFileManager::ProgressCallback) override
   {
      last = target;
      lastDestination = destination;
      lastFailIfExists = failIfExists;
      return iFileManager::eCopyCancelled;
   }
   bool deleteFile(const String& target) override
   {
      last = target;
      return true;
   }
   String getID() const override { return id_; }
   String getRealFilename(const String& target) override { return String(L"/real/") + target; }
   bool isStreamingFile(const String& name) override
   {
      last = name;
      return true;
   }
   // This query and isStreamingFile receive the whole virtual name, whereas the other operations
   // of the fake receive the target alone.
   String getMountedFilename(const String& name) override { return String(L"/mounted/") + name; }
   String getDisplayFilename(const String& target) override { return String(L"shown ") + target; }

   String last;
   String lastDestination;
   bool lastFailIfExists = false;

private:
   String id_;
};

} // namespace

TEST(FileProviderNames, IdAndTargetAreSplitAtTheFirstBlankAfterTheExactPrefix)
{
   struct Case
   {
      const wchar_t* name;
      bool isVirtual;
      const wchar_t* id;
      const wchar_t* target;
   };
   // In "Virtual:SarnMediaSpace  lead" the first blank ends the id and the second stays in the
   // target, giving " lead". "Virtual:Sarn" still counts as virtual, but without a blank both its
   // id and its target are empty.
   const Case cases[] = {
      {L"Virtual:Sarn abc/def.mov", true, L"Sarn", L"abc/def.mov"},
      {L"Virtual:Sarn abc/my clip.mov", true, L"Sarn", L"abc/my clip.mov"},
      {L"Virtual:SarnMediaSpace  lead", true, L"SarnMediaSpace", L" lead"},
      {L"Virtual:Sarn", true, L"", L""},
      {L"Virtual:", true, L"", L""},
      {L"virtual:Sarn abc/def.mov", false, L"", L""},
      {L"VIRTUAL:Sarn abc", false, L"", L""},
      {L"/Volumes/Media/a b.mov", false, L"", L""},
      {L"", false, L"", L""},
   };
   for (const Case& c : cases) {
      EXPECT_EQ(files()->isVirtual(c.name), c.isVirtual) << c.name;
      EXPECT_EQ(wstring(files()->getProviderID(c.name)), c.id) << c.name;
      EXPECT_EQ(wstring(files()->getVirtualTarget(c.name)), c.target) << c.name;
   }
}

TEST(FileProviderRegistry, NewestRegistrationOfAnIdWinsUntilItLeaves)
{
   FakeProvider older(L"Sarn");
   const String name = L"Virtual:Sarn a.mov";
   EXPECT_EQ(files()->getProviderFor(name), &older);
   {
      // The inner scope ends this registration while `older` is still registered, which shows that
      // a newer entry hides an older one with the same id and does not replace it.
      FakeProvider newer(L"Sarn");
      EXPECT_EQ(files()->getProviderFor(name), &newer);
   }
   EXPECT_EQ(files()->getProviderFor(name), &older) << "the older one is found again";
   EXPECT_EQ(files()->getProviderFor(L"Virtual:sarn a.mov"), nullptr) << "ids compare with exact case";
   EXPECT_EQ(files()->getProviderFor(L"Virtual:Sar a.mov"), nullptr) << "ids compare whole";
   EXPECT_EQ(files()->getProviderFor(L"Virtual:Sarn"), nullptr) << "no blank: no id";
}

TEST(FileProviderRegistry, RegisteringTwiceKeepsOneEntryAndStrangersCannotBeDeregistered)
{
   FakeProvider older(L"MDT");
   FakeProvider provider(L"MDT");
   // The constructor has already registered this provider. If the second call added another entry,
   // the single deregistration below would leave one behind and the lookup would return
   // `provider`, not `older`.
   files()->registerFileProvider(&provider);
   files()->deRegisterFileProvider(&provider);
   EXPECT_EQ(files()->getProviderFor(L"Virtual:MDT t"), &older) << "one deregistration removed the only entry";

   FakeProvider stranger(L"Other");
   // The first call removes the entry that the constructor made. The second finds none, and
   // neither it nor the null may disturb the entry of `older`.
   files()->deRegisterFileProvider(&stranger);
   files()->deRegisterFileProvider(&stranger);
   files()->deRegisterFileProvider(nullptr);
   EXPECT_EQ(files()->getProviderFor(L"Virtual:MDT t"), &older);
}

TEST(FileProviderRegistry, NameQueriesReachTheOwner)
{
   FakeProvider provider(L"RemoteImageLoader");
   const String name = L"Virtual:RemoteImageLoader img/a b.png";
   EXPECT_EQ(wstring(files()->getRealFilename(name)), L"/real/img/a b.png");
   EXPECT_EQ(wstring(files()->getDisplayFilename(name)), L"shown img/a b.png");
   EXPECT_EQ(wstring(files()->getMountedFilename(name)), L"/mounted/" + wstring(name)) << "the whole name is passed";
   EXPECT_TRUE(files()->isStreamingFile(name));
   EXPECT_EQ(wstring(provider.last), wstring(name)) << "isStreamingFile is handed the whole name";
}

TEST(FileProviderRegistry, NamesWithoutAnOwnerComeBackUnchanged)
{
   // The four names lack an owner for different reasons: a plain path, an id that nobody
   // registered, no blank and so no id, and a prefix in the wrong case.
   for (const wchar_t* name : {L"/Volumes/Media/a.mov", L"Virtual:Nobody a.mov", L"Virtual:Sarn", L"virtual:Sarn a"}) {
      EXPECT_EQ(wstring(files()->getRealFilename(name)), name);
      EXPECT_EQ(wstring(files()->getDisplayFilename(name)), name);
      EXPECT_EQ(wstring(files()->getMountedFilename(name)), name);
      EXPECT_FALSE(files()->isStreamingFile(name)) << wstring(name);
      EXPECT_EQ(files()->getProviderFor(name), nullptr);
   }
}

TEST(FileProviderRegistry, ForwardedOperationsHandTheOwnerItsTarget)
{
   FakeProvider provider(L"Sarn");
   const FileProviderManager& r = registry();

   // Naming the class in the call switches off virtual dispatch, so the base version runs even
   // where the platform file manager overrides it.
   EXPECT_TRUE(r.FileProviderManager::fileExists(L"Virtual:Sarn here.mov"));
   EXPECT_FALSE(r.FileProviderManager::fileExists(L"Virtual:Sarn gone.mov"));
   EXPECT_EQ(r.FileProviderManager::getFileSize(L"Virtual:Sarn s.mov"), 1234u);
   EXPECT_EQ(wstring(provider.last), L"s.mov");
   EXPECT_TRUE(r.FileProviderManager::deleteFile(L"Virtual:Sarn d.mov"));
   EXPECT_EQ(wstring(provider.last), L"d.mov");
   EXPECT_FALSE(r.FileProviderManager::openFile(L"Virtual:Sarn o.mov", iFile::eRead, iFile::eOpenExisting,
                                                iFile::eShareRead, 0));
   EXPECT_EQ(wstring(provider.last), L"o.mov");

   EXPECT_EQ(r.FileProviderManager::copyFile(L"Virtual:Sarn c.mov", L"/tmp/out.mov", true, {}),
             iFileManager::eCopyCancelled)
      << "the provider's result comes back unchanged";
   EXPECT_EQ(wstring(provider.last), L"c.mov");
   EXPECT_EQ(wstring(provider.lastDestination), L"/tmp/out.mov");
   EXPECT_TRUE(provider.lastFailIfExists);

   // The interface's defaults: attributes from getInfo, getInfo from getFileSize.
   EXPECT_EQ(r.FileProviderManager::getFileAttributes(L"Virtual:Sarn i.mov"), uint32_t(iFileManager::eFileFlag));
   const iFileManager::DirectoryItem info = r.FileProviderManager::getInfo(L"Virtual:Sarn i.mov");
   EXPECT_EQ(wstring(info.name), L"i.mov");
   EXPECT_EQ(info.flags, uint32_t(iFileManager::eFileFlag));
   EXPECT_EQ(info.size, 1234u);
   // The fake overrides neither createDirectory nor getDirectoryContents, so a refusal and an
   // untouched list are the expected answers.
   EXPECT_FALSE(r.FileProviderManager::createDirectory(L"Virtual:Sarn folder"));
   std::vector<iFileManager::DirectoryItem> items;
   r.FileProviderManager::getDirectoryContents(L"Virtual:Sarn folder/*", items, true, true);
   EXPECT_TRUE(items.empty());
}

TEST(FileProviderRegistry, ForwardedOperationsWithoutAnOwnerFail)
{
   const FileProviderManager& r = registry();
   // The first name has an id without a provider, the second has no id. Both must give the failure
   // value of each operation's return type, without an exception.
   for (const wchar_t* name : {L"Virtual:Nobody a.mov", L"Virtual:Sarn"}) {
      EXPECT_EQ(r.FileProviderManager::copyFile(name, L"/tmp/x", false, {}), iFileManager::eCopyFailed);
      EXPECT_FALSE(r.FileProviderManager::fileExists(name));
      EXPECT_FALSE(r.FileProviderManager::deleteFile(name));
      EXPECT_EQ(r.FileProviderManager::getFileSize(name), 0u);
      EXPECT_EQ(r.FileProviderManager::getFileAttributes(name), 0u);
      EXPECT_FALSE(r.FileProviderManager::openFile(name, iFile::eRead, iFile::eOpenExisting, iFile::eShareRead, 0));
      const iFileManager::DirectoryItem info = r.FileProviderManager::getInfo(name);
      EXPECT_TRUE(info.name.empty());
      EXPECT_EQ(info.flags, 0u);
      EXPECT_EQ(info.size, 0u);
   }
}

TEST(FileProviderRegistry, FileManagerSendsVirtualNamesToTheirOwner)
{
   FakeProvider provider(L"Sarn");
   // These calls are unqualified, so they go through the file manager's own overrides, which must
   // also recognise a virtual name before treating it as a path.
   EXPECT_TRUE(files()->fileExists(L"Virtual:Sarn here.mov"));
   EXPECT_EQ(wstring(provider.last), L"here.mov");
   EXPECT_EQ(files()->copyFile(L"Virtual:Sarn c.mov", L"/tmp/never-written.mov", false, {}),
             iFileManager::eCopyCancelled);
   EXPECT_EQ(files()->copyFile(L"Virtual:Nobody c.mov", L"/tmp/never-written.mov", false, {}),
             iFileManager::eCopyFailed);
   EXPECT_TRUE(files()->deleteFile(L"Virtual:Sarn d.mov"));
   EXPECT_EQ(files()->getFileSize(L"Virtual:Sarn s.mov"), 1234u);

   // Earlier calls left "s.mov" here. Clearing it makes an empty value afterwards proof that the
   // provider was not called.
   provider.last = String();
   EXPECT_FALSE(files()->fileExists(L"virtual:Sarn here.mov")) << "lower case is a platform path";
   EXPECT_TRUE(provider.last.empty()) << "the provider was not asked";
}

TEST(FileProviderRegistry, ProvidersComeAndGoWhileOtherThreadsLookUp)
{
   // Declared before the threads and destroyed after they are joined, so the correct answer is the
   // same pointer throughout the test.
   FakeProvider stable(L"Stable");
   std::atomic<bool> stop{false};
   std::atomic<int> wrong{0};
   std::vector<std::thread> readers;
   for (int i = 0; i < 4; ++i)
      readers.emplace_back([&] {
         while (!stop)
            if (files()->getProviderFor(L"Virtual:Stable x") != &stable)
               ++wrong;
      });
   // Each round adds two entries and removes them again, so the registry changes 8000 times during
   // the lookups. A reader that misses `stable` in the middle of a change raises `wrong`.
   for (int round = 0; round < 2000; ++round) {
      FakeProvider a(L"A");
      FakeProvider b(L"B");
   }
   // The flag has to be set before joining, since the readers loop until they see it.
   stop = true;
   for (std::thread& reader : readers)
      reader.join();
   EXPECT_EQ(wrong, 0);
   EXPECT_EQ(files()->getProviderFor(L"Virtual:A x"), nullptr);
}
