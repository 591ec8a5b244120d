/*
 * Carries menu choices to the import icon as messages and keeps their results in the preferences.
 * reviewMenu gives its entries ToIcon callbacks, which send the icon the entry's message with a
 * record of what was chosen. handleEvent offers that record to handleDataMessageEvent, which
 * stores preferences, then the bare message to handleMessageEvent, which starts a batch import,
 * and last passes the event to GenIcon. The icon holds no copy of the preferences, so a rebuilt
 * menu shows the values stored at that time.
 */
#include "panels/ImportIcon.h"

#include "outside/editorpanels/Tools.h"
#include "outside/importexport/ImportController.h"
#include "outside/toolkit/Event.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/MenuData.h"
#include "outside/toolkit/MenuGlob.h"
#include "misc/ResourceStrings.h"
#include "Zb/NotifyMsg.h"
#include "outside/toolkit/ToolkitTexts.h"
#include "outside/utility/CommandMapRec.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/Journal.h"
#include "outside/utility/StringConversion.h"
#include "panels/texts/ImportTexts.h"
#include "project/texts/EditorTexts.h"

ImportIcon::ImportIcon(const GlobCreationInfo& info) : GenIcon(IconSet(L"Import.png"), info)
{
   setIdString("ImportIcon");
   setSizeFlag(1);
   setContextStrings(UIString(EditorTexts::kImportIconTitle), UIString(EditorTexts::kImport));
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
   ImportController::instance().startQuickImport(ZbImport::RevealLocation());
}

namespace {

// Sends the icon a menu entry's message with the entry's change record as its data.
class ToIcon : public iCallbackBase<int, NotifyMsg>
{
public:
   ToIcon(ImportIcon* icon, const char* message) : icon_(icon), message_(message) {}
   int execute(const NotifyMsg& msg) override
   {
      // The icon is fetched through its handle at each call; when there is none, nothing is sent
      // and the result is 0.
      ImportIcon* icon = icon_.get();
      // A notification without a rep still sends the message, only with null data.
      const Zb::Ptr<iObject> change = msg.getRep() ? msg.getRep()->getPayload() : Zb::Ptr<iObject>();
      return icon ? sendMessageWithData(icon, nullptr, message_, change) : 0;
   }

private:
   GlobHandle<ImportIcon> icon_;
   LightweightString<char> message_;
};

WidgetCallback toIcon(ImportIcon* icon, const char* message)
{
   return WidgetCallback(Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new ToIcon(icon, message)), message);
}

} // namespace

void ImportIcon::reviewMenu(MenuGlob& menu)
{
   menu.clearMenu();
   menu.setTitle(UIString(ImportTexts::kImportMenuTitle));
   menu.addMenuItem(MenuItem(UIString(ellipsisResourceStrW(ImportTexts::kBatchImport)), toIcon(this, "BatchImport")), true);
   const bool asap = prefs().getPreference("DragDropASAP", true);
   // The order is fixed by the index passed below: 0 is on, 1 is off. handleDataMessageEvent tells
   // on from off by comparing with the first of these texts.
   const std::vector<UIString> states{UIString(ToolkitTexts::kOk), UIString(ToolkitTexts::kCancel)};
   menu.addMenuItem(
      MenuItem(UIString(ImportTexts::kImportDroppedAtOnce), toIcon(this, "DragDrop"), states, MenuItemIndex(asap ? 0 : 1)));
   std::vector<UIString> sizes;
   for (const int32_t size : kEDLHandleSizes)
      sizes.emplace_back(Zb::WStringFromInteger(size));
   MenuItem handles(UIString(ImportTexts::kEdlHandleSize), toIcon(this, "EDLHandleSize"), sizes,
                    MenuItemIndex(int(currentHandleSizeIndex())));
   menu.addMenuItem(handles);
}

void ImportIcon::reloadIcon()
{
   reInit(IconSet(Toolbox::getToolIconSet("ImportExportTool")));
}

int ImportIcon::handleMessageEvent(const LightweightString<char>& message, Glob*)
{
   if (message == LightweightString<char>("BatchImport")) {
      ImportController::instance().startBatchImport();
      return 1;
   }
   return 0;
}

int ImportIcon::handleDataMessageEvent(const LightweightString<char>& message, Glob*, const LightweightString<wchar_t>& chosen)
{
   if (message == LightweightString<char>("DragDrop")) {
      // The OK text in either case stores true; every other text stores false.
      prefs().setPreference("DragDropASAP", LightweightString<wchar_t>::icompare(
                                               chosen.c_str(), UIString(ToolkitTexts::kOk).getString().c_str()) == 0);
      return 1;
   }
   if (message == LightweightString<char>("EDLHandleSize")) {
      // The choice comes back as text, so it is matched with the same conversion that filled the
      // menu. A text that fits no size leaves the preference alone, yet the message counts as
      // taken.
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
   // A stored 5 gives index 3. An unset preference reads as 0 and gives index 0, the same index a
   // size outside the list, such as 3, falls back to.
   const int current = prefs().getPreference("EDL : handle size", 0);
   for (unsigned i = 0; i < std::size(kEDLHandleSizes); ++i)
      if (kEDLHandleSizes[i] == current)
         return i;
   return 0;
}

int ImportIcon::handleEvent(Event& event)
{
   if (event.type_ == eMessageEvent) {
      // "BatchImport" is not taken by the data handler even when it comes with a change record, so
      // it goes on to the plain message test below.
      if (const auto* change = dynamic_cast<const MenuData::Change*>(event.data_.get()))
         if (handleDataMessageEvent(event.message_, event.sender_, change->text_))
            return 1;
      if (handleMessageEvent(event.message_, event.sender_))
         return 1;
   }
   return GenIcon::handleEvent(event);
}
