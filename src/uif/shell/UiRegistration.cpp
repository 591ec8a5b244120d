/*
 * Fills the editor's registries with component types, commands and theme parameters, and holds two
 * developer commands that exercise the JSON parser and the strings. Registration happens in two
 * ways: the constants in the unnamed namespace register while the program's statics are
 * initialised, and the functions further down register when they are called. A component type is a
 * name paired with a creator, a function that takes a creation record and returns a widget or
 * null. The templates fromRecord and fromSettings produce such creators for classes that have no
 * create function named here.
 */
#include "uif/shell/UiRegistration.h"

#include "OS/iFile.h"
#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "OS/iSettings.h"
#include "OS/iShell.h"
#include "misc/PathsLite.h"
#include "outside/editing/BinManager.h"
#include "outside/editing/Vob.h"
#include "outside/media/TwinPlayManager.h"
#include "outside/editorpanels/Bins.h"
#include "outside/editorpanels/Timeline.h"
#include "outside/editorpanels/Tools.h"
#include "outside/editorpanels/Viewers.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/Menu.h"
#include "outside/toolkit/MessageBase.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/toolkit/TableWidget.h"
#include "outside/toolkit/ZbToolTip.h"
#include "outside/utility/CommandMap.h"
#include "outside/utility/Cookie.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/Framework.h"
#include "outside/utility/GlobalConfig.h"
#include "outside/utility/JSON.h"
#include "Zb/NotifierBase.h"
#include "outside/utility/SystemUtils.h"
#include "panels/BatchImportPanel.h"
#include "uif/uifbind/EditingCommands.h"
#include "panels/ExportIcon.h"
#include "uif/shell/FilmListsPanel.h"
#include "panels/ImportIcon.h"
#include "project/card/ProjectCard.h"
#include "project/rooms/SecondaryDisplay.h"
#include "project/guide/StartupWizard.h"
#include "project/guide/TutorialViewerPanel.h"
#include "uif/shell/AppExitHandler.h"
#include "uif/shell/AppSettings.h"

#include <string>
#include <vector>

namespace {

// A creator that builds T from the whole creation record.
template <class T> Glob* fromRecord(GlobCreationInfo* info)
{
   // A null record gives null instead of a widget, so the reference handed to create is always
   // bound to a real record.
   return info ? GlobManager::create<T>(*info) : nullptr;
}

// A creator that builds T from the record's settings block, width and height.
template <class T> Glob* fromSettings(GlobCreationInfo* info)
{
   // Fits only a class whose constructor takes the settings block, width and height in that order.
   // The rest of the record is not passed on, so a type that needs more of it belongs with
   // fromRecord.
   return info ? new T(info->config, info->width, info->height) : nullptr;
}

// Reads a large JSON file whole and parses it; the result is dropped. The file is the
// developer's own, in the user data folder.
void jsonTest()
{
   const LightweightString<wchar_t> path = Zb::PathsLite::getUserDataPath() + L"JSONTest.json";
   // Opens for reading and only if the file exists, so running the command without the file ends
   // quietly and creates nothing.
   const Zb::Ptr<iFile> file =
      OS()->fileMgr()->openFile(path, iFile::eRead, iFile::eOpenExisting, iFile::eShareRead, 0);
   if (!file)
      return;
   // The parser is given one contiguous block and its length, so the buffer takes the size of the
   // whole file and no terminator is added.
   std::vector<char> bytes(size_t(file->getSize()));
   // An empty file or a short read stops here. Otherwise the parser would work on zero bytes that
   // never came from the file.
   if (bytes.empty() || file->read(bytes.data(), unsigned(bytes.size())) != bytes.size())
      return;
   JSON::parse(bytes.data(), bytes.size());
}

// Compares inserting at the front of the shared string with the standard one.
void stringTest()
{
   // The clock starts before the string is constructed, so construction counts towards the time in
   // both halves.
   double start = msecsNow();
   LightweightString<wchar_t> shared;
   for (int i = 0; i < 10000; ++i)
      shared.insert(0, L"a", 1);
   herc_printf("%s : %lf\n", "StringTest NEW strings", msecsNow() - start);

   // Restarting the clock after the first result is printed keeps the first loop and its output
   // out of the second figure.
   start = msecsNow();
   // This string starts with four characters, so it ends at 10,004. Each front insertion shifts
   // what is already there, about 50 million character moves over the loop, which is what makes
   // the time measurable.
   std::wstring standard(L"text");
   for (int i = 0; i < 10000; ++i)
      standard.insert(0, L"a");
   herc_printf("%s : %lf\n", "StringTest OLD strings", msecsNow() - start);
}

// The call runs as this constant's initialiser, since a bare call cannot stand at namespace scope.
// The stored result matters only to bogusFunctionToForceUiTypesLinkage, which must name each new
// constant added to this group.
const bool mediaFilePreviewTileRegistered =
   GlobManager::registerUiComponentType("MediaFilePreviewTile", &fromRecord<MediaFilePreviewTile>, true);
const bool binSubsetUIRegistered = GlobManager::registerUiComponentType("BinSubsetUI", &fromRecord<BinSubsetUI>, true);
const bool vtrblockRegistered = GlobManager::registerUiComponentType("vtrblock", &fromRecord<vtrblock>, true);
const bool qcardgenRegistered = GlobManager::registerUiComponentType("qcardgen", &fromRecord<qcardgen>, true);
const bool stripvRegistered = GlobManager::registerUiComponentType("stripv", &fromRecord<StripView>, true);
// Toolbox and RootReelRack are built from settings and size, unlike the types above, which receive
// the whole record.
const bool toolboxRegistered = GlobManager::registerUiComponentType("toolbox", &fromSettings<Toolbox>, true);
const bool rootReelRackRegistered =
   GlobManager::registerUiComponentType("RootReelRack", &fromSettings<RootReelRack>, true);

const CommandRegistrar jsonTestCommand("JSONTest", &jsonTest, UIString(999999), UIString(999999), eCmdScopeGlobal,
                                       MapItem());
const CommandRegistrar stringTestCommand("StringTest", &stringTest, UIString(999999), UIString(999999),
                                         eCmdScopeGlobal, MapItem());

} // namespace

