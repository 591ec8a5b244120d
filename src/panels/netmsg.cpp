#include "panels/netmsg.h"

#include "OS/iFont.h"
#include "outside/editing/EditInfo.h"
#include "outside/editing/EditingEngine.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/Event.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/TextBox.h"
#include "outside/toolkit/UifStd.h"
#include "outside/toolkit/VerticalScrollingBase.h"
#include "uif/texts/FilmTexts.h"

namespace {

constexpr int kFontSize = 12;

std::vector<LightweightString<wchar_t>> splitLines(const LightweightString<wchar_t>& text)
{
   std::vector<LightweightString<wchar_t>> lines;
   uint32_t start = 0;
   while (start <= text.size()) {
      int32_t end = text.find(L"\n", start);
      if (end < 0)
         end = int32_t(text.size());
      lines.push_back(text.substr(start, uint32_t(end) - start));
      start = uint32_t(end) + 1;
   }
   return lines;
}

// The lines that word wrapping gives for a text line at a width in the default font.
int wrappedLines(const LightweightString<wchar_t>& line, int width)
{
   const Zb::Ptr<iFont> font = Glib::getDefaultFont(0);
   if (!font || width <= 0 || line.empty())
      return 1;
   const int textWidth = font->measure(line, -1).x;
   return std::max(1, (textWidth + width - 1) / width);
}

bool isGroupLike(const Cookie& item)
{
   return item.kind() == Cookie::eRack || item.kind() == Cookie::eBin || item.kind() == Cookie::eSyncGroup;
}

} // namespace

// MessageUIBase --------------------------------------------------------------------------------

MessageUIBase::InitArgs::InitArgs(const LightweightString<wchar_t>& text, const Cookie& item, int width)
   : InitArgs(text, CookieVec{item}, width)
{
}

MessageUIBase::InitArgs::InitArgs(const LightweightString<wchar_t>& text, const CookieVec& list, int w)
   : lines(splitLines(text)), items(list)
{
   width = w;
   height = calcHeight(lines, w);
}

int MessageUIBase::calcHeight(const std::vector<LightweightString<wchar_t>>& lines, int width)
{
   const int border = 2 * UifStd::getIndentWidth();
   int count = 0;
   for (const LightweightString<wchar_t>& line : lines)
      count += wrappedLines(line, width - border);
   const int text = MultiLineTextBox::calcHeightForLines(count, kFontSize + 4);
   return calcPanelSize(XY<int>(width - border, text), 32).y + UifStd::getRowHeight();
}

MessageUIBase::MessageUIBase(const InitArgs& args, const UIString& heading)
   : StandardPanel(args), items_(args.items), lines_(args.lines)
{
   setTitle(heading.getString());
   const int row = UifStd::getRowHeight();
   const Zb::Rectangle<int> area = getUserArea();
   auto* text = createChild<MultiLineTextBox>(GlobCreationInfo(area.width() - row, std::max(row, area.height())),
                                               Glob::UserTopLeft(0, 0), lines_);
   text->setIdString("MessageText");
   Button* gall = createChild<PushButton>(GlobCreationInfo(row, row), Glob::UserTopLeft(area.width() - row, 0),
                                          UIString(LightweightString<wchar_t>(L"\u2192")));
   gall->setIdString("gall");
   gall->requestCallback("gall", this);
}

MessageUIBase::~MessageUIBase() = default;

int MessageUIBase::handleMessageEvent(const LightweightString<char>& message, Glob*)
{
   if (message == LightweightString<char>("gall")) {
      reveal();
      return 1;
   }
   return 0;
}

int MessageUIBase::handleEvent(Event& event)
{
   if (event.type_ == eMessageEvent && handleMessageEvent(event.message_, event.sender_))
      return 1;
   return StandardPanel::handleEvent(event);
}

GroupMessageUI::GroupMessageUI(const InitArgs& args) : MessageUIBase(args, UIString(FilmTexts::kProjectBin))
{
   setIdString("GroupMessageUI");
}

