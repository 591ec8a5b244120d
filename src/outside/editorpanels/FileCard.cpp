/*
 * Builds file cards in two forms from one class. The attribute card picks its edit, gathers the
 * attributes its filter accepts and hands them to an adaptor, through which the table reads and
 * writes the edit directly. The facts card opens the edit by cookie and lays out fixed text lines
 * once, so it has no table; a null table is how the two forms are told apart when an open card is
 * looked for.
 */
#include "outside/editorpanels/FileCard.h"

#include "outside/editing/CurrentProject.h"
#include "outside/editing/Vob.h"
#include "outside/editorpanels/Bins.h"
#include "outside/editorpanels/ItemWords.h"
#include "outside/toolkit/Canvas.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/TableWidget.h"
#include "outside/toolkit/TextLabel.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/Journal.h"
#include "outside/utility/StringConversion.h"

#include <algorithm>
#include <string>

namespace {

LightweightString<wchar_t> lengthText(const EditPtr& edit)
{
   // Adding a half before truncating rounds to the nearest second: 12.4 gives "12 s" and 12.5
   // gives "13 s".
   return Zb::WStringFromAscii((std::to_string(int(edit->getLength() + 0.5)) + " s").c_str());
}

} // namespace

FileCardBase::InitArgs::InitArgs(const Cookie& cookie, const XY<int>& size, const Zb::Ptr<Vob>& vob, int setting)
   : StandardPanel::InitArgs(size.x, size.y), cookie(cookie), vob(vob), setting(setting)
{
}

FileCardBase::FileCardBase(const Cookie& cookie, const StandardPanel::InitArgs& args) : StandardPanel(args), cookie_(cookie)
{
}

FileCardBase::FileCardBase(const InitArgs& args) : StandardPanel(args), cookie_(args.cookie)
{
}

FileCard::InitArgs::InitArgs(const Cookie& cookie, const XY<int>& size, const Zb::Ptr<Vob>& vob, int setting,
                             const Zb::Ptr<iAttributeFilter>& filter)
   : FileCardBase::InitArgs(cookie, size, vob, setting), filter(filter)
{
}

bool FileCard::DefaultAttributeFilter::isEligible(const EditPtr& edit, const LogAttribute& attribute) const
{
   // Without an edit there is no log type to test against, so the attribute is let through even
   // when the flag is set.
   return !applicableOnly_ || !edit || attribute.isApplicableTo(edit->getLogType());
}

// The attribute card's rows: an attribute each, its name and its value; the value is typed
// straight into the edit.
class FileCard::AttributeAdaptor : public iTableAdaptor
{
public:
   AttributeAdaptor(const EditPtr& edit, const std::vector<LogAttribute>& attributes, int nameWidth, int valueWidth)
      : edit_(edit), attributes_(attributes), nameWidth_(nameWidth), valueWidth_(valueWidth)
   {
   }

   LightweightString<wchar_t> getFieldText(const XY<int>& cell) const override
   {
      // The row is checked for a negative value before the cast to size_t, which would turn it
      // into a huge index.
      if (cell.y < 0 || size_t(cell.y) >= attributes_.size())
         return {};
      const LogAttribute& attribute = attributes_[size_t(cell.y)];
      if (cell.x == 0)
         return attribute.getDisplayName().getString();
      return edit_ ? fromUTF8(edit_->getAttribute(attribute)) : LightweightString<wchar_t>();
   }
   unsigned getSize() const override { return unsigned(attributes_.size()); }
   // Column 1, the value, is the only editable one, and only while there is an edit to write to.
   bool isReadOnly(const XY<int>& cell) const override { return cell.x != 1 || !edit_; }
   bool storeFieldText(const LightweightString<wchar_t>& text, const XY<int>& cell) override
   {
      // isReadOnly() also rules out a null edit, so edit_ can be dereferenced below. A refused
      // cell returns false and leaves the edit untouched.
      if (isReadOnly(cell) || cell.y < 0 || size_t(cell.y) >= attributes_.size())
         return false;
      LogAttributeMap value;
      value.add(attributes_[size_t(cell.y)], toUTF8(text));
      // The value is stored before the modification is announced, so a listener that reads the
      // edit in response finds the new text.
      edit_->addAttributes(value);
      // The project's listeners hear of the person's change, as of every other.
      edit_->addModification(EditModifications{EditModification(EditModification::eLogAttributeChange,
                                                                 attributes_[size_t(cell.y)].getType())},
                             true);
      return true;
   }
   std::vector<TableColumnDescription> getColumnDefinitions() const override
   {
      return {TableColumnDescription(UIString(L"Name"), 'u', nameWidth_, false),
              TableColumnDescription(UIString(L"Value"), 'u', valueWidth_, false)};
   }
   int getRowHeight(unsigned) const override { return UifStd::getRowHeight(); }

private:
   EditPtr edit_;
   std::vector<LogAttribute> attributes_;
   int nameWidth_;
   int valueWidth_;
};

