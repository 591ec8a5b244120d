/*
 * Lists the items of a bin, or of the project filter when no bin is set, and opens the one that is
 * double-clicked. refresh reads the bin into items_ and a matching set of text lines, so a row
 * number in the list is also an index into items_, which loadItem relies on. Loading a bin shows
 * it in this same panel, while other items get a viewer of their own. A relay of time events
 * repeats the read, and the list is touched only when something has changed.
 */
#include "outside/editorpanels/ContentManager.h"
#include "outside/editorpanels/ItemWords.h"
#include "outside/editorpanels/SearchPanel.h"

#include "OS/iFont.h"
#include "outside/editing/BinManager.h"
#include "outside/editing/DocumentManager.h"
#include "outside/editing/Edit.h"
#include "outside/editing/ProjectFilterManager.h"
#include "outside/editing/Vob.h"
#include "outside/editing/VobManager.h"
#include "outside/toolkit/ControlLook.h"
#include "outside/toolkit/Event.h"
#include "outside/toolkit/EventHandler.h"
#include "outside/toolkit/EventTimeServer.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/ScrollList.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/Journal.h"
#include "outside/utility/SystemUtils.h"


namespace {

// The list of a content manager: a double click on a line loads its item.
class BinItemList : public ScrollList
{
public:
   BinItemList(const GlobCreationInfo& info, ContentManager& owner) : ScrollList(info), owner_(owner) {}

   int handleEvent(Event& event) override
   {
      // The base list deals with the press first, because loading a bin replaces this list's lines
      // through refresh.
      const int handled = ScrollList::handleEvent(event);
      if (event.type_ == (eMouseLeftPress | eDoubleClickBit))
         owner_.loadItem(rowAt(event.mouse_.local));
      return handled;
   }

private:
   ContentManager& owner_;
};

// Columns of a line, apart by this much.
const wchar_t kColumnGap[] = L"    ";

} // namespace

// Time events reach the panel through this relay, the panel being no event handler itself.
class ContentManager::TimeEvents : public EventHandler
{
public:
   // The panel is held by plain pointer, so the relay must be deregistered before the panel goes.
   explicit TimeEvents(ContentManager* panel) : panel_(panel) {}
   int handleEvent(Event& event) override
   {
      if (event.type_ != eTimeTick)
         return 0;
      panel_->handleTimeEvent();
      return 0;
   }

private:
   ContentManager* panel_;
};

ContentManager::InitArgs::InitArgs(int kind, int w, int h) : StandardPanel::InitArgs(w, h), viewKind(kind)
{
}

// The list is made before resized and refresh, which both use it, and the relay is registered
// last, so that a tick finds the panel complete. Without a usable "BinHandle" setting the handle
// is null and the panel follows the filter.
ContentManager::ContentManager(const InitArgs& args)
   : StandardPanel(args), bin_(BinHandle::fromString(args.config.read<LightweightString<char>>("BinHandle"))),
     viewKind_(args.viewKind)
{
   setIdString("ContentManager");
   list_ = createChild<BinItemList>(GlobCreationInfo(1, 1), Glob::UserTopLeft(0, 0), *this);
   list_->setIdString("BinItems");
   list_->setRowHeight(UifStd::getRowHeight());
   resized();
   refresh();
   timeEvents_ = Zb::Ptr<TimeEvents>(new TimeEvents(this));
   EventTimeServer::registerForTimeEvents(timeEvents_.get());
}

ContentManager::~ContentManager()
{
   EventTimeServer::deregisterForTimeEvents(timeEvents_.get());
}

void ContentManager::revealSearchPanel()
{
   Journal::record("ContentManager::revealSearchPanel");
   SearchPanel::show();
}

void ContentManager::revealLocalFiles()
{
   Journal::record("ContentManager::revealLocalFiles");
}

// Written under the key the constructor reads, so a panel made from these settings shows the same
// bin, even one entered later by a double click.
void ContentManager::dump(configb& settings) const
{
   settings.set("BinHandle", bin_.asString());
}

// The filter's ID is asked for at each call and not stored, so a panel with a null handle follows
// it if it changes.
Cookie ContentManager::getBinID() const
{
   return bin_.isNull() ? ProjectItemsFilter::getBinID() : bin_.getBinID();
}

Zb::Ptr<BinData> ContentManager::readBin() const
{
   const Cookie id = getBinID();
   if (Zb::Ptr<BinData> bin = BinManager::instance()->getData(id))
      return bin;
   // Reached when the bin manager has no bin of this ID; the result may still be null, which
   // refresh lists as an empty bin.
   return ProjectFilterManager::instance()->getFilterResults(id);
}

LightweightString<wchar_t> ContentManager::lineOf(const Cookie& item)
{
   const LightweightString<wchar_t> kind = ItemWords::kindOf(item);
   // An item without a name shows its kind in the name's place, so a nameless item of kind "Clip"
   // reads "Clip", the gap, then "Clip" again.
   const auto named = [&kind](const LightweightString<wchar_t>& name) { return (name.empty() ? kind : name) + kColumnGap + kind; };
   if (item.kind() == Cookie::eBin) {
      const Zb::Ptr<BinData> bin = BinManager::instance()->getData(item);
      return named(bin ? bin->getName() : LightweightString<wchar_t>());
   }
   if (item.kind() == Cookie::eDocument || item.kind() == Cookie::eImageDocument) {
      const Zb::Ptr<Document> document = DocumentManager::getDocument(item);
      return named(document ? document->getName() : LightweightString<wchar_t>());
   }
   // Whatever is neither bin nor document is opened as an edit; if that fails the line still gets
   // a text, which keeps lines and items equal in number.
   EditPtr edit;
   edit.i_open(item, eOpenNormal);
   if (!edit)
      return LightweightString<wchar_t>(L"Missing item");
   // A still has no length of its own to tell.
   if (edit->isStill())
      return named(edit->getName());
   return named(edit->getName()) + kColumnGap + ItemWords::lengthOf(edit);
}

