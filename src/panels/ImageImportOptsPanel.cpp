/*
 * Shows and edits the import options of one item: its import mode, a summary of its format and its
 * transcode settings, in a panel that a drop-down button opens. A change travels upwards: a
 * checkbox or format button messages the panel, which writes the choice to the item and then
 * messages its owner, the button, which relabels itself from the item and passes the message on to
 * its own owner. Selecting an item travels downwards, from the button into the panel if one is
 * open. Button and panel share the item by pointer, and its video description is read under the
 * item's lock. Both accept a null item.
 */
#include "panels/ImageImportOptsPanel.h"

#include "misc/ResourceStrings.h"
#include "outside/editorpanels/TranscodeFormatButtons.h"
#include "outside/importexport/Importer.h"
#include "outside/toolkit/Checkbox.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/TableWidget.h"
#include "outside/toolkit/UifStd.h"
#include "outside/toolkit/WidgetGroup.h"
#include "outside/utility/StringConversion.h"
#include "panels/texts/ImportTexts.h"
#include "project/texts/CardPageTexts.h"
#include "project/texts/CardSettingsTexts.h"

#include <algorithm>
#include <string>

namespace {

// The index doubles as the import mode: the panel compares it with the item's getImportMode() and
// stores it through setImportMode(), so the order of the texts is tied to the mode values.
const int kModeTexts[3] = {ImportTexts::kLink, ImportTexts::kCopy, ImportTexts::kTranscode};

// A group of rows of widgets: rows high, with the row gaps between them and a title strip.
int groupHeight(int rows)
{
   const StandardPanel::Border border = StandardPanel::getDefaultBorder();
   // With rows of 20, gaps of 4, a border size of 5 and a top of 16, three rows need 60 + 8 + 10 +
   // 16 = 94.
   return rows * UifStd::getRowHeight() + (rows - 1) * UifStd::getRowGap() + 2 * border.getSize() + border.top_;
}

LightweightString<char> utf8(const LightweightString<wchar_t>& text)
{
   return toUTF8(text);
}

LightweightString<char> number(long long value)
{
   return LightweightString<char>(std::to_string(value).c_str());
}

LightweightString<char> extensionOf(const LightweightString<wchar_t>& path)
{
   const std::wstring name(path.c_str());
   const size_t slash = name.find_last_of(L'/');
   const size_t dot = name.find_last_of(L'.');
   // A dot before the last slash belongs to a folder: "/a.b/clip" gives an empty text, while
   // "clip.tar.gz" gives "gz".
   if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash))
      return LightweightString<char>();
   return toUTF8(LightweightString<wchar_t>(name.substr(dot + 1).c_str()));
}

// "48 kHz", "44.1 kHz".
LightweightString<char> kiloHertz(int hertz)
{
   std::string text = std::to_string(hertz / 1000);
   // One decimal, cut off and not rounded: 44100 leaves 100, and 100 / 100 gives the 1 of "44.1".
   // A whole number of kilohertz gets no decimal.
   if (hertz % 1000)
      text += "." + std::to_string((hertz % 1000) / 100);
   return LightweightString<char>((text + " kHz").c_str());
}

} // namespace

// The size is fixed here, before the panel exists, because generateDropDown needs the height to
// place it.
ImageImportOptsPanel::InitArgs::InitArgs(Glob* owner, const Zb::Ptr<ImportFileInfoRep>& item) : owner(owner), item(item)
{
   const XY<int> size = calcSize();
   width = size.x;
   height = size.y;
}

XY<int> ImageImportOptsPanel::calcSize()
{
   const int row = UifStd::getRowHeight();
   // The three groups of the constructor and the two gaps between them. The row counts 3, 6 and 2
   // are repeated there, so a group that grows must be changed in both places.
   const XY<int> area(14 * row, groupHeight(3) + groupHeight(2) + groupHeight(6) + 2 * UifStd::getRowGap());
   return StandardPanel::calcPanelSize(area, 1, getDefaultBorder());
}

