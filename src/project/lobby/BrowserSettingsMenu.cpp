/*
 * Builds the browser's settings menu from the current state of the program and carries out what is
 * chosen in it. reviewMenu asks the hardware, hint, tooltip, language and window services for
 * their present values, so no setting is stored here. A choice comes back as a MenuData::Change
 * holding text, index and payload; the small methods read one of these and pass it to the service
 * concerned. The display text is often the key, so an entry's text and the method that compares it
 * must use the same resource. Apart from that, the object holds two widgets by handle: the open
 * menu and the one panel opened through createPanel.
 */
#include "project/lobby/BrowserSettingsMenu.h"

#include "OS/iOperatingSystem.h"
#include "OS/iShell.h"
#include "OS/iWindowManager.h"
#include "misc/ResourceStrings.h"
#include "outside/editing/CurrentProject.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/editing/iPermissionsManager.h"
#include "outside/media/GPUTests.h"
#include "outside/media/UIHWDeviceManager.h"
#include "outside/media/ZbVideoResourceInfo.h"
#include "outside/plugins/FindPluginResource.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/DialogueRules.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/Logger.h"
#include "outside/toolkit/ToolkitTexts.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/toolkit/UifStd.h"
#include "outside/toolkit/ZbToolTip.h"
#include "outside/utility/BackgroundTaskBase.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/Localisation.h"
#include "outside/utility/LoggerBase.h"
#include "outside/utility/StringConversion.h"
#include "outside/utility/UIBackgroundTasksQueue.h"
#include "outside/utility/WrappedData.h"
#include "project/guide/HintManager.h"
#include "project/lobby/FullscreenProjectBrowser.h"
#include "project/lobby/LobbySetupPanel.h"
#include "project/rooms/SecondaryDisplay.h"
#include "project/texts/LobbyMenuTexts.h"
#include "project/texts/LobbyTexts.h"
#include "project/views/DesktopOpener.h"

#include <algorithm>
#include <cwchar>
#include <string>

namespace {

// The graphics tests, on the user-interface background task queue.
class GPUTestsTask : public BackgroundTaskBase
{
public:
   LightweightString<char> getID() const override { return "GPUTestsTask"; }
   LightweightString<wchar_t> getDescription() const override { return {}; }
   // run() makes a single call for all the tests and has no point at which it would look for an
   // abort.
   bool isAbortable() const override { return false; }

protected:
   // The log is the one runGPUTests gives to its panel, which is how the results get there. With a
   // log that is no LoggerBase no test runs, and the result is 1 all the same.
   int run() override
   {
      if (auto* log = dynamic_cast<LoggerBase*>(getLog().get()))
         GPUTests::runAllTests(*log);
      return 1;
   }
};

// An unset position: the panel is centred as its placement says.
constexpr int kKeepPosition = -1234;

// The addresses of the credits pages.
const wchar_t* const kServerCreditsPage = L"https://www.example.com/fable/credits/server";
const wchar_t* const kCreditsPage = L"https://www.example.com/fable/credits";
const ResId kNoBrowserText = 15650;

// The menu reports the chosen text as displayed, so it is compared with the resource's text in the
// language in use, not with a fixed English word.
bool equalIgnoringCase(const LightweightString<wchar_t>& a, ResId id)
{
   return ::wcscasecmp(a.c_str(), resourceStrW(id).c_str()) == 0;
}

// The chosen option's text of a menu message; empty without one.
LightweightString<wchar_t> chosenText(const NotifyMsg& message)
{
   const Zb::Ptr<MenuData::Change> change = message.getData<MenuData::Change>();
   return change ? change->text_ : LightweightString<wchar_t>();
}

// Gives 0 when the message carries no change, which a caller cannot tell from a choice of the
// first entry.
int chosenIndex(const NotifyMsg& message)
{
   const Zb::Ptr<MenuData::Change> change = message.getData<MenuData::Change>();
   return change ? change->index_ : 0;
}

// Null without a change or a payload, or when the payload wraps another type than T; the type must
// be the one the entry was given in setPayload. The pointer leads into the payload object, so use
// it while the message still holds its data.
template <class T>
const T* chosenPayload(const NotifyMsg& message)
{
   const Zb::Ptr<MenuData::Change> change = message.getData<MenuData::Change>();
   const auto* wrapped = change ? dynamic_cast<const WrappedData<T>*>(change->payload_.get()) : nullptr;
   return wrapped ? &wrapped->get() : nullptr;
}

// Decides two things: whether project spaces can be managed without a permissions manager, and
// which credits page is shown.
bool sarnSpaceExists()
{
   return ProjectSpacesManager::findRemoteProjectSpaceResource(L"Sarn") != nullptr;
}

// Takes the item by value and returns it, so that a format can be set inside an addMenuItem call.
MenuItem withFormat(MenuItem item, int format)
{
   item.setTextFormat(format);
   return item;
}

} // namespace

