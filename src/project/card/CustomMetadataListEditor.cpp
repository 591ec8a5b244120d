/*
 * Edits the allowed values of a list field through a working copy, held in a value server that the
 * cell's button and the drop-down list share. An edit in the list's table passes through the
 * adaptor to the widget, which builds a complete new list and assigns it to the server. The
 * server's notification then relabels the button and hands the copy to the supplier. An image cell
 * joins the same path once its file browser has delivered a file. The server is made together with
 * the button, so startEditing or makeButton has to come before dropDown.
 */
#include "project/card/CustomMetadataListEditor.h"

#include "OS/PathFunctions.h"
#include "OS/iOperatingSystem.h"
#include "OS/iShell.h"
#include "misc/IdStamp.h"
#include "outside/editing/ProjectFileResource.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/EditorPreferences.h"
#include "project/texts/CardSettingsTexts.h"
#include "project/texts/ProjectCardTexts.h"

#include <algorithm>

namespace {

constexpr int kListRows = 12;

// A value with only an image counts as filled. The identifier is not looked at, so a row that has
// nothing but its identifier is still empty.
bool isEmptyValue(const LogAttribute::ListItem& value)
{
   return value.value.empty() && value.thumbnail.empty();
}

// Each empty value gets an identifier of its own, because the widget keeps its tags by identifier
// and two rows sharing one would be tagged together.
LogAttribute::ListItem emptyValue()
{
   return LogAttribute::ListItem{{}, {}, IdStamp::make().asString()};
}

// What the list's table shows of the widget; the widget owns the table.
class ListAdaptor : public iTableAdaptor
{
public:
   explicit ListAdaptor(CustomMetadataListWidget* widget) : widget_(widget) {}

   LightweightString<wchar_t> getFieldText(const XY<int>& cell) const override { return widget_->getFieldText(cell); }
   unsigned getSize() const override { return widget_->getSize(); }
   char getFieldType(const XY<int>&) const override { return 'u'; }
   // Column 1 reports the type under which the widget registers its ThumbnailFieldEditor; that is
   // how the table finds the editor for image cells.
   int getCellFieldType(const XY<int>& cell) const override { return cell.x == 1 ? ThumbnailFieldEditor::kFieldType : 0; }
   bool isReadOnly(const XY<int>&) const override { return false; }
   void getFieldChoices(const XY<int>&, std::vector<MenuItem>&) const override {}
   bool storeFieldText(const LightweightString<wchar_t>& text, const XY<int>& cell) override
   {
      return widget_->storeFieldText(text, cell);
   }

private:
   CustomMetadataListWidget* widget_;
};

} // namespace

// CustomMetadataListEditor ---------------------------------------------------------------------

CustomMetadataListEditor::CustomMetadataListEditor(const Cookie& projectCookie, DataSupplier<LogAttribute>* supplier)
   : project_(projectCookie), supplier_(supplier)
{
}

CustomMetadataListEditor::~CustomMetadataListEditor()
{
   // The listener's guards go before the drop-down, so that a change made while the list is being
   // deleted no longer reaches handleAttribChange.
   guards_.clear();
   dropDown_.deleteGlob();
}

LightweightString<wchar_t> CustomMetadataListEditor::valuesText(const LogAttribute& field)
{
   LightweightString<wchar_t> text;
   // A flag rather than a test for empty text: a first value with only an image leaves the text
   // empty, yet the next one needs its separator. An image-only value followed by "B" gives ", B".
   bool first = true;
   // Values with only an image give an empty piece between separators.
   for (const LogAttribute::ListItem& value : field.getAllowedValues()) {
      if (isEmptyValue(value))
         continue;
      if (!first)
         text += L", ";
      text = text + value.value;
      first = false;
   }
   return text.empty() ? resourceStrW(CardSettingsTexts::kNone) : text;
}

