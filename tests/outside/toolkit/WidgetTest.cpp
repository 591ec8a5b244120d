/*
 * Checks what widgets paint, how buttons and tables pass events on, and where metrics and icons
 * come from. Painting tests hand a widget a renderer that records rectangles and texts, with the
 * height of the surface; the widget's y counts up and the renderer's down, so recorded places
 * depend on that height. Table tests pair a small adaptor, which supplies the cells, with an
 * editor registered for one field type, which may take a cell or decline it back to the table. The
 * icon tests change shared configuration and have to put it back.
 */
#include "OS/GraphicPrimitives.h"
#include "OS/iFont.h"
#include "OS/iGraphicPrimitivesRenderer.h"
#include "OS/iHostImage.h"
#include "OS/iOperatingSystem.h"
#include "OS/iShell.h"
#include "support/ToolkitFixture.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/Gauge.h"
#include "outside/toolkit/IconCache.h"
#include "outside/toolkit/Menu.h"
#include "outside/toolkit/MessageBase.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/toolkit/TableWidget.h"
#include "outside/toolkit/ToolkitVersion.h"
#include "outside/toolkit/UifStd.h"
#include "outside/toolkit/ZbToolTip.h"
#include "outside/utility/GlobalConfig.h"

#include "support/Files.h"
#include "support/OnExit.h"
#include "support/RecordingRenderer.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

using ZbTest::RecordingRenderer;
using ZbTest::ToolkitFixture;

namespace {

const NormalisedRGB kFill(1, 0, 0, 1);
const NormalisedRGB kBack(0, 0, 1, 1);

} // namespace

// Gauge -------------------------------------------------------------------------------------------------

TEST_F(ToolkitFixture, AGaugeFillsItsMeasureAndLeavesTheRestInTheSecondColour)
{
   struct Case
   {
      double measure;
      int split; // x where the fill ends
   };
   // The gauge is 100 wide, so the split is measure * 100, held to 0 to 100: 0.25 gives 25, 1.5
   // stops at 100 and -2 at 0. A NaN counts as nothing measured, which a plain clamp would not
   // promise, since comparisons with it are false.
   const Case cases[] = {{0.0, 0}, {0.25, 25}, {1.0, 100}, {1.5, 100}, {-2.0, 0}, {std::nan(""), 0}};
   for (const Case& c : cases) {
      auto* gauge = new Gauge(Gauge::InitArgs(100, 20));
      gauge->setCols(kFill, kBack);
      gauge->setMeasure(c.measure);
      Zb::Ptr<RecordingRenderer> renderer(new RecordingRenderer);
      gauge->paint(renderer, 20);

      std::vector<RectDescription> expected;
      // An empty part is not drawn at all: at 0 and at 1 a single rectangle is expected, not a
      // second one of no width.
      if (c.split > 0)
         expected.push_back(RectDescription(Zb::Rectangle<int>(0, 0, c.split, 20), kFill));
      if (c.split < 100)
         expected.push_back(RectDescription(Zb::Rectangle<int>(c.split, 0, 100, 20), kBack));
      ASSERT_EQ(renderer->rects.size(), expected.size()) << c.measure;
      for (size_t i = 0; i < expected.size(); ++i) {
         EXPECT_EQ(renderer->rects[i].bounds, expected[i].bounds) << c.measure;
         EXPECT_EQ(renderer->rects[i].colour, expected[i].colour) << c.measure;
      }
      EXPECT_TRUE(renderer->texts.empty()) << "no text, nothing written";
      delete gauge;
   }
}

