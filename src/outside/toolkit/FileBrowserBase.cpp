/*
 * Shows the entries of one folder in a panel with a path box and buttons, and runs the owner's
 * callback when an existing, accepted path is chosen. folder_ ends in a separator, so that adding
 * a name gives a whole path, and selected_ holds the whole path of the choice. setFolder refills
 * the list, setSelectedFileW checks and stores a choice, and choose reports it. Presses in the
 * list, the path box, and the Choose and Up buttons lead into these, while Cancel asks for the
 * panel's deletion.
 */
#include "outside/toolkit/FileBrowserBase.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "Zb/Callback.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/ControlLook.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/ToolkitTexts.h"
#include "outside/toolkit/UifStd.h"
#include "OS/iFont.h"
#include "outside/toolkit/DialogueRules.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/PanelDrawing.h"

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

// Room at the top for a title strip.
constexpr int kTitleRoom = 26;
constexpr int kEntryHeight = 18;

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
   // Wraps one of the handler methods as the callback object that the box and the buttons take.
   const auto callback = [this](int (FileBrowserBase::*method)(const NotifyMsg&)) {
      return WidgetCallback(Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new Handler(this, method)), {});
   };
   // The path along the top (under the title), the entries under it, and the buttons
   // along the bottom, right-aligned.
   const int row = UifStd::getRowHeight();
   const int gap = UifStd::getWidgetGap();
   const int pad = UifStd::getIndentWidth();
   // At least 1, for a panel narrower than its two margins.
   GlobCreationInfo box(std::max(1, width() - 2 * pad), row);
   path_ = createChild<TextBox>(box);
   path_->setIdString("Path");
   // Y runs upwards, so the top is reached from the height: 300 high, with a margin of 8 and a row
   // of 20, puts the box at 300 - 8 - 20 - 26 = 246.
   path_->setPos(pad, height() - pad - row - kTitleRoom);
   path_->setCallback(TextBox::eEntered, callback(&FileBrowserBase::handlePathEntered));
   box.width = 90;
   Button* choose = createChild<Button>(box, nullptr, UIString(ToolkitTexts::kOk));
   choose->setIdString("Choose");
   choose->setPos(width() - pad - choose->width(), pad);
   choose->setCallback(callback(&FileBrowserBase::handleChoose));
   Button* cancel = createChild<Button>(box, nullptr, UIString(ToolkitTexts::kCancel));
   cancel->setIdString("Cancel");
   // Placed from the Choose button, which must therefore have its position already.
   cancel->setPos(choose->xpos() - gap - cancel->width(), pad);
   cancel->setCallback(callback(&FileBrowserBase::handleCancel));
   // Bottom left: the folder above the one shown.
   up_ = createChild<Button>(box, nullptr, UIString(ToolkitTexts::kUpFolder));
   up_->setIdString("Up");
   up_->setPos(pad, pad);
   up_->setCallback(callback(&FileBrowserBase::handleUp));
   // Has to follow the creation of the path box and the Up button, since setFolder writes to both.
   // A folder that cannot be shown leaves the list empty, and the panel still opens.
   setFolder(args.folder);
   DialogueRules::setCancellable(this, [this] { requestDeletion(this); });
}

Zb::Rectangle<int> FileBrowserBase::listRect() const
{
   const int row = UifStd::getRowHeight();
   const int pad = UifStd::getIndentWidth();
   const int gap = UifStd::getWidgetGap();
   // The list takes the room between the path box and the button row. The limits keep top from
   // falling under bottom and right from falling left of left, so a panel that is too small gives
   // an empty rectangle and not an inverted one. With the path box at 246, a gap of 4, a margin of
   // 8 and a row of 20, it runs from 32 to 242.
   const int top = std::max(0, path_ ? path_->ypos() - gap : height() - pad);
   const int bottom = std::min(top, pad + row + gap);
   return Zb::Rectangle<int>(pad, bottom, std::max(pad, width() - pad), top);
}

int FileBrowserBase::entryAt(const XY<int>& local) const
{
   const Zb::Rectangle<int> r = listRect();
   if (local.x < r.x0 || local.x >= r.x1 || local.y < r.y0 || local.y >= r.y1)
      return -1;
   // Entries are counted downwards from 2 under the top edge, as draw lays them out. With the top
   // at 242, a press at y 230 gives 10 / 18 = 0 and one at 215 gives 25 / 18 = 1.
   const int index = (r.y1 - 2 - local.y) / kEntryHeight;
   // The free room under the last entry counts as no entry.
   return index >= 0 && size_t(index) < entries_.size() ? index : -1;
}

int FileBrowserBase::handleEvent(Event& event)
{
   // Bit 0x20 limits this to the left button; the second press of a double click, 0x8122, passes
   // as well.
   if (mouse_event(event) && mouse_down_event(event) && (event.type_ & 0x20) != 0) {
      const int at = entryAt(event.mouse_.local);
      if (at < 0)
         return StandardPanel::handleEvent(event);
      const LightweightString<wchar_t> name = entries_[size_t(at)];
      // Joined before setFolder is called, which empties both folder_ and entries_.
      const LightweightString<wchar_t> whole = folder_ + name;
      const bool folder = (OS()->fileMgr()->getInfo(whole).flags & iFileManager::eFolderFlag) != 0;
      if ((event.type_ & eDoubleClickBit) && folder)
         setFolder(whole);
      else if (setSelectedFileW(name) && (event.type_ & eDoubleClickBit))
         choose();
      redraw();
      return 1;
   }
   return StandardPanel::handleEvent(event);
}

