#pragma once

// What the exporter tests share: a signed-in connection to the fake, a project of their own,
// the editor's AAF and XML exporters installed, and the files and requests to read back.

#include "OS/iFileManager.h"
#include "SarnFixture.h"
#include "outside/editing/CurrentProject.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/EditingEngine.h"
#include "outside/editing/ExtIDMgr.h"
#include "outside/importexport/EditExportResources.h"
#include "outside/utility/TaskLog.h"
#include "zbd/Sarn/assets/SarnExporter.h"

#include "support/CurrentProjectGuard.h"

#include <atomic>
#include <filesystem>
#include <set>

namespace ZbTest {

class SarnExporterTest : public SarnTest
{
protected:
   void SetUp() override
   {
      SarnTest::SetUp();
      static std::atomic<int> next{0};
      ASSERT_TRUE(Zb::CurrentProject::setFolder(wide(homeFile("exports-" + std::to_string(next++)))));
      setGlobal("SleepBeforeSarnScan", "0");
      resources_.install();
      signIn();
      SarnSequenceExporter cleaner;
      cleaner.handleProjectEntry();
      aafFolder_ = narrow(cleaner.getLocalAAFFolder());
   }

   void TearDown() override
   {
      resources_.uninstall();
      SarnTest::TearDown();
   }

   // A sequence of the current project known to the server as sequence id (none for -1).
   static Cookie makeSequence(const wchar_t* name, int id = -1)
   {
      const EditModifier made = createEmptyEdit(Cookie(), name, 1, 2, 10, Zb::eFrameRate25);
      EXPECT_TRUE(made);
      if (!made)
         return Cookie();
      if (id >= 0) {
         EXPECT_TRUE(ExtIDMgr::associate(made->getCookie(), L"Sarn", wide("id=" + std::to_string(id) + "|asset=9")));
      }
      return made->getCookie();
   }

   // The requests of interest since first: method and path without "api/v2/" and the query.
   std::vector<std::string> calls(std::size_t first = 0) const
   {
      std::vector<std::string> out;
      const std::vector<HTTPTestRequest> all = sarn_.requests();
      for (std::size_t i = first; i < all.size(); ++i) {
         std::string path = all[i].target.substr(0, all[i].target.find('?'));
         if (path.rfind("/api/v2/", 0) == 0)
            path.erase(0, 8);
         for (const char* prefix :
              {"transfer/", "scan/", "database/sequences/", "database/clips/", "database/assets/", "database/files/"})
            if (path.rfind(prefix, 0) == 0) {
               // Transfer ids vary: keep the shape.
               const std::size_t chunk = path.find("upload_chunked/");
               if (chunk != std::string::npos)
                  path =
                     path.substr(0, chunk + 15) + "<id>" + (path.size() > chunk + 15 + 36 ? path.substr(chunk + 15 + 36) : "");
               out.push_back(all[i].method + " " + path);
               break;
            }
      }
      return out;
   }

   static std::vector<std::string> lines(const Zb::Ptr<TaskLog>& log)
   {
      std::vector<std::string> out;
      for (const TaskLog::Item& item : log->getItems())
         out.push_back(std::to_string(item.outputType) + " " + narrow(item.text));
      return out;
   }

   std::set<std::string> aafFiles() const
   {
      std::set<std::string> names;
      for (const auto& entry : std::filesystem::recursive_directory_iterator(aafFolder_))
         if (entry.is_regular_file())
            names.insert(std::filesystem::relative(entry.path(), aafFolder_).string());
      return names;
   }

   CurrentProjectGuard project_;
   EditExportResources resources_;
   std::string aafFolder_;
};

} // namespace ZbTest
