#pragma once

#include "OS/Ptr.h"
#include "outside/importexport/ImportFileInfoRep.h"
#include "outside/toolkit/DropDownButton.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/toolkit/iTableAdaptor.h"

#include <map>
#include <vector>

class TableWidget;
class TextLabel;

// The importable files inside an archive, each with a tick box, and the size of those
// ticked. Ticks are written back into the archive item as its chosen contents (none ticked
// is kept as none chosen, which means all) and told to the owner as ItemTicked.
class ArchiveDetailsPanel : public StandardPanel, public iTableAdaptor
{
public:
   static const char* const ItemTicked; // "ADPItemTicked"

   class InitArgs : public StandardPanel::InitArgs
   {
   public:
      InitArgs(const Zb::Ptr<ImportFileInfoRep>& item, Glob* owner, const Palette& palette);
      Zb::Ptr<ImportFileInfoRep> item;
      Glob* owner = nullptr;
   };

   explicit ArchiveDetailsPanel(const InitArgs& args);
   ~ArchiveDetailsPanel() override;

   static XY<int> calcSize();

   CookieVec getSelectedFiles() const;
   void updateSizeSelected(bool redraw);
   const Zb::Ptr<ImportFileInfoRep>& getItem() const { return item_; }
   TableWidget* getTable() const { return table_; }
   TextLabel* getSizeLabel() const { return sizeLabel_; }

   // iTableAdaptor
   LightweightString<wchar_t> getFieldText(const XY<int>& cell) const override;
   unsigned getSize() const override { return unsigned(rows_.size()); }
   bool isReadOnly(const XY<int>&) const override { return true; }
   bool getTag(unsigned row) const override { return row < ticks_.size() && ticks_[row]; }
   void setTags(const std::map<unsigned, bool>& changes, int) override;
   std::vector<TableColumnDescription> getColumnDefinitions() const override;

   void resized() override;

private:
   TableWidget* table_ = nullptr;
   Zb::Ptr<ImportFileInfoRep> item_;
   TextLabel* sizeLabel_ = nullptr;
   ImportItems contents_;
   GlobHandle<Glob> owner_;
   int formatId_ = 0;
   std::vector<unsigned> rows_;
   std::vector<bool> ticks_;
};

// The content cell of an archive in the batch table: tells how many of its files are chosen
// and drops the archive's details down.
class DropDownContentButton : public DropDownButton<ArchiveDetailsPanel>
{
public:
   explicit DropDownContentButton(Glob* parent);
   ~DropDownContentButton() override;

   void setCurrentItem(const Zb::Ptr<ImportFileInfoRep>& item);
   const Zb::Ptr<ImportFileInfoRep>& getCurrentItem() const { return item_; }
   // "1 item", "2 items", or (none chosen: all) text 10004.
   static LightweightString<wchar_t> getStringForItem(const ImportFileInfoRep& item);

   int handleDropDownMessage(const LightweightString<char>&) override { return 0; }
   int handleEvent(Event& event) override;

protected:
   ArchiveDetailsPanel* generateDropDown() override;

private:
   Zb::Ptr<ImportFileInfoRep> item_;
};