void ContentManager::refresh()
{
   // Stamped on every refresh, whoever asks for it, so one caused by loading a bin also puts off
   // the next timed read.
   lastRead_ = uint32_t(msecsNow());
   const Zb::Ptr<BinData> bin = readBin();
   std::vector<Cookie> items;
   std::vector<LightweightString<wchar_t>> lines;
   for (uint32_t n = 0, count = bin ? bin->numItems(0) : 0; n < count; ++n) {
      const Cookie item = bin->getItem(n).cookie;
      // A hidden edit (the empty clip an empty viewer shows) is no item of the person's.
      if (item.kind() == Cookie::eEdit) {
         EditPtr edit;
         edit.i_open(item, eOpenNormal);
         // An edit that cannot be opened is not skipped here; lineOf gives it its own text.
         if (edit && edit->isHidden())
            continue;
      }
      items.push_back(item);
      lines.push_back(lineOf(item));
   }
   LightweightString<wchar_t> name = bin ? bin->getName() : LightweightString<wchar_t>();
   if (name.empty() && bin_.isNull())
      name = L"All items";
   if (name != binName_) {
      binName_ = name;
      redraw();
   }
   // The lines are compared too, since a renamed item changes its text while its cookie stays the
   // same.
   if (items == items_ && lines == list_->getItems())
      return;
   // The chosen item stays chosen where it is still listed.
   const int chosen = list_->getSelectedItem();
   // Read before items_ is replaced, as the selected row is an index into the old items. If row 2
   // of A, B, C is chosen and A goes, C is found again at row 1.
   const Cookie kept = chosen >= 0 && unsigned(chosen) < items_.size() ? items_[unsigned(chosen)] : Cookie();
   items_ = items;
   list_->setItems(lines);
   for (size_t n = 0; !kept.isNull() && n < items_.size(); ++n)
      if (items_[n] == kept)
         list_->select(int(n));
}

bool ContentManager::loadItem(int line)
{
   // Refuses a negative row or one past the last item, such as any row of an empty list.
   if (line < 0 || unsigned(line) >= items_.size())
      return false;
   const Cookie item = items_[unsigned(line)];
   Journal::record("ContentManager::loadItem", {item.asString().c_str()});
   if (item.kind() == Cookie::eBin) {
      bin_ = BinHandle(item);
      refresh();
      return true;
   }
   GlobCreationInfo info(0, 0);
   // Image documents do not stop here but go on to get a view below.
   if (item.kind() == Cookie::eDocument) {
      info.config.set("AssetID", item.asString());
      GlobManager::create("DocumentViewer", info);
      return true;
   }
   // A view of its own for the item, named to the viewer that takes it.
   const Zb::Ptr<Vob> view = VobManager::createVob(item, Vob::makeUniqueID());
   if (!view)
      return false;
   info.config.set("GROUPID", view->getIdentifier());
   GlobManager::create("viewer", info);
   return true;
}

// The unsigned subtraction stays right when the 32-bit millisecond count wraps: a last read at
// 4294967000 and a time of 704 give 1000, so the list is read again.
void ContentManager::handleTimeEvent()
{
   // At most once a second: reading a filter's bin opens the project's logs.
   if (uint32_t(msecsNow()) - lastRead_ >= 1000)
      refresh();
}

void ContentManager::resized()
{
   StandardPanel::resized();
   if (!list_)
      return;
   const Zb::Rectangle<int> ua = getUserArea();
   // A user area of 300 x 200 with a row of 20 and a gap of 5 gives a list of 290 x 170, leaving
   // the top row for the name. The floor of 1 keeps the size positive in a very small panel.
   const int row = UifStd::getRowHeight();
   const int gap = UifStd::getWidgetGap();
   // Under the bin's name, to the bottom of the user area.
   list_->resize(std::max(1, ua.x1 - ua.x0 - 2 * gap), std::max(1, ua.y1 - ua.y0 - row - 2 * gap));
   list_->setPos(ua.x0 + gap, ua.y0 + gap);
}

void ContentManager::draw()
{
   // The base panel is painted first, so that the name drawn afterwards lies on top of it.
   drawBorder();
   const Zb::Rectangle<int> ua = getUserArea();
   const Palette palette = UifStd::getColourScheme();
   const Zb::Ptr<iFont> font = Glib::getDefaultFont(0);
   const int gap = UifStd::getWidgetGap();
   drawText(ControlLook::elide(binName_, font, ua.x1 - ua.x0 - 2 * gap), ua.x0 + gap, ua.y1 - gap, font, palette.text(0), 0, 1, 1);
}

void ContentManager::drawBorder()
{
   StandardPanel::draw();
}
