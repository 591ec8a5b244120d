// The browser's settings menu, its actions, and the archive browser of the restore button.
#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "OS/iShell.h"
#include "OS/iWindowManager.h"
#include "misc/ResourceStrings.h"
#include "outside/editing/CurrentProject.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/editing/iPermissionsManager.h"
#include "outside/importexport/Archiver.h"
#include "outside/media/GPUTests.h"
#include "outside/media/UIHWDeviceManager.h"
#include "outside/media/ZbVideoResourceInfo.h"
#include "outside/plugins/FindPluginResource.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/Logger.h"
#include "outside/toolkit/MediaFileBrowser.h"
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

#include <algorithm>
#include <cwchar>
#include <string>

namespace {

// The graphics tests, on the user-interface background task queue.
class GPUTestsTask : public BackgroundTaskBase
{
public:
   // The queue knows the task by this name; the empty description leaves it without a text for the
   // user.
   LightweightString<char> getID() const override { return "GPUTestsTask"; }
   LightweightString<wchar_t> getDescription() const override { return {}; }
   bool isAbortable() const override { return false; }

protected:
   // The tests write to the task's own log, the one runGPUTests hands to the Logger panel, so
   // their results show up there. If the log is missing or is not a LoggerBase the cast gives null
   // and the tests are skipped, yet the task still returns 1.
   int run() override
   {
      if (auto* log = dynamic_cast<LoggerBase*>(getLog().get()))
         GPUTests::runAllTests(*log);
      return 1;
   }
};

// The file browser of the restore button: it lists folders and archive log files.
class ArchiveBrowser : public MediaFileBrowser
{
public:
   class InitArgs : public MediaFileBrowser::InitArgs
   {
   public:
      InitArgs(Glob* owner, const LightweightString<wchar_t>& folder)
         : MediaFileBrowser::InitArgs(owner, folder, UIString(13078), {Archiver::logFileExtension(false)})
      {
      }
   };

   explicit ArchiveBrowser(const InitArgs& args) : MediaFileBrowser(args) { setIdString("ArchiveBrowser"); }
};

// The addresses of the credits pages.
const wchar_t* const kServerCreditsPage = L"https://www.example.com/fable/credits/server";
// Shown when no project space named Sarn is found; showCredits makes the choice.
const wchar_t* const kCreditsPage = L"https://www.example.com/fable/credits";

// Menu messages bring back the text the user saw, which depends on the language, so handlers
// compare it with the resource that built the option and not with a fixed word.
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

// The chosen option's position, counted from 0. A message without a change also gives 0, so a
// caller cannot tell it from the first option.
int chosenIndex(const NotifyMsg& message)
{
   const Zb::Ptr<MenuData::Change> change = message.getData<MenuData::Change>();
   return change ? change->index_ : 0;
}

// The value attached to the chosen entry with setPayload, or null when the message has no change,
// the entry has no payload or the payload wraps another type. The pointer borrows from the
// payload: use it while the message is alive and copy what must last longer.
template <class T>
const T* chosenPayload(const NotifyMsg& message)
{
   const Zb::Ptr<MenuData::Change> change = message.getData<MenuData::Change>();
   const auto* wrapped = change ? dynamic_cast<const WrappedData<T>*>(change->payload_.get()) : nullptr;
   return wrapped ? &wrapped->get() : nullptr;
}

bool sarnSpaceExists()
{
   return ProjectSpacesManager::findRemoteProjectSpaceResource(L"Sarn") != nullptr;
}

MenuItem withFormat(MenuItem item, int format)
{
   item.setTextFormat(format);
   return item;
}

} // namespace

bool FullscreenProjectBrowser::flexibleLayout()
{
   return prefs().getPreference("Behaviour : flexible layout", true);
}

