#pragma once

#include "OS/Ptr.h"
#include "outside/importexport/ImportFileInfoRep.h"
#include "outside/importexport/ZbImport.h"
#include "outside/toolkit/DropDownButton.h"
#include "outside/toolkit/EventHandler.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/toolkit/iTableAdaptor.h"
#include "outside/utility/AttribValuePair.h"

#include <vector>

class Checkbox;
class TableWidget;
class TranscodeFormatButtons;
class WidgetGroup;

// The import and transcode options of one import item: a read-only summary of its video and
// audio, the import mode (three checkboxes that act as one choice; the third transcodes) and
// the output of a transcode. Every choice is written into the item at once and remembered
// as the framework's default; each is told to the owner (the button that dropped it down).
class ImageImportOptsPanel : public StandardPanel, public iTableAdaptor
{
public:
   class InitArgs : public StandardPanel::InitArgs
   {
   public:
      InitArgs(Glob* owner, const Zb::Ptr<ImportFileInfoRep>& item);
      Glob* owner = nullptr;
      Zb::Ptr<ImportFileInfoRep> item;
   };

   explicit ImageImportOptsPanel(const InitArgs& args);
   ~ImageImportOptsPanel() override;

   static XY<int> calcSize();
   // The format group of a picture height: 2 above 1080 lines, 1 above 719, else 0.
   static int formatGroup(int height);

   void setCurrentItem(const Zb::Ptr<ImportFileInfoRep>& item, bool redraw);
   const Zb::Ptr<ImportFileInfoRep>& getCurrentItem() const { return item_; }
   void setOwner(Glob* owner) { owner_.set(owner); }
   int getImportMode() const;
   ZbImport::CompressionFormat getCompressionFormat() const;
   LightweightString<char> getFileType() const;
   void initFormatSummary(bool refresh);

   Checkbox* getModeCheckbox(int mode) const { return modes_[mode]; }
   TranscodeFormatButtons* getTranscodeButtons() const { return transcode_; }
   TableWidget* getSummaryTable() const { return table_; }
   const std::vector<Zb::AttribValuePair>& getSummary() const { return rows_; }

   // iTableAdaptor
   LightweightString<wchar_t> getFieldText(const XY<int>& cell) const override;
   unsigned getSize() const override { return unsigned(rows_.size()); }
   int getCellFieldType(const XY<int>&) const override { return 97; }
   bool isReadOnly(const XY<int>&) const override { return true; }
   void getFieldColours(const XY<int>& cell, TableCellColours& colours) const override;
   std::vector<TableColumnDescription> getColumnDefinitions() const override;

   int handleEvent(Event& event) override;
   int handleMessageEvent(const LightweightString<char>& message, Glob* sender);

private:
   bool isHeading(unsigned row) const;

   TableWidget* table_ = nullptr;
   std::vector<Zb::AttribValuePair> rows_;
   GlobHandle<Glob> owner_;
   Checkbox* modes_[3] = {nullptr, nullptr, nullptr};
   WidgetGroup* inputGroup_ = nullptr;
   WidgetGroup* outputGroup_ = nullptr;
   TranscodeFormatButtons* transcode_ = nullptr;
   Zb::Ptr<ImportFileInfoRep> item_;
};

// The latching button of the batch table's encoding cell: its label tells the item's import
// mode (and a transcode's output); pressing it drops the options panel down under it.
class DropDownVideoEncodingButton : public DropDownButton<ImageImportOptsPanel>
{
public:
   DropDownVideoEncodingButton(Glob* parent, EventHandler* owner);
   ~DropDownVideoEncodingButton() override;

   // With force the item may only be transcoded from now on.
   void setCurrentItem(const Zb::Ptr<ImportFileInfoRep>& item, bool force);
   const Zb::Ptr<ImportFileInfoRep>& getCurrentItem() const { return item_; }
   static LightweightString<wchar_t> getStringForItem(const ImportFileInfoRep& item);
   // The options panel while it is open, else null.
   ImageImportOptsPanel* getPanel() const;

   void handleSecondClick() override { generateDropDown(); }
   int handleDropDownMessage(const LightweightString<char>&) override { return 0; }
   int handleEvent(Event& event) override;

protected:
   ImageImportOptsPanel* generateDropDown() override;

private:
   void forward(const LightweightString<char>& message);

   EventHandler* owner_ = nullptr;
   Zb::Ptr<ImportFileInfoRep> item_;
};