FileCard::FileCard(const InitArgs& args) : FileCardBase(args)
{
   setIdString("FileCard");
   setMovable(args.setting != 1);
   setResizable(false);
   // The view's edit is preferred; the cookie is opened only when there is no view or the view
   // holds no edit.
   EditPtr edit = args.vob ? args.vob->getEdit() : EditPtr();
   if (!edit)
      edit.i_open(args.cookie, eOpenNormal);
   const Zb::Ptr<iAttributeFilter> filter = args.filter ? args.filter : Zb::Ptr<iAttributeFilter>(new DefaultAttributeFilter(true));
   attributes_ = getVisibleLogAttributes(edit, filter);
   const Zb::Rectangle<int> area = getUserArea();
   // The lower limits keep both columns at least one wide: a width of 2 splits into 1 and 1, while
   // 300 splits into 120 and 180.
   const int w = std::max(2, area.x1 - area.x0);
   const int h = std::max(1, area.y1 - area.y0);
   const int nameWidth = std::max(1, w * 2 / 5);
   // The adaptor copies the attribute list, so its row numbers match getAttributes() as long as
   // neither copy changes. This local pointer also keeps the adaptor alive while the table is
   // built from the raw one.
   Zb::Ptr<iTableAdaptor> adaptor(new AttributeAdaptor(edit, attributes_, nameWidth, std::max(1, w - nameWidth)));
   TableWidget::InitArgs table(adaptor.get(), w, h, TableWidget::kNoHeadings, UifStd::getRowHeight());
   table.placement = Glob::BottomLeft(area.x0, area.y0);
   table_ = createChild<TableWidget>(table);
   table_->setIdString("Attributes");
   table_->setAdaptor(adaptor);
}

FileCard::~FileCard() = default;

std::vector<LogAttribute> FileCard::getVisibleLogAttributes(const EditPtr& edit, const Zb::Ptr<iAttributeFilter>& filter)
{
   std::vector<LogAttribute> candidates = Zb::CurrentProject::getCustomAttributes();
   // An attribute the edit shares with the project keeps its earlier place and is listed once.
   // With no edit, the project's custom attributes are the only candidates.
   if (edit)
      for (const auto& [attribute, value] : edit->getAttributes())
         if (std::find(candidates.begin(), candidates.end(), attribute) == candidates.end())
            candidates.push_back(attribute);
   std::vector<LogAttribute> visible;
   for (const LogAttribute& attribute : candidates)
      if (!filter || filter->isEligible(edit, attribute))
         visible.push_back(attribute);
   return visible;
}

FileCard::FileCard(const Cookie& edit, const StandardPanel::InitArgs& args) : FileCardBase(edit, args)
{
   setIdString("FileCard");
   setMovable(true);
   EditPtr opened;
   opened.i_open(edit, eOpenNormal);
   // When the edit can't be opened, the card stays an empty panel that still carries its idstring
   // and cookie.
   if (!opened)
      return;
   setTitle(opened->getName());
   const int row = UifStd::getRowHeight();
   const int gap = UifStd::getWidgetGap();
   const Zb::Rectangle<int> area = getUserArea();
   const std::pair<const wchar_t*, LightweightString<wchar_t>> facts[] = {
      {L"Name", opened->getName()},
      {L"Type", ItemWords::kindOf(opened)},
      {L"Length", lengthText(opened)},
   };
   // y grows upwards, so lines are placed from the top down. With y1 at 100, a gap of 4 and rows
   // of 20, the first line sits at 76 and the next at 52.
   int top = area.y1 - gap;
   for (const auto& [label, value] : facts) {
      const GlobCreationInfo info(area.x1 - area.x0 - 2 * gap, row);
      auto* line = createChild<TextLabel>(info, Glob::BottomLeft(area.x0 + gap, top - row),
                                          UIString(LightweightString<wchar_t>(label) + L": " + value));
      line->setIdString(toUTF8(LightweightString<wchar_t>(label)));
      top -= row + gap;
   }
}

FileCard* FileCard::showForPlayMachine()
{
   Zb::Ptr<Vob> view = Vob::getPlayMachine();
   // A play machine that exists but holds no edit also falls back to the record machine.
   if (!view || !view->getEdit())
      view = Vob::getRecordMachine();
   if (!view || !view->getEdit())
      return nullptr;
   const Cookie cookie = view->getCookie();
   FileCard* found = nullptr;
   canvas_walk_children(glib_rootcanvas(), [&](Canvas* child) {
      // Attribute cards for the same cookie are passed over because they have a table. The walk
      // goes on after a match, so the last matching card is the one brought forward.
      if (auto* card = dynamic_cast<FileCard*>(canvas_to_glob(child)); card && !card->getTable() && card->getCookie().compare(cookie) == 0)
         found = card;
   });
   if (found) {
      found->popToTop(true);
      return found;
   }
   const int row = UifStd::getRowHeight();
   StandardPanel::InitArgs args(360, 5 * row);
   args.placement = Glob::Centre(0, 0, 2);
   return new FileCard(cookie, args);
}

void FloatingLogMetadataPanel::showFileCard()
{
   Journal::record("FloatingLogMetadataPanel::showFileCard");
   FileCard::showForPlayMachine();
}
