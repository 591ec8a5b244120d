/*
 * Puts the startup wizard together from five stages and opens the lobby once it is completed.
 * registerUITypes ties the type name to create, which hands the stages, the completion callback
 * and the size to a WizardPanel. That panel asks a stage for its page through createPage, and the
 * stages share makePage for this. createStartupWizard goes by the type name, so registerUITypes
 * has to run before it.
 */
#include "project/guide/StartupWizard.h"

#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/CommandMap.h"
#include "outside/utility/Journal.h"
#include "outside/utility/SystemUtils.h"
#include "project/guide/StartupHelpPanel.h"
#include "project/guide/StartupKeyboardChooser.h"
#include "project/guide/StartupLanguagePanel.h"
#include "project/guide/StartupLayoutPanel.h"
#include "project/guide/StartupWelcomePanel.h"
#include "project/texts/WizardTexts.h"

namespace {

// A namespace-scope object, so the command is registered during static initialization, before any
// call into this code.
const CommandRegistrar prefsChooserTestCommand("PrefsChooserTest", &createStartupWizard, UIString(999999),
                                               UIString(999999), 2);

// A page of type T (built from Args) as a child of parent, of that size, at the position's
// offset.
template <class T, class Args = StandardPanel::InitArgs>
Glob* makePage(Glob* parent, const XY<int>& size, const WidgetPosition& position)
{
   // Without a parent there is nothing to own the page, so the caller gets null.
   if (!parent)
      return nullptr;
   // Args is default-constructed and only its size is set; whatever else a page type needs must
   // come from its own defaults.
   Args args;
   args.width = size.x;
   args.height = size.y;
   return parent->createChild<T>(args, Glob::Placement{Glob::Placement::eNone, position.offset.x, position.offset.y, 0});
}

} // namespace

void StartupWizard::registerUITypes()
{
   Journal::record("StartupWizard::registerUITypes");
   GlobManager::registerUiComponentType("StartupWizard", &StartupWizard::create, true);
}

std::vector<Zb::Ptr<iWizardStage>> StartupWizard::makeStages()
{
   // The order here is the order of the pages. HelpStage has to stay last, since its forward text
   // is the one that starts the program.
   return {Zb::Ptr<iWizardStage>(new WelcomeStage), Zb::Ptr<iWizardStage>(new LanguageStage),
           Zb::Ptr<iWizardStage>(new KeyAssignmentsStage), Zb::Ptr<iWizardStage>(new LayoutStage),
           Zb::Ptr<iWizardStage>(new HelpStage)};
}

XY<int> StartupWizard::getSize()
{
   // Measured in rows so that the wizard grows with the interface font: a row height of 20 gives
   // 500 by 340.
   return XY<int>(25 * UifStd::getRowHeight(), 17 * UifStd::getRowHeight());
}

Glob* StartupWizard::create(GlobCreationInfo*)
{
   // handleCompletion is static, so the callback holds no object that would have to outlive the
   // wizard.
   const Zb::Ptr<iCallbackBase<int, NotifyMsg>> completion(
      new FunctionCallback<NotifyMsg, int>(&StartupWizard::handleCompletion));
   WizardPanel::InitArgs args(makeStages(), completion, getSize());
   args.placement = Glob::Centre(0, 0, GlobPlacement::eCentreOnRoot);
   return GlobManager::create<WizardPanel>(args);
}

int StartupWizard::handleCompletion(const NotifyMsg&)
{
   GlobManager::createGlob("Lobby", 0, 0);
   return 0;
}

void createStartupWizard()
{
   GlobManager::createGlob("StartupWizard", 0, 0);
}

UIString WelcomeStage::getTitle() const
{
   return UIString(makeProductSpecific(WizardTexts::kWelcome));
}

Glob* WelcomeStage::createPage(Glob* parent, const XY<int>& size, const WidgetPosition& position)
{
   return makePage<StartupWelcomePanel>(parent, size, position);
}

Glob* LanguageStage::createPage(Glob* parent, const XY<int>& size, const WidgetPosition& position)
{
   return makePage<StartupLanguagePanel>(parent, size, position);
}

Glob* KeyAssignmentsStage::createPage(Glob* parent, const XY<int>& size, const WidgetPosition& position)
{
   // The one page with an argument type of its own, so it is named here in place of the default.
   return makePage<StartupKeyboardChooser, StartupKeyboardChooser::InitArgs>(parent, size, position);
}

Glob* LayoutStage::createPage(Glob* parent, const XY<int>& size, const WidgetPosition& position)
{
   return makePage<StartupLayoutPanel>(parent, size, position);
}

Glob* HelpStage::createPage(Glob* parent, const XY<int>& size, const WidgetPosition& position)
{
   return makePage<StartupHelpPanel>(parent, size, position);
}