bool BrowserSettingsMenu::flexibleLayout()
{
   return prefs().getPreference("Behaviour : flexible layout", true);
}

BrowserSettingsMenu::BrowserSettingsMenu(FullscreenProjectBrowser& browser) : browser_(browser)
{
}

// The callback is given a bare `this`, so this object must outlive every menu entry that carries
// one.
WidgetCallback BrowserSettingsMenu::callbackTo(int (BrowserSettingsMenu::*method)(const NotifyMsg&))
{
   return WidgetCallback(
      Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new MethodCallback<BrowserSettingsMenu, NotifyMsg, int>(this, method)), {});
}

int BrowserSettingsMenu::openSettingsMenu(const NotifyMsg&)
{
   // An open menu is closed and not built again, which makes the settings button a toggle.
   if (menu_.valid()) {
      menu_.deleteGlob();
      return 0;
   }
   auto* menu = browser_.createChild<MenuGlob>(GlobCreationInfo(16 * UifStd::getRowHeight(), Menu::kEntryHeight));
   menu->setIdString("SettingsMenu");
   menu->setReviewCallback(callbackTo(&BrowserSettingsMenu::reviewMenu));
   // Has to come before review(): reviewMenu finds the menu through menu_ and returns at once
   // while the handle is empty.
   menu_.set(menu);
   // The menu was created one entry high. Its real size is known only after this call, so the
   // position is worked out below it.
   menu->review();
   // Under the settings button, its right edge on the button's, kept on the browser.
   const Glob* button = browser_.getSettingsButton();
   // A button at x 500, 40 wide, and a menu 320 wide give 220, so both end at 540. With the button
   // at x 100 the result is -180, which setPos below raises to 0.
   const int x = button ? button->xpos() + button->width() - menu->width() : 0;
   // y grows upwards: subtracting the menu's height from the button's lower edge puts the menu
   // beneath it.
   const int y = button ? button->ypos() - menu->height() : 0;
   menu->setPos(std::max(0, x), std::max(0, y));
   menu->popToTop(false);
   return 0;
}