// Reuses the button while it exists. Otherwise the whole set is renewed: a drop-down left from the
// former button would go on editing the former server, so it is deleted before the new server is
// made.
Button* CustomMetadataListEditor::makeButton(Glob* parent)
{
   if (Button* button = button_.get())
      return button;
   guards_.clear();
   dropDown_.deleteGlob();
   server_ = Zb::Ptr<ValServer<LogAttribute>>(new ValServer<LogAttribute>());
   auto* button = parent->createChild<Button>(GlobCreationInfo(10 * UifStd::getRowHeight(), UifStd::getRowHeight()));
   button->setIdString("CustomMetadataListEditor");
   button_.set(button);
   using Handler = MethodCallback<CustomMetadataListEditor, NotifierEvent<LogAttribute>, int>;
   // The guard is kept in guards_ for as long as this server is in use; makeButton clears it
   // before it replaces the server.
   guards_.push_back(server_->addListener(
      Zb::Ptr<iCallbackBase<int, NotifierEvent<LogAttribute>>>(new Handler(this, &CustomMetadataListEditor::handleAttribChange)),
      ValServerBase::valChangedMsgType_));
   return button;
}

void CustomMetadataListEditor::initWidgetFromData(const XY<int>& cell)
{
   // Remembered for handleAttribChange, which hears of later edits without being told their cell.
   cell_ = cell;
   const LogAttribute field = supplier_ ? supplier_->getData(cell) : LogAttribute();
   updateWidget(field);
   if (server_) {
      // Assigning to the server notifies its listeners. The flag makes handleAttribChange ignore
      // this one, otherwise merely loading a cell would store it back and mark it as changed. The
      // label was therefore set directly above.
      filling_ = true;
      *server_ = field;
      filling_ = false;
   }
}

// Also returns true when there is no supplier, as after detach, or no server yet; nothing is
// handed over then.
bool CustomMetadataListEditor::storeData(const XY<int>& cell)
{
   if (supplier_ && server_)
      supplier_->setData(cell, server_->value());
   return true;
}

// The order matters: makeButton provides the server and the label that initWidgetFromData fills.
void CustomMetadataListEditor::startEditing(Glob* parent, const XY<int>& cell)
{
   makeButton(parent);
   initWidgetFromData(cell);
}

// Returns null until makeButton has made a server, since the list would have nothing to edit.
CustomMetadataListWidget* CustomMetadataListEditor::dropDown()
{
   if (CustomMetadataListWidget* shown = dropDown_.get())
      return shown;
   if (!server_)
      return nullptr;
   CustomMetadataListWidget::InitArgs args(project_, server_);
   if (Button* button = button_.get()) {
      // Under the button, at least as wide as it.
      args.width = std::max(args.width, button->width());
      args.placement.x = button->getX();
      // Taking off the list's height puts its upper edge at the button's y: a button at 500 and a
      // list 260 high give 240.
      args.placement.y = button->getY() - args.height;
   }
   auto* widget = GlobManager::create<CustomMetadataListWidget>(args);
   dropDown_.set(widget, true);
   widget->popToTop(true);
   return widget;
}

void CustomMetadataListEditor::removeDropDown()
{
   dropDown_.deleteGlob();
}

bool CustomMetadataListEditor::isResponsibleForMessage(const LightweightString<char>& message, Glob*) const
{
   return message == "CustomMetadataListEditor";
}

int CustomMetadataListEditor::contextCursor(const TableCellContext&, const XY<int>&) const
{
   return GlibCursor::kPointingHand;
}

// The supplier is forgotten first, so a change arriving while the drop-down is deleted is no
// longer handed to it. The button and the server stay, and later edits only change the label.
void CustomMetadataListEditor::detach()
{
   supplier_ = nullptr;
   dropDown_.deleteGlob();
}

// Runs for every list the widget stores. The new value comes with the event, while storeData reads
// the same value back from the server and passes it on for the cell remembered by
// initWidgetFromData.
int CustomMetadataListEditor::handleAttribChange(const NotifierEvent<LogAttribute>& event)
{
   if (filling_ || event.type_ != ValServerBase::valChangedMsgType_)
      return 0;
   updateWidget(event.value_);
   changed_ = true;
   storeData(cell_);
   return 0;
}

void CustomMetadataListEditor::updateWidget(const LogAttribute& field)
{
   if (Button* button = button_.get()) {
      button->setLabel(UIString(valuesText(field)));
      button->redraw();
   }
}

