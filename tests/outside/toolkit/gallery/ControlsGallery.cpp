// The basic controls in each of their states: buttons of every kind, text fields and labels,
// check boxes, sliders, scroll bars, gauges and splitters.

#include "outside/toolkit/gallery/Gallery.h"

#include "outside/toolkit/Button.h"
#include "outside/toolkit/Checkbox.h"
#include "outside/toolkit/DropDownMenuButton.h"
#include "outside/toolkit/DropDownSearchPanelButton.h"
#include "outside/toolkit/Event.h"
#include "outside/toolkit/Gauge.h"
#include "outside/toolkit/GenIcon.h"
#include "outside/toolkit/LUTButton.h"
#include "outside/toolkit/LinkAwareMultiLineTextBox.h"
#include "outside/toolkit/ProgInd.h"
#include "outside/toolkit/ScrollBar.h"
#include "outside/toolkit/SignInWidget.h"
#include "outside/toolkit/Slider.h"
#include "outside/toolkit/Splitter.h"
#include "outside/toolkit/TextBox.h"
#include "outside/toolkit/TextLabel.h"
#include "outside/toolkit/TitleButton.h"
#include "outside/toolkit/TitleButtons.h"
#include "outside/toolkit/TitleGlob.h"
#include "outside/toolkit/TitleMenuButton.h"
#include "outside/toolkit/TitleTextBox.h"
#include "outside/toolkit/TitledComboBox.h"
#include "outside/toolkit/TitledGlob.h"
#include "outside/toolkit/UifStd.h"
#include "outside/editorpanels/TranscodeFormatButtons.h"
#include "outside/toolkit/ZbTTF.h"
#include "outside/toolkit/gform.h"
#include "outside/utility/configb.h"

namespace ZbTest {
namespace {

// Fills three gallery sections with the basic widgets, each through a build function that a
// registrar at the end hands to the gallery. A build function makes one Rows over its area and
// uses it as a cursor: row() starts a line, info() gives a new widget its size and parent, and
// add() puts the widget next in the line. States are then set on the widgets themselves. The
// pointer hover and the keyboard focus come last, when the widgets of their section stand in
// place. Section sizes are written by hand and have to follow the rows.
constexpr int kRow = 22;
// Captions span x 8 to 102 + 8 = 110, and the first widget of a row starts at 110.
constexpr int kCaption = 110;

// Where the next widget of a section goes: rows from the top, a caption at the left.
class Rows
{
public:
   // y grows upwards, so the cursor starts 8 under the top edge and moves down. Call row() before
   // the first add(), or the widget lands above the area's top edge.
   explicit Rows(Glob* area) : area_(area), top_(area->height() - 8) {}