int BrowserSettingsMenu::reviewMenu(const NotifyMsg&)
{
   MenuGlob* menu = menu_.get();
   if (!menu)
      return 0;
   const auto options = [](std::initializer_list<ResId> ids) {
      std::vector<UIString> texts;
      for (ResId id : ids)
         texts.emplace_back(id);
      return texts;
   };
   // This method runs again on the same menu, so the old entries must go first or each run would
   // add a second set.
   menu->clearMenu();
   menu->setTitle(UIString(LobbyTexts::kSettings));

   menu->startMenuGroup(UIString(LobbyMenuTexts::kProjectSpaces), 2);
   // Either one is enough: a permissions manager among the plugins, or an existing Sarn space.
   const bool canManage = findPluginResource<iPermissionsManager>(1000, 0) != nullptr || sarnSpaceExists();
   menu->addMenuItem(MenuItem(UIString(ellipsisResourceStrW(LobbyMenuTexts::kManageProjectSpaces)),
                              callbackTo(&BrowserSettingsMenu::manageProjectSpaces)),
                     canManage);

   menu->startMenuGroup(UIString(LobbyMenuTexts::kUserInterface), 2);
   menu->addMenuItem(withFormat(MenuItem(UIString(ellipsisResourceStrW(LobbyMenuTexts::kKeyAssignments, 3)),
                                         callbackTo(&BrowserSettingsMenu::showKeyAssignments)),
                                3));
   menu->addMenuItem(MenuItem(UIString(ellipsisResourceStrW(LobbyMenuTexts::kAppearance)),
                              callbackTo(&BrowserSettingsMenu::showAppearancePanel)));
   menu->addMenuItem(makeWordingsMenuItem());
   // The sense is reversed: OK (index 0) means no title bar and Cancel (index 1) means there is
   // one, so 1 is chosen while the root window has it. toggleTitleBar reads the answer the same
   // way. Window managers that keep the title bar themselves do not get the entry.
   if ((OS()->windowMgr()->getCaps() & iWindowManager::eCapsKeepsTitleBar) == 0)
      menu->addMenuItem(MenuItem(UIString(LobbyMenuTexts::kTitleBar), callbackTo(&BrowserSettingsMenu::toggleTitleBar),
                                 options({ToolkitTexts::kOk, ToolkitTexts::kCancel}), glib_rootWindowHasTitleBar() ? 1 : 0));
   // With a single monitor there is nothing to choose. The entries read "1", "2" and so on, while
   // the chosen value is an index from 0: monitor "2" is index 1.
   if (const int monitors = glib_getNumMonitors(); monitors >= 2) {
      // The screens may have changed since the preview last looked.
      SecondaryDisplay::instance()->initGeometry();
      std::vector<UIString> numbers;
      for (int i = 1; i <= monitors; ++i)
         numbers.emplace_back(LightweightString<wchar_t>(std::to_wstring(i).c_str()));
      menu->addMenuItem(MenuItem(UIString(LobbyMenuTexts::kPreviewMonitor),
                                 callbackTo(&BrowserSettingsMenu::changePreviewMonitor), numbers,
                                 SecondaryDisplay::instance()->getMonitorIndex()));
   }
   // Switches read "On" and "Off", the menu's texts for a setting that is on or off (as the
   // component output), not the "OK" and "Cancel" of a question.
   menu->addMenuItem(MenuItem(UIString(LobbyMenuTexts::kHints), callbackTo(&BrowserSettingsMenu::toggleHints),
                              options({LobbyMenuTexts::kOn, LobbyMenuTexts::kOff}),
                              HintManager::instance()->getHintsEnabled() ? 0 : 1));
   std::vector<UIString> speeds;
   // The entry's position is the speed's value, which is why speed_ can serve as the chosen index.
   // toggleTooltips turns the text back into a speed with fromDisplayString.
   for (int speed = 0; speed < 3; ++speed)
      speeds.emplace_back(ZbToolTip::getDisplayString(speed));
   menu->addMenuItem(
      MenuItem(UIString(LobbyMenuTexts::kTooltips), callbackTo(&BrowserSettingsMenu::toggleTooltips), speeds, ZbToolTip::speed_));
   // The window arrangement can be chosen only under the flexible layout preference.
   if (flexibleLayout())
      menu->addMenuItem(MenuItem(UIString(LobbyMenuTexts::kWindowStyle), callbackTo(&BrowserSettingsMenu::toggleWindowStyle),
                                 options({LobbyMenuTexts::kFixedLayout, LobbyMenuTexts::kFloatingWindows}),
                                 UifStd::getWindowArrangement() == UifStd::eFixed ? 0 : 1));

   menu->startMenuGroup(UIString(LobbyMenuTexts::kVideoHardware), 2);
   UIHWDeviceManager* hardware = UIHWDeviceManager::instance();
   menu->addMenuItem(MenuItem(UIString(LobbyMenuTexts::kConsoleSupport), callbackTo(&BrowserSettingsMenu::toggleConsoleSupport),
                              options({LobbyMenuTexts::kOn, LobbyMenuTexts::kOff}), hardware->getConsoleEnabled() ? 0 : 1));
   const std::vector<LightweightString<char>> devices = hardware->getDevices();
   // With fewer than two devices the group shows only the kNoDevice text, and the component output
   // and format entries are left out.
   if (devices.size() >= 2) {
      std::vector<UIString> names;
      for (const LightweightString<char>& device : devices)
         names.emplace_back(fromUTF8(device));
      menu->addMenuItem(MenuItem(UIString(LobbyMenuTexts::kVideoDevice), callbackTo(&BrowserSettingsMenu::chooseHardware), names,
                                 hardware->getCurrentHW()));
      const LightweightString<char> board = toUTF8(resourceStrW(LobbyMenuTexts::kStudioOutputBoard));
      const auto found = std::find(devices.begin(), devices.end(), board);
      // Component output belongs to the studio output board. The last argument holds only while
      // that board is the current device: if it is third in the list, getCurrentHW() must be 2.
      if (found != devices.end())
         menu->addMenuItem(MenuItem(UIString(LobbyMenuTexts::kComponentOutput), callbackTo(&BrowserSettingsMenu::chooseDSXOutput),
                                    options({LobbyMenuTexts::kOn, LobbyMenuTexts::kOff}),
                                    ZbVideoResourceInfo::getComponentOutputActive() ? 0 : 1),
                           int(found - devices.begin()) == hardware->getCurrentHW());
      const std::set<ShotVideoMetadata> available = hardware->getAvailableVideoOutputFormats();
      std::vector<ShotVideoMetadata> formats(available.begin(), available.end());
      // The set cannot be reordered, hence the copy. Sorting by height alone with a stable sort
      // leaves formats of equal height in the set's order.
      std::stable_sort(formats.begin(), formats.end(), [](const ShotVideoMetadata& a, const ShotVideoMetadata& b) {
         return a.getCoreData().height < b.getCoreData().height;
      });
      if (!formats.empty()) {
         std::vector<MenuItem> entries{
            MenuItem(UIString(LobbyMenuTexts::kAutomaticFormat), callbackTo(&BrowserSettingsMenu::setIOFormatAuto))};
         const ShotVideoMetadata preferred = hardware->getPreferredOutputFormat();
         // Entry 0 is the automatic format, so formats[i] stands at i + 1: a preferred formats[2]
         // gives 3. A preference found nowhere in the list leaves 0, automatic.
         int chosen = 0;
         for (size_t i = 0; i < formats.size(); ++i) {
            MenuItem entry = withFormat(MenuItem(UIString(fromUTF8(formats[i].getDescription(4).c_str())),
                                                 callbackTo(&BrowserSettingsMenu::setIOFormat)),
                                        5);
            // The payload carries the format itself, so setIOFormat need not work it out from the
            // description.
            entry.setPayload(Zb::Ptr<iObject>(new WrappedData<ShotVideoMetadata>(formats[i])));
            entries.push_back(entry);
            // Testing for 0 keeps the first match.
            if (chosen == 0 && formats[i] == preferred)
               chosen = int(i) + 1;
         }
         menu->addMenuItem(MenuItem(UIString(LobbyMenuTexts::kOutputFormat), entries, chosen));
      } else {
         menu->addMenuItem(
            MenuItem(UIString(LobbyMenuTexts::kOutputFormat),
                     {MenuItem(UIString(LobbyMenuTexts::kNoOutputFormat), LightweightString<char>(), false),
                      withFormat(MenuItem(UIString(LobbyMenuTexts::kAutomaticFormat), LightweightString<char>(), false), 5)},
                     0),
            false);
      }
   } else {
      menu->addMenuItem(
         MenuItem(UIString(LobbyMenuTexts::kVideoDevice), WidgetCallback(), {UIString(LobbyMenuTexts::kNoDevice)}, 0), false);
   }
   menu->addMenuItem(MenuItem(UIString(LobbyMenuTexts::kOutputTests), callbackTo(&BrowserSettingsMenu::showOutputTestsPanel)));
   menu->addMenuItem(MenuItem(UIString(LobbyMenuTexts::kGraphicsTests), callbackTo(&BrowserSettingsMenu::runGPUTests)));

   menu->startMenuGroup(UIString(LobbyMenuTexts::kAbout), 2);
   menu->addMenuItem(MenuItem(UIString(LobbyMenuTexts::kCredits), callbackTo(&BrowserSettingsMenu::showCredits)));
   return 0;
}