TEST_F(ToolkitFixture, AGaugeWritesItsTextCentredInItsTextColour)
{
   auto* gauge = new Gauge(Gauge::InitArgs(100, 20));
   gauge->setPos(10, 5);
   gauge->setText(L"Loading..");
   gauge->setTextColour(NormalisedRGB(0, 1, 0, 1));
   Zb::Ptr<RecordingRenderer> renderer(new RecordingRenderer);
   gauge->paint(renderer, 200);

   ASSERT_EQ(renderer->texts.size(), 1u);
   const TextDescription& text = renderer->texts[0];
   EXPECT_EQ(text.text, LightweightString<wchar_t>(L"Loading.."));
   // Centred on the middle, its line's top at the font offset; the renderer gets the left end
   // of the baseline, which it draws from whatever the alignment.
   ASSERT_TRUE(text.font);
   const int width = text.font->measure(text.text, 0).x;
   const int ascent = iFont::Metrics::unpack(text.font->getMetrics()).ascent;
   EXPECT_EQ(text.position.x, 10 + 50 - width / 2);
   // 5 plus the font offset is the line's top, counted up; 200 minus that counts it down from the
   // surface's top, and adding the ascent goes further down to the baseline.
   EXPECT_EQ(text.position.y, 200 - (5 + getFontYOffset(20, text.font)) + ascent) << "top-down on the surface";
   EXPECT_EQ(text.alignment.horizontal, 0);
   EXPECT_EQ(text.alignment.vertical, 0);
   EXPECT_EQ(text.colour, NormalisedRGB(0, 1, 0, 1));
   ASSERT_FALSE(renderer->rects.empty());
   // The gauge spans y 5 to 25 counted up, which is 200 - 25 = 175 to 200 - 5 = 195 counted down.
   EXPECT_EQ(renderer->rects[0].bounds, Zb::Rectangle<int>(10, 175, 110, 195)) << "offset by the position";
   delete gauge;
}

TEST_F(ToolkitFixture, PaintingSkipsHiddenWidgetsAndDrawsChildrenAfterTheirParent)
{
   auto* panel = new Gauge(Gauge::InitArgs(100, 100));
   // The same colour twice and a full measure make a widget paint as a single rectangle, so the
   // two recorded ones are the panel and the shown child.
   panel->setCols(kFill, kFill);
   panel->setMeasure(1);
   GlobCreationInfo info(10, 10);
   info.parent = panel;
   auto* shown = new Gauge(Gauge::InitArgs(info));
   shown->setCols(kBack, kBack);
   shown->setMeasure(1);
   auto* hidden = new Gauge(Gauge::InitArgs(info));
   hidden->setVisible(false);

   Zb::Ptr<RecordingRenderer> renderer(new RecordingRenderer);
   panel->paint(renderer, 100);
   ASSERT_EQ(renderer->rects.size(), 2u);
   EXPECT_EQ(renderer->rects[0].colour, kFill);
   EXPECT_EQ(renderer->rects[1].colour, kBack) << "the child on top";
   // This count is of the hiding alone: being made asked for nothing.
   EXPECT_EQ(hidden->redrawCount(), 1u) << "hiding asks for a redraw";
   delete panel;
}

// Panels and buttons ---------------------------------------------------------------------------------------

TEST_F(ToolkitFixture, APanelsUserAreaIsInsideItsBorder)
{
   StandardPanel::InitArgs args(200, 100);
   args.title = L"Start";
   auto* panel = new StandardPanel(args);
   EXPECT_EQ(panel->getTitle(), LightweightString<wchar_t>(L"Start"));
   EXPECT_EQ(panel->getUserArea(), Zb::Rectangle<int>(0, 0, 200, 100)) << "no border yet";
   // The width applies to the four sides and the 15 is added to the top one, so the area ends at y
   // 100 - s - 15.
   panel->setBorder(StandardPanel::Border(0, UifStd::getIndentWidth(), 15));
   const int s = UifStd::getIndentWidth();
   EXPECT_EQ(panel->getUserArea(), Zb::Rectangle<int>(s, s, 200 - s, 100 - s - 15));
   panel->setResizable(false);
   panel->setMovable(false);
   EXPECT_FALSE(panel->isResizable());
   EXPECT_FALSE(panel->isMovable());

   // The top border of more than 15 cannot fit in 10 pixels, so plain subtraction would give a y1
   // below y0.
   panel->resize(10, 10);
   const Zb::Rectangle<int> tiny = panel->getUserArea();
   EXPECT_LE(tiny.x0, tiny.x1) << "a border bigger than the panel gives an empty area, not a negative one";
   EXPECT_LE(tiny.y0, tiny.y1);
   delete panel;
}