   // Starts a row `height` high under the previous one, captioned at the left.
   void row(const wchar_t* caption, int height = kRow)
   {
      // In an area 166 high top_ starts at 158. A row of 22 takes it to 136, where the caption
      // goes, and the gap leaves 128; the next caption is at 106, so ordinary rows are 30 apart.
      top_ -= height;
      x_ = kCaption;
      lastHeight_ = height;
      auto* label = new TextLabel(UIString(caption), info(kCaption - 8, height));
      label->setPos(8, top_);
      top_ -= 8;
   }
   // Sets no position: a widget built from this gets its place in the row from add().
   GlobCreationInfo info(int w, int h) const
   {
      GlobCreationInfo i(w, h);
      i.parent = area_;
      return i;
   }
   // Puts a widget built with info() next in the row.
   template <class T> T* add(T* widget)
   {
      // top_ is already 8 under the row, so adding 8 gives back the row's bottom. Half the spare
      // height then centres the widget: one of 18 in a row of 22 sits 2 higher.
      widget->setPos(x_, top_ + 8 + (lastHeight_ - widget->height()) / 2);
      // Advances by the width the widget reports, not the one asked for. Nothing wraps, so a row
      // too long for its section runs past the right edge.
      x_ += widget->width() + 8;
      return widget;
   }

private:
   Glob* area_;
   int top_;
   int x_ = kCaption;
   int lastHeight_ = kRow;
};

// Puts the pointer over a widget, as a person's mouse would.
void hover(Glob* widget)
{
   Event move(eMouseMove);
   // The centre is passed as a root position, so the widget and its area must be in place first.
   // The gallery positions the area before it calls the build function.
   move.mouse_.root = XY<int>(widget->getX() + widget->width() / 2, widget->getY() + widget->height() / 2);
   Glob::dispatch(move);
}

Button* button(Rows& rows, const wchar_t* label, int w = 90)
{
   return rows.add(new Button(UIString(label), rows.info(w, kRow)));
}

void buildButtons(Glob* area)
{
   Rows rows(area);
   rows.row(L"Button");
   button(rows, L"Normal");
   Button* hovered = button(rows, L"Hover");
   button(rows, L"Pressed")->setState(1);
   button(rows, L"Inactive")->setActive(false);
   button(rows, L"A label too long to fit");

   rows.row(L"Push button");
   rows.add(new PushButton(UIString(L"Released"), rows.info(90, PushButton::calcHeight())));
   rows.add(new PushButton(UIString(L"Latched"), rows.info(90, PushButton::calcHeight())))->setState(1);
   rows.add(new SettingsButton(UIString(L"Settings"), rows.info(100, kRow)));
   rows.add(new SettingsButton(UIString(), rows.info(kRow, kRow)));
   rows.add(new ColumnButton(UIString(L"Column"), rows.info(120, kRow)));
   rows.add(new TitleButton(UIString(L"Location"), UIString(L"Choose\u2026"), rows.info(200, kRow)));

   rows.row(L"Glyphs");
   const FontDescription glyphs(getZbUtilityFontName(), 12);
   // Each value in the range, both ends included, becomes a one-character label that the glyph
   // font draws. A glyph added inside the range shows up here by itself and moves the rest of the
   // row right by 36 (28 wide plus the gap).
   for (unsigned glyph = ZbTTF::ePlay; glyph <= ZbTTF::eSettings; ++glyph) {
      Button* b = rows.add(new Button(UIString(LightweightString<wchar_t>(1, wchar_t(glyph))), rows.info(kRow + 6, kRow)));
      b->setFontDescription(glyphs);
   }
   auto* poot = rows.add(new PootButton(rows.info(kRow, kRow)));
   poot->setAppearance(0);
   rows.add(new PootButton(rows.info(kRow, kRow)))->setAppearance(1);
   rows.add(new SizeButton(rows.info(kRow, kRow)));

   rows.row(L"Drop-down");
   auto* menu = rows.add(new DropDownMenuButton(rows.info(120, kRow)));
   menu->setStrings({UIString(L"25 fps"), UIString(L"30 fps")});
   // The index refers to the list just set and counts from 0, so 1 picks "30 fps".
   menu->getMenuData().setSelectedItemPhysical(1, false);
   auto* open = rows.add(new DropDownMenuButton(rows.info(120, kRow)));
   open->setStrings({UIString(L"Open (latched)")});
   open->getMenuData().setSelectedItemPhysical(0, false);
   open->setState(1);
   auto* off = rows.add(new DropDownMenuButton(rows.info(120, kRow)));
   off->setStrings({UIString(L"Inactive")});
   off->getMenuData().setSelectedItemPhysical(0, false);
   off->setActive(false);
   // This record carries its own size instead of taking rows.info(), so the parent is set by hand;
   // add() still does the placing. The search, titled and combo records below work the same way.
   LUTButton::InitArgs lut(L"Rec. 709", 120, kRow);
   lut.parent = area;
   rows.add(new LUTButton(lut));
   DropDownSearchPanelButton::InitArgs search(DropDownButtonInitArgs(UIString(L"Search"), 100, kRow),
                                              DropDownSearchPanel::InitArgs(200, 60));
   search.parent = area;
   rows.add(new DropDownSearchPanelButton(search));

   rows.row(L"Titled");
   TitleMenuButton::InitArgs titled(UIString(L"Frame rate"), {MenuItem(UIString(L"24")), MenuItem(UIString(L"25"))}, 90, 220, kRow);
   titled.parent = area;
   rows.add(new TitleMenuButton(titled))->setSelectedItem(1);
   TitledComboBox::InitArgs combo(UIString(L"Delay"), UIString(L"40"), {UIString(L"0"), UIString(L"40")}, 60, 200, kRow);
   combo.parent = area;
   rows.add(new TitledComboBox(combo));
   TitledGlob<LUTButton>::InitArgs titledLut(UIString(L"Look"), LUTButton::InitArgs(L"None", 0, kRow), 220, kRow, 80);
   titledLut.parent = area;
   rows.add(new TitledGlob<LUTButton>(titledLut));

   hover(hovered);
}

TextBox* box(Rows& rows, const wchar_t* text, int w = 150)
{
   auto* b = rows.add(new TextBox(rows.info(w, kRow)));
   b->setString(UIString(text));
   return b;
}

void buildText(Glob* area)
{
   Rows rows(area);
   rows.row(L"Text box");
   box(rows, L"Some text");
   auto* ghost = box(rows, L"");
   ghost->setGhostLabel(UIString(L"Project name"));
   auto* focused = box(rows, L"Caret here");
   // After the five letters of "Caret", before the space. The text has to be in the box before a
   // caret or selection can refer to it.
   focused->setCaret(5);
   auto* selected = box(rows, L"Selected words");
   // Covers the eight letters of "Selected" and leaves " words" unselected, so both looks show in
   // one box.
   selected->select(0, 8);
   box(rows, L"Inactive")->setActive(false);
   box(rows, L"A text much longer than its box, scrolled to the caret");

   rows.row(L"Kinds");
   auto* password = rows.add(new PasswordTextBox(rows.info(120, kRow)));
   password->setString(UIString(L"secret"));
   TitleTextBox::InitArgs titled(UIString(L"Name"), UIString(L"Reel 1"), 60, 220, kRow, TitleTextBox::eTitleLeft);
   titled.parent = area;
   rows.add(new TitleTextBox(titled));
   rows.add(new GenIcon(IconSet(L"Import.png"), rows.info(80, kRow)));

   // 55 high; the same 55 is counted in the height of the text section at the end of the file, so
   // change them together.
   rows.row(L"Several lines", 3 * 15 + 10);
   auto* lines = rows.add(new ScrollableMultiLineTextBox(rows.info(220, 3 * 15 + 10)));
   lines->setString(UIString(L"A description that runs over more than one line of the box.\nA second paragraph."));
   auto* links = rows.add(new LinkAwareMultiLineTextBox(rows.info(220, 3 * 15 + 10)));
   links->setString(UIString(L"<html>Signing in needs an account: <a href=\"https://example.com\">create one</a>.</html>"));
   rows.add(new MultiLineTextBox({L"Shown, not edited:", L"the lines of a message"}, rows.info(220, 3 * 15 + 10)));
   rows.add(new TextLabel(UIString(L"A label whose words wrap onto a second line in its width."), rows.info(200, 3 * 15 + 10)));
   // Only 22 high in a row of 55, so add() sets it 16 above the row's bottom.
   rows.add(new TextLabel(UIString(L"<html><b>Bold</b> and <font color=\"#e0a040\">coloured</font> text</html>"),
                          rows.info(200, kRow)));

   rows.row(L"Labels");
   rows.add(new TextLabel(UIString(L"A plain label"), rows.info(120, kRow)));
   rows.add(new TextLabel(UIString(L"Inactive label"), rows.info(120, kRow)))->setActive(false);
   rows.add(new TitleGlob(L"Panel title", rows.info(220, kRow)));

   // The caret box takes the focus after every other widget of this section has been built.
   focused->claimKbdFocus();
}

void buildOthers(Glob* area)
{
   Rows rows(area);
   rows.row(L"Check box");
   rows.add(new Checkbox(UIString(L"Off"), rows.info(90, kRow)));
   rows.add(new Checkbox(UIString(L"Ticked"), rows.info(90, kRow)))->setState(true);
   auto* inactive = rows.add(new Checkbox(UIString(L"Inactive"), rows.info(90, kRow)));
   inactive->setState(true);
   inactive->setActive(false);
   rows.add(new Checkbox(UIString(L"Inactive off"), rows.info(110, kRow)))->setActive(false);

   rows.row(L"Slider");
   auto* slider = rows.add(new Slider(rows.info(160, 18), 0, 10));
   slider->changePosition(3.5);
   auto* inactiveSlider = rows.add(new Slider(rows.info(160, 18), 0, 10));
   inactiveSlider->changePosition(7);
   inactiveSlider->setActive(false);

   rows.row(L"Scroll bar");
   auto* across = rows.add(new ScrollBar(rows.info(200, 12), 0));
   // The view size is a share of the whole: 0.3 leaves room to scroll, while the second bar's 1.0
   // leaves none.
   across->setViewSize(0.3);
   across->changeThumbPos(0.2);
   auto* full = rows.add(new ScrollBar(rows.info(120, 12), 0));
   full->setViewSize(1.0);

   rows.row(L"Standing", 70);
   auto* up = rows.add(new ScrollBar(rows.info(12, 70), 1));
   up->setViewSize(0.25);
   up->changeThumbPos(0.5);
   // The scroll bar is told its direction by its last argument, 1 here and 0 above. The slider
   // gets no such argument, only a shape taller than it is wide.
   auto* standing = rows.add(new Slider(rows.info(18, 70), 0, 1));
   standing->changePosition(0.6);
   rows.add(new Splitter(rows.info(6, 70)));
   rows.add(new Splitter(rows.info(120, 6)));

   rows.row(L"Gauge");
   auto* gauge = rows.add(new Gauge(Gauge::InitArgs(rows.info(200, 18))));
   // Measure and text are set separately, so the two have to be kept in agreement by hand.
   gauge->setMeasure(0.35);
   gauge->setText(L"35%");
   auto* done = rows.add(new Gauge(Gauge::InitArgs(rows.info(120, 18))));
   done->setMeasure(1.0);
   done->setText(L"Done");

   rows.row(L"Progress indicator", 90);
   StandardPanel::InitArgs progress(320, 90);
   // Replaces just the GlobCreationInfo part of the record with the row's size and parent; the
   // members StandardPanel::InitArgs adds keep their values. Base settings made earlier would be
   // lost.
   static_cast<GlobCreationInfo&>(progress) = rows.info(320, 90);
   progress.title = L"Reading the files..";
   auto* indicator = rows.add(new ProgInd(progress));
   indicator->reportProgress(0.4f, L"sound 7.wav");

   // A form over a block of its own: a choice shown from the block, a ticked switch.
   static configb block;
   // The form is given this block's address and is painted after the function has returned, hence
   // the static. The keys must match the names of the fields below.
   block.set("count", "1");
   block.set("summary", "1");
   const std::vector<gformField> fields{gformField::choice("count", UIString(L"Count from"), {UIString(L"0"), UIString(L"1")}),
                                        gformField::switchField("summary", UIString(L"Summary list"))};
   // Row and form take the same computed height, so a further field enlarges both. It also pushes
   // the transcode row down, while the section's height stays fixed.
   rows.row(L"Form", gform::calcHeight(fields.size()));
   gform::InitArgs form("gallery_form", fields, &block, nullptr, 260);
   static_cast<GlobCreationInfo&>(form) = rows.info(260, gform::calcHeight(fields.size()));
   rows.add(new gform(form));

   rows.row(L"Transcode output");
   TranscodeFormatButtons::InitArgs transcode(ShotVideoMetadata(0, 1920, 1080), 0, 320, kRow);
   static_cast<GlobCreationInfo&>(transcode) = rows.info(320, kRow);
   rows.add(new TranscodeFormatButtons(transcode));
}

// Five rows of 30 plus 16: 8 stay free above the first row and 16 below the last. The gallery
// sorts sections by name, so the "a-" prefix puts these early.
const GalleryRegistrar buttons({"a-controls-buttons", 1040, 5 * 30 + 16, buildButtons});
// The width follows the row of several lines: 110 + 3 * 228 + 2 * 208 = 1210 with gaps, if the
// widgets keep the widths asked for.
const GalleryRegistrar text({"a-controls-text", 1280, 4 * 30 + 55 + 24, buildText});
// The 70 is the standing row and 98 the progress panel with its gap. The last row's bottom lies at
// 68 less the form's height, so a taller form needs a taller section.
const GalleryRegistrar others({"a-controls-others", 700, 4 * 30 + 70 + 24 + 98 + 60 + 30, buildOthers});

} // namespace
} // namespace ZbTest