// Filling the menu is left to reviewMenu, set as the review callback, so the first contents and
// any later refresh come from the same code.
int FullscreenProjectBrowser::openSettingsMenu(const NotifyMsg&)
{
   if (menu_.valid()) {
      menu_.deleteGlob();
      return 0;
   }
   GlobCreationInfo info(16 * UifStd::getRowHeight(), Menu::kEntryHeight);
   info.parent = this;
   auto* menu = new MenuGlob(info);
   menu->setIdString("SettingsMenu");
   menu->setReviewCallback(callbackTo(&FullscreenProjectBrowser::reviewMenu));
   // The handle must be set before the review: reviewMenu finds the menu through menu_ and returns
   // at once while that is empty, which would leave the menu without entries.
   menu_.set(menu);
   menu->review();
   // Under the settings button, its right edge on the button's, kept on the browser.
   const int x = settingsButton_ ? settingsButton_->xpos() + settingsButton_->width() - menu->width() : 0;
   // Worked out after the review, when the menu has its entries. With the button at y 700 and a
   // menu 500 high the menu starts at 200; with one 800 high the result is -100, which setPos
   // below gets as 0.
   const int y = settingsButton_ ? settingsButton_->ypos() - menu->height() : 0;
   menu->setPos(std::max(0, x), std::max(0, y));
   menu->popToTop(false);
   return 0;
}