TEST_F(ToolkitFixture, AButtonCountsAClickOnlyWhenPressAndReleaseAreInside)
{
   auto* button = new Button(UIString(L"OK"), GlobCreationInfo(40, 20));
   button->setPos(100, 100);
   // The press names no canvas and finds the button by its position, x 100 to 139 and y 100 to
   // 119. The release names the button's canvas, so it reaches the button even at x 300, and the
   // button has to check the point itself.
   auto click = [button](int pressX, int releaseX) {
      Event press(eMouseLeftPress);
      press.mouse_.root = XY<int>(pressX, 110);
      Glob::dispatch(press);
      // The release goes to the pressed button wherever the pointer is.
      Event release(eMouseLeftRelease);
      release.mouse_.root = XY<int>(releaseX, 110);
      release.canvas_ = button->canvas();
      Glob::dispatch(release);
   };
   click(110, 120);
   EXPECT_EQ(button->activationCount(), 1u);
   click(110, 300);
   EXPECT_EQ(button->activationCount(), 1u) << "released outside";
   button->setActive(false);
   click(110, 120);
   EXPECT_EQ(button->activationCount(), 1u) << "inactive";
   EXPECT_EQ(button->getLabel().getString(), LightweightString<wchar_t>(L"OK"));
   delete button;
}

TEST_F(ToolkitFixture, AButtonMayBeDeletedByItsCallbackAndStillSendsItsMessage)
{
   // The panel records the messages it hears and who sent them; the button's callback
   // deletes the button.
   class Listener : public Glob
   {
   public:
      using Glob::Glob;
      int handleEvent(Event& event) override
      {
         if (event.type_ == eMessageEvent) {
            heard.push_back(event.message_.c_str());
            senders.push_back(event.sender_);
         }
         return 1;
      }
      std::vector<std::string> heard;
      std::vector<Glob*> senders;
   };
   class DeleteButton : public iCallbackBase<int, NotifyMsg>
   {
   public:
      int execute(const NotifyMsg&) override
      {
         // With no button set this deletes null, which does nothing, so the same callback serves
         // the round that keeps the button.
         delete button;
         return 0;
      }
      Button* button = nullptr;
   };
   Listener listener(GlobCreationInfo(10, 10));
   Zb::Ptr<DeleteButton> deleting(new DeleteButton);
   Button* kept = nullptr;
   for (const bool deletes : {false, true}) {
      auto* button = new Button(UIString(L"OK"), GlobCreationInfo(40, 20));
      deleting->button = deletes ? button : nullptr;
      button->setCallback(WidgetCallback(deleting, {}));
      button->requestCallback("Pressed", &listener);
      // The callback runs in here, before the message is sent. In the second round the button is
      // gone when this returns, so the loop must not touch it afterwards; only the first round
      // does, and deletes it.
      button->activate();
      if (!deletes) {
         kept = button;
         ASSERT_EQ(listener.senders.size(), 1u);
         EXPECT_EQ(listener.senders[0], kept) << "the button sends its message as itself";
         delete button;
      }
   }
   EXPECT_EQ(listener.heard, (std::vector<std::string>{"Pressed", "Pressed"}))
      << "what follows the callback is read before it";
   ASSERT_EQ(listener.senders.size(), 2u);
   EXPECT_EQ(listener.senders[1], nullptr) << "a button its callback deleted is sent as no sender";
}

TEST_F(ToolkitFixture, ThemeParametersAreRecordedUnderEachClassName)
{
   StandardPanel::registerUIThemeParams();
   Menu::registerUIThemeParams();
   MessageBase::registerUIThemeParams();
   StatusMessage::registerUIThemeParams();
   Warn::registerUIThemeParams();
   ZbToolTip::registerUIThemeParams();
   Button::registerUIThemeParams();
   PushButton::registerUIThemeParams();
   SettingsButton::registerUIThemeParams();
   TableWidget::registerUIThemeParams();
   // Compares the whole journal, in order, so a class that also recorded its base class, or
   // recorded twice, would fail.
   EXPECT_EQ(Journal::lines(),
             (std::vector<std::string>{"StandardPanel::registerUIThemeParams", "Menu::registerUIThemeParams",
                                       "MessageBase::registerUIThemeParams", "StatusMessage::registerUIThemeParams",
                                       "Warn::registerUIThemeParams", "ZbToolTip::registerUIThemeParams",
                                       "Button::registerUIThemeParams", "PushButton::registerUIThemeParams",
                                       "SettingsButton::registerUIThemeParams", "TableWidget::registerUIThemeParams"}));
}