// The limits are exact: 719 gives 0, 720 and 1080 give 1, 1081 gives 2. A height of 0, used when
// there is no item, falls in group 0.
int ImageImportOptsPanel::formatGroup(int height)
{
   return height > 1080 ? 2 : height > 719 ? 1 : 0;
}

ImageImportOptsPanel::ImageImportOptsPanel(const InitArgs& args) : StandardPanel(args), owner_(args.owner), item_(args.item)
{
   setIdString("ImageImportOptsPanel");
   setResizable(false);
   setBorder(getDefaultBorder());
   addStandardWidgets(1);
   setTitle(resourceStrW(ImportTexts::kImportOptions));

   const Zb::Rectangle<int> area = getUserArea();
   const int areaWidth = area.x1 - area.x0;
   const int row = UifStd::getRowHeight();
   const int gap = UifStd::getWidgetGap();

   StandardPanel::InitArgs action(areaWidth, groupHeight(3));
   action.title = resourceStrW(CardSettingsTexts::kAction);
   auto* actionGroup = createChild<WidgetGroup>(action, Glob::UserTopLeft(0, 0));
   // The checkboxes are children of the group, but it is the panel that handles their messages, so
   // the group has to pass them on.
   actionGroup->setForwardMessages(true);
   const Zb::Rectangle<int> actionArea = actionGroup->getUserArea();
   for (int mode = 0; mode < 3; ++mode) {
      GlobCreationInfo box(actionArea.x1 - actionArea.x0, row);
      modes_[mode] = actionGroup->createChild<Checkbox>(box, Glob::UserTopLeft(0, mode * (row + UifStd::getRowGap())),
                                                         UIString(kModeTexts[mode]));
      modes_[mode]->setIdString(LightweightString<char>(("Mode" + std::to_string(mode)).c_str()));
      modes_[mode]->setState(item_ && item_->getImportMode() == mode);
   }

   StandardPanel::InitArgs input(areaWidth, groupHeight(6));
   input.title = L"Input format";
   inputGroup_ = createChild<WidgetGroup>(input, Glob::Below(UifStd::getRowGap(), actionGroup));
   const Zb::Rectangle<int> inputArea = inputGroup_->getUserArea();
   TableWidget::InitArgs table(this, inputArea.x1 - inputArea.x0, inputArea.y1 - inputArea.y0 - gap, 66, row);
   // The table starts one gap below the top of the group's area, and its height is reduced by the
   // same gap so that it still ends inside.
   table_ = inputGroup_->createChild<TableWidget>(table, Glob::UserTopLeft(0, gap));
   table_->setIdString("FormatSummary");

   StandardPanel::InitArgs output(areaWidth, groupHeight(2));
   output.title = L"Output format";
   outputGroup_ = createChild<WidgetGroup>(output, Glob::Below(UifStd::getRowGap(), inputGroup_));
   outputGroup_->setForwardMessages(true);
   const Zb::Rectangle<int> outputArea = outputGroup_->getUserArea();
   // Without an item the buttons start from a default-constructed format.
   ShotVideoMetadata format;
   if (item_) {
      CriticalSectionScope hold(item_->getLock());
      format = item_->videoDescription().format;
   }
   TranscodeFormatButtons::InitArgs buttons(format, 1, outputArea.x1 - outputArea.x0, row);
   transcode_ = outputGroup_->createChild<TranscodeFormatButtons>(buttons, Glob::UserTopLeft(0, 0));

   // Link and copy can be picked only while the item is not restricted to transcoding; the
   // transcode box is left alone, as it stays a valid choice.
   const bool choice = item_ && item_->getTranscodeOnly() == 0;
   modes_[0]->setActive(choice);
   modes_[1]->setActive(choice);
   transcode_->setActiveState(item_ && item_->getImportMode() == eImportTranscode);
   // This uses the checkboxes and the transcode buttons without checking them for null, so it has
   // to come after all the widgets are created.
   setCurrentItem(item_, false);
   initFormatSummary(false);
}

ImageImportOptsPanel::~ImageImportOptsPanel() = default;

