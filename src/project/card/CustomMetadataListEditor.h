#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OS/XY.h"
#include "OS/ZbExport.h"
#include "Zb/ValServer.h"
#include "outside/editing/LogAttribute.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/FileBrowserBase.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/toolkit/TableWidget.h"
#include "outside/utility/Cookie.h"
#include "outside/utility/DataSupplier.h"

#include <set>
#include <string>
#include <vector>

class CustomMetadataListWidget;

// The cell editor of a list field's values: in the cell a button shows the field's values
// as one line; its drop-down is a CustomMetadataListWidget over a working copy of the field
// (a shared value server). Every change there is handed back to the supplier (setData) of
// the cell being edited. The table it is registered with asks it for the pointer's cursor
// over such a cell. Main thread.
class PROJECT_API CustomMetadataListEditor : public ReadOnlyCellEditor
{
public:
   CustomMetadataListEditor(const Cookie& projectCookie, DataSupplier<LogAttribute>* supplier);
   ~CustomMetadataListEditor() override;

   // The texts of the field's non-empty values joined with ", ", or the "none" text.
   static LightweightString<wchar_t> valuesText(const LogAttribute& field);

   // The button in the cell, made (with a new value server) when the former one has gone.
   Button* makeButton(Glob* parent);
   // Fills the button and the value server from the cell's field (a row past the data
   // reads as an empty field); the server's listeners hear nothing of it.
   void initWidgetFromData(const XY<int>& cell);
   // Hands the working copy to the supplier; true.
   bool storeData(const XY<int>& cell);
   // makeButton and initWidgetFromData for a cell.
   void startEditing(Glob* parent, const XY<int>& cell);
   // Shows the list of values under the button (the one shown already, when there is one).
   CustomMetadataListWidget* dropDown();
   CustomMetadataListWidget* getDropDown() const { return dropDown_.get(); }
   void removeDropDown();
   bool isResponsibleForMessage(const LightweightString<char>& message, Glob* sender = nullptr) const override;
   // The pointing hand over the cell: a click there opens the values.
   int contextCursor(const TableCellContext& context, const XY<int>& position) const override;
   // The supplier is going: nothing more is handed to it, and the drop-down goes.
   void detach();

   const Zb::Ptr<ValServer<LogAttribute>>& getValueServer() const { return server_; }

private:
   int handleAttribChange(const NotifierEvent<LogAttribute>& event);
   void updateWidget(const LogAttribute& field);

   GlobHandle<Button> button_;
   GlobHandle<CustomMetadataListWidget> dropDown_;
   Zb::Ptr<ValServer<LogAttribute>> server_;
   std::vector<Zb::Ptr<Zb::Guard>> guards_;
   Cookie project_;
   DataSupplier<LogAttribute>* supplier_;
   XY<int> cell_{-1, -1};
   bool filling_ = false;
};

class ThumbnailFieldEditor;

// The allowed values of one list field, one row each (text and image), with one empty row
// at the end for a new value. Tags follow the values' identifiers. Edits go to the shared
// value server and are announced there. Main thread.
class PROJECT_API CustomMetadataListWidget : public StandardPanel
{
public:
   class PROJECT_API InitArgs : public StandardPanel::InitArgs
   {
   public:
      InitArgs(const Cookie& projectCookie, const Zb::Ptr<ValServer<LogAttribute>>& server);
      Zb::Ptr<ValServer<LogAttribute>> server;
      Cookie project;
   };

   explicit CustomMetadataListWidget(const InitArgs& args);
   ~CustomMetadataListWidget() override;

   static XY<int> calcSize();

   // The values shown: the field's, with the trailing empty one.
   std::vector<LogAttribute::ListItem> getRows() const;
   unsigned getSize() const;
   // Column 0 the value's text, 1 its image reference.
   LightweightString<wchar_t> getFieldText(const XY<int>& cell) const;
   LightweightString<wchar_t> getGhostText(const XY<int>& cell) const;
   bool storeFieldText(const LightweightString<wchar_t>& text, const XY<int>& cell);
   void swapFields(unsigned rowA, unsigned rowB, int unused);
   bool getTag(unsigned row) const;
   void setTags(const std::map<unsigned, bool>& tags, bool flag);
   bool anyTagged() const;
   int removeSelected(const NotifyMsg& message);
   void updateWidgets();

   TableWidget* getTable() const { return table_; }
   Button* getRemoveButton() const { return remove_; }
   ThumbnailFieldEditor* getThumbnailEditor() const { return thumbnails_.get(); }
   const Cookie& getProject() const { return project_; }

   int handleMessageEvent(const LightweightString<char>& message, Glob* sender);
   int handleEvent(Event& event) override;

private:
   void store(const std::vector<LogAttribute::ListItem>& values);

   TableWidget* table_ = nullptr;
   Button* remove_ = nullptr;
   Zb::Ptr<ValServer<LogAttribute>> server_;
   Cookie project_;
   std::set<std::string> tagged_;
   Zb::Ptr<ThumbnailFieldEditor> thumbnails_;
   // The identifier of the trailing empty value while it is not stored.
   LightweightString<char> trailingId_;
};

// The image column of the list widget: draws a value's image, resolved in the project's
// resources, and lets the user choose an image file. The list's table asks it for the
// pointer's cursor over an image cell. Main thread.
class PROJECT_API ThumbnailFieldEditor : public ReadOnlyCellEditor
{
public:
   static constexpr const char* kImagesFolderKey = "CustomMetadata : Images";
   // The field type of the image cells, under which the list's table knows the editor.
   static constexpr int kFieldType = 1001;

   ThumbnailFieldEditor(CustomMetadataListWidget& adaptor, const Cookie& projectCookie);
   ~ThumbnailFieldEditor() override;

   // The image file a cell shows; empty: the placeholder glyph is drawn.
   LightweightString<wchar_t> getImageFile(const XY<int>& cell) const;
   // A click on a cell: raises the browser already open, or opens one for the cell.
   bool handleClick(const XY<int>& cell);
   FileBrowserBase* getBrowser() const { return browser_.get(); }
   // The browser's choice: stored into the remembered cell.
   int handleChosen(const NotifyMsg& message);
   // A left-button release on an image cell: handleClick for it. Every event in the cell is
   // taken.
   bool handleEvent(const TableCellContext& context, const Event& event) override;
   // The pointing hand over an image cell: a click there chooses the image.
   int contextCursor(const TableCellContext& context, const XY<int>& position) const override;

private:
   GlobHandle<FileBrowserBase> browser_;
   CustomMetadataListWidget& adaptor_;
   XY<int> cell_{-1, -1};
   Cookie project_;
};