// Tables ----------------------------------------------------------------------------------------------------

namespace {

// Three columns, the second of field type 1001; four rows, of which row 1 has no name.
class NamesAndDetails : public iTableAdaptor
{
public:
   // Expects rows 0 to 3: the name is indexed without a check, and the digit in the detail text is
   // made by adding the row to '0', which works for single digits.
   LightweightString<wchar_t> getFieldText(const XY<int>& cell) const override
   {
      static const wchar_t* const names[] = {L"alpha", L"", L"gamma", L"delta"};
      if (cell.x == 0)
         return names[cell.y];
      return cell.x == 1 ? LightweightString<wchar_t>(L"detail ") + wchar_t(L'0' + cell.y) : L"x";
   }
   unsigned getSize() const override { return 4; }
   std::vector<TableColumnDescription> getColumnDefinitions() const override
   {
      // 1001 is the field type the tests register their editors for; the other two columns have
      // none and are drawn as text. The widths add up to 250, the tables' width before the third
      // column is hidden.
      return {TableColumnDescription(UIString(L"Name"), 'u', 100, true), TableColumnDescription(UIString(L"Details"), 1001, 100, true),
              TableColumnDescription(UIString(L"Hidden"), 'u', 50, true)};
   }
   void getFieldColours(const XY<int>& cell, TableCellColours& colours) const override
   {
      // Row 1 alone gets its own text colour; elsewhere the colours stay as the table passed them
      // in.
      if (cell.y == 1)
         colours.text = kGreen;
   }
   // Offered for any cell, but the table writes it only where the field text is empty, here the
   // name of row 1.
   LightweightString<wchar_t> getGhostText(const XY<int>&) const override { return L"type here"; }

   static inline const NormalisedRGB kGreen{0, 1, 0, 1};
};

// Draws the details cells of rows 0 and 1 as a bar in the cell's text colour, and leaves the
// others to the table.
class BarEditor : public ReadOnlyCellEditor
{
public:
   bool drawField(TableCellContext& context) override
   {
      // Recorded before declining, so the lists also hold the cells left to the table.
      cells.push_back(context.cell);
      areas.push_back(context.area);
      if (context.cell.y >= 2)
         return false;
      context.table->fillRect(context.area.x0, context.area.y0, context.area.x1, context.area.y1, context.colours.text);
      return true;
   }
   std::vector<XY<int>> cells;
   std::vector<Zb::Rectangle<int>> areas;
};

} // namespace

TEST_F(ToolkitFixture, ATableDrawsACellThroughTheEditorOfItsFieldTypeElseAsItsText)
{
   NamesAndDetails adaptor;
   // Headings, then room for three and a half rows: the fourth row is not drawn.
   auto* table = new TableWidget(TableWidget::InitArgs(&adaptor, 250, TableWidget::kHeadingHeight + 70, 0, 0));
   table->setColumnHidden(2, true);
   const Zb::Ptr<BarEditor> editor(new BarEditor);
   table->registerFieldEditor(1001, editor);

   Zb::Ptr<RecordingRenderer> renderer(new RecordingRenderer);
   table->paint(renderer, 90);

   ASSERT_EQ(editor->cells.size(), 3u) << "the details cells of the rows that fit";
   for (int row = 0; row < 3; ++row)
      EXPECT_EQ(editor->cells[size_t(row)], XY<int>(1, row));
   // The top cell takes the 20 pixels under the headings, y 50 to 70, and x 100 to 200; one pixel
   // off each side gives this area.
   EXPECT_EQ(editor->areas[0], Zb::Rectangle<int>(101, 51, 199, 69)) << "inside the grid lines, in the table's own coordinates";
   // The editor's bars fill whole inner cells; backgrounds and grid lines are wider or thinner.
   std::vector<RectDescription> bars;
   // 98 by 18 is a cell of 100 by 20 less one pixel of grid line on each side.
   for (const RectDescription& rect : renderer->rects)
      if (rect.bounds.x1 - rect.bounds.x0 == 98 && rect.bounds.y1 - rect.bounds.y0 == 18)
         bars.push_back(rect);
   ASSERT_EQ(bars.size(), 2u) << "the editor's bars";
   EXPECT_EQ(bars[1].colour, NamesAndDetails::kGreen) << "in the colours the adaptor gave the cell";

   std::vector<std::string> texts;
   for (const TextDescription& text : renderer->texts)
      texts.push_back(ZbTest::narrow(text.text));
   // A bar writes no text, so rows 0 and 1 give just their names; row 2 is declined by the editor,
   // so its detail text follows its name.
   EXPECT_EQ(texts, (std::vector<std::string>{"alpha", "type here", "gamma", "detail 2", "Name", "Details"}))
      << "row by row; nothing of the hidden column or the fourth row; then the shown headings";
   ASSERT_EQ(renderer->texts.size(), 6u);
   EXPECT_EQ(renderer->texts[1].colour, NamesAndDetails::kGreen);
   delete table;
}

