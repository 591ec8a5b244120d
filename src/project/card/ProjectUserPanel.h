#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OS/XY.h"
#include "OS/ZbExport.h"
#include "Zb/ValServer.h"
#include "outside/editing/ProjectSummary.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/toolkit/TableWidget.h"
#include "outside/toolkit/TitleMenuButton.h"
#include "outside/toolkit/iTableAdaptor.h"

#include <vector>

// The drop-down of the users button: who may see the project (everyone or the members),
// who may change it (everyone who sees it or the editors), and a table of the known users
// with a member tick and an editor tick each; the owner heads the table, ticked twice and
// fixed. Every change is written into the shared value.
class PROJECT_API ProjectUserPanel : public StandardPanel, public iTableAdaptor
{
public:
   using Value = ValServer<Zb::ProjectSummary>;

   enum eAccessScope
   {
      eAllUsers = 0,
      eSelectedUsers = 1
   };

   struct User
   {
      LightweightString<wchar_t> name;
      bool member = false;
      bool editor = false;
   };

   class PROJECT_API InitArgs : public StandardPanel::InitArgs
   {
   public:
      explicit InitArgs(const Zb::Ptr<Value>& value);
      Zb::Ptr<Value> value;
   };

   explicit ProjectUserPanel(const InitArgs& args);
   ~ProjectUserPanel() override;

   static XY<int> calcSize();
   static UIString getDisplayString(eAccessScope scope);

   // 0: sets the controls; 1: sets them and redraws the menus and the table.
   void updateWidgets(int redraw);
   // Writes the panel's state into the value.
   void informChanged();
   int handleMessageEvent(const LightweightString<char>& message, Glob* sender);
   int handleEvent(Event& event) override;

   const Zb::ProjectSummary& getProjectDetails() const { return value_->value(); }

   TitleMenuButton* getVisibilityMenu() const { return visibility_; }
   TitleMenuButton* getEditingMenu() const { return editing_; }
   TableWidget* getTable() const { return table_; }
   const std::vector<User>& getRows() const { return rows_; }

   // iTableAdaptor: column 0 the user's name, 1 member, 2 editor; row 0 the owner.
   LightweightString<wchar_t> getFieldText(const XY<int>& cell) const override;
   void getFieldColours(const XY<int>& cell, TableCellColours& colours) const override;
   unsigned getSize() const override { return unsigned(rows_.size()); }
   std::vector<TableColumnDescription> getColumnDefinitions() const override;
   bool storeFieldText(const LightweightString<wchar_t>& text, const XY<int>& cell) override;
   bool isReadOnly(const XY<int>& cell) const override;
   char getFieldType(const XY<int>& cell) const override { return cell.x == 0 ? 'u' : 'b'; }

private:
   static int headerWidth();

   TitleMenuButton* visibility_ = nullptr;
   TitleMenuButton* editing_ = nullptr;
   TableWidget* table_ = nullptr;
   std::vector<User> rows_;
   Zb::Ptr<Value> value_;
};
