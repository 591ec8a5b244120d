/*
 * Keeps one button per name and at most one selected row. Each button's callback carries its row
 * index and calls back into the list, which updates the selection, then the buttons' states, and
 * last tells the owner.
 */
#include "outside/toolkit/ProjectListUI.h"

#include "outside/toolkit/UifStd.h"

#include <string>

namespace {

// Tells the list which row was activated.
class RowCallback : public iCallbackBase<int, NotifyMsg>
{
public:
   RowCallback(ProjectListUI* list, int row) : list_(list), row_(row) {}
   int execute(const NotifyMsg&) override
   {
      // No time limit applies: any later activation of the selected row counts as a double click.
      if (list_->getSelectedRow() == row_)
         list_->doubleClickRow(row_);
      else
         list_->selectRow(row_);
      return 0;
   }

private:
   ProjectListUI* list_;
   int row_;
};

} // namespace

ProjectListUI::ProjectListUI(const GlobCreationInfo& info, const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback)
   : Glob(info), callback_(callback)
{
   setIdString("ProjectListUI");
}

ProjectListUI::~ProjectListUI() = default;

void ProjectListUI::setRows(const std::vector<LightweightString<wchar_t>>& names)
{
   for (Glob* child : children())
      delete child;
   // Cleared without telling the owner, since the old index means nothing among the new rows.
   selected_ = -1;
   const int rowHeight = UifStd::getRowHeight();
   for (size_t i = 0; i < names.size(); ++i) {
      GlobCreationInfo info(width(), rowHeight);
      Button* row = createChild<Button>(info, nullptr, UIString(names[i]));
      row->setIdString("Row");
      // Rows stack down from the top: in a list 100 high with rows of 20, row 0 sits at y 80 and
      // row 1 at 60.
      row->setPos(0, height() - int(i + 1) * rowHeight);
      row->setCallback(WidgetCallback(Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new RowCallback(this, int(i))), {}));
   }
}

std::vector<Button*> ProjectListUI::getRows() const
{
   std::vector<Button*> rows;
   for (Glob* child : children())
      if (Button* row = dynamic_cast<Button*>(child))
         rows.push_back(row);
   return rows;
}

void ProjectListUI::selectRow(int row)
{
   // An index out of range clears the selection, and the owner still hears "row_selected".
   selected_ = row >= 0 && row < int(getRows().size()) ? row : -1;
   const std::vector<Button*> rows = getRows();
   for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i]->getState() != (int(i) == selected_ ? 1 : 0)) {
         rows[i]->setState(int(i) == selected_ ? 1 : 0);
         rows[i]->redraw();
      }
   tell("row_selected");
}

void ProjectListUI::doubleClickRow(int row)
{
   // The owner hears "row_selected" first; selected_ is read afterwards, so an invalid row sends
   // no double click.
   selectRow(row);
   if (selected_ >= 0)
      tell("row_double_clicked");
}

void ProjectListUI::tell(const char* message)
{
   if (callback_)
      callback_->execute(NotifyMsg(LightweightString<char>(message)));
}

void ProjectListUI::draw()
{
   fillRect(0, 0, width(), height(), UifStd::getColourScheme().listBackground(false));
}