namespace {

// One column of cells of three paragraphs each; row 0 has room for two lines, row 1 for
// one.
class Paragraphs : public iTableAdaptor
{
public:
   LightweightString<wchar_t> getFieldText(const XY<int>& cell) const override
   {
      const std::wstring row = std::to_wstring(cell.y);
      // The second row's last paragraph ends in a part in the inactive colour.
      const std::wstring last = cell.y == 1 ? L"c1<colour=inactive>/Day 1</colour>" : L"c" + row;
      return (L"<p>a" + row + L"</p><p>b" + row + L"</p><p>" + last + L"</p>").c_str();
   }
   unsigned getSize() const override { return 2; }
   int getRowHeight(unsigned row) const override { return row == 0 ? 2 * TableWidget::kRowHeight : 0; }
};

} // namespace

TEST_F(ToolkitFixture, ATallTableRowShowsAParagraphPerLineAndTheRestOnItsLastLine)
{
   Paragraphs adaptor;
   auto* table = new TableWidget(TableWidget::InitArgs(&adaptor, 200, TableWidget::kHeadingHeight + 100, 0, 0));
   table->addColumn(L"Where", 200);
   Zb::Ptr<RecordingRenderer> renderer(new RecordingRenderer);
   table->paint(renderer, 120);
   std::vector<std::string> texts;
   for (const TextDescription& text : renderer->texts)
      texts.push_back(ZbTest::narrow(text.text));
   // Row 0 has two lines: a0 takes the first, and the remaining paragraphs are joined with commas
   // on the last. Row 1 has a single line, so its three are joined there; its marked part needs
   // another colour and comes as a text of its own.
   EXPECT_EQ(texts, (std::vector<std::string>{"a0", "b0, c0", "a1, b1, c1", "/Day 1", "Where"}));
   ASSERT_EQ(renderer->texts.size(), 5u);
   const Palette& scheme = UifStd::getColourScheme();
   EXPECT_TRUE(renderer->texts[2].colour == scheme.text(0));
   EXPECT_TRUE(renderer->texts[3].colour == scheme.text(1)) << "the marked part in the inactive colour";
   EXPECT_EQ(renderer->texts[3].position.y, renderer->texts[2].position.y) << "on the same line, after the rest";
   EXPECT_GT(renderer->texts[3].position.x, renderer->texts[2].position.x);
   ASSERT_GE(renderer->texts.size(), 2u);
   EXPECT_EQ(renderer->texts[1].position.y - renderer->texts[0].position.y, TableWidget::kRowHeight)
      << "the first paragraph on the top line, the next a row lower (the renderer counts y down)";
   delete table;
}

namespace {

// Takes the left-button releases in the details cells of rows 0 and 1 and gives their
// tool-tips; declines everything else.
class ClickEditor : public ReadOnlyCellEditor
{
public:
   bool handleEvent(const TableCellContext& context, const Event& event) override
   {
      seen.push_back({context.cell, context.area, event.type_});
      // True stops the event here; false lets the table handle it, and what the table leaves goes
      // on to its parent.
      return event.type_ == eMouseLeftRelease && context.cell.y < 2;
   }
   LightweightString<wchar_t> contextString(const TableCellContext& context, const XY<int>& position) const override
   {
      if (context.cell.y >= 2)
         return {};
      // `position` counts from the cell's corner; a single digit is written for it, so the tests
      // keep it below 10.
      return LightweightString<wchar_t>(L"tip ") + wchar_t(L'0' + context.cell.y) + L" at " + wchar_t(L'0' + position.x);
   }