// Brings every widget in line with the item and sends no message to the owner. A null item unticks
// all three boxes and deactivates link, copy and the transcode buttons, which keep the settings
// they last showed.
void ImageImportOptsPanel::setCurrentItem(const Zb::Ptr<ImportFileInfoRep>& item, bool redraw)
{
   item_ = item;
   // -1 matches no checkbox index, so none is ticked without an item.
   const int mode = item_ ? item_->getImportMode() : -1;
   for (int i = 0; i < 3; ++i)
      modes_[i]->setState(i == mode);
   // This takes the item's lock itself and has released it again before the block below takes it.
   initFormatSummary(false);
   const bool choice = item_ && item_->getTranscodeOnly() == 0;
   modes_[0]->setActive(choice);
   modes_[1]->setActive(choice);
   if (item_) {
      CriticalSectionScope hold(item_->getLock());
      transcode_->setFormat(item_->videoDescription().format);
      transcode_->setFileType(item_->getTranscodeFileType());
      ZbImport::CompressionFormat compression;
      compression.id = item_->getCompressionFormat();
      compression.options = item_->getCompressionSettings();
      transcode_->setCompression(compression);
   }
   transcode_->setActiveState(mode == eImportTranscode);
   if (redraw) {
      transcode_->redraw();
      for (Checkbox* box : modes_)
         box->redraw();
   }
}

// Without an item the result is 0, the same value as the first checkbox, so a caller can't tell
// the two apart.
int ImageImportOptsPanel::getImportMode() const
{
   return item_ ? item_->getImportMode() : 0;
}

ZbImport::CompressionFormat ImageImportOptsPanel::getCompressionFormat() const
{
   return transcode_->getCompressionFormat();
}

LightweightString<char> ImageImportOptsPanel::getFileType() const
{
   return transcode_->getFileType();
}

// Rebuilds the rows from nothing: a video heading with its details, then an audio heading with
// four rows for each stream. An item with a source file and two streams gives 1 + 4 + 1 + 8 = 14
// rows; no item leaves just the two headings. Column texts are kept as UTF-8 and converted back in
// getFieldText.
void ImageImportOptsPanel::initFormatSummary(bool refresh)
{
   rows_.clear();
   rows_.emplace_back(utf8(resourceStrW(CardPageTexts::kVideo)), LightweightString<char>(), '=');
   if (item_) {
      {
         CriticalSectionScope hold(item_->getLock());
         const ImportVideoDescription& video = item_->videoDescription();
         if (!item_->getSourceFile(0).empty())
            rows_.emplace_back(LightweightString<char>("File format"), extensionOf(item_->name()), '=');
         rows_.emplace_back(utf8(resourceStrW(CardSettingsTexts::kType)), utf8(video.getDisplayText()), '=');
         rows_.emplace_back(utf8(resourceStrW(ImportTexts::kWidth)), number(video.getWidth()), '=');
         rows_.emplace_back(utf8(resourceStrW(ImportTexts::kHeight)), number(video.getHeight()), '=');
      }
   }
   rows_.emplace_back(utf8(resourceStrW(CardPageTexts::kAudio)), LightweightString<char>(), '=');
   if (item_ && item_->getAudioDescription())
      for (const ImportAudioStream& stream : *item_->getAudioDescription()) {
         rows_.emplace_back(LightweightString<char>("Sample rate"), kiloHertz(stream.sampleRate), '=');
         rows_.emplace_back(LightweightString<char>("Channels"), number(stream.channels), '=');
         rows_.emplace_back(LightweightString<char>("Format"), stream.format, '=');
         rows_.emplace_back(LightweightString<char>("Sample precision"), number(stream.bitsPerSample) + " bit", '=');
      }
   if (refresh && table_)
      table_->redraw();
}

// A heading is known only by its empty value, so a detail row needs a value to be told apart from
// one.
bool ImageImportOptsPanel::isHeading(unsigned row) const
{
   return row < rows_.size() && !rows_[row].getName().empty() && rows_[row].getValue().empty();
}