// CustomMetadataListWidget ---------------------------------------------------------------------

CustomMetadataListWidget::InitArgs::InitArgs(const Cookie& projectCookie, const Zb::Ptr<ValServer<LogAttribute>>& s)
   : server(s), project(projectCookie)
{
   // A starting size only; dropDown widens it when the button is wider.
   const XY<int> size = calcSize();
   width = size.x;
   height = size.y;
}

// trailingId_ is made once here, so the empty row that getRows adds has the same identifier on
// each call and a tag on it is found again.
CustomMetadataListWidget::CustomMetadataListWidget(const InitArgs& args)
   : StandardPanel(args), server_(args.server), project_(args.project), trailingId_(IdStamp::make().asString())
{
   setIdString("CustomMetadataListWidget");
   setResizable(false);
   const Zb::Rectangle<int> area = getUserArea();
   const int row = UifStd::getRowHeight();

   const GlobCreationInfo tableInfo(area.x1 - area.x0, TableWidget::kHeadingHeight + kListRows * TableWidget::kRowHeight);
   table_ = createChild<TableWidget>(tableInfo, Glob::UserTopLeft(0, 0));
   table_->setIdString("CustomMetadataValues");
   // The image column takes three row heights and the text column the rest: in an area 200 wide
   // with rows of 20, that is 60 and 140. The lower limit of 0 keeps a very narrow area from
   // giving a negative width.
   table_->addColumn(resourceStrW(CardSettingsTexts::kValue), std::max(0, tableInfo.width - 3 * row));
   table_->addColumn(resourceStrW(CardSettingsTexts::kImage), 3 * row);
   table_->setAdaptor(Zb::Ptr<iTableAdaptor>(new ListAdaptor(this)));

   remove_ = createChild<Button>(GlobCreationInfo(5 * row, row), Glob::UserBottomLeft(0, 0),
                                 UIString(ellipsisResourceStrW(CardSettingsTexts::kRemove)));
   remove_->setIdString("RemoveValues");
   remove_->setCallback(WidgetCallback(makeUIThreadCallback(this, &CustomMetadataListWidget::removeSelected, true), {}));
   // No row is tagged yet; updateWidgets enables the button with the first tag.
   remove_->setActive(false);

   thumbnails_ = Zb::Ptr<ThumbnailFieldEditor>(new ThumbnailFieldEditor(*this, project_));
   table_->registerFieldEditor(ThumbnailFieldEditor::kFieldType, thumbnails_);
}

CustomMetadataListWidget::~CustomMetadataListWidget() = default;

// The height adds up what the constructor places: the heading, kListRows table rows, the row of
// the Remove button and a gap between them.
XY<int> CustomMetadataListWidget::calcSize()
{
   const int row = UifStd::getRowHeight();
   return XY<int>(10 * row, TableWidget::kHeadingHeight + kListRows * TableWidget::kRowHeight + row + UifStd::getWidgetGap());
}

// Row numbers throughout the widget are indexes into this list. The field's own list may already
// end with an empty value, because storeFieldText and removeSelected store one; only when it does
// not is a row added here, and that row is not stored. Without a server the result is the single
// empty row.
std::vector<LogAttribute::ListItem> CustomMetadataListWidget::getRows() const
{
   std::vector<LogAttribute::ListItem> rows =
      server_ ? server_->value().getAllowedValues() : std::vector<LogAttribute::ListItem>();
   if (rows.empty() || !isEmptyValue(rows.back()))
      rows.push_back(LogAttribute::ListItem{{}, {}, trailingId_});
   return rows;
}

unsigned CustomMetadataListWidget::getSize() const
{
   return unsigned(getRows().size());
}

LightweightString<wchar_t> CustomMetadataListWidget::getFieldText(const XY<int>& cell) const
{
   const std::vector<LogAttribute::ListItem> rows = getRows();
   // A row outside the list reads as empty text, and so does a column other than 0 and 1.
   if (cell.y < 0 || unsigned(cell.y) >= rows.size())
      return {};
   return cell.x == 0 ? rows[size_t(cell.y)].value : cell.x == 1 ? rows[size_t(cell.y)].thumbnail : LightweightString<wchar_t>();
}