   struct Seen
   {
      XY<int> cell;
      Zb::Rectangle<int> area;
      uint32_t type;
   };
   std::vector<Seen> seen;
};

// Counts the events that reach it, which its child table left.
class EventCounter : public Glob
{
public:
   EventCounter() : Glob(400, 200) {}
   int handleEvent(Event&) override { return int(++events); }
   unsigned events = 0;
};

// An event at a point of the table, dispatched as the pointer would be.
int dispatchAt(TableWidget* table, uint32_t type, int x, int y)
{
   Event event(type);
   event.canvas_ = table->canvas();
   event.mouse_.root = XY<int>(table->getX() + x, table->getY() + y);
   return Glob::dispatch(event);
}

} // namespace

TEST_F(ToolkitFixture, ATableGivesTheMouseEventsOfACellToItsEditorAndKeepsWhatTheEditorDeclines)
{
   NamesAndDetails adaptor;
   EventCounter parent;
   // Headings, then room for six rows; the adaptor has four.
   TableWidget::InitArgs args(&adaptor, 250, TableWidget::kHeadingHeight + 120, 0, 0);
   // The parent is where the table's leftovers show: its counter goes up when neither the editor
   // nor the table took the event.
   args.parent = &parent;
   auto* table = new TableWidget(args);
   table->setColumnHidden(2, true);
   const Zb::Ptr<ClickEditor> editor(new ClickEditor);
   table->registerFieldEditor(1001, editor);

   // Row 0 spans y 120 (exclusive) down to 100 (inclusive); the details column x 100 to 199.
   EXPECT_EQ(dispatchAt(table, eMouseLeftRelease, 150, 100), 1);
   ASSERT_EQ(editor->seen.size(), 1u);
   EXPECT_EQ(editor->seen[0].cell, XY<int>(1, 0));
   EXPECT_EQ(editor->seen[0].area, Zb::Rectangle<int>(101, 101, 199, 119)) << "the cell's area as it is drawn";
   EXPECT_EQ(parent.events, 0u) << "taken by the editor";

   struct Case
   {
      const char* what;
      uint32_t type;
      int x, y;
      bool reachesEditor;
   };
   // Where the points lie: y 65 is in row 2 (60 to 79), y 15 in row 5, past the adaptor's four,
   // and x 220 beyond the 200 that the two shown columns take.
   const Case declined[] = {
      {"a press the editor declines", eMouseLeftPress, 150, 119, true},
      {"a row the editor declines", eMouseLeftRelease, 150, 65, true},
      {"a cell without editor", eMouseLeftRelease, 50, 110, false},
      {"the grid below the adaptor's rows", eMouseLeftRelease, 150, 15, false},
      {"a point right of the shown columns", eMouseLeftRelease, 220, 110, false},
   };
   for (const Case& c : declined) {
      const size_t before = editor->seen.size();
      const unsigned parentBefore = parent.events;
      dispatchAt(table, c.type, c.x, c.y);
      EXPECT_EQ(editor->seen.size(), before + (c.reachesEditor ? 1 : 0)) << c.what;
      EXPECT_EQ(parent.events, parentBefore + 1) << c.what << ": the table's own handling follows";
   }
   // Index 2 because 0 is the release that was taken and 1 the declined press; just two of the
   // declined cases reach the editor.
   EXPECT_EQ(editor->seen[2].cell, XY<int>(1, 2));

   table->setTopRow(1);
   dispatchAt(table, eMouseLeftRelease, 150, 119);
   EXPECT_EQ(editor->seen.back().cell, XY<int>(1, 1)) << "rows count from the top row";
   // Measured from the inner area, which starts at x 101, so 103 gives 2. The row is 1 as the
   // table is scrolled by one.
   EXPECT_EQ(ZbTest::narrow(table->contextString(103, 119)), "tip 1 at 2") << "from the cell's corner";
   table->setTopRow(0);
   table->setContextString(L"the table's");
   EXPECT_EQ(ZbTest::narrow(table->contextString(150, 45)), "the table's") << "an editor without tool-tip";
   EXPECT_EQ(ZbTest::narrow(table->contextString(50, 110)), "the table's") << "a cell without editor";
}

// Standard metrics ------------------------------------------------------------------------------------------

