// Gallery section of the first-run wizard: the wizard at its layout stage, with both picture
// tiles (the flexible one selected), and a second wizard at its language stage.

#include "outside/toolkit/WizardPanel.h"
#include "outside/toolkit/gallery/Gallery.h"
#include "outside/utility/EditorPreferences.h"
#include "project/guide/StartupWizard.h"

#include "support/GlobalSetting.h"
#include "support/Text.h"

#include <memory>

namespace ZbTest {
namespace {

WizardPanel* wizardAt(Glob* area, int x, int stages)
{
   WizardPanel::InitArgs args(StartupWizard::makeStages(), Zb::Ptr<iCallbackBase<int, NotifyMsg>>(),
                              StartupWizard::getSize());
   auto* wizard = new WizardPanel(inside(args, area, x, 0));
   for (int i = 0; i < stages; ++i)
      wizard->goForward();
   return wizard;
}

GalleryRegistrar wizard({"w-wizard", 2 * 550 + 10, 374, [](Glob* area) {
                            auto icons = std::make_shared<ScopedGlobalSetting>("icon_folder", narrow(ZB_TEST_RESOURCES_W));
                            afterGallery([icons] { prefs().removePreference("UI : Window Arrangement"); });
                            prefs().setPreference("UI : Window Arrangement", 0);
                            wizardAt(area, 0, 3);
                            wizardAt(area, 560, 1);
                         }});

} // namespace
} // namespace ZbTest
