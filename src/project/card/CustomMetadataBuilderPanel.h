#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OS/XY.h"
#include "OS/ZbExport.h"
#include "Zb/Callback.h"
#include "Zb/NotifyMsg.h"
#include "misc/UIString.h"
#include "outside/editing/LogAttribute.h"
#include "outside/editing/ProjectSummary.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/DropDownMenuButton.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/MenuGlob.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/toolkit/TabbedDialogue.h"
#include "outside/toolkit/TableWidget.h"
#include "outside/utility/DataSupplier.h"

#include <map>
#include <vector>

class CustomMetadataListEditor;

// The editor of a project's custom metadata fields: those of its assets (tab 0) and of its
// markers (tab 1), one list shown at a time in a table of name, type and allowed values.
// It edits a private copy of the summary; when it goes after any change, it hands the
// owner's callback one new copy of the summary (payload of the message), and nothing
// without a change. Both lists can be copied from another project of the projects folder.
// Main thread; the callbacks of its menu, buttons and dialogue are dropped once it is gone.
class PROJECT_API CustomMetadataBuilderPanel : public StandardPanel, public DataSupplier<LogAttribute>
{
public:
   // Field types offered, in menu order.
   static constexpr char32_t kSupportedFieldTypes[] = U"ubwWfDdM";
   // The table's field type of a list field's values cell.
   static constexpr int kListFieldType = 1000;

   // The payload of the added and modified notifications: one field.
   class FieldData : public iObject
   {
   public:
      explicit FieldData(const LogAttribute& field) : field_(field) {}
      LogAttribute field_;
   };

   class PROJECT_API InitArgs : public StandardPanel::InitArgs
   {
   public:
      InitArgs(const Zb::ProjectSummary& summary, const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback);
      Zb::Ptr<iCallbackBase<int, NotifyMsg>> callback;
      Zb::ProjectSummary summary;
   };

   explicit CustomMetadataBuilderPanel(const InitArgs& args);
   ~CustomMetadataBuilderPanel() override;

   static XY<int> calcSize();
   static UIString getDisplayString(int32_t type);
   static UIString getHint(int32_t type);
   static bool isListType(int32_t type) { return (type | 0x20) == 'w'; }

   // The list of the current tab, and one field of it.
   std::vector<LogAttribute>& getAttribs();
   const std::vector<LogAttribute>& getAttribs() const;
   LogAttribute& getAttrib(unsigned index) { return getAttribs()[index]; }
   const LogAttribute& getAttrib(unsigned index) const { return getAttribs()[index]; }
   // Whether a name is taken (ignoring case) by the project's own attributes or a field of
   // the current tab's list.
   bool findAttributeByName(const LightweightString<wchar_t>& name) const;
   // The copy being edited.
   const Zb::ProjectSummary& getSummary() const { return summary_; }
   bool isModified() const { return modified_; }
   int getCurrentTab() const { return tab_; }

   // Table data, on the current tab's list; a cell is (column 0 name, 1 type, 2 values, row).
   unsigned getSize() const;
   LightweightString<wchar_t> getFieldText(const XY<int>& cell) const;
   int getFieldType(const XY<int>& cell) const;
   bool isReadOnly(const XY<int>& cell) const;
   bool getTag(unsigned row) const;
   void setTags(const std::map<unsigned, bool>& tags, bool flag);
   bool anyTagged() const;
   // Renames a field (column 0; other columns are ignored); a name already taken gets
   // " (2)", " (3)"... Returns whether the name cell was stored.
   bool storeFieldText(const LightweightString<wchar_t>& text, const XY<int>& cell);
   void swapFields(unsigned rowA, unsigned rowB, int unused);
   // The cell the table's cursor is on (column, row); (-1, -1) for none.
   const XY<int>& getCurPos() const { return curPos_; }
   LightweightString<wchar_t> getEmptyLabel() const { return emptyLabel_; }

   // DataSupplier: the field of the cell's row (an empty field past the list), and a field
   // edited by the list cell editor.
   LogAttribute getData(const XY<int>& cell) const override;
   void setData(const XY<int>& cell, const LogAttribute& attribute) override;

   // The entries of the copy menu: one per other project of the projects folder, active
   // when it has a custom metadata file; each calls copyAttributes with the project's
   // cookie text as its message name.
   std::vector<MenuItem> getCopyMenuEntries();
   // The context menu (a right click on the panel or its table), built afresh each time it
   // is shown: the copy entry with the projects as its sub-entries, enabled when there is
   // a project to copy from.
   Glob* openContextMenu(const XY<int>& at);
   MenuGlob* getContextMenu() const { return menu_.get(); }
   int reviewMenu(const NotifyMsg& message);

   // Commands; each message name carries the argument.
   int addMetadata(const NotifyMsg& message);
   int requestRemove(const NotifyMsg& message);
   int removeSelected(const NotifyMsg& message);
   int copyAttributes(const NotifyMsg& message);
   int handleAttribAdded(const NotifyMsg& message);
   int handleAttribModified(const NotifyMsg& message);

   int handleMessageEvent(const LightweightString<char>& message, Glob* sender);
   int handleDataMessageEvent(const LightweightString<char>& message, Glob* sender, const Zb::Ptr<iObject>& payload);
   int handleEvent(Event& event) override;

   TabbedDialogue* getTabs() const { return tabs_; }
   TableWidget* getTable() const { return table_; }
   DropDownMenuButton* getAddMenu() const { return add_; }
   Button* getRemoveButton() const { return remove_; }
   Button* getCloseButton() const { return close_; }
   CustomMetadataListEditor* getListEditor() const { return listEditor_.get(); }

private:
   void createWidgets();
   void resetTags();
   void setEmptyLabel();
   void setCurPos(int column, int row);
   void updateRemoveButton();
   static bool sameField(const LogAttribute& a, const LogAttribute& b);

   TabbedDialogue* tabs_ = nullptr;
   TableWidget* table_ = nullptr;
   DropDownMenuButton* add_ = nullptr;
   Button* remove_ = nullptr;
   Button* close_ = nullptr;
   Zb::ProjectSummary summary_;
   std::vector<bool> tags_;
   int tab_ = 0;
   bool modified_ = false;
   Zb::Ptr<iCallbackBase<int, NotifyMsg>> callback_;
   Zb::Ptr<CustomMetadataListEditor> listEditor_;
   GlobHandle<MenuGlob> menu_;
   XY<int> curPos_{-1, -1};
   LightweightString<wchar_t> emptyLabel_;
};
