/*
 * Shows text files in a one-column table that pulls its rows, colours and column width from this
 * window. Loading a file fills the text and works out the column width; the table reads both
 * through the adaptor methods, so a load must come before the table is refreshed. Messages from
 * the drop-down and the edit button arrive through the event handler, which acts on the current
 * file. Closing the window tells the owner, if it still exists, and stores the size that the next
 * window starts with.
 */
#include "uif/shell/edlwin.h"

#include "OS/PathFunctions.h"
#include "OS/iFileManager.h"
#include "OS/iFont.h"
#include "OS/iOperatingSystem.h"
#include "OS/iShell.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/DropDownMenuButton.h"
#include "outside/toolkit/Event.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/TableWidget.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/GlobalConfig.h"
#include "outside/utility/Log.h"
#include "outside/utility/StringConversion.h"
#include "uif/shell/AppSettings.h"
#include "uif/shell/PersistableXY.h"
#include "uif/texts/FilmTexts.h"

#include <cstdio>
#include <cstring>
#include <string>

// Raised in the constructor and lowered in the destructor, so it counts the open inspectors;
// getPosForWindow turns it into the cascade offset.
int edlwin::panelCount_ = 0;

namespace {

const char* const kSizeKey = "Edl inspector window size";
const char* const kPositionKey = "Edl inspector window position";
const char* const kEditMsg = "edit_it";

LightweightString<wchar_t> fontName()
{
   return Zb::WStringFromAscii(edlwin::kFontName);
}

} // namespace

XY<int> edlwin::getSizeForWindow()
{
   const PersistableXY<double> size = PrefVal<PersistableXY<double>>(kSizeKey, PersistableXY<double>(800, 480));
   return XY<int>(int(size.x), int(size.y));
}

XY<int> edlwin::getPosForWindow()
{
   // With two inspectors open the new window moves by +40 and -40; y grows upwards, so subtracting
   // moves it down.
   const XY<int> at = glib_getPosForWindow(getSizeForWindow());
   return XY<int>(at.x + 20 * panelCount_, at.y - 20 * panelCount_);
}

edlwin::edlwin(const std::vector<WString>& files, Glob* owner, const Palette& palette)
   : StandardPanel(StandardPanel::InitArgs(getSizeForWindow().x, getSizeForWindow().y)), text_(WString(), true),
     palette_(palette)
{
   setIdString("edlwin");
   ++panelCount_;
   setBorder(getDefaultBorder());
   addStandardWidgets(1);
   setMinSize(200, 100);
   files_ = files;
   setTitle(files_.empty() ? WString() : stripPath(files_[0]));
   // Loaded before the table exists, so the row count and columnWidth_ are ready whenever the
   // table first asks for them.
   load(0);

   const int row = UifStd::getRowHeight();
   const Zb::Rectangle<int> area = getUserArea();
   // One row and a gap are kept free below the table for the controls: an area 480 high with a row
   // of 20 and a gap of 4 leaves 456. The table never gets less than one row.
   TableWidget::InitArgs table(this, area.width(), std::max(row, area.height() - row - UifStd::getWidgetGap()), 0, row);
   table_ = createChild<TableWidget>(table, Glob::UserTopLeft(0, 0));
   table_->setIdString("EdlLines");
   table_->setFont(Glib::loadFont(fontName(), kFontSize));

   GlobCreationInfo button(80, PushButton::calcHeight());
   // With a single file chooser_ stays null, which handleMessageEvent tests before comparing
   // senders.
   if (files_.size() < 2) {
      edit_ = createChild<PushButton>(button, Glob::UserBottomLeft(0, 0), UIString(FilmTexts::kEdit));
   } else {
      chooser_ = createChild<DropDownMenuButton>(GlobCreationInfo(200, row), Glob::UserBottomLeft(0, 0));
      chooser_->setIdString("EdlFiles");
      std::vector<UIString> names;
      for (const WString& file : files_)
         names.push_back(UIString(stripPath(file)));
      chooser_->setStrings(names);
      chooser_->getMenuData().setSelectedItemPhysical(0, false);
      edit_ = createChild<PushButton>(button, Glob::UserBottomLeft(200 + UifStd::getWidgetGap(), 0), UIString(FilmTexts::kEdit));
   }
   edit_->setIdString(kEditMsg);
   edit_->requestCallback(kEditMsg, this);
   // resized() skips the table while table_ is null, so it is called again now that the table
   // exists.
   resized();
   owner_.set(owner);
}

edlwin::~edlwin()
{
   // The handle gives null once the owner has gone, and the message is then skipped. The address
   // in the text only tells the owner which inspector closed.
   if (Glob* owner = owner_.get()) {
      char message[64];
      std::snprintf(message, sizeof message, "%s %p", "edlwin_has_gone", static_cast<void*>(this));
      sendMsg(owner, this, message);
   }
   // The base class is destroyed after this body, so the window's size and position can still be
   // read here.
   PrefVal<PersistableXY<double>>(kSizeKey, PersistableXY<double>()) = PersistableXY<double>(width(), height());
   PrefVal<PersistableXY<double>>(kPositionKey, PersistableXY<double>()) = PersistableXY<double>(getX(), getY());
   --panelCount_;
}

uint64_t edlwin::maxFileBytes()
{
   int limitMb = config_int(AppSettings::kEDLInspectorLimitMb, kDefaultLimitMb);
   // The lines' starts are 32-bit offsets into the file's bytes.
   if (limitMb < 1 || limitMb > 4095)
      limitMb = kDefaultLimitMb;
   // Widened before the shift, since 4095 << 20 overflows a 32-bit int.
   return uint64_t(limitMb) << 20;
}