// The sum is multiplied by 0, so a registration that returned false does not alter the result:
// seven successes give 7 + 0 * 7 = 7, and so do none.
int bogusFunctionToForceUiTypesLinkage()
{
   // Reading the load-time results keeps them, and their registrations, in the link.
   return 7 + 0 * (mediaFilePreviewTileRegistered + binSubsetUIRegistered + vtrblockRegistered + qcardgenRegistered +
                   stripvRegistered + toolboxRegistered + rootReelRackRegistered);
}

void registerUiTypes()
{
   // These classes register themselves, choosing their own names and creators. The calls further
   // down name the type here and pass a create function.
   FilmListsPanel::registerTypes();
   ExternalAppManagerPanel::registerTypes();
   BatchImportPanel::registerTypes();
   ExportPanel::registerTypes();
   ImportIcon::registerTypes();
   ExportIcon::registerTypes();
   VtrMonitorUI::registerTypes();
   ProjectCard::registerTypes();
   CelStrip::registerTypes();
   AudioCelstrip::registerTypes();
   SharkGenerator::registerTypes();
   ZbToolTip::registerTypes();
   SoundMonitorPanel::registerTypes();
   viewblok::registerTypes();
   LabelCalculator::registerTypes();
   FloatingLogMetadataPanel::registerTypes();
   registerEffectsPanels();
   StartupWizard::registerUITypes();

   // The string is the key and need not match the class: "ScopePanel" makes a VideoToolsPanel and
   // "log_panel" a RecordPanel. Renaming a class must leave its string alone, or requests by the
   // old name no longer find the type.
   GlobManager::registerUiComponentType("VideoAnalysesPanel", &VideoAnalysesPanel::create, true);
   GlobManager::registerUiComponentType(GalleryGenerator::IdString, &GalleryGenerator::create, true);
   GlobManager::registerUiComponentType("LanguageSetupPanel", &LanguageSetupPanel::create, true);
   GlobManager::registerUiComponentType("TestOutputsPanel", &TestOutputsPanel::create, true);
   // The cast pins create to the signature that takes a creation record, whatever other overloads
   // the class has.
   GlobManager::registerUiComponentType("KeyBindingPanel", static_cast<Glob* (*)(GlobCreationInfo*)>(&KeyBindingPanel::create), true);
   GlobManager::registerUiComponentType("UIAppearancePanel", &UIAppearancePanel::create, true);
   GlobManager::registerUiComponentType("tilev", &TileView::create, true);
   GlobManager::registerUiComponentType("PlayoutViewer", &PlayoutViewer::create, true);
   GlobManager::registerUiComponentType("VoiceOverPanel", &VoiceOverPanel::create, true);
   GlobManager::registerUiComponentType("viewer", &Viewer::create, true);
   GlobManager::registerUiComponentType("ScopePanel", &VideoToolsPanel::create, true);
   // This creator is used for its side effect: asking for the component reveals an item, and the
   // null it returns must not be taken for a widget.
   GlobManager::registerUiComponentType("ContentManagerItem", &revealItemInContentManager, true);
   GlobManager::registerUiComponentType("TutorialViewerPanel", &TutorialViewerPanel::create, true);
   GlobManager::registerUiComponentType("UnpurchasedClipsView", &UnpurchasedClipsView::create, true);

   // The result is ignored; the call is here for the reference it makes to the load-time
   // constants.
   bogusFunctionToForceUiTypesLinkage();

   GlobManager::registerUiComponentType("log_panel", &RecordPanel::create, true);
   GlobManager::registerUiComponentType("RecordIcon", &RecordIcon::create, true);

   Gallery::initViewFactory();
}