LightweightString<wchar_t> CustomMetadataListWidget::getGhostText(const XY<int>& cell) const
{
   return cell.x == 0 ? resourceStrW(ProjectCardTexts::kEmpty) : LightweightString<wchar_t>();
}

// The caller must have checked server_. The field is copied and only its values replaced, so its
// other properties survive, and the single assignment sends the listeners one complete list. The
// redraw comes last because the table reads its rows back from the server.
void CustomMetadataListWidget::store(const std::vector<LogAttribute::ListItem>& values)
{
   LogAttribute field = server_->value();
   field.setAllowedValues(values);
   *server_ = field;
   table_->redraw();
}

// Changes a copy of the rows, then keeps the filled ones in order and puts a new empty row at the
// end. With rows "A", "B" and an empty one, typing "C" into row 2 gives "A", "B", "C" and an empty
// row; clearing row 0 instead removes it and leaves "B" and an empty row. Returns false, with
// nothing stored, for a missing server or a row outside the list.
bool CustomMetadataListWidget::storeFieldText(const LightweightString<wchar_t>& text, const XY<int>& cell)
{
   std::vector<LogAttribute::ListItem> rows = getRows();
   if (!server_ || cell.y < 0 || unsigned(cell.y) >= rows.size())
      return false;
   LogAttribute::ListItem& value = rows[size_t(cell.y)];
   if (cell.x == 1) {
      value.thumbnail = text;
      // An image chosen for a row without text also names the value: "/pics/Red.png" gives "Red".
      // Text that is already there is kept.
      if (value.value.empty())
         value.value = stripPathAndExt(text);
   } else {
      value.value = text;
   }
   std::vector<LogAttribute::ListItem> values;
   for (const LogAttribute::ListItem& row : rows)
      if (!isEmptyValue(row))
         values.push_back(row);
   values.push_back(emptyValue());
   store(values);
   return true;
}

// Both rows must be filled, which keeps the empty row at the end. Whole items are exchanged,
// identifiers included, so a tag moves along with its value.
void CustomMetadataListWidget::swapFields(unsigned rowA, unsigned rowB, int)
{
   std::vector<LogAttribute::ListItem> rows = getRows();
   if (!server_ || rowA >= rows.size() || rowB >= rows.size() || isEmptyValue(rows[rowA]) || isEmptyValue(rows[rowB]))
      return;
   std::swap(rows[rowA], rows[rowB]);
   store(rows);
}

bool CustomMetadataListWidget::getTag(unsigned row) const
{
   const std::vector<LogAttribute::ListItem> rows = getRows();
   return row < rows.size() && tagged_.count(rows[row].extra.c_str()) != 0;
}

// Only the rows named in the map change; the others keep their tags. A row past the end is
// skipped, as it has no identifier to remember.
void CustomMetadataListWidget::setTags(const std::map<unsigned, bool>& tags, bool)
{
   const std::vector<LogAttribute::ListItem> rows = getRows();
   for (const auto& [row, on] : tags) {
      if (row >= rows.size())
         continue;
      if (on)
         tagged_.insert(rows[row].extra.c_str());
      else
         tagged_.erase(rows[row].extra.c_str());
   }
   updateWidgets();
}

// Asks row by row instead of testing whether tagged_ is empty: a tagged value that was removed by
// clearing its text leaves its identifier in the set, and that must not keep the Remove button
// active.
bool CustomMetadataListWidget::anyTagged() const
{
   for (unsigned row = 0, rows = getSize(); row < rows; ++row)
      if (getTag(row))
         return true;
   return false;
}

// Selects by identifier, not by row number. The empty row can be tagged and dropped like any
// other, so the end of the list is checked afterwards and a new one added if needed; removing
// everything leaves one empty row.
int CustomMetadataListWidget::removeSelected(const NotifyMsg&)
{
   if (!server_)
      return 0;
   std::vector<LogAttribute::ListItem> kept;
   for (const LogAttribute::ListItem& value : getRows())
      if (!tagged_.count(value.extra.c_str()))
         kept.push_back(value);
   tagged_.clear();
   if (kept.empty() || !isEmptyValue(kept.back()))
      kept.push_back(emptyValue());
   store(kept);
   updateWidgets();
   return 0;
}