void edlwin::load(unsigned index)
{
   current_ = index;
   const WString& path = files_.at(index);
   const uint64_t limit = maxFileBytes();
   // A missing file counts as size 0, so it passes the limit test and goes to text_.load, which
   // leaves the text empty.
   const uint64_t size = OS()->fileMgr()->fileExists(path) ? OS()->fileMgr()->getFileSize(path) : 0;
   // A file of exactly the limit is still loaded.
   if (size > limit) {
      text_.clear();
      const WString text = stripPath(path) + L" is larger than the EDL inspector's bound of " +
                           Zb::WStringFromAscii(std::to_string(limit >> 20).c_str()) +
                           L" MiB (setting \"EDLInspectorLimitMb\"); it is not shown.";
      LogStringW(WString(L"edlwin: ") + path + L": " + text + L"\n");
      makeMessage(UIString(text));
   } else {
      // A file that cannot be read leaves the text empty; TextFile logs the path.
      text_.load(path, limit);
   }
   // Worked out after either branch, so a refused file does not keep the previous file's width.
   columnWidth_ = longestLineWidth();
}

// Compares byte counts and measures only the winning line, which spares a font measurement per
// line. On a tie the earlier line wins.
int edlwin::longestLineWidth() const
{
   const unsigned lines = text_.getNumLines();
   if (lines == 0)
      return 0;
   unsigned longest = 0;
   size_t longestBytes = text_.getLineBytes(0).size();
   for (unsigned i = 1; i < lines; ++i)
      if (const size_t bytes = text_.getLineBytes(i).size(); bytes > longestBytes) {
         longest = i;
         longestBytes = bytes;
      }
   const Zb::Ptr<iFont> font = Glib::loadFont(fontName(), kFontSize);
   // Without a font only the two margins remain.
   const int width = font ? font->measure(text_.getLine(longest), -1).x : 0;
   return width + 2 * TableColumnDescription::textMargin();
}

// Returns 1 for a message dealt with here; on 0 handleEvent passes the event on to StandardPanel.
int edlwin::handleMessageEvent(const LightweightString<char>& message, Glob* sender)
{
   if (message == LightweightString<char>(kEditMsg)) {
      OS()->shell()->viewDocument(files_.at(current_));
      return 1;
   }
   if (chooser_ && sender == chooser_ && message == LightweightString<char>(DropDownMenuButton::dropDownMenuButtonMsg)) {
      const unsigned short chosen = chooser_->getMenuData().getSelectedItem();
      // A selection outside the list changes nothing, yet the message still counts as handled.
      if (chosen < files_.size()) {
         load(chosen);
         setTitle(stripPath(files_[chosen]));
         table_->resetView();
         table_->redraw();
         redraw();
      }
      return 1;
   }
   return 0;
}

int edlwin::handleEvent(Event& event)
{
   if (event.type_ == eMessageEvent && handleMessageEvent(event.message_, event.sender_))
      return 1;
   return StandardPanel::handleEvent(event);
}

void edlwin::resized()
{
   StandardPanel::resized();
   if (!table_)
      return;
   const Zb::Rectangle<int> area = getUserArea();
   const int height = std::max(UifStd::getRowHeight(), area.height() - UifStd::getRowHeight() - UifStd::getWidgetGap());
   table_->resize(area.width(), height);
   // Puts the table's upper edge at the top of the user area, so the spare height stays below it
   // for the controls.
   table_->setPos(area.x0, area.y1 - height);
}

LightweightString<wchar_t> edlwin::getFieldText(const XY<int>& cell) const
{
   // Only y, the row, matters as there is one column. A row outside the text gives an empty
   // string.
   if (cell.y < 0 || unsigned(cell.y) >= text_.getNumLines())
      return {};
   return text_.getLine(unsigned(cell.y));
}

// Skips leading spaces, but not tabs, then needs "COMMENT" in capitals. "  COMMENT: WARNING" gives
// eWarning, "COMMENTS" gives eComment, and "WARNING" alone gives eNormal.
edlwin::eLineColour edlwin::colourOf(std::string_view line)
{
   const char* text = line.data();
   if (!text)
      return eNormal;
   const char* end = text + line.size();
   while (text < end && *text == ' ')
      ++text;
   const size_t rest = size_t(end - text);
   // The length test comes first so that memcmp never reads past the end of a short line.
   if (rest < 7 || std::memcmp(text, "COMMENT", 7) != 0)
      return eNormal;
   // A line may hold NUL bytes: searched over its length.
   const std::string_view remainder(text, rest);
   return remainder.find("WARNING") != std::string_view::npos ? eWarning : eComment;
}

void edlwin::getFieldColours(const XY<int>& cell, TableCellColours& colours) const
{
   if (cell.y < 0 || unsigned(cell.y) >= text_.getNumLines())
      return;
   switch (colourOf(text_.getLineBytes(unsigned(cell.y)))) {
   case eWarning:
      colours.text = palette_.warning();
      break;
   case eComment:
      colours.text = palette_.subheadingText();
      break;
   // colours is left untouched, so the table's own colour stands.
   case eNormal:
      break;
   }
}

std::vector<TableColumnDescription> edlwin::getColumnDefinitions() const
{
   TableColumnDescription column;
   // The width from the last load; 0 when the text has no lines.
   column.width = columnWidth_;
   return {column};
}
