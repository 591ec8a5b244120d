#include "outside/editorpanels/BatchMetadataUpdatePanelBase.h"

#include "misc/ResourceStrings.h"
#include "outside/editorpanels/PanelTexts.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/TableWidget.h"
#include "outside/toolkit/TextBox.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/toolkit/UifStd.h"
#include "outside/toolkit/WidgetCallback.h"
#include "outside/utility/StringConversion.h"

#include <algorithm>
#include <string>

namespace {

constexpr int kModes = 3;
const wchar_t kPlaceholder[] = L"$N$";

// The names of the editing engine's own attributes, which carry no display name.
struct EngineName
{
   int32_t type;
   const wchar_t* name;
};
constexpr EngineName kEngineNames[] = {
   {1, L"Name"},        {2, L"Created"},   {3, L"Modified"},          {4, L"Scene"},   {7, L"Comment"},
   {11, L"Kind"},       {13, L"Label"},    {15, L"Notes"},            {18, L"Frame rate"}, {19, L"Location"},
   {20, L"Start time"}, {21, L"End time"}, {22, L"Duration"},         {23, L"Tape"},   {28, L"Video codec"},
   {45, L"Format"},     {51, L"Take"},     {56, L"Remote locations"}, {58, L"Proxy"},  {60, L"Project"},
   {61, L"Status"}};

// The name a person knows the attribute by: its display name; without one, the engine's name
// of its own attribute type, else its identifier.
LightweightString<wchar_t> attributeName(const LogAttribute& attribute)
{
   const LightweightString<wchar_t> shown = attribute.getDisplayName().getString();
   if (!shown.empty())
      return shown;
   for (const EngineName& known : kEngineNames)
      if (known.type == int32_t(attribute.getType()))
         return known.name;
   return fromUTF8(attribute.getInternalName());
}

// The field type of the text column: its editor opens a cell at one click.
constexpr int kTextField = 1101;
const char kTextEnteredMsg[] = "BatchMetadataUpdatePanelBase::textEntered";

// A text cell that one click opens for typing, as the cells of other tables open at a click
// through their editors: a text box over the cell, whose Return stores what was typed through
// the table. The box is a child of the table, hidden while no cell is open.
class TextCellEditor : public CellEditorBase<TextBox>
{
public:
   bool handleEvent(const TableCellContext& context, const Event& event) override
   {
      // A press of the left button (0x20) opens the cell; the open box takes the events over it
      // itself, and other events are the table's.
      if (!context.table || !mouse_down_event(event) || (event.type_ & 0x20) == 0)
         return false;
      return context.table->openCellEditor(context.cell);
   }

   Glob* getWidget(Glob* parent) override
   {
      if (!widget_.get() && parent) {
         auto* box = parent->createChild<TextBox>(GlobCreationInfo(1, 1));
         box->setIdString("CellEditor");
         box->setVisible(false);
         box->requestCallback(kTextEnteredMsg, parent, TextBox::kCommitEvent);
         widget_.set(box);
      }
      return widget_.get();
   }

   void initWidgetFromData(const TableCellContext& context) override
   {
      if (TextBox* box = widget_.get(); box && context.table && context.table->adaptor())
         box->setString(UIString(context.table->adaptor()->getFieldText(context.cell)));
   }

   bool storeData(const TableCellContext& context) override
   {
      const TextBox* box = widget_.get();
      if (!box || !context.table || !context.table->adaptor())
         return false;
      const LightweightString<wchar_t> text = box->getString();
      return text == context.table->adaptor()->getFieldText(context.cell) || context.table->editCell(context.cell, text);
   }

   bool isResponsibleForMessage(const LightweightString<char>& name, Glob* sender) const override
   {
      return name == LightweightString<char>(kTextEnteredMsg) && sender == widget_.get();
   }

   void hide() override
   {
      TextBox* box = widget_.get();
      if (!box)
         return;
      const bool focused = box->hasKbdFocus();
      box->setVisible(false);
      // The keys go back to the table, as when a cell of its own text box closes.
      if (focused && box->parent())
         box->parent()->claimKbdFocus();
   }
};

XY<int> panelSize()
{
   const int row = UifStd::getRowHeight();
   return StandardPanel::calcPanelSize(XY<int>(24 * row, TableWidget::calcHeight(10, 6, 0)), 41,
                                       StandardPanel::getDefaultBorder());
}

} // namespace

BatchMetadataUpdatePanelBase::InitArgs::InitArgs(const std::vector<LogAttribute>& attributes)
   : StandardPanel::InitArgs(panelSize().x, panelSize().y), attributes_(attributes)
{
}

