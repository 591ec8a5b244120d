/*
 * Lists the contents of one archive item as rows with tick boxes and writes the user's choice back
 * into that item. The constructor reads the archive once and builds the row index and the ticks,
 * which later calls look up by row. A change of ticks arrives in setTags, which works out the
 * size, stores it in the item and then messages the owner. The button that dropped the panel down
 * is that owner: it copies the ticked ids and the size into its own item and relabels itself. The
 * size has to be stored before the message goes out, because the button reads it while handling
 * the message.
 */
#include "panels/ArchiveDetailsPanel.h"

#include "misc/ResourceStrings.h"
#include "outside/importexport/Importer.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/TableWidget.h"
#include "outside/toolkit/TextLabel.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/SystemUtils.h"
#include "panels/texts/ImportTexts.h"

#include <algorithm>
#include <string>

const char* const ArchiveDetailsPanel::ItemTicked = "ADPItemTicked";

ArchiveDetailsPanel::InitArgs::InitArgs(const Zb::Ptr<ImportFileInfoRep>& item, Glob* owner, const Palette&)
   : item(item), owner(owner)
{
   const XY<int> size = calcSize();
   width = size.x;
   height = size.y;
}

// The extra row height is the strip that resized() leaves free below the table for the size label.
// The border has to be the one the constructor sets, or the table would not get the height worked
// out here.
XY<int> ArchiveDetailsPanel::calcSize()
{
   const int row = UifStd::getRowHeight();
   return StandardPanel::calcPanelSize(XY<int>(10 * row, TableWidget::calcHeight(12, 14, 0) + row), 0,
                                       StandardPanel::Border(2, 0, 15));
}

ArchiveDetailsPanel::ArchiveDetailsPanel(const InitArgs& args) : StandardPanel(args), item_(args.item), owner_(args.owner)
{
   setIdString("ArchiveDetailsPanel");
   setBorder(Border(2, 0, 15));
   setMinSize(200, 200);
   formatId_ = item_ ? Importer::getImportFormat(item_->name()) : 0;

   TableWidget::InitArgs table(this, 200, 400, 14, UifStd::getRowHeight());
   table_ = createChild<TableWidget>(table, Glob::UserTopLeft(0, 0));
   table_->setIdString("ArchiveContents");
   table_->setUseRowsForTags(true);

   GlobCreationInfo label(100, UifStd::getRowHeight());
   sizeLabel_ = createChild<TextLabel>(label, Glob::UserBottomLeft(0, 0), UIString());
   sizeLabel_->setIdString("SelectedSize");

   if (item_) {
      Importer::getImportFileContents(item_, contents_, true);
      const CookieVec& chosen = item_->cookies();
      for (unsigned i = 0; i < contents_.size(); ++i) {
         if (contents_[i]->getKind() == ImportFileInfoRep::kNotListed)
            continue;
         // Unlisted entries get no row, so a row number is not an index into contents_: with the
         // middle one of three entries unlisted, rows_ is {0, 2} and row 1 shows entry 2. rows_
         // and ticks_ grow together and keep the same length.
         rows_.push_back(i);
         // An item without chosen ids stands for the whole archive, so every row starts ticked.
         ticks_.push_back(chosen.empty() || std::find(chosen.begin(), chosen.end(), contents_[i]->id()) != chosen.end());
      }
   }
   updateSizeSelected(true);
   resize(width(), height());
   resized();
}

ArchiveDetailsPanel::~ArchiveDetailsPanel() = default;

CookieVec ArchiveDetailsPanel::getSelectedFiles() const
{
   CookieVec chosen;
   for (size_t row = 0; row < rows_.size(); ++row)
      if (ticks_[row])
         chosen.push_back(contents_[rows_[row]]->id());
   return chosen;
}

// With a format other than 0 the importer supplies the size of the item; with format 0 the sizes
// of the ticked rows are summed. Without an item the format is 0 and there are no rows, so the
// total is 0.
void ArchiveDetailsPanel::updateSizeSelected(bool redraw)
{
   uint64_t total = 0;
   if (formatId_ != 0)
      total = Importer::getImportFileSize(item_);
   else
      for (size_t row = 0; row < rows_.size(); ++row)
         if (ticks_[row])
            total += contents_[rows_[row]]->size();
   if (item_)
      item_->setStoredSize(total);
   sizeLabel_->setText(UIString(bytesAsString(total, true)));
   if (redraw)
      sizeLabel_->redraw();
}

