#include "panels/ImportIcon.h"

#include "outside/editorpanels/Tools.h"
#include "outside/importexport/ImportController.h"
#include "outside/toolkit/Event.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/utility/CommandMapRec.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/Journal.h"
#include "outside/utility/StringConversion.h"

ImportIcon::ImportIcon(const GlobCreationInfo& info) : GenIcon(IconSet(L"Import.png"), info)
{
   setIdString("ImportIcon");
   setSizeFlag(1);
   setContextStrings(UIString(10144), UIString(11613));
   resize(width(), height());
}

ImportIcon::~ImportIcon() = default;

bool ImportIcon::registerTypes()
{
   Journal::record("ImportIcon::registerTypes");
   return GlobManager::registerUiComponentType("ImportIcon", &ImportIcon::create, true);
}

Glob* ImportIcon::create(GlobCreationInfo* info)
{
   return info ? GlobManager::create<ImportIcon>(*info) : nullptr;
}

void ImportIcon::generateTool()
{
   ImportController::quickImport(Cmd::Context());
}

void ImportIcon::reloadIcon()
{
   reInit(IconSet(Toolbox::getToolIconSet("ImportExportTool")));
}

int ImportIcon::handleMessageEvent(const LightweightString<char>& message, Glob*)
{
   if (message == LightweightString<char>("BatchImport")) {
      ImportController::batchImport();
      return 1;
   }
   return 0;
}

int ImportIcon::handleDataMessageEvent(const LightweightString<char>& message, Glob*, const LightweightString<wchar_t>& chosen)
{
   if (message == LightweightString<char>("DragDrop")) {
      prefs().setPreference("DragDropASAP", wstrxcmp(chosen, UIString(10000).getString()) == 0);
      return 1;
   }
   if (message == LightweightString<char>("EDLHandleSize")) {
      for (const int32_t size : kEDLHandleSizes)
         if (Zb::WStringFromInteger(size) == chosen) {
            prefs().setPreference("EDL : handle size", int(size));
            break;
         }
      return 1;
   }
   return 0;
}

unsigned ImportIcon::currentHandleSizeIndex()
{
   const int current = prefs().getPreference("EDL : handle size", 0);
   for (unsigned i = 0; i < std::size(kEDLHandleSizes); ++i)
      if (kEDLHandleSizes[i] == current)
         return i;
   return 0;
}

int ImportIcon::handleEvent(Event& event)
{
   if (event.type_ == eMessageEvent && handleMessageEvent(event.message_, event.sender_))
      return 1;
   return GenIcon::handleEvent(event);
}