LightweightString<wchar_t> ImageImportOptsPanel::getFieldText(const XY<int>& cell) const
{
   // The sign is tested before the cast, since a negative row would turn into a huge unsigned one.
   // Rows outside the summary read as empty.
   if (cell.y < 0 || unsigned(cell.y) >= rows_.size())
      return LightweightString<wchar_t>();
   const Zb::AttribValuePair& row = rows_[unsigned(cell.y)];
   return fromUTF8(cell.x == 0 ? row.getName() : row.getValue());
}

void ImageImportOptsPanel::getFieldColours(const XY<int>& cell, TableCellColours& colours) const
{
   const Palette palette = UifStd::getColourScheme();
   // A negative row is treated as row 0, the video heading, and so gets the heading colour.
   colours.text = isHeading(unsigned(std::max(0, cell.y))) ? palette.listHeading() : palette.text(0);
}

std::vector<TableColumnDescription> ImageImportOptsPanel::getColumnDefinitions() const
{
   // The first column is as wide as the longest of the literal labels added by initFormatSummary.
   return {TableColumnDescription(UIString(), 'u', UifStd::calcTextWidth(L"Sample precision"), false),
           TableColumnDescription(UIString(), 'u', 0, true)};
}

int ImageImportOptsPanel::handleMessageEvent(const LightweightString<char>& message, Glob* sender)
{
   if (message.startsWith("Checkbox ")) {
      // Makes the boxes act as radio buttons: the sender ends up ticked even if the click had just
      // cleared it, and the other two are cleared.
      for (Checkbox* box : modes_)
         box->setState(box == sender);
      const int mode = modes_[0]->getState() ? 0 : modes_[1]->getState() ? 1 : 2;
      if (item_)
         item_->setImportMode(mode);
      // The choice also becomes the default mode, even when there is no item to store it in.
      setDefaultImportMode(mode);
      transcode_->setActiveState(mode == eImportTranscode);
      // The owner is told last because it builds its label from the item, which must hold the new
      // mode by then.
      sendMsg(owner_.get(), this, message);
      return 1;
   }
   if (message == TranscodeFormatButtons::kSettingsChangedMsg) {
      const ZbImport::CompressionFormat compression = transcode_->getCompressionFormat();
      const LightweightString<char> fileType = transcode_->getFileType();
      int height = 0;
      if (item_) {
         item_->setTranscodeFileType(fileType);
         item_->setCompression(compression.id, compression.options);
         CriticalSectionScope hold(item_->getLock());
         height = item_->videoDescription().getHeight();
      }
      // The settings are also stored for the item's height group: a change on an item 2160 high
      // goes to group 2 and leaves those stored for 1080 alone.
      ZbImport::setTranscodeSettings(formatGroup(height), ZbImport::TranscodeSettings(compression, fileType));
      sendMsg(owner_.get(), this, message);
      return 1;
   }
   // The panel does not close itself: it asks its owner to, and returning 1 keeps the message from
   // StandardPanel.
   if (message == "poot") {
      sendMsg(owner_.get(), this, "PanelPootMsg");
      return 1;
   }
   return 0;
}

int ImageImportOptsPanel::handleEvent(Event& event)
{
   if (event.type_ == eMessageEvent && handleMessageEvent(event.message_, event.sender_))
      return 1;
   return StandardPanel::handleEvent(event);
}

// DropDownVideoEncodingButton ---------------------------------------------------------------

DropDownVideoEncodingButton::DropDownVideoEncodingButton(Glob* parent, EventHandler* owner)
   : DropDownButton<ImageImportOptsPanel>(
        [parent] {
           // Built in a lambda because the base class needs the finished arguments before this
           // constructor's body can run. The panel arguments beside it carry no owner or item;
           // generateDropDown supplies the real ones.
           DropDownButtonInitArgs args(UIString(), 8 * UifStd::getRowHeight(), UifStd::getRowHeight());
           args.parent = parent;
           return args;
        }(),
        ImageImportOptsPanel::InitArgs(nullptr, Zb::Ptr<ImportFileInfoRep>())),
     owner_(owner)
{
   setIdString("DropDownVideoEncodingButton");
}