// The languages come first and the wording entry last, so an index into `languages` is also the
// index of its entry. A language choice goes to FullscreenProjectBrowser::changeLanguage, not to
// the method of that name in this class; the payload holds the Language.
MenuItem BrowserSettingsMenu::makeWordingsMenuItem()
{
   const std::vector<Zb::Localisation::Language> languages = Zb::Localisation::getSupportedLanguages();
   std::vector<MenuItem> entries;
   for (const Zb::Localisation::Language& language : languages) {
      MenuItem entry =
         withFormat(MenuItem(UIString(language.name),
                             WidgetCallback(makeUIThreadCallback(&browser_, &FullscreenProjectBrowser::changeLanguage, false), {})),
                    5);
      entry.setPayload(Zb::Ptr<iObject>(new WrappedData<Zb::Localisation::Language>(language)));
      entries.push_back(entry);
   }
   // Must run before the wording entry is appended, while back() is still the last language; on an
   // empty vector back() is undefined.
   if (!entries.empty())
      entries.back().setSurround(6, 0.2);
   MenuItem wording(UIString(ellipsisResourceStrW(LobbyMenuTexts::kEditWording)),
                    callbackTo(&BrowserSettingsMenu::showWordingPanel));
   wording.setFlags(39);
   entries.push_back(wording);

   // The current language; when none is, the last one of the default language's code before it.
   const LightweightString<char> current = Zb::Localisation::getCurrentLanguage().code;
   const LightweightString<char> fallback = Zb::Localisation::getDefaultLanguage().code;
   int chosen = 0;
   // The search goes on after a fallback match, as the current language may come later. With de,
   // en, fr and the default en, current fr gives 2 and a current language not listed gives 1. If
   // neither is listed, the first entry is chosen.
   for (size_t i = 0; i < languages.size(); ++i) {
      if (languages[i].code == current) {
         chosen = int(i);
         break;
      }
      if (languages[i].code == fallback)
         chosen = int(i);
   }
   MenuItem item(UIString(LobbyMenuTexts::kLanguage), entries, chosen);
   item.setFlags(65);
   return item;
}

