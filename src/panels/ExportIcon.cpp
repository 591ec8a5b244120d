/*
 * Opens the export panel by two routes that share one condition: the project must hold something
 * to export, else a message says so. The command toggles: an open panel is told to close and
 * nothing new opens, and otherwise an image shown by the record viewer may bring up its own export
 * first. The icon replaces: it closes an open panel and goes on to create another at a place
 * worked out from the icon. Both routes find the panel by its component name, so no pointer to it
 * is kept here.
 */
#include "panels/ExportIcon.h"

#include "outside/editing/BinData.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/EditingEngine.h"
#include "outside/editing/ProjectFilterManager.h"
#include "outside/editing/Vob.h"
#include "outside/editorpanels/ImageViewClient.h"
#include "outside/editorpanels/Tools.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/CommandMap.h"
#include "outside/utility/Journal.h"
#include "project/texts/EditorTexts.h"
#include "uif/texts/FilmTexts.h"

namespace {

const char* const kExportPanel = "Export";

void showNothingToExport()
{
   makeMessage(UIString(EditorTexts::kExportCategory), UIString(FilmTexts::kNothingToExport));
}

} // namespace

ExportIcon::ExportIcon(const GlobCreationInfo& info) : GenIcon(IconSet(L"Export.png"), info)
{
   setIdString("ExportIcon");
   setSizeFlag(1);
   setContextStrings(UIString(EditorTexts::kExportIconTitle), UIString(EditorTexts::kExport));
   resize(width(), height());
}

ExportIcon::~ExportIcon() = default;

bool ExportIcon::registerTypes()
{
   Journal::record("ExportIcon::registerTypes");
   CommandMap::instance()->registerCommand(
      CommandMapRec("Export", Cmd::Function(&ExportIcon::showExportPanel),
                    Cmd::Presentation(UIString(EditorTexts::kExport), UIString(EditorTexts::kExportDescription),
                                      UIString(EditorTexts::kExportCategory)),
                    eCmdScopeGlobal, MapItem(0, 0, 0x0800003C)));
   return GlobManager::registerUiComponentType("ExportIcon", &ExportIcon::create, true);
}

Glob* ExportIcon::create(GlobCreationInfo* info)
{
   return info ? GlobManager::create<ExportIcon>(*info) : nullptr;
}

// A project without the clips bin, or with an empty one, has nothing to export. A bin that holds
// only the clipboard gives false as well; the first item with another cookie settles the answer as
// true.
bool ExportIcon::haveExportableItems()
{
   const Zb::Ptr<BinData> clips = ProjectFilterManager::instance()->getFilterResults(LogsFilter::getBinID(2));
   if (!clips)
      return false;
   const Cookie clipboard = get_clipboard_cookie(false);
   for (uint32_t i = 0, n = clips->numItems(0); i < n; ++i)
      if (!(clips->getItem(i).cookie == clipboard))
         return true;
   return false;
}

void ExportIcon::showExportPanel()
{
   if (EditManager::inLobby())
      return;
   const Glib::UpdateDeferrer defer(glib_rootcanvas());
   if (Glob* open = findGlob(kExportPanel)) {
      sendMsg(open, nullptr, "poot");
      // This return makes the command a toggle: going on would open a new panel in place of the
      // one just closed.
      return;
   }
   // A record viewer that shows an image offers its own export first.
   if (const Zb::Ptr<Vob> record = Vob::getRecordMachine(); record && !record->getClients().empty())
      if (auto* view = dynamic_cast<Glob*>(dynamic_cast<iImageViewClient*>(record->getClients().front())))
         if (ExportMenuItems::showExportPanel(ZbExport::Preset(), view))
            return;
   if (haveExportableItems()) {
      GlobCreationInfo info;
      GlobManager::create(kExportPanel, info);
   } else {
      showNothingToExport();
   }
}

void ExportIcon::generateTool()
{
   const Glib::UpdateDeferrer defer(glib_rootcanvas());
   // Unlike in showExportPanel, no return follows, so the old panel is closed even when the check
   // below then finds nothing to export.
   if (Glob* open = findGlob(kExportPanel))
      sendMsg(open, this, "poot");
   if (!haveExportableItems()) {
      showNothingToExport();
      return;
   }
   const int row = UifStd::getRowHeight();
   // The size passed follows the row height: rows of 20 give 200 by 200.
   const XY<int> at = getMaximisedPos(XY<int>(10 * row, 10 * row));
   GlobCreationInfo info;
   info.placement = Glob::BottomLeft(at.x, at.y);
   GlobManager::create(kExportPanel, info);
}

void ExportIcon::reloadIcon()
{
   reInit(IconSet(L"Export.png"));
}
