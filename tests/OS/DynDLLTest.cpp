/*
 * Loads shared libraries through the file manager's openDLL and checks what the returned object
 * answers, for a real module and for paths that cannot be loaded. A failed load still yields an
 * object, so the tests ask valid() instead of looking for a null pointer. The last test goes to
 * the CFBundle functions directly with the same module, whose path is in the macro
 * DYNDLL_TEST_MODULE.
 */
#include "OS/Mac/DynDLL.h"

#include "FileTestFolder.h"
#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "platform/CoreFoundation/CFBundle.h"
#include "platform/CoreFoundation/CFString.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

using ZbTest::narrow;
using ZbTest::wide;
using ZbTest::writeFile;

namespace {

using DynDLLTest = FileTestFolder;

TEST_F(DynDLLTest, LoadsALibraryAndFindsItsFunctions)
{
   Zb::Ptr<iDLL> library = OS()->fileMgr()->openDLL(wide(DYNDLL_TEST_MODULE));
   ASSERT_TRUE(library);
   ASSERT_TRUE(library->valid());
   EXPECT_EQ(narrow(library->getFilename()), DYNDLL_TEST_MODULE);
   // The cast has to match the module's extern "C" signature, because nothing checks it at run
   // time; the assertion stops the test before a null address is called.
   auto* answer = reinterpret_cast<int (*)()>(library->getFunction("zbTestModuleAnswer"));
   ASSERT_NE(answer, nullptr);
   EXPECT_EQ(answer(), 42);
   EXPECT_TRUE(library->containsFunction("zbTestModuleAnswer"));
   EXPECT_FALSE(library->containsFunction("noSuchFunction"));
   EXPECT_EQ(library->getFunction("noSuchFunction"), nullptr);
   EXPECT_FALSE(library->containsResource(L"PiPL", L"#16000"));
   EXPECT_FALSE(library->getResource(L"PiPL", L"#16000").data) << "a library holds no resources";
}

TEST_F(DynDLLTest, PathThatIsNeitherLibraryNorBundleIsNotValidAndSaysWhy)
{
   writeFile(path("plain.so"), "not a library");
   mkdir(path("Folder.bundle").c_str(), 0755);
   for (const std::string file : {"plain.so", "Folder.bundle", "missing.so"}) {
      // The reason for a failed load is printed while the object is built, so the capture spans
      // just the open. It is ended before any assertion can return, as googletest allows one
      // capture at a time.
      testing::internal::CaptureStdout();
      Zb::Ptr<iDLL> library = OS()->fileMgr()->openDLL(name(file));
      const std::string printed = testing::internal::GetCapturedStdout();
      ASSERT_TRUE(library) << "the caller tests valid()";
      EXPECT_FALSE(library->valid()) << file;
      EXPECT_EQ(library->getFunction("zbTestModuleAnswer"), nullptr);
      EXPECT_FALSE(library->containsFunction("zbTestModuleAnswer"));
      EXPECT_EQ(library->getResource(L"PiPL", L"#16000").size, 0u);
      EXPECT_NE(printed.find("DynDLL::DynDLL() : dlopen failed ("), std::string::npos) << printed;
      EXPECT_NE(printed.find(file), std::string::npos) << "the loader's error names the file: " << printed;
   }
}

TEST(CFBundle, BundleIsALoadableObjectWithoutResources)
{
   // The caller owns the returned URL and releases it. The last argument declares the path a
   // directory without looking at the disk, which is why CFURLHasDirectoryPath is true below even
   // for a module.
   auto url = [](const char* path) {
      CFStringRef text = CFStringCreateWithCString(kCFAllocatorDefault, path, kCFStringEncodingUTF8);
      CFURLRef made = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, text, kCFURLPOSIXPathStyle, true);
      CFRelease(text);
      return made;
   };
   CFURLRef folder = url(ZbTest::home().c_str());
   EXPECT_EQ(CFBundleCreate(kCFAllocatorDefault, folder), nullptr) << "a folder is not a bundle here";
   CFRelease(folder);

   CFURLRef module = url(DYNDLL_TEST_MODULE);
   EXPECT_TRUE(CFURLHasDirectoryPath(module));
   CFBundleRef bundle = CFBundleCreate(kCFAllocatorDefault, module);
   CFRelease(module);
   ASSERT_NE(bundle, nullptr);
   CFStringRef function = CFStringCreateWithCString(kCFAllocatorDefault, "zbTestModuleAnswer", kCFStringEncodingUTF8);
   EXPECT_NE(CFBundleGetFunctionPointerForName(bundle, function), nullptr);
   CFStringRef resource = CFStringCreateWithCString(kCFAllocatorDefault, "module.rsrc", kCFStringEncodingUTF8);
   // A Copy function would hand over a reference to release; the expected null leaves nothing to
   // free.
   EXPECT_EQ(CFBundleCopyResourceURL(bundle, resource, nullptr, nullptr), nullptr);
   CFRelease(resource);
   CFRelease(function);
   CFRelease(bundle);
}

} // namespace