// Builds the whole menu from the present state, after clearing what an earlier review left. An
// option list and the index of its current choice are set together here, and the handlers read the
// choice back by text, index or payload, so a change to an option list has to be made in its
// handler too.
int FullscreenProjectBrowser::reviewMenu(const NotifyMsg&)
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
   menu->clearMenu();
   menu->setTitle(UIString(12685));

   menu->startMenuGroup(UIString(13486), 2);
   // Either one is enough: a permissions manager among the plug-ins or a project space named Sarn.
   // The entry is added in both cases, with the result as its second argument.
   const bool canManage = findPluginResource<iPermissionsManager>(1000, 0) != nullptr || sarnSpaceExists();
   menu->addMenuItem(MenuItem(UIString(ellipsisResourceStrW(13045)), callbackTo(&FullscreenProjectBrowser::manageProjectSpaces)),
                     canManage);

   menu->startMenuGroup(UIString(13298), 2);
   menu->addMenuItem(withFormat(
      MenuItem(UIString(ellipsisResourceStrW(10293, 3)), callbackTo(&FullscreenProjectBrowser::showKeyAssignments)), 3));
   menu->addMenuItem(MenuItem(UIString(ellipsisResourceStrW(13299)), callbackTo(&FullscreenProjectBrowser::showAppearancePanel)));
   menu->addMenuItem(makeWordingsMenuItem());
   // Offered only when the window manager lacks this capability. Index 1, text 10001, stands for a
   // title bar that is present, as toggleTitleBar reads it.
   if ((OS()->windowMgr()->getCaps() & iWindowManager::eCapsKeepsTitleBar) == 0)
      menu->addMenuItem(MenuItem(UIString(11934), callbackTo(&FullscreenProjectBrowser::toggleTitleBar), options({10000, 10001}),
                                 glib_rootWindowHasTitleBar() ? 1 : 0));
   // The texts count from 1 and the index from 0: on three monitors the options read 1, 2, 3, and
   // picking 2 gives index 1, which changePreviewMonitor passes on unchanged.
   if (const int monitors = glib_getNumMonitors(); monitors >= 2) {
      std::vector<UIString> numbers;
      for (int i = 1; i <= monitors; ++i)
         numbers.emplace_back(LightweightString<wchar_t>(std::to_wstring(i).c_str()));
      menu->addMenuItem(MenuItem(UIString(13701), callbackTo(&FullscreenProjectBrowser::changePreviewMonitor), numbers,
                                 SecondaryDisplay::instance()->getMonitorIndex()));
   }
   // Here text 10000 at index 0 means enabled, the reverse of the title bar entry, where 10000
   // means no title bar.
   menu->addMenuItem(MenuItem(UIString(11466), callbackTo(&FullscreenProjectBrowser::toggleHints), options({10000, 10001}),
                              HintManager::instance()->getHintsEnabled() ? 0 : 1));
   // The texts stand in the order of the speed values, so ZbToolTip::speed_ serves as the index of
   // the current one.
   std::vector<UIString> speeds;
   for (int speed = 0; speed < 3; ++speed)
      speeds.emplace_back(ZbToolTip::getDisplayString(speed));
   menu->addMenuItem(MenuItem(UIString(13120), callbackTo(&FullscreenProjectBrowser::toggleTooltips), speeds, ZbToolTip::speed_));
   if (flexibleLayout())
      menu->addMenuItem(MenuItem(UIString(13623), callbackTo(&FullscreenProjectBrowser::toggleWindowStyle),
                                 options({13624, 13625}), UifStd::getWindowArrangement() == 1 ? 0 : 1));

   menu->startMenuGroup(UIString(13300), 2);
   UIHWDeviceManager* hardware = UIHWDeviceManager::instance();
   menu->addMenuItem(MenuItem(UIString(13411), callbackTo(&FullscreenProjectBrowser::toggleConsoleSupport),
                              options({10000, 10001}), hardware->getConsoleEnabled() ? 0 : 1));
   const std::vector<LightweightString<char>> devices = hardware->getDevices();
   // With fewer than two devices there is nothing to switch, and the else branch shows the single
   // text 13088 without a callback.
   if (devices.size() >= 2) {
      std::vector<UIString> names;
      for (const LightweightString<char>& device : devices)
         names.emplace_back(fromUTF8(device));
      menu->addMenuItem(
         MenuItem(UIString(13081), callbackTo(&FullscreenProjectBrowser::chooseHardware), names, hardware->getCurrentHW()));
      const LightweightString<char> board = toUTF8(resourceStrW(13085));
      // The entry exists only if a device carries the name in resource 13085, and its flag is true
      // only while that device is in use: found at position 2, it needs getCurrentHW to return 2.
      const auto found = std::find(devices.begin(), devices.end(), board);
      if (found != devices.end())
         menu->addMenuItem(MenuItem(UIString(11936), callbackTo(&FullscreenProjectBrowser::chooseDSXOutput),
                                    options({10511, 10513}), ZbVideoResourceInfo::getComponentOutputActive() ? 0 : 1),
                           int(found - devices.begin()) == hardware->getCurrentHW());
      const std::set<ShotVideoMetadata> available = hardware->getAvailableVideoOutputFormats();
      std::vector<ShotVideoMetadata> formats(available.begin(), available.end());
      // Orders by height and keeps the set's order among equal heights, which a plain sort would
      // not promise: heights 1080, 720, 1080 become 720, 1080, 1080 with the two 1080 formats in
      // their earlier order.
      std::stable_sort(formats.begin(), formats.end(), [](const ShotVideoMetadata& a, const ShotVideoMetadata& b) {
         return a.getCoreData().height < b.getCoreData().height;
      });
      if (!formats.empty()) {
         // The automatic entry takes position 0, so the format at i becomes entry i + 1. If the
         // preferred format is the third one, i is 2 and chosen becomes 3; if it is not in the
         // list, chosen stays 0 and the automatic entry is marked.
         std::vector<MenuItem> entries{MenuItem(UIString(14396), callbackTo(&FullscreenProjectBrowser::setIOFormatAuto))};
         const ShotVideoMetadata preferred = hardware->getPreferredOutputFormat();
         int chosen = 0;
         for (size_t i = 0; i < formats.size(); ++i) {
            MenuItem entry = withFormat(MenuItem(UIString(fromUTF8(formats[i].getDescription(4).c_str())),
                                                 callbackTo(&FullscreenProjectBrowser::setIOFormat)),
                                        5);
            // The format travels with its entry, so setIOFormat gets the exact metadata and need
            // not parse the description.
            entry.setPayload(Zb::Ptr<iObject>(new WrappedData<ShotVideoMetadata>(formats[i])));
            entries.push_back(entry);
            if (chosen == 0 && formats[i] == preferred)
               chosen = int(i) + 1;
         }
         menu->addMenuItem(MenuItem(UIString(14395), entries, chosen));
      } else {
         menu->addMenuItem(MenuItem(UIString(14395),
                                    {MenuItem(UIString(11287), LightweightString<char>(), false),
                                     withFormat(MenuItem(UIString(14396), LightweightString<char>(), false), 5)},
                                    0),
                           false);
      }
   } else {
      menu->addMenuItem(MenuItem(UIString(13081), WidgetCallback(), {UIString(13088)}, 0), false);
   }
   menu->addMenuItem(MenuItem(UIString(13294), callbackTo(&FullscreenProjectBrowser::showOutputTestsPanel)));
   menu->addMenuItem(MenuItem(UIString(12244), callbackTo(&FullscreenProjectBrowser::runGPUTests)));

   menu->startMenuGroup(UIString(13297), 2);
   menu->addMenuItem(MenuItem(UIString(10557), callbackTo(&FullscreenProjectBrowser::showCredits)));
   return 0;
}

