/*
 * Fills a window with a scrolling column of message entries, each showing its text and a button
 * that opens a bin view. Messages come in through addMessages, which drops them while no window
 * exists, so create has to run first. From there add turns each message of kind 2 into a group
 * entry or an assets entry and places it under the previous one. An entry's height is worked out
 * from its wrapped text before the panel is made. A press on the button reaches handleEvent as a
 * "gall" message and ends in the subclass's reveal.
 */
#include "panels/netmsg.h"

#include "OS/iFont.h"
#include "outside/editing/BinManager.h"
#include "outside/editing/BinUtils.h"
#include "outside/editing/EditInfo.h"
#include "outside/editing/EditingEngine.h"
#include "outside/editing/ProjectFilterManager.h"
#include "outside/editorpanels/Bins.h"
#include "outside/editorpanels/TileView.h"
#include "outside/editorpanels/TilesView.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/ControlLook.h"
#include "outside/toolkit/Event.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/IconCache.h"
#include "outside/toolkit/ImageButton.h"
#include "outside/toolkit/TextBox.h"
#include "outside/toolkit/UifStd.h"
#include "outside/toolkit/VerticalScrollingBase.h"
#include "uif/texts/FilmTexts.h"

#include <algorithm>
#include <optional>

namespace {

// The entry's frame: type 1, no side, a strip of 15 above the text for the title.
StandardPanel::Border entryBorder()
{
   return StandardPanel::Border(1, 0, 15);
}

constexpr int kEntryPanelFlags = 32;

// The named filters of the project that show documents: image documents, other documents.
constexpr ResId kImagesFilter = 14090;
constexpr ResId kDocumentsFilter = 13763;

// Cuts at line feeds and keeps empty lines: "a\n\nb" gives "a", "" and "b". A text that ends in a
// line feed gets a last empty line, and an empty text gives one empty line.
std::vector<LightweightString<wchar_t>> splitLines(const LightweightString<wchar_t>& text)
{
   std::vector<LightweightString<wchar_t>> lines;
   uint32_t start = 0;
   while (start <= text.size()) {
      int32_t end = text.find(L"\n", start);
      if (end < 0)
         end = int32_t(text.size());
      lines.push_back(text.substr(start, uint32_t(end) - start));
      // Steps past the line feed. After the last line this makes start size() + 1, which ends the
      // loop.
      start = uint32_t(end) + 1;
   }
   return lines;
}

// The lines that word wrapping gives for a text line at a width in the default font, as the
// text box wraps it.
int wrappedLines(const LightweightString<wchar_t>& line, int width)
{
   const Zb::Ptr<iFont> font = Glib::getDefaultFont(0);
   // An empty line still takes up one row. Without a font or a positive width nothing can be
   // measured, so the line counts as one row as well.
   if (!font || width <= 0 || line.empty())
      return 1;
   return std::max(1, int(ControlLook::wrapSpans(line, font, width).size()));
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

// The text is split first because the height depends on its lines. Both sizes are set here, so the
// panel is made at the height its text needs.
MessageUIBase::InitArgs::InitArgs(const LightweightString<wchar_t>& text, const CookieVec& list, int w)
   : lines(splitLines(text)), items(list)
{
   width = w;
   height = calcHeight(lines, w);
}

// Takes the frame off both sides of the width, adds up the rows of the wrapped lines, and lets
// calcPanelSize turn that text area into the size of the whole panel. Lines that wrap to 1, 3 and
// 1 rows count as 5.
int MessageUIBase::calcHeight(const std::vector<LightweightString<wchar_t>>& lines, int width)
{
   // Has to be the border that the constructor sets, or the height would not fit the text box.
   const StandardPanel::Border border = entryBorder();
   const int usable = width - 2 * border.getSize();
   int count = 0;
   for (const LightweightString<wchar_t>& line : lines)
      count += wrappedLines(line, usable);
   // The text box steps its lines by the default font's line height, which is more than the
   // font's size: a line counts at that height, so the last one is not cut off.
   const int lineHeight = ControlLook::lineHeight(Glib::getDefaultFont(0));
   const int text = MultiLineTextBox::calcHeightForLines(count, lineHeight);
   return calcPanelSize(XY<int>(usable, text), kEntryPanelFlags, border).y;
}

MessageUIBase::MessageUIBase(const InitArgs& args, const UIString& heading)
   : StandardPanel(args), items_(args.items), lines_(args.lines)
{
   setBorder(entryBorder());
   setTitle(heading.getString());
   const int row = UifStd::getRowHeight();
   const Zb::Rectangle<int> area = getUserArea();
   auto* text = createChild<MultiLineTextBox>(GlobCreationInfo(area.width(), std::max(1, area.height())),
                                               Glob::UserTopLeft(0, 0), lines_);
   text->setIdString("MessageText");
   // Over the top-right corner, inside the frame.
   ImageButton::InitArgs gallArgs(getIconPath(L"GallImagesView.png"), "gall", row, row);
   // The button is a square of side row, so its left edge lies one frame and one row in from the
   // right, and its bottom edge as far down from the top. With a width of 300, a frame of 4 and a
   // row of 20, x is 276.
   gallArgs.placement = Glob::BottomLeft(width() - getBorder().getSize() - row, height() - getBorder().getSize() - row);
   Button* gall = createChild<ImageButton>(gallArgs);
   gall->setIdString("gall");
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
   // The entry's own message is tried first; what it does not take goes on to the panel.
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
   // A rack also gets a group entry in add, but its button opens nothing here.
   if (items_.empty() || (items_[0].kind() != Cookie::eSyncGroup && items_[0].kind() != Cookie::eBin))
      return;
   // The entry keeps just the cookie, so the data is looked up when the button is pressed. With
   // none, no view opens.
   if (!BinManager::instance()->getData(items_[0]))
      return;
   makeNewBinView(items_[0], XY<int>(-1234, -1234), XY<int>(0, 0));
}

AssetsMessageUI::AssetsMessageUI(const InitArgs& args) : MessageUIBase(args, UIString(FilmTexts::kProjectItems))
{
   setIdString("AssetsMessageUI");
}

// The kinds are tried in the order edit, image document, document, wherever they stand in the
// list. An edit beside an image document therefore opens the list of items and not the image
// filter. With none of the three, the button does nothing.
void AssetsMessageUI::reveal()
{
   const auto named = [this](char kind) {
      return std::any_of(items_.begin(), items_.end(), [kind](const Cookie& item) { return item.kind() == kind; });
   };
   if (named(Cookie::eEdit)) {
      revealLogsInBinView(items_, 1);
      showInBinView(items_);
      return;
   }
   const ResId filterName = named(Cookie::eImageDocument) ? kImagesFilter : named(Cookie::eDocument) ? kDocumentsFilter : kNoResId;
   if (filterName == kNoResId)
      return;
   const std::optional<ProjectFilter> filter = ProjectFilterManager::instance()->getFilterByName(resourceStrW(filterName));
   // Opens the first bin of the filter. A project without that filter, or a filter without bins,
   // opens nothing.
   if (filter && !filter->getBins().empty())
      makeNewBinView(filter->getBins().front(), XY<int>(-1234, -1234), XY<int>(0, 0));
}

// Gathers the items in a local bin, has makeBin produce the bin that the view is given, and sizes
// the view for the default number of tiles.
TilesView* MessageUIBase::showInBinView(const CookieVec& items)
{
   BinData listed(Cookie{});
   for (const Cookie& item : items)
      listed.addItem(item, 0.0);
   const Zb::Ptr<BinData> bin = BinUtils::makeBin(listed);
   const XY<int> size = Gallery::calcSizeFor(Gallery::getDefaultNumTiles().x, Gallery::getDefaultNumTiles().y,
                                             Zb::ImageSize::getDefaultTileSize());
   TilesView::InitArgs args(bin, 1, Zb::ImageSize::getDefaultTileSize(), false, size.x, size.y);
   args.title = L"Content";
   args.placement = Glob::Centre(0, 0, 2);
   return new TilesView(args);
}

// FileMessageDisplayer -------------------------------------------------------------------------

FileMessageDisplayer* FileMessageDisplayer::theDisplayer_ = nullptr;

FileMessageDisplayer::FileMessageDisplayer(const InitArgs& args) : StandardPanel(args)
{
   setIdString("FileMessageDisplayer");
   // Registers the window so that the static calls can find it; the destructor takes the pointer
   // back.
   theDisplayer_ = this;
   setResizable(false);
   setBorder(getDefaultBorder());
   addStandardWidgets(1);
   setTitle(UIString(FilmTexts::kMessages).getString());
   // Read after the border, widgets and title are set, so that the list fills the room they leave.
   const Zb::Rectangle<int> area = getUserArea();
   list_ = createChild<VerticalScrollingBase>(VerticalScrollingBase::InitArgs(area.width(), area.height(), UifStd::getWidgetGap()),
                                              Glob::UserTopLeft(0, 0));
}

FileMessageDisplayer::~FileMessageDisplayer()
{
   // Checked so that destroying an unregistered window leaves the registered one in place.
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
   // The pointer is not stored here: the constructor puts it in theDisplayer_, which makes later
   // calls return early.
   new FileMessageDisplayer(args);
}

void FileMessageDisplayer::display()
{
   if (!theDisplayer_)
      return;
   // Made current, laid out again at its own size where it stands (no position given), drawn.
   theDisplayer_->resize(theDisplayer_->width(), theDisplayer_->height());
   theDisplayer_->popToTop(true);
}

void FileMessageDisplayer::addMessages(const std::vector<FileMessage>& messages)
{
   if (theDisplayer_)
      theDisplayer_->add(messages);
}

// Picks the entries out of the list's children by type and keeps their order; add takes the last
// one as the place to continue from.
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
   const int width = list_->getMaxWidgetWidth();
   // Each entry goes under the one before: the last is kept, not looked for again.
   const std::vector<MessageUIBase*> before = getEntries();
   MessageUIBase* last = before.empty() ? nullptr : before.back();
   for (const FileMessage& message : messages) {
      if (message.getKind() != 2)
         continue;
      const CookieVec& items = message.getItems();
      const auto group = std::find_if(items.begin(), items.end(), isGroupLike);
      const Glob::Placement below = last ? Glob::Below(UifStd::getWidgetGap(), last) : Glob::UserTopLeft(0, 0);
      // One group-like item is enough to make a group entry. The entry holds the first such item,
      // and the message's other items are not passed on.
      if (group != items.end()) {
         last = list_->createChild<GroupMessageUI>(MessageUIBase::InitArgs(message.getText(), *group, width), below);
         continue;
      }
      CookieVec shown;
      for (const Cookie& item : items) {
         // Hidden and temporary edits are left out of the entry, so reveal does not list them.
         if (item.kind() == Cookie::eEdit && (EditInfo(item).getFlags() & (EditInfo::eHidden | EditInfo::eTemporary)) != 0)
            continue;
         shown.push_back(item);
      }
      // When no item is left, no entry is made and last stays as it was, so the next entry follows
      // without a gap.
      if (!shown.empty())
         last = list_->createChild<AssetsMessageUI>(MessageUIBase::InitArgs(message.getText(), shown, width), below);
   }
   // Laid out once, after the whole batch is in, and not for each entry.
   list_->resize(list_->width(), list_->height());
   list_->reshape();
}