LightweightString<wchar_t> ArchiveDetailsPanel::getFieldText(const XY<int>& cell) const
{
   if (cell.y < 0 || unsigned(cell.y) >= rows_.size())
      return LightweightString<wchar_t>();
   return contents_[rows_[unsigned(cell.y)]]->name();
}

void ArchiveDetailsPanel::setTags(const std::map<unsigned, bool>& changes, int)
{
   for (const auto& [row, tick] : changes)
      if (row < ticks_.size())
         ticks_[row] = tick;
   updateSizeSelected(true);
   if (table_)
      table_->redraw();
   sendMsg(owner_.get(), this, ItemTicked);
}

std::vector<TableColumnDescription> ArchiveDetailsPanel::getColumnDefinitions() const
{
   TableColumnDescription column(UIString(ImportTexts::kFilesInArchive), 'u', 0, true);
   column.setting = 2;
   return {column};
}

void ArchiveDetailsPanel::resized()
{
   StandardPanel::resized();
   if (!table_)
      return;
   const Zb::Rectangle<int> area = getUserArea();
   table_->resize(area.x1 - area.x0, std::max(1, area.y1 - area.y0 - UifStd::getRowHeight()));
   table_->place(Glob::UserTopLeft(0, 0));
}

// DropDownContentButton ---------------------------------------------------------------------

DropDownContentButton::DropDownContentButton(Glob* parent)
   : DropDownButton<ArchiveDetailsPanel>(
        [parent] {
           // The base class needs finished arguments in the initialiser list, hence the lambda.
           // The panel arguments after it name no item and no owner; generateDropDown makes the
           // real ones for each drop-down.
           DropDownButtonInitArgs args(UIString(), 5 * UifStd::getRowHeight(), UifStd::getRowHeight());
           args.parent = parent;
           return args;
        }(),
        ArchiveDetailsPanel::InitArgs(Zb::Ptr<ImportFileInfoRep>(), nullptr, UifStd::getColourScheme()))
{
   setIdString("DropDownContentButton");
}

DropDownContentButton::~DropDownContentButton() = default;

LightweightString<wchar_t> DropDownContentButton::getStringForItem(const ImportFileInfoRep& item)
{
   const size_t n = item.cookies().size();
   if (n == 0)
      return resourceStrW(ImportTexts::kAll);
   return LightweightString<wchar_t>((std::to_wstring(n) + (n == 1 ? L" item" : L" items")).c_str());
}

void DropDownContentButton::setCurrentItem(const Zb::Ptr<ImportFileInfoRep>& item)
{
   item_ = item;
   setLabel(UIString(item_ ? getStringForItem(*item_) : LightweightString<wchar_t>()));
}

ArchiveDetailsPanel* DropDownContentButton::generateDropDown()
{
   if (!item_)
      return nullptr;
   // Naming this button as the owner is what brings ItemTicked back to handleEvent.
   ArchiveDetailsPanel::InitArgs args(item_, this, UifStd::getColourScheme());
   args.placement = GlobPlacement{GlobPlacement::eNone, getX(), getY() - args.height, 0};
   return new DropDownWidgetWithDtorNotify<ArchiveDetailsPanel>(args, this);
}

int DropDownContentButton::handleEvent(Event& event)
{
   if (event.type_ == eMessageEvent && event.message_ == ArchiveDetailsPanel::ItemTicked) {
      if (ArchiveDetailsPanel* panel = getDropDown())
         if (item_) {
            // With no row ticked this stores an empty list, which the label then shows as all.
            item_->cookies(panel->getSelectedFiles());
            item_->setStoredSize(panel->getItem()->size());
         }
      setLabel(UIString(item_ ? getStringForItem(*item_) : LightweightString<wchar_t>()));
      redraw();
      return 1;
   }
   return DropDownButton<ArchiveDetailsPanel>::handleEvent(event);
}