void registerGlobalFeatures()
{
   AppExitHandler::init();
   NotifierBase::registerCommands();
   EditCache::registerCommands();
   FilmListsPanel::registerCommands();
   LabelCalculator::registerCommands();
   TwinPlayManager::registerCommands();
   GalleryGenerator::registerCommands();
   BinViewBase::registerCommands();
   ProjectNavigator::registerCommands();
   Vob::registerCommands();
   SecondaryDisplay::registerCommands();
   TrimObj::registerCommands();
   StripView::registerCommmands();
   vtr_register_commands();
   registerEditingCommands();
   registerKeybindableTransitionsCommands();
   registerKeybindableMulticamCommands();
   ChequerPanel::registerCommands();
   // The last four calls register types, not commands, so running registerUiTypes alone leaves
   // these panels out.
   OverlayPanel::registerTypes();
   FixedAudioMixer::registerTypes();
   EditAssociatesPanel::registerTypes();
   DocumentAssociatesPanel::registerTypes();
}

void registerUIThemeParams()
{
   // Both switches must be off to skip the registration. The setting reads as 0 when absent and
   // the preference as true, so a fresh configuration registers the parameters. With the setting
   // at 1 the preference is not even read.
   if (config_int(AppSettings::kAdvancedAppearance, 0) == 0 && !prefs().getPreference("Behaviour : Advanced appearance", true))
      return;
   StandardPanel::registerUIThemeParams();
   Menu::registerUIThemeParams();
   MessageBase::registerUIThemeParams();
   StatusMessage::registerUIThemeParams();
   Warn::registerUIThemeParams();
   ZbToolTip::registerUIThemeParams();
   Button::registerUIThemeParams();
   PushButton::registerUIThemeParams();
   SettingsButton::registerUIThemeParams();
   TableWidget::registerUIThemeParams();
}

void saveSettings()
{
   // A settings store that cannot be obtained is skipped, and the other one is still persisted.
   for (iSettings::eType type : {iSettings::eUser, iSettings::eGlobal})
      if (const Zb::Ptr<iSettings> settings = OS()->shell()->getSettings(type))
         settings->persist();
}

Glob* revealItemInContentManager(GlobCreationInfo* info)
{
   if (!info)
      return nullptr;
   // The item travels as text in the record's settings block and is turned back into a Cookie
   // here. Text that gives an invalid cookie reveals nothing, and the caller gets null in either
   // case.
   const Cookie cookie(info->config.read<LightweightString<char>>("LogID"));
   if (cookie.kind() != Cookie::eInvalid)
      revealLogInBinView(cookie, true);
   return nullptr;
}