// Lists one option per supported language, then the one that opens the wording panel. That one
// must stay last: the index worked out below counts languages and is used as a position among the
// options.
MenuItem FullscreenProjectBrowser::makeWordingsMenuItem()
{
   const std::vector<Zb::Localisation::Language> languages = Zb::Localisation::getSupportedLanguages();
   std::vector<MenuItem> entries;
   for (const Zb::Localisation::Language& language : languages) {
      MenuItem entry =
         withFormat(MenuItem(UIString(language.name),
                             WidgetCallback(makeUIThreadCallback(this, &FullscreenProjectBrowser::changeLanguage, false), {})),
                    5);
      entry.setPayload(Zb::Ptr<iObject>(new WrappedData<Zb::Localisation::Language>(language)));
      entries.push_back(entry);
   }
   // At this point the last entry is still the last language; the test is needed because back() on
   // an empty vector is undefined.
   if (!entries.empty())
      entries.back().setSurround(6, 0.2);
   MenuItem wording(UIString(ellipsisResourceStrW(11373)), callbackTo(&FullscreenProjectBrowser::showWordingPanel));
   wording.setFlags(39);
   entries.push_back(wording);

   // The current language; when none is, the last one of the default language's code before it.
   const LightweightString<char> current = Zb::Localisation::getCurrentLanguage().code;
   const LightweightString<char> fallback = Zb::Localisation::getDefaultLanguage().code;
   // For the codes en, de, fr with en as the default, a current fr sets 0 at en, then 2 at fr and
   // stops. If neither code is in the list the first entry is chosen.
   int chosen = 0;
   for (size_t i = 0; i < languages.size(); ++i) {
      if (languages[i].code == current) {
         chosen = int(i);
         break;
      }
      if (languages[i].code == fallback)
         chosen = int(i);
   }
   MenuItem item(UIString(11990), entries, chosen);
   item.setFlags(65);
   return item;
}

int FullscreenProjectBrowser::manageProjectSpaces(const NotifyMsg&)
{
   // Modal; the panel closes itself.
   LobbySetupPanel::InitArgs args;
   args.placement = Glob::Centre(0, 0, 2);
   GlobManager::createModal<LobbySetupPanel>(args);
   return 0;
}

int FullscreenProjectBrowser::showKeyAssignments(const NotifyMsg&)
{
   // The panel is asked for by the name of its registered type, so the compiler cannot catch a
   // misspelling; the three handlers that follow work alike.
   createPanel("KeyBindingPanel");
   return 0;
}

int FullscreenProjectBrowser::showAppearancePanel(const NotifyMsg&)
{
   createPanel("UIAppearancePanel");
   return 0;
}

int FullscreenProjectBrowser::showWordingPanel(const NotifyMsg&)
{
   createPanel("LanguageSetupPanel");
   return 0;
}

int FullscreenProjectBrowser::showOutputTestsPanel(const NotifyMsg&)
{
   createPanel("TestOutputsPanel");
   return 0;
}

int FullscreenProjectBrowser::changeLanguage(const NotifyMsg& message)
{
   if (const auto* language = chosenPayload<Zb::Localisation::Language>(message)) {
      // The language must be in use before the interface is told of the change, or the refresh
      // would read the old texts.
      Zb::Localisation::useLanguage(*language);
      GlobManager::handleUIChanges(8);
   }
   return 0;
}

int FullscreenProjectBrowser::toggleTitleBar(const NotifyMsg& message)
{
   glib_setUseWindowsTitleBar(equalIgnoringCase(chosenText(message), 10001));
   return 0;
}

int FullscreenProjectBrowser::changePreviewMonitor(const NotifyMsg& message)
{
   SecondaryDisplay::instance()->setMonitorIndex(static_cast<unsigned short>(chosenIndex(message)));
   return 0;
}

int FullscreenProjectBrowser::toggleHints(const NotifyMsg& message)
{
   HintManager::instance()->setHintsEnabled(equalIgnoringCase(chosenText(message), 10000), true);
   return 0;
}

