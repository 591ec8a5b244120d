#pragma once

#include "OS/ZbExport.h"
#include "misc/UIString.h"
#include "outside/editing/LogAttribute.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/toolkit/iTableAdaptor.h"

#include <cstddef>
#include <vector>

class TableWidget;

// The panel that changes metadata fields of many items at once: one table row per attribute,
// where the user ticks the rows to apply, picks how the entered text combines with each
// item's value and types the text; the do-it button asks the derived panel to write the
// values (updateMetadata), closes the panel when it reports success and tells the user in a
// message whether anything was written (and how, getUpdatedMessage). The panel is its own
// table adaptor: column 0 the tick ("true"/"false"), 1 the attribute (read only), 2 the mode (one of
// its names), 3 the text, whose cells a click opens for typing. User-interface thread.
class EDITORPANELS_API BatchMetadataUpdatePanelBase : public StandardPanel, public iTableAdaptor
{
public:
   enum eMode : int32_t
   {
      eReplace = 0,
      eAppend = 1,
      ePrepend = 2
   };

   // One row of the table.
   struct Row
   {
      LogAttribute attribute_;
      LightweightString<wchar_t> text_;
      bool apply_ = false;
      int32_t mode_ = eReplace;
   };

   class EDITORPANELS_API InitArgs : public StandardPanel::InitArgs
   {
   public:
      // Attributes that isBatchUpdatable refuses get no row.
      explicit InitArgs(const std::vector<LogAttribute>& attributes);
      std::vector<LogAttribute> attributes_;
   };

   explicit BatchMetadataUpdatePanelBase(const InitArgs& args);
   ~BatchMetadataUpdatePanelBase() override;

   // Whether a batch may write the attribute: it must be editable.
   static bool isBatchUpdatable(const LogAttribute& attribute);
   // The text for the item at position (from 0) of the batch: each "$N$" becomes the item's
   // number counted from 1.
   static LightweightString<wchar_t> expand(const LightweightString<wchar_t>& text, size_t position);

   const std::vector<Row>& getRows() const { return rows_; }
   TableWidget* getTable() const { return table_; }

   // Writes the entered values; true when anything was written.
   virtual bool updateMetadata() = 0;
   // What the user is told once updateMetadata wrote something: that the metadata was updated.
   virtual UIString getUpdatedMessage() const;
   int handleDoIt(const NotifyMsg&);

   // iTableAdaptor
   LightweightString<wchar_t> getFieldText(const XY<int>& cell) const override;
   unsigned getSize() const override { return unsigned(rows_.size()); }
   char getFieldType(const XY<int>& cell) const override { return cell.x == 0 ? 'b' : 'u'; }
   bool isReadOnly(const XY<int>& cell) const override { return cell.x == 1; }
   void getFieldChoices(const XY<int>& cell, std::vector<MenuItem>& choices) const override;
   // The tick takes "true"/"false", the mode one of its names; a new text ticks its row.
   bool storeFieldText(const LightweightString<wchar_t>& text, const XY<int>& cell) override;
   std::vector<TableColumnDescription> getColumnDefinitions() const override;

protected:
   void resized() override;

private:
   std::vector<Row> rows_;
   TableWidget* table_ = nullptr;
};