BatchMetadataUpdatePanelBase::BatchMetadataUpdatePanelBase(const InitArgs& args) : StandardPanel(args)
{
   setIdString("BatchMetadataUpdatePanelBase");
   for (const LogAttribute& attribute : args.attributes_)
      if (isBatchUpdatable(attribute))
         rows_.push_back(Row{attribute, LightweightString<wchar_t>(), false, eReplace});

   setBorder(getDefaultBorder());
   addStandardWidgets(41);
   setResizable(true);
   const Zb::Rectangle<int> area = getUserArea();
   table_ = createChild<TableWidget>(TableWidget::InitArgs(this, area.width(), area.height(), 0, 0), Glob::UserTopLeft(0, 0));
   table_->registerFieldEditor(kTextField, Zb::Ptr<iCellEditor>(new TextCellEditor));
   if (Button* doIt = getDoItButton()) {
      doIt->setLabel(UIString(PanelTexts::kUpdate));
      const int fits = UifStd::calcTextWidth(resourceStrW(PanelTexts::kUpdate)) + 2 * UifStd::getWidgetGap();
      if (doIt->width() < fits) {
         doIt->setPos(doIt->xpos() - (fits - doIt->width()), doIt->ypos());
         doIt->resize(fits, doIt->height());
      }
      doIt->setCallback(WidgetCallback(makeUIThreadCallback(this, &BatchMetadataUpdatePanelBase::handleDoIt, false), {}));
   }
}

BatchMetadataUpdatePanelBase::~BatchMetadataUpdatePanelBase() = default;

bool BatchMetadataUpdatePanelBase::isBatchUpdatable(const LogAttribute& attribute)
{
   return (attribute.getFlags() & LogAttribute::eEditable) != 0;
}

LightweightString<wchar_t> BatchMetadataUpdatePanelBase::expand(const LightweightString<wchar_t>& text, size_t position)
{
   return text.substitute(kPlaceholder, std::to_wstring(position + 1).c_str());
}

UIString BatchMetadataUpdatePanelBase::getUpdatedMessage() const
{
   return UIString(PanelTexts::kMetadataUpdated);
}

int BatchMetadataUpdatePanelBase::handleDoIt(const NotifyMsg&)
{
   // Either way the person hears what came of the button; the panel stays for another try.
   if (!updateMetadata()) {
      makeMessage(UIString(PanelTexts::kMetadataNotUpdated));
      return 0;
   }
   // Read first: the panel may be gone once it has been asked to close.
   const UIString updated = getUpdatedMessage();
   sendMsg(this, this, "poot");
   makeMessage(updated);
   return 0;
}

LightweightString<wchar_t> BatchMetadataUpdatePanelBase::getFieldText(const XY<int>& cell) const
{
   if (cell.y < 0 || size_t(cell.y) >= rows_.size())
      return LightweightString<wchar_t>();
   const Row& row = rows_[size_t(cell.y)];
   switch (cell.x) {
   case 0:
      return row.apply_ ? L"true" : L"false";
   case 1:
      return attributeName(row.attribute_);
   case 2:
      return resourceStrW(ResId(PanelTexts::kModeReplace + row.mode_));
   case 3:
      return row.text_;
   default:
      return LightweightString<wchar_t>();
   }
}

void BatchMetadataUpdatePanelBase::getFieldChoices(const XY<int>& cell, std::vector<MenuItem>& choices) const
{
   if (cell.x != 2)
      return;
   for (int mode = 0; mode < kModes; ++mode)
      choices.push_back(MenuItem(UIString(ResId(PanelTexts::kModeReplace + mode))));
}

bool BatchMetadataUpdatePanelBase::storeFieldText(const LightweightString<wchar_t>& text, const XY<int>& cell)
{
   if (cell.y < 0 || size_t(cell.y) >= rows_.size())
      return false;
   Row& row = rows_[size_t(cell.y)];
   switch (cell.x) {
   case 0:
      if (text != L"true" && text != L"false")
         return false;
      row.apply_ = text == L"true";
      break;
   case 2: {
      int mode = 0;
      while (mode < kModes && LightweightString<wchar_t>::compare(text.c_str(), resourceStrW(ResId(PanelTexts::kModeReplace + mode)).c_str()) != 0)
         ++mode;
      if (mode == kModes)
         return false;
      row.mode_ = mode;
      break;
   }
   case 3:
      row.text_ = text;
      row.apply_ = true;
      break;
   default:
      return false;
   }
   if (table_)
      table_->redraw();
   return true;
}

std::vector<TableColumnDescription> BatchMetadataUpdatePanelBase::getColumnDefinitions() const
{
   const int row = UifStd::getRowHeight();
   return {TableColumnDescription(UIString(PanelTexts::kApply), 'b', 3 * row, false),
           TableColumnDescription(UIString(PanelTexts::kAttribute), 'u', 7 * row, true),
           TableColumnDescription(UIString(PanelTexts::kMode), 'u', 5 * row, true),
           TableColumnDescription(UIString(PanelTexts::kNewText), kTextField, 0, true)};
}

void BatchMetadataUpdatePanelBase::resized()
{
   StandardPanel::resized();
   if (!table_)
      return;
   const Zb::Rectangle<int> area = getUserArea();
   table_->resize(area.width(), std::max(UifStd::getRowHeight(), area.height()));
   table_->setPos(area.x0, area.y0);
}
