#include "outside/editorpanels/ProjectBackupPanel.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/ProjectPaths.h"
#include "outside/editorpanels/PanelTexts.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/TextBox.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/FilespecUtils.h"
#include "outside/utility/Journal.h"
#include "outside/utility/Log.h"

#include <string>
#include <vector>

namespace {

const char kIdentity[] = "ProjectBackupPanel";

iFileManager* files()
{
   return OS()->fileMgr();
}

WString separator()
{
   const wchar_t text[2] = {files()->getPathSeparator(), 0};
   return WString(text);
}

WString withoutSeparator(const WString& path)
{
   std::wstring text(path.c_str());
   while (text.size() > 1 && text.back() == files()->getPathSeparator())
      text.pop_back();
   return WString(text.c_str());
}

WString lastComponent(const WString& path)
{
   const std::wstring text(withoutSeparator(path).c_str());
   const size_t at = text.rfind(files()->getPathSeparator());
   return WString((at == std::wstring::npos ? text : text.substr(at + 1)).c_str());
}

bool isFolder(const WString& path)
{
   return files()->fileExists(path) && (files()->getInfo(path).flags & iFileManager::eFolderFlag);
}

// Removes a folder with everything in it; true when it is gone.
bool removeTree(const WString& folder)
{
   const WString inner = withoutSeparator(folder) + separator();
   std::vector<iFileManager::DirectoryItem> items;
   files()->getDirectoryContents(inner + L"*", items, true, true);
   for (const iFileManager::DirectoryItem& item : items) {
      if (item.flags & iFileManager::eFolderFlag)
         removeTree(inner + item.name);
      else
         files()->deleteFile(inner + item.name);
   }
   files()->deleteDirectory(withoutSeparator(folder));
   return !files()->fileExists(withoutSeparator(folder));
}

// Copies every file and folder of `from` into the existing folder `to`; false at the first
// failure.
bool copyTree(const WString& from, const WString& to)
{
   const WString source = withoutSeparator(from) + separator();
   const WString target = withoutSeparator(to) + separator();
   std::vector<iFileManager::DirectoryItem> items;
   files()->getDirectoryContents(source + L"*", items, true, true);
   for (const iFileManager::DirectoryItem& item : items) {
      if (item.flags & iFileManager::eFolderFlag) {
         if (!files()->createDirectory(target + item.name) || !copyTree(source + item.name, target + item.name))
            return false;
      } else if (files()->copyFile(source + item.name, target + item.name, true, {}) != iFileManager::eCopied) {
         return false;
      }
   }
   return true;
}

// The first of "name", "name (2)", "name (3)" ... that nothing in folder bears.
WString freeName(const WString& folder, const WString& name)
{
   WString candidate = name;
   for (int n = 2; files()->fileExists(folder + candidate); ++n)
      candidate = name + WString((L" (" + std::to_wstring(n) + L")").c_str());
   return candidate;
}

} // namespace

void ProjectBackupPanel::make()
{
   Journal::record("ProjectBackupPanel::make");
   if (EditManager::inLobby()) {
      makeMessage(UIString(PanelTexts::kBackupNoProject));
      return;
   }
   if (Glob* open = findGlob(kIdentity)) {
      open->popToTop(false);
      return;
   }
   const int row = UifStd::getRowHeight();
   StandardPanel::InitArgs args(20 * row, 4 * row + 4 * UifStd::getWidgetGap());
   args.title = resourceStrW(PanelTexts::kBackupTitle);
   args.placement = Glob::Centre(0, 0, GlobPlacement::eCentreOnRoot);
   new ProjectBackupPanel(args);
}

WString ProjectBackupPanel::backUp(const Cookie& project, const WString& folder)
{
   const WString source = withoutSeparator(getProjectDirectory(project, WString()));
   if (folder.empty() || !isFolder(source) || !isFolder(withoutSeparator(folder)))
      return WString();
   const WString into = withoutSeparator(folder) + separator();
   // A copy inside the project would copy itself without end.
   if (isPathInFolder(into, source))
      return WString();
   const WString name = lastComponent(source);
   // One partial copy per project folder: what a killed backup left is cleared first.
   const WString partial = into + L"." + name + L".backup-partial";
   if (files()->fileExists(partial) && !removeTree(partial))
      return WString();
   if (!files()->createDirectory(partial) || !copyTree(source, partial)) {
      removeTree(partial);
      return WString();
   }
   const WString target = into + freeName(into, name);
   if (!files()->moveFile(partial, target, false)) {
      removeTree(partial);
      return WString();
   }
   return target;
}

ProjectBackupPanel::ProjectBackupPanel(const StandardPanel::InitArgs& args) : StandardPanel(args)
{
   setIdString(kIdentity);
   const Zb::Rectangle<int> area = getUserArea();
   const int row = UifStd::getRowHeight();
   const int gap = UifStd::getWidgetGap();
   GlobCreationInfo boxArgs(area.width(), row);
   folder_ = createChild<TextBox>(boxArgs, Glob::UserTopLeft(0, 0));
   folder_->setGhostLabel(UIString(PanelTexts::kBackupFolder));
   GlobCreationInfo cancelArgs(UifStd::calcTextWidth(resourceStrW(PanelTexts::kCancel)) + 2 * gap, row);
   cancel_ = createChild<Button>(cancelArgs, Glob::UserBottomLeft(area.width() - cancelArgs.width, 0));
   cancel_->setLabel(UIString(PanelTexts::kCancel));
   cancel_->setCallback(WidgetCallback(makeUIThreadCallback(this, &ProjectBackupPanel::handleCancel, false), {}));
   GlobCreationInfo backUpArgs(UifStd::calcTextWidth(resourceStrW(PanelTexts::kBackUp)) + 2 * gap, row);
   backUp_ = createChild<Button>(
      backUpArgs, Glob::UserBottomLeft(std::max(0, area.width() - cancelArgs.width - gap - backUpArgs.width), 0));
   backUp_->setLabel(UIString(PanelTexts::kBackUp));
   backUp_->setCallback(WidgetCallback(makeUIThreadCallback(this, &ProjectBackupPanel::handleBackUp, false), {}));
}

ProjectBackupPanel::~ProjectBackupPanel() = default;

int ProjectBackupPanel::handleBackUp(const NotifyMsg&)
{
   const WString folder = folder_->getString();
   if (folder.empty() || !isFolder(withoutSeparator(folder))) {
      makeMessage(UIString(PanelTexts::kBackupNoFolder));
      return 0;
   }
   const WString copy = backUp(EditManager::getCurrentProjectID(), folder);
   if (copy.empty()) {
      Log("Project backup into %ls failed\n", folder.c_str());
      makeMessage(UIString(resourceStrW(PanelTexts::kBackupFailed).substitute(L"$FOLDER$", folder)));
      return 0;
   }
   makeMessage(UIString(resourceStrW(PanelTexts::kBackupDone).substitute(L"$FOLDER$", copy)));
   requestDeletion(this);
   return 0;
}

int ProjectBackupPanel::handleCancel(const NotifyMsg&)
{
   requestDeletion(this);
   return 0;
}