int FullscreenProjectBrowser::toggleTooltips(const NotifyMsg& message)
{
   ZbToolTip::setAppearanceSpeed(ZbToolTip::fromDisplayString(chosenText(message)));
   return 0;
}

int FullscreenProjectBrowser::toggleWindowStyle(const NotifyMsg& message)
{
   // Only text 13624 gives the fixed arrangement; any other text, an empty one included, gives the
   // floating one.
   UifStd::instance()->setWindowArrangement(chosenText(message) == resourceStrW(13624) ? UifStd::eFixed : UifStd::eFloating);
   return 0;
}

int FullscreenProjectBrowser::toggleConsoleSupport(const NotifyMsg& message)
{
   UIHWDeviceManager::instance()->setConsoleEnabled(equalIgnoringCase(chosenText(message), 10000));
   return 0;
}

int FullscreenProjectBrowser::chooseHardware(const NotifyMsg& message)
{
   UIHWDeviceManager* hardware = UIHWDeviceManager::instance();
   // Both attempts below ask for the current project's output format. If the chosen device is
   // refused, the one named by 13088 is set in its place.
   const ShotVideoMetadata format = Zb::CurrentProject::getOutputImageFormat();
   if (!hardware->setCurrentHW(toUTF8(chosenText(message)), format))
      hardware->setCurrentHW(toUTF8(resourceStrW(13088)), format);
   // The output formats and the 11936 entry depend on the device, so an open menu has to be
   // brought up to date.
   MenuGlob::updateMenuIfNecessary();
   return 0;
}

int FullscreenProjectBrowser::chooseDSXOutput(const NotifyMsg& message)
{
   const bool on = ZbVideoResourceInfo::getComponentOutputActive();
   const bool wantOn = equalIgnoringCase(chosenText(message), 10511);
   // Picking the option already in force leaves the output alone.
   if (wantOn != on)
      ZbVideoResourceInfo::setComponentOutputActive(wantOn);
   return 0;
}

int FullscreenProjectBrowser::setIOFormatAuto(const NotifyMsg&)
{
   // Default-made metadata stands for automatic: reviewMenu marks the automatic entry when the
   // preferred format equals none of those on offer.
   UIHWDeviceManager::instance()->setPreferredOutputFormat(ShotVideoMetadata());
   return 0;
}

int FullscreenProjectBrowser::setIOFormat(const NotifyMsg& message)
{
   if (const auto* format = chosenPayload<ShotVideoMetadata>(message))
      UIHWDeviceManager::instance()->setPreferredOutputFormat(*format);
   return 0;
}

int FullscreenProjectBrowser::runGPUTests(const NotifyMsg&)
{
   Zb::Ptr<GPUTestsTask> task(new GPUTestsTask);
   Logger::InitArgs args(20, 0, 0);
   // Nobody holds the panel: the user closes it with its close button.
   args.flags |= Logger::kClosable;
   // Panel and task share one log, and the panel is created before the task is queued, so it is
   // there when the first results arrive.
   args.log = task->getLog();
   args.title = resourceStrW(12244);
   args.placement = Glob::Centre(0, 0, 2);
   GlobManager::create<Logger>(args);
   UIBackgroundTasksQueue::instance()->queue(Zb::Ptr<iBackgroundTask>(task), false);
   return 0;
}

int FullscreenProjectBrowser::showCredits(const NotifyMsg&)
{
   OS()->shell()->viewDocument(sarnSpaceExists() ? kServerCreditsPage : kCreditsPage);
   return 0;
}

// Starts in the folder kept in the preferences or, without one, in the file manager's safe path.
// While an archive browser is up a further request does nothing, so the handle keeps pointing at
// the one on screen.
int FullscreenProjectBrowser::requestProjectRestoration(const NotifyMsg&)
{
   if (getArchiveBrowser())
      return 0;
   const LightweightString<wchar_t> folder =
      prefs().getPreference("New Project : Last archive path", OS()->fileMgr()->getSafePath());
   ArchiveBrowser::InitArgs args(this, folder);
   archiveBrowser_.set(GlobManager::createModal<ArchiveBrowser>(args));
   return 0;
}
