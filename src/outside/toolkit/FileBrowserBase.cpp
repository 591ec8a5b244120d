#include "outside/toolkit/FileBrowserBase.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "Zb/Callback.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/UifStd.h"

#include <algorithm>

namespace {

LightweightString<wchar_t> separator()
{
   const wchar_t text[2] = {OS()->fileMgr()->getPathSeparator(), 0};
   return text;
}

bool isAbsolute(const LightweightString<wchar_t>& path)
{
   return !path.empty() && path[0] == OS()->fileMgr()->getPathSeparator();
}

} // namespace

FileBrowserBase::InitArgs::InitArgs(const LightweightString<wchar_t>& f, const WidgetCallback& c, int w, int h)
   : StandardPanel::InitArgs(w, h), folder(f), callback(c)
{
   placement = Glob::Centre(0, 0, 2);
}

FileBrowserBase::FileBrowserBase(const InitArgs& args) : StandardPanel(args), callback_(args.callback)
{
   setIdString("FileBrowser");
   using Handler = MethodCallback<FileBrowserBase, NotifyMsg, int>;
   const auto callback = [this](int (FileBrowserBase::*method)(const NotifyMsg&)) {
      return WidgetCallback(Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new Handler(this, method)), {});
   };
   const int row = UifStd::getRowHeight();
   GlobCreationInfo box(width(), row);
   box.parent = this;
   path_ = new TextBox(box);
   path_->setIdString("Path");
   path_->setCallback(TextBox::eEntered, callback(&FileBrowserBase::handlePathEntered));
   box.width = 100;
   Button* choose = new Button(UIString(10000), box);
   choose->setIdString("Choose");
   choose->setPos(0, row + UifStd::getWidgetGap());
   choose->setCallback(callback(&FileBrowserBase::handleChoose));
   Button* cancel = new Button(UIString(10001), box);
   cancel->setIdString("Cancel");
   cancel->setPos(110, row + UifStd::getWidgetGap());
   cancel->setCallback(callback(&FileBrowserBase::handleCancel));
   setFolder(args.folder);
}

FileBrowserBase::~FileBrowserBase() = default;

bool FileBrowserBase::setFolder(const LightweightString<wchar_t>& folder)
{
   entries_.clear();
   folder_ = {};
   iFileManager* files = OS()->fileMgr();
   LightweightString<wchar_t> bare = folder;
   while (bare.size() > 1 && bare[bare.size() - 1] == files->getPathSeparator())
      bare = bare.substr(0, bare.size() - 1);
   if (bare.empty() || !files->fileExists(bare) || !(files->getInfo(bare).flags & iFileManager::eFolderFlag))
      return false;
   folder_ = bare.size() == 1 ? bare : bare + separator();
   std::vector<iFileManager::DirectoryItem> items;
   files->getDirectoryContents(folder_ + L"*", items, true, true);
   for (const iFileManager::DirectoryItem& item : items)
      if (accepts(folder_ + item.name, (item.flags & iFileManager::eFolderFlag) != 0))
         entries_.push_back(item.name);
   std::sort(entries_.begin(), entries_.end());
   path_->setString(UIString(folder_));
   return true;
}

bool FileBrowserBase::setSelectedFileW(const LightweightString<wchar_t>& path)
{
   const LightweightString<wchar_t> whole = isAbsolute(path) ? path : folder_ + path;
   if (path.empty() || !OS()->fileMgr()->fileExists(whole) ||
       !accepts(whole, (OS()->fileMgr()->getInfo(whole).flags & iFileManager::eFolderFlag) != 0)) {
      selected_ = {};
      return false;
   }
   selected_ = whole;
   path_->setString(UIString(selected_));
   return true;
}

void FileBrowserBase::choose()
{
   // The owner may delete the browser: the callback is copied first.
   const WidgetCallback callback = callback_;
   if (!selected_.empty())
      callback.execute();
}

int FileBrowserBase::handlePathEntered(const NotifyMsg&)
{
   if (setSelectedFileW(path_->getString()))
      choose();
   return 0;
}

int FileBrowserBase::handleChoose(const NotifyMsg&)
{
   if (selected_.empty())
      setSelectedFileW(path_->getString());
   choose();
   return 0;
}

int FileBrowserBase::handleCancel(const NotifyMsg&)
{
   requestDeletion(this);
   return 0;
}

bool FileBrowserBase::accepts(const LightweightString<wchar_t>&, bool) const
{
   return true;
}

FileBrowser::~FileBrowser() = default;