DropDownVideoEncodingButton::~DropDownVideoEncodingButton() = default;

// Transcoding adds the video description and file type in brackets after the mode's text; link and
// copy are the mode's text alone, and an unknown mode gives an empty label.
LightweightString<wchar_t> DropDownVideoEncodingButton::getStringForItem(const ImportFileInfoRep& item)
{
   switch (item.getImportMode()) {
   case eImportLink:
      return resourceStrW(ImportTexts::kLink);
   case eImportCopy:
      return resourceStrW(ImportTexts::kCopy);
   case eImportTranscode: {
      LightweightString<wchar_t> description;
      {
         CriticalSectionScope hold(item.getLock());
         description = item.videoDescription().getDisplayText();
      }
      return resourceStrW(ImportTexts::kTranscode) + L" (" + description + L", " + fromUTF8(item.getTranscodeFileType()) + L")";
   }
   default:
      return LightweightString<wchar_t>();
   }
}

// Gives null when no drop-down exists or when the one present has another id, so callers need just
// one check.
ImageImportOptsPanel* DropDownVideoEncodingButton::getPanel() const
{
   ImageImportOptsPanel* panel = getDropDown();
   return panel && panel->idstring() == "ImageImportOptsPanel" ? panel : nullptr;
}

void DropDownVideoEncodingButton::setCurrentItem(const Zb::Ptr<ImportFileInfoRep>& item, bool force)
{
   item_ = item;
   // Forcing comes before the label and the panel are updated, as both read the mode back from the
   // item. It also makes link and copy inactive in the panel.
   if (item_ && force) {
      item_->setTranscodeOnly(1);
      item_->setImportMode(eImportTranscode);
   }
   setLabel(UIString(item_ ? getStringForItem(*item_) : LightweightString<wchar_t>()));
   if (ImageImportOptsPanel* panel = getPanel())
      panel->setCurrentItem(item_, true);
}

ImageImportOptsPanel* DropDownVideoEncodingButton::generateDropDown()
{
   // A panel that already exists is reused: it gets this button as owner and the current item, and
   // its summary table is redrawn.
   if (ImageImportOptsPanel* panel = getPanel()) {
      panel->setOwner(this);
      panel->setCurrentItem(item_, false);
      panel->initFormatSummary(true);
      return panel;
   }
   ImageImportOptsPanel::InitArgs args(this, item_);
   // The panel's y is the button's less the panel's height: a button at 500 with a panel 300 high
   // gives 200.
   args.placement = GlobPlacement{GlobPlacement::eNone, getX(), getY() - args.height, 0};
   auto* panel = new DropDownWidgetWithDtorNotify<ImageImportOptsPanel>(args, this);
   panel->popToTop(false);
   return panel;
}

void DropDownVideoEncodingButton::forward(const LightweightString<char>& message)
{
   if (!owner_)
      return;
   Event event(eMessageEvent);
   event.message_ = message;
   // The owner sees the button as the sender, not the panel or checkbox where the message began.
   // The call is direct, so the owner has handled it before forward returns.
   event.sender_ = this;
   owner_->handleEvent(event);
}

int DropDownVideoEncodingButton::handleEvent(Event& event)
{
   if (event.type_ == eMessageEvent) {
      const LightweightString<char>& message = event.message_;
      if (message == TranscodeFormatButtons::kSettingsChangedMsg || message == "apply_to_all" || message.startsWith("Checkbox ")) {
         // The panel has written the change to the shared item before sending, so the new label
         // already shows it.
         setLabel(UIString(item_ ? getStringForItem(*item_) : LightweightString<wchar_t>()));
         forward(message);
         return 1;
      }
      if (message == "PanelPootMsg") {
         // The button is released at once, while the panel itself still exists until the deletion
         // requested below.
         setState(0);
         redraw();
         // The panel is inside its own close request: it goes at the loop's next turn.
         if (ImageImportOptsPanel* panel = getPanel())
            requestDeletion(panel);
         return 1;
      }
   }
   return DropDownButton<ImageImportOptsPanel>::handleEvent(event);
}
