// Gallery sections of the list widgets: lists, grids, tables, trees, the search drop-down
// and the LUT chooser.

#include "outside/toolkit/gallery/Gallery.h"

#include "outside/toolkit/DropDownSearchPanel.h"
#include "outside/toolkit/LUTChooser.h"
#include "outside/toolkit/ScrollList.h"
#include "outside/toolkit/ScrollListGridView.h"
#include "outside/toolkit/TableWidget.h"
#include "outside/toolkit/TreeView.h"

#include <string>

namespace ZbTest {
namespace {

// Fills gallery areas with list-like widgets holding fixed sample data, so that several states of
// a widget can be seen together. Each section has a build function, and the registrars at the end
// pair it with a name and a size as the program's static objects are constructed. A builder makes
// its widget with the area as parent, positions it through this helper, which hands back the same
// pointer with its own type, and only then loads items and sets selection or activity. The table
// differs in that it reads its cells from an adaptor instead of being given items.
template <class T> T* placed(T* glob, int x, int y)
{
   glob->setPos(x, y);
   return glob;
}

// Carries only size and parent, so a widget made from it still needs placed() to get its position.
GlobCreationInfo in(Glob* parent, int width, int height)
{
   GlobCreationInfo info(width, height);
   info.parent = parent;
   return info;
}

std::vector<LightweightString<wchar_t>> lines(std::initializer_list<const wchar_t*> texts)
{
   std::vector<LightweightString<wchar_t>> out;
   for (const wchar_t* text : texts)
      out.push_back(text);
   return out;
}

// Lists: a selection, more lines than fit (scrolled, with its bar), empty with its hint, inactive.
void buildLists(Glob* area)
{
   auto* plain = placed(new ScrollList(in(area, 170, 130)), 0, 0);
   plain->setItems(lines({L"Interview A", L"Interview B", L"B-roll harbour", L"Drone shots", L"Music bed",
                          L"A line too long to fit in the list's width"}));
   plain->select(2);

   auto* scrolled = placed(new ScrollList(in(area, 170, 130)), 180, 0);
   std::vector<LightweightString<wchar_t>> many;
   // Counting starts at 1, so the label at vector position 7 reads "Take 8".
   for (int i = 1; i <= 20; ++i)
      many.push_back(LightweightString<wchar_t>((L"Take " + std::to_wstring(i)).c_str()));
   scrolled->setItems(many);
   // Multiple selection is switched on before the two select calls, so that the second can join
   // the first.
   scrolled->multiSelect(true, false, false);
   scrolled->select(7);
   scrolled->select(9, true);
   scrolled->setTopRow(5);

   auto* empty = placed(new ScrollList(in(area, 140, 130)), 360, 0);
   empty->setHintText(UIString(L"No items"));

   auto* inactive = placed(new ScrollList(in(area, 140, 130)), 510, 0);
   inactive->setItems(lines({L"Inactive", L"Selected", L"Line"}));
   inactive->select(1);
   inactive->setActive(false);
}

class GalleryTile : public ScrollListGridViewItemBase
{
public:
   // Adds the tile's text to the usual creation info; its type matches the grid's second template
   // argument, std::wstring.
   class InitArgs : public GlobCreationInfo
   {
   public:
      InitArgs(const std::wstring& name, unsigned short width, unsigned short height)
         : GlobCreationInfo(width, height), name(name)
      {
      }
      std::wstring name;
   };
   explicit GalleryTile(const InitArgs& args) : ScrollListGridViewItemBase(UIString(args.name.c_str()), args) {}
};

// A grid of tiles with the second selected, the last one inactive, more rows than fit.
void buildGrid(Glob* area)
{
   using Grid = ScrollListGridView<GalleryTile, std::wstring>;
   // The 146 equals the height this section is registered with, and also two tile heights of 70
   // plus 6. Change the tile size or the section height and this figure has to follow.
   Grid::InitArgs args({L"Harbour", L"Festival", L"Night run", L"Interviews", L"Archive", L"Promo", L"Trailer"},
                       XY<int>(100, 70), 3, 6, 146);
   args.parent = area;
   auto* grid = placed(new Grid(args), 0, 0);
   grid->setSelectedItem(1);
   grid->getItem(5)->setActive(false);
}

class GalleryTableAdaptor : public iTableAdaptor
{
public:
   // The cell's y picks the row and its x the column, so (1, 2) gives "48 MB". A cell outside the
   // 6 by 5 array gives empty text instead of reading past it, which means the bounds in the test
   // must follow any change to the array.
   LightweightString<wchar_t> getFieldText(const XY<int>& cell) const override
   {
      static const wchar_t* const rows[][5] = {
         {L"Harbour at dawn", L"1.2 GB", L"Video", L"true", L""},
         {L"Interview A", L"640 MB", L"Video", L"false", L"tagged"},
         {L"Music bed", L"48 MB", L"Audio", L"true", L""},
         {L"Titles", L"2 MB", L"Graphic", L"false", L"current row"},
         {L"Drone shots", L"3.4 GB", L"Video", L"true", L""},
         {L"Voice over", L"12 MB", L"Audio", L"false", L""},
      };
      return cell.y >= 0 && cell.y < 6 && cell.x >= 0 && cell.x < 5 ? rows[cell.y][cell.x] : L"";
   }
   // Must equal the number of rows in getFieldText; a larger value would add rows of empty text.
   unsigned getSize() const override { return 6; }
   bool isReadOnly(const XY<int>& cell) const override { return cell.x == 1; }
   LightweightString<wchar_t> getGhostText(const XY<int>&) const override { return L"(none)"; }
   // Row 1 is the one whose notes say "tagged", so the picture explains itself.
   bool getTag(unsigned row) const override { return row == 1; }
   std::vector<TableColumnDescription> getColumnDefinitions() const override
   {
      // The order here is the column order of the array in getFieldText: Done is column 3, where
      // the array holds "true" or "false" as text. The widths 130, 70, 90, 50 and 100 add up to
      // 440, the width given to the table.
      return {TableColumnDescription(UIString(L"Name"), 'u', 130, true),
              TableColumnDescription(UIString(L"Size"), 'u', 70, true),
              TableColumnDescription(UIString(L"Kind"), 'c', 90, true),
              TableColumnDescription(UIString(L"Done"), 'b', 50, true),
              TableColumnDescription(UIString(L"Notes"), 'u', 100, true)};
   }
};

// A table: headings with a sort mark, text, read-only and tick cells, ghost texts,
// a tagged row, the current row, and the in-place text box open on a cell.
void buildTable(Glob* area)
{
   // The table is handed a pointer to the adaptor and stays in the area after this function
   // returns, so the adaptor is static; an ordinary local would leave that pointer dangling.
   static GalleryTableAdaptor adaptor;
   TableWidget::InitArgs args(&adaptor, 440, TableWidget::calcHeight(6, 0, 0), 0, 0);
   args.parent = area;
   auto* table = placed(new TableWidget(args), 0, 0);
   table->setUseRowsForTags(true);
   table->setSortButtonActive(0, true);
   // Column 0 of row 3 is "Titles", whose notes read "current row"; the editor below opens on a
   // different row, 5, "Voice over".
   table->setCurPos(XY<int>(0, 3), 0);
   table->openCellEditor(XY<int>(0, 5));
}

// A tree: an open node, a closed one, a caption, the selection, an inactive twin.
void buildTree(Glob* area)
{
   for (int twin = 0; twin < 2; ++twin) {
      // The second tree starts at 190, which is the width 180 plus a gap of 10, and ends at 370,
      // the section's width.
      auto* tree = placed(new TreeView(in(area, 180, 160)), twin * 190, 0);
      tree->addItem(L"caption", UIString(L"Media spaces"), TreeView::kItemUnselectable);
      // The last argument is the depth and agrees with the slashes in the id: "local" is 0,
      // "local/a" 1, "local/a/1" 2. Parents are added before their children.
      tree->addItem(L"local", UIString(L"Local"), 0, 0);
      tree->addItem(L"local/a", UIString(L"Projects"), 0, 1);
      tree->addItem(L"local/a/1", UIString(L"Harbour"), 0, 2);
      tree->addItem(L"local/a/2", UIString(L"Festival"), 0, 2);
      tree->addItem(L"local/b", UIString(L"Renders"), 0, 1);
      tree->addItem(L"server", UIString(L"Server"), 0, 0);
      tree->addItem(L"server/x", UIString(L"Shared"), 0, 1);
      tree->addItem(L"archive", UIString(L"Archive"), 0, 0);
      tree->setExpanded(L"server", false);
      tree->changeSelectedItem(L"Harbour");
      tree->setActive(twin == 0);
   }
}

void buildSearch(Glob* area)
{
   DropDownSearchPanel::InitArgs args(220, 44);
   args.parent = area;
   placed(new DropDownSearchPanel(args), 0, 0);
}

void buildLUTs(Glob* area)
{
   LUTChooser::InitArgs args(200, 120);
   args.parent = area;
   auto* chooser = placed(new LUTChooser(args), 0, 0);
   // The sample names go straight into the chooser's inner list, so the section needs no LUT files
   // on disk.
   chooser->getList()->setItems(lines({L"Film look.cube", L"Night.cube", L"Rec709 to log.cube", L"Warm.cube"}));
   chooser->getList()->select(1);
}

const GalleryRegistrar lists{{"c-lists-1-scroll-lists", 650, 130, buildLists}};
const GalleryRegistrar grid{{"c-lists-2-grid", 320, 146, buildGrid}};
// The height comes from the same calcHeight call as in buildTable, so the area and the table stay
// equal; the 6 is the adaptor's row count.
const GalleryRegistrar table{{"c-lists-3-table", 440, TableWidget::calcHeight(6, 0, 0), buildTable}};
const GalleryRegistrar tree{{"c-lists-4-trees", 370, 160, buildTree}};
const GalleryRegistrar search{{"c-lists-5-search", 220, 44, buildSearch}};
const GalleryRegistrar luts{{"c-lists-6-luts", 200, 120, buildLUTs}};

} // namespace
} // namespace ZbTest