void CustomMetadataListWidget::updateWidgets()
{
   remove_->setActive(anyTagged());
   remove_->redraw();
}

// A result of 0 means not handled and lets handleEvent pass the event on to StandardPanel.
int CustomMetadataListWidget::handleMessageEvent(const LightweightString<char>& message, Glob*)
{
   if (message == "TableWidget::tagsChanged") {
      updateWidgets();
      return 1;
   }
   return 0;
}

int CustomMetadataListWidget::handleEvent(Event& event)
{
   if (event.type_ == eMessageEvent)
      if (const int handled = handleMessageEvent(event.message_, event.sender_))
         return handled;
   return StandardPanel::handleEvent(event);
}

// ThumbnailFieldEditor -------------------------------------------------------------------------

ThumbnailFieldEditor::ThumbnailFieldEditor(CustomMetadataListWidget& adaptor, const Cookie& projectCookie)
   : adaptor_(adaptor), project_(projectCookie)
{
}

ThumbnailFieldEditor::~ThumbnailFieldEditor()
{
   browser_.deleteGlob();
}

// Only the row of the cell counts; the image reference is read from column 1 whichever column was
// asked for.
LightweightString<wchar_t> ThumbnailFieldEditor::getImageFile(const XY<int>& cell) const
{
   return findProjectFileResource(adaptor_.getFieldText(XY<int>(1, cell.y)), project_);
}

bool ThumbnailFieldEditor::handleClick(const XY<int>& cell)
{
   // The remembered cell is left alone here: if the browser was opened for row 1, a click on row 3
   // only raises it, and the file chosen still goes to row 1.
   if (FileBrowserBase* open = browser_.get()) {
      open->popToTop(false);
      return true;
   }
   cell_ = cell;
   // Starts in the folder of the last image chosen, which handleChosen saves, or in the user's
   // pictures folder as long as none is saved.
   const LightweightString<wchar_t> folder =
      prefs().getPreference(kImagesFolderKey, OS()->shell()->getFolderLocation(iShell::ePictures));
   using Handler = MethodCallback<ThumbnailFieldEditor, NotifyMsg, int>;
   FileBrowserBase::InitArgs args(
      folder,
      WidgetCallback(Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new Handler(this, &ThumbnailFieldEditor::handleChosen)),
                     FileBrowserBase::fileBrowserSelectedMsg),
      470, 354);
   args.title = resourceStrW(CardSettingsTexts::kChooseImage);
   args.placement = Glob::Centre(0, 0, 2);
   // The editor owns the browser: a browser still open goes with it, so its callback never
   // outlives the editor.
   browser_.set(GlobManager::create<FileBrowser>(args), true);
   browser_->popToTop(true);
   return true;
}

bool ThumbnailFieldEditor::handleEvent(const TableCellContext& context, const Event& event)
{
   if (event.type_ == eMouseLeftRelease)
      handleClick(context.cell);
   return true;
}

int ThumbnailFieldEditor::contextCursor(const TableCellContext&, const XY<int>&) const
{
   return GlibCursor::kPointingHand;
}

int ThumbnailFieldEditor::handleChosen(const NotifyMsg&)
{
   FileBrowserBase* browser = browser_.get();
   if (!browser)
      return 0;
   const LightweightString<wchar_t> file = browser->getSelectedFileW();
   // The browser is still handling its choice: it goes at the loop's next turn.
   browser_.clear();
   requestDeletion(browser);
   // Without a file the browser still goes, but the cell and the saved folder stay as they were.
   if (file.empty())
      return 0;
   prefs().setPreference(kImagesFolderKey, getPath(file));
   // storeFieldText checks the row against the list as it is now, so a row that no longer exists
   // is refused.
   adaptor_.storeFieldText(file, XY<int>(1, cell_.y));
   return 0;
}