int BrowserSettingsMenu::manageProjectSpaces(const NotifyMsg&)
{
   // Modal; the panel closes itself.
   LobbySetupPanel::InitArgs args;
   args.placement = Glob::Centre(0, 0, 2);
   GlobManager::createModal<LobbySetupPanel>(args);
   return 0;
}

int BrowserSettingsMenu::showKeyAssignments(const NotifyMsg&)
{
   // The string is both the type name GlobManager creates from and the id createPanel compares
   // with, here and in the three methods below.
   createPanel("KeyBindingPanel");
   return 0;
}

int BrowserSettingsMenu::showAppearancePanel(const NotifyMsg&)
{
   createPanel("UIAppearancePanel");
   return 0;
}

int BrowserSettingsMenu::showWordingPanel(const NotifyMsg&)
{
   createPanel("LanguageSetupPanel");
   return 0;
}

int BrowserSettingsMenu::showOutputTestsPanel(const NotifyMsg&)
{
   createPanel("TestOutputsPanel");
   return 0;
}

int BrowserSettingsMenu::changeLanguage(const NotifyMsg& message)
{
   // A message without a Language payload changes nothing. The language is switched before the
   // interface is told, so that what is refreshed then reads the new texts.
   if (const auto* language = chosenPayload<Zb::Localisation::Language>(message)) {
      Zb::Localisation::useLanguage(*language);
      GlobManager::handleUIChanges(8);
   }
   return 0;
}

int BrowserSettingsMenu::toggleTitleBar(const NotifyMsg& message)
{
   // Cancel is the answer that keeps the title bar; see the entry in reviewMenu.
   glib_setUseWindowsTitleBar(equalIgnoringCase(chosenText(message), ToolkitTexts::kCancel));
   return 0;
}

int BrowserSettingsMenu::changePreviewMonitor(const NotifyMsg& message)
{
   // Uses the index, not the number shown: "2" sets monitor index 1.
   SecondaryDisplay::instance()->setMonitorIndex(static_cast<unsigned short>(chosenIndex(message)));
   return 0;
}

int BrowserSettingsMenu::toggleHints(const NotifyMsg& message)
{
   // Any text other than the one for "On" turns hints off, an empty one included.
   HintManager::instance()->setHintsEnabled(equalIgnoringCase(chosenText(message), LobbyMenuTexts::kOn), true);
   return 0;
}

int BrowserSettingsMenu::toggleTooltips(const NotifyMsg& message)
{
   ZbToolTip::setAppearanceSpeed(ZbToolTip::fromDisplayString(chosenText(message)));
   return 0;
}

int BrowserSettingsMenu::toggleWindowStyle(const NotifyMsg& message)
{
   // Only the exact fixed layout text gives eFixed; everything else means floating windows.
   UifStd::instance()->setWindowArrangement(
      chosenText(message) == resourceStrW(LobbyMenuTexts::kFixedLayout) ? UifStd::eFixed : UifStd::eFloating);
   return 0;
}