void FileBrowserBase::draw()
{
   StandardPanel::draw();
   const Palette palette = UifStd::getColourScheme();
   const Zb::Ptr<iFont> font = Glib::getDefaultFont(0);
   const Zb::Rectangle<int> r = listRect();
   if (r.y1 <= r.y0)
      return;
   fillRect(r.x0, r.y0, r.x1, r.y1, palette.listBackground());
   drawFrame(r.x0, r.y0, r.x1, r.y1, palette.panelBorder());
   int top = r.y1 - 2;
   for (const LightweightString<wchar_t>& name : entries_) {
      // Only whole rows are drawn: a list from 32 to 242 starts at 240 and holds 11 rows of 18.
      if (top - kEntryHeight < r.y0)
         break;
      const LightweightString<wchar_t> whole = folder_ + name;
      if (whole == selected_)
         fillRect(r.x0 + 1, top - kEntryHeight, r.x1 - 1, top, palette.selectionColour(0));
      const bool folder = (OS()->fileMgr()->getInfo(whole).flags & iFileManager::eFolderFlag) != 0;
      // The slash is for display only; entries_ keeps the plain name, from which paths are built.
      const LightweightString<wchar_t> shown = folder ? name + L"/" : name;
      // The 12 taken off the width leaves a margin of 6 on either side of the text.
      drawText(ControlLook::elide(shown, font, r.x1 - r.x0 - 12), r.x0 + 6,
               PanelDrawing::centredBaseline(top - kEntryHeight, kEntryHeight, font), font,
               folder ? palette.text(0) : Palette::scaled(palette.text(0), 0.9), 0, 0, 0);
      top -= kEntryHeight;
   }
}

FileBrowserBase::~FileBrowserBase() = default;

bool FileBrowserBase::setFolder(const LightweightString<wchar_t>& folder)
{
   // Emptied before the checks, so a refused folder leaves no entries and no current folder. The
   // argument must not be folder_ itself, which is cleared before the argument is copied.
   entries_.clear();
   folder_ = {};
   iFileManager* files = OS()->fileMgr();
   LightweightString<wchar_t> bare = folder;
   // Trailing separators are dropped and one is put back: with "/" as separator, "/a/b//" becomes
   // "/a/b" and then "/a/b/". The size test keeps the root "/" whole, and it gets no second
   // separator.
   while (bare.size() > 1 && bare[bare.size() - 1] == files->getPathSeparator())
      bare = bare.substr(0, bare.size() - 1);
   if (bare.empty() || !files->fileExists(bare) || !(files->getInfo(bare).flags & iFileManager::eFolderFlag))
      return false;
   folder_ = bare.size() == 1 ? bare : bare + separator();
   std::vector<iFileManager::DirectoryItem> items;
   files->getDirectoryContents(folder_ + L"*", items, true, true);
   // The filter sees the whole path and whether it is a folder, the same question setSelectedFileW
   // asks, so list and selection agree on what is allowed.
   for (const iFileManager::DirectoryItem& item : items)
      if (accepts(folder_ + item.name, (item.flags & iFileManager::eFolderFlag) != 0))
         entries_.push_back(item.name);
   // Folders and files are sorted together by name, not in separate groups.
   std::sort(entries_.begin(), entries_.end());
   path_->setString(UIString(folder_));
   // A folder_ of one character is the root, which has nothing above it.
   up_->setActive(folder_.size() > 1);
   redraw();
   return true;
}

bool FileBrowserBase::goUp()
{
   if (folder_.size() <= 1)
      return false;
   // The folder shown ends in a separator: the parent ends at the one before it.
   const wchar_t sep = OS()->fileMgr()->getPathSeparator();
   // For "/a/b/" cut starts at 4, moves to 3 past the "b" and stops there because the character
   // before it is a separator, which gives "/a/".
   unsigned cut = folder_.size() - 1;
   while (cut > 0 && folder_[cut - 1] != sep)
      --cut;
   // A cut of 0 means no earlier separator was found; the folder shown then stays as it is.
   return cut > 0 && setFolder(folder_.substr(0, cut));
}

bool FileBrowserBase::setSelectedFileW(const LightweightString<wchar_t>& path)
{
   // A plain name is taken within the folder shown: "b.txt" in "/a/" means "/a/b.txt".
   const LightweightString<wchar_t> whole = isAbsolute(path) ? path : folder_ + path;
   if (path.empty() || !OS()->fileMgr()->fileExists(whole) ||
       !accepts(whole, (OS()->fileMgr()->getInfo(whole).flags & iFileManager::eFolderFlag) != 0)) {
      // A refused path also drops the previous choice, so choose cannot report a file other than
      // the one just asked for. The path box keeps its text.
      selected_ = {};
      return false;
   }
   selected_ = whole;
   // The box now holds the whole path, so entering it again leads to the same file whatever folder
   // is shown.
   path_->setString(UIString(selected_));
   redraw();
   return true;
}

void FileBrowserBase::choose()
{
   // The owner may delete the browser: the callback is copied first.
   const WidgetCallback callback = callback_;
   // Without a selection nothing is reported and the browser stays open.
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
   // The text in the path box is read only when nothing is selected yet; if it names no acceptable
   // file, choose does nothing.
   if (selected_.empty())
      setSelectedFileW(path_->getString());
   choose();
   return 0;
}

int FileBrowserBase::handleUp(const NotifyMsg&)
{
   goUp();
   return 0;
}

int FileBrowserBase::handleCancel(const NotifyMsg&)
{
   requestDeletion(this);
   return 0;
}

bool FileBrowserBase::accepts(const LightweightString<wchar_t>&, bool) const
{
   // Lets everything through, files and folders alike, so a folder can be selected and chosen just
   // as a file can.
   return true;
}

FileBrowser::~FileBrowser() = default;
