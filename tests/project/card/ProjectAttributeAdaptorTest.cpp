/*
 * Checks that a text box bound to a project option shows the stored value, and that text entered
 * in the box goes back to the option and on to the project's options file. The box reports an edit
 * as a message to its parent, so a small form passes its messages to the adaptor. The test then
 * leaves the project, looks in the file, and enters the project again to see the value come back.
 */
#include "project/card/ProjectAttributeAdaptor.h"

#include "outside/editing/CurrentProject.h"
#include "outside/editing/EditManager.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/toolkit/TextBox.h"
#include "project/lobby/LobbyFixture.h"

#include "support/Text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

using ZbTest::narrow;

// A form holding one bound text box: it passes its messages to the adaptor.
class Form : public StandardPanel
{
public:
   explicit Form(const LightweightString<char>& key)
      : StandardPanel(StandardPanel::InitArgs(300, 40)), adaptor(new ProjectAttributeAdaptor(key))
   {
      GlobCreationInfo info(200, 20);
      info.parent = this;
      box = new TextBox(info);
      adaptor->attach(box);
   }
   int handleEvent(Event& event) override
   {
      // A message that the adaptor takes ends here with 1; everything else keeps the panel's usual
      // handling.
      if (event.type_ == eMessageEvent && adaptor->handleMsgForParent(event.message_, event.sender_))
         return 1;
      return StandardPanel::handleEvent(event);
   }

   Zb::Ptr<ProjectAttributeAdaptor> adaptor;
   TextBox* box = nullptr;
};

class ProjectAttributeAdaptorTest : public ZbTest::LobbyFixture
{
protected:
   void SetUp() override
   {
      LobbyFixture::SetUp();
      Zb::ProjectSummary summary;
      summary.name_ = L"Quay";
      ASSERT_TRUE(EditManager::createProject(summary, {}));
      project_ = summary.cookie_;
      // Options are read and written through the current project, so the new project has to be
      // current before a test touches them.
      ASSERT_EQ(EditManager::setCurrentProject(project_, 0), 0);
   }

   Cookie project_;
};

TEST_F(ProjectAttributeAdaptorTest, ATextTypedInABoundBoxReachesTheProjectsOptionsFile)
{
   EditManager::ProjOpts().set("Reel prefix", "A");
   auto form = std::make_unique<Form>("Reel prefix");
   EXPECT_EQ(narrow(form->box->getString()), "A") << "the box shows the option";
   EXPECT_EQ(ProjectAttributeAdaptor("Tape name").getDataValue(), LightweightString<char>()) << "no such option: empty";

   // The box still holds "A", so it is emptied before typing. The closing \r is Return, which
   // enters the text.
   form->box->setString(UIString());
   form->box->type(L"Côte 2\r");
   EXPECT_EQ(EditManager::ProjOpts().read<LightweightString<char>>("Reel prefix"), LightweightString<char>("Côte 2"));
   form.reset();

   const std::string folder = narrow(Zb::CurrentProject::getFolder());
   ASSERT_EQ(EditManager::setCurrentProject(EditManager::lobbyCookie(), 0), 0); // leaving writes the options
   std::ifstream file(std::filesystem::path(folder) / "ProjectOptions.txt");
   std::stringstream text;
   text << file.rdbuf();
   EXPECT_NE(text.str().find("Reel prefix=Côte 2"), std::string::npos) << text.str();

   ASSERT_EQ(EditManager::setCurrentProject(project_, 0), 0);
   EXPECT_EQ(ProjectAttributeAdaptor("Reel prefix").getDataValue(), LightweightString<char>("Côte 2"))
      << "read back from the file";
}

} // namespace