void GroupMessageUI::reveal()
{
   if (!items_.empty() && (items_[0].kind() == Cookie::eSyncGroup || items_[0].kind() == Cookie::eBin))
      makeBinView(items_[0]);
}

AssetsMessageUI::AssetsMessageUI(const InitArgs& args) : MessageUIBase(args, UIString(FilmTexts::kProjectItems))
{
   setIdString("AssetsMessageUI");
}

void AssetsMessageUI::reveal()
{
   for (const Cookie& item : items_)
      if (item.kind() == Cookie::eEdit) {
         revealLogsInBinView(items_, 1);
         return;
      }
}

// FileMessageDisplayer -------------------------------------------------------------------------

FileMessageDisplayer* FileMessageDisplayer::theDisplayer_ = nullptr;

FileMessageDisplayer::FileMessageDisplayer(const InitArgs& args) : StandardPanel(args)
{
   setIdString("FileMessageDisplayer");
   theDisplayer_ = this;
   setResizable(false);
   setBorder(getDefaultBorder());
   addStandardWidgets(1);
   setTitle(UIString(FilmTexts::kMessages).getString());
   const Zb::Rectangle<int> area = getUserArea();
   list_ = createChild<VerticalScrollingBase>(VerticalScrollingBase::InitArgs(area.width(), area.height(), UifStd::getWidgetGap()),
                                              Glob::UserTopLeft(0, 0));
}

FileMessageDisplayer::~FileMessageDisplayer()
{
   if (theDisplayer_ == this)
      theDisplayer_ = nullptr;
}

void FileMessageDisplayer::create()
{
   if (theDisplayer_)
      return;
   const XY<int> at = glib_getPosForWindow(XY<int>(450, 400));
   InitArgs args(450, 400);
   args.placement = Glob::BottomLeft(at.x, at.y);
   new FileMessageDisplayer(args);
}

void FileMessageDisplayer::display()
{
   if (theDisplayer_) {
      theDisplayer_->popToTop(false);
      theDisplayer_->redraw();
   }
}

void FileMessageDisplayer::addMessages(const std::vector<FileMessage>& messages)
{
   if (theDisplayer_)
      theDisplayer_->add(messages);
}

std::vector<MessageUIBase*> FileMessageDisplayer::getEntries() const
{
   std::vector<MessageUIBase*> entries;
   for (Glob* child : list_->children())
      if (auto* entry = dynamic_cast<MessageUIBase*>(child))
         entries.push_back(entry);
   return entries;
}

void FileMessageDisplayer::add(const std::vector<FileMessage>& messages)
{
   const int width = list_->getUserArea().width();
   // Each entry goes under the one before: the last is kept, not looked for again.
   const std::vector<MessageUIBase*> before = getEntries();
   MessageUIBase* last = before.empty() ? nullptr : before.back();
   for (const FileMessage& message : messages) {
      if (message.getKind() != 2)
         continue;
      const CookieVec& items = message.getItems();
      const auto group = std::find_if(items.begin(), items.end(), isGroupLike);
      const Glob::Placement below = last ? Glob::Below(UifStd::getWidgetGap(), last) : Glob::UserTopLeft(0, 0);
      if (group != items.end()) {
         last = list_->createChild<GroupMessageUI>(MessageUIBase::InitArgs(message.getText(), *group, width), below);
         continue;
      }
      CookieVec shown;
      for (const Cookie& item : items) {
         if (item.kind() == Cookie::eEdit && (EditInfo(item).getFlags() & (EditInfo::eHidden | EditInfo::eTemporary)) != 0)
            continue;
         shown.push_back(item);
      }
      if (!shown.empty())
         last = list_->createChild<AssetsMessageUI>(MessageUIBase::InitArgs(message.getText(), shown, width), below);
   }
   list_->reshape();
}
