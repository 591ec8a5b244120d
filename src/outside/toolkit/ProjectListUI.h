#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/WidgetCallback.h"

#include <vector>

// The toolkit's list of projects: one row (a button named "Row") per project name. A row
// activated once is selected; activated again while selected, it is double-clicked. The
// owner's callback hears "row_selected" and "row_double_clicked".
class TOOLKIT_API ProjectListUI : public Glob
{
public:
   ProjectListUI(const GlobCreationInfo& info, const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback);
   ~ProjectListUI() override;

   void setRows(const std::vector<LightweightString<wchar_t>>& names);
   std::vector<Button*> getRows() const;
   // The selected row; -1 when none is.
   int getSelectedRow() const { return selected_; }
   bool isAProjectSelected() const { return selected_ >= 0; }
   void selectRow(int row);
   void doubleClickRow(int row);

   // The list's background; the rows draw themselves.
   void draw() override;

private:
   void tell(const char* message);

   Zb::Ptr<iCallbackBase<int, NotifyMsg>> callback_;
   int selected_ = -1;
};