TEST(ToolkitStd, MetricsArePositiveAndShadesGetLighter)
{
   EXPECT_GT(UifStd::getRowHeight(), 0);
   EXPECT_GT(UifStd::getWidgetGap(), 0);
   EXPECT_GT(UifStd::getIndentWidth(), 0);
   const Palette palette = UifStd::instance()->getColourScheme();
   // Each shade from 1 to 7 is compared with the one before and must be strictly lighter; the red
   // part stands for the whole colour.
   for (int shade = 1; shade < 8; ++shade)
      EXPECT_GT(palette.window(shade).r, palette.window(shade - 1).r) << shade;
   EXPECT_EQ(palette.window(99), palette.window(7)) << "shades clamp";
   // Each colour part is multiplied by 0.8, so 0.5 gives 0.4, but the alpha of 0.5 is passed
   // through.
   const NormalisedRGB scaled = Palette::scaled(NormalisedRGB(0.5f, 1.0f, 0.25f, 0.5f), 0.8);
   EXPECT_FLOAT_EQ(scaled.r, 0.4f);
   EXPECT_FLOAT_EQ(scaled.g, 0.8f);
   EXPECT_FLOAT_EQ(scaled.b, 0.2f);
   EXPECT_FLOAT_EQ(scaled.a, 0.5f) << "alpha kept";
}

TEST(ToolkitStd, TheVersionIsTheBuilds)
{
   // The version is written out here, so this line has to change together with the toolkit's
   // version.
   EXPECT_STREQ(toolkitDllVersionStr(), "14.7.3.132343");
}

// Icons -----------------------------------------------------------------------------------------------------

TEST(ToolkitIcons, TheIconFolderIsTheResourcesFolderUnlessTheConfigurationNamesAnother)
{
   const LightweightString<wchar_t> resources = OS()->shell()->getFolderLocation(iShell::eResources);
   // The file name is put straight after the folder, so a folder has to end in its separator, as
   // the configured one here does.
   EXPECT_EQ(getIconPath(L"logo.png"), resources + L"logo.png");
   GlobalConfig().setValue("", "icon_folder", "/elsewhere/");
   EXPECT_EQ(getIconPath(L"logo.png"), LightweightString<wchar_t>(L"/elsewhere/logo.png"));
   GlobalConfig().removeValue("", "icon_folder");
   EXPECT_EQ(getIconPath(L"logo.png"), resources + L"logo.png");
}

TEST(ToolkitIcons, IconsLoadFromTheIconFolderAndAreKept)
{
   ZbTest::writeTestPng(ZbTest::homeFile("marker.png"));
   GlobalConfig().setValue("", "icon_folder", (ZbTest::home() + "/").c_str());
   // Runs when the test leaves, also through the fatal assertion below. Without it, later tests
   // would look for icons in the home folder and find those loaded here in the cache.
   const ZbTest::OnExit resourceIcons([] {
      IconCache::instance()->clear();
      GlobalConfig().removeValue("", "icon_folder");
   });
   const LightweightString<wchar_t> path = getIconPath(L"marker.png");
   EXPECT_EQ(path, ZbTest::wide(ZbTest::homeFile("marker.png")));

   const Zb::Ptr<iHostImage> icon = IconCache::instance()->getIcon(path, 0);
   ASSERT_TRUE(icon);
   EXPECT_EQ(icon->getSize().x, 3);
   EXPECT_EQ(icon->getSize().y, 2);
   // The same object, not an equal one: the second request is answered from the cache, whose
   // entries are told apart by path and state.
   EXPECT_EQ(IconCache::instance()->getIcon(path, 0).get(), icon.get()) << "kept";
   EXPECT_NE(IconCache::instance()->getIcon(path, 1).get(), icon.get()) << "each state its own";

   const LightweightString<wchar_t> missing = getIconPath(L"missing.png");
   // Asked for before the file exists; once it is written, the same request must try the disk
   // again. The order is the point: a cache that stored the failure would go on giving null.
   EXPECT_FALSE(IconCache::instance()->getIcon(missing, 0));
   ZbTest::writeTestPng(ZbTest::homeFile("missing.png"));
   EXPECT_TRUE(IconCache::instance()->getIcon(missing, 0)) << "a failed load is not remembered";
}