int BrowserSettingsMenu::toggleConsoleSupport(const NotifyMsg& message)
{
   UIHWDeviceManager::instance()->setConsoleEnabled(equalIgnoringCase(chosenText(message), LobbyMenuTexts::kOn));
   return 0;
}

int BrowserSettingsMenu::chooseHardware(const NotifyMsg& message)
{
   // The device is picked by name, the same UTF-8 text that reviewMenu showed. If it cannot be
   // set, the kNoDevice name is set instead, with the same project format.
   UIHWDeviceManager* hardware = UIHWDeviceManager::instance();
   const ShotVideoMetadata format = Zb::CurrentProject::getOutputImageFormat();
   if (!hardware->setCurrentHW(toUTF8(chosenText(message)), format))
      hardware->setCurrentHW(toUTF8(resourceStrW(LobbyMenuTexts::kNoDevice)), format);
   // The component output and format entries depend on the current device, so the menu has to
   // follow the switch.
   MenuGlob::updateMenuIfNecessary();
   return 0;
}

int BrowserSettingsMenu::chooseDSXOutput(const NotifyMsg& message)
{
   const bool on = ZbVideoResourceInfo::getComponentOutputActive();
   const bool wantOn = equalIgnoringCase(chosenText(message), LobbyMenuTexts::kOn);
   // Choosing the state already in force does not set the output again.
   if (wantOn != on)
      ZbVideoResourceInfo::setComponentOutputActive(wantOn);
   return 0;
}

int BrowserSettingsMenu::setIOFormatAuto(const NotifyMsg&)
{
   // A default ShotVideoMetadata stands for "automatic": reviewMenu then finds no equal among the
   // formats and marks entry 0.
   UIHWDeviceManager::instance()->setPreferredOutputFormat(ShotVideoMetadata());
   return 0;
}

int BrowserSettingsMenu::setIOFormat(const NotifyMsg& message)
{
   // Without a format in the payload the preference stays as it is.
   if (const auto* format = chosenPayload<ShotVideoMetadata>(message))
      UIHWDeviceManager::instance()->setPreferredOutputFormat(*format);
   return 0;
}

int BrowserSettingsMenu::runGPUTests(const NotifyMsg&)
{
   // The panel gets the task's log and is created before the task is queued, so it is there when
   // the first result is written. The tests then run from the queue, and this method returns
   // without waiting for them.
   Zb::Ptr<GPUTestsTask> task(new GPUTestsTask);
   Logger::InitArgs args(20, 0, 0);
   // Nobody holds the panel: the user closes it with its close button, or Escape.
   args.flags |= Logger::kClosable;
   args.log = task->getLog();
   args.title = resourceStrW(LobbyMenuTexts::kGraphicsTests);
   args.placement = Glob::Centre(0, 0, 2);
   DialogueRules::setCancellable(GlobManager::create<Logger>(args));
   UIBackgroundTasksQueue::instance()->queue(Zb::Ptr<iBackgroundTask>(task), false);
   return 0;
}

int BrowserSettingsMenu::showCredits(const NotifyMsg&)
{
   // With a Sarn space the server edition of the credits page is used.
   const LightweightString<wchar_t> address(sarnSpaceExists() ? kServerCreditsPage : kCreditsPage);
   // With no browser to show the page, the person is told where it is.
   DesktopOpener::view(address, kNoBrowserText);
   return 0;
}

void BrowserSettingsMenu::createPanel(const LightweightString<char>& name)
{
   // Lives to the end of the method, so that closing one panel and opening the next fall under the
   // same deferral of canvas updates.
   Glib::UpdateDeferrer deferrer(browser_.canvas());
   if (Glob* open = panel_.get()) {
      // The id must be read before deleteGlob, after which `open` no longer points to a widget.
      // The toggle works only for panels whose id string equals the type name they were created
      // from.
      const bool same = open->idstring() == name;
      panel_.deleteGlob();
      if (same)
         return;
   }
   GlobCreationInfo info(0, 0);
   info.placement = Glob::Centre(kKeepPosition, kKeepPosition, 2);
   // The flag goes with panel_ being the owning handle; menu_ is set without it, since the menu is
   // the browser's child.
   panel_.set(GlobManager::create(name, info), true);
}

void BrowserSettingsMenu::removeDialogues()
{
   // Reaches only what createPanel opened. The settings menu, the project spaces dialog and the
   // graphics tests panel are not held in panel_ and stay open.
   panel_.deleteGlob();
}
