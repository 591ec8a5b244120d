/*
 * Shows two drop-down menus and converts between their rows and transcode format values. The two
 * static tables fill the menus and also give a row its meaning, so row i of a menu stands for
 * entry i of its table. The setters search a table for a value and select its row, while the
 * getters turn the selected row back into the table's entry. A choice made in either menu arrives
 * in handleEvent and is passed to the parent without its value, which the parent can then read
 * through the getters.
 */
#include "outside/editorpanels/TranscodeFormatButtons.h"

#include "outside/toolkit/DropDownMenuButton.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/utility/StringConversion.h"

#include <algorithm>

TranscodeFormatButtons::InitArgs::InitArgs(const ShotVideoMetadata& input, int flags, int width, int height)
   : GlobCreationInfo(width, height), input(input), flags(flags)
{
}

const std::vector<std::pair<int, LightweightString<wchar_t>>>& TranscodeFormatButtons::compressions()
{
   // Built on the first call and kept for the rest of the run, so the returned reference stays
   // valid. The ids start at 1 and are not row numbers: id 3 sits in row 2.
   static const std::vector<std::pair<int, LightweightString<wchar_t>>> kCompressions = {
      {1, L"Intra 8-bit"}, {2, L"Intra 10-bit"}, {3, L"Long GOP"}, {4, L"Uncompressed"}};
   return kCompressions;
}

const std::vector<LightweightString<char>>& TranscodeFormatButtons::fileTypes()
{
   static const std::vector<LightweightString<char>> kTypes = {"mov", "mxf", "mp4"};
   return kTypes;
}

TranscodeFormatButtons::TranscodeFormatButtons(const InitArgs& args) : Glob(args), input_(args.input)
{
   setIdString("TranscodeFormatButtons");
   // Two equal menus with 4 between them: a width of 204 gives menus of 100, the second at x 104.
   // The lower bound of 1 takes effect for widths under 6.
   const int half = std::max(1, (width() - 4) / 2);
   std::vector<UIString> names;
   for (const auto& [id, name] : compressions())
      names.push_back(UIString(name));
   std::vector<UIString> types;
   for (const LightweightString<char>& type : fileTypes())
      types.push_back(UIString(fromUTF8(type)));
   GlobCreationInfo info(half, height());
   compression_ = createChild<DropDownMenuButton>(info, Glob::BottomLeft(0, 0));
   compression_->setIdString("Compression");
   compression_->setStrings(names);
   compression_->getMenuData().setSelectedItemPhysical(0, false);
   fileType_ = createChild<DropDownMenuButton>(info, Glob::BottomLeft(half + 4, 0));
   fileType_->setIdString("FileType");
   fileType_->setStrings(types);
   fileType_->getMenuData().setSelectedItemPhysical(0, false);
}

TranscodeFormatButtons::~TranscodeFormatButtons() = default;

void TranscodeFormatButtons::setCompression(const ZbImport::CompressionFormat& compression)
{
   const auto& all = compressions();
   // The ids in the table differ, so at most one row is selected; without a match only the redraw
   // happens.
   for (size_t i = 0; i < all.size(); ++i)
      if (all[i].first == compression.id)
         compression_->getMenuData().setSelectedItemPhysical((unsigned short)i, false);
   compression_->redraw();
}

void TranscodeFormatButtons::setFileType(const LightweightString<char>& type)
{
   const auto& all = fileTypes();
   for (size_t i = 0; i < all.size(); ++i)
      if (all[i] == type)
         fileType_->getMenuData().setSelectedItemPhysical((unsigned short)i, false);
   fileType_->redraw();
}

ZbImport::CompressionFormat TranscodeFormatButtons::getCompressionFormat() const
{
   ZbImport::CompressionFormat format;
   const unsigned short chosen = compression_->getMenuData().getSelectedItem();
   // A selection outside the table leaves the format as constructed, with no "name" option. Row 2
   // gives id 3 and the name "Long GOP".
   if (chosen < compressions().size()) {
      format.id = compressions()[chosen].first;
      format.options.set("name", toUTF8(compressions()[chosen].second));
   }
   return format;
}

LightweightString<char> TranscodeFormatButtons::getFileType() const
{
   const unsigned short chosen = fileType_->getMenuData().getSelectedItem();
   return chosen < fileTypes().size() ? fileTypes()[chosen] : LightweightString<char>();
}

void TranscodeFormatButtons::setActiveState(bool active)
{
   setActive(active);
   compression_->setActive(active);
   fileType_->setActive(active);
}

int TranscodeFormatButtons::handleEvent(Event& event)
{
   // The sender is checked as well as the message, so the same message from another drop-down goes
   // on to Glob.
   if (event.type_ == eMessageEvent && event.message_ == DropDownMenuButton::dropDownMenuButtonMsg &&
       (event.sender_ == compression_ || event.sender_ == fileType_)) {
      sendMsg(parent(), this, kSettingsChangedMsg);
      return 1;
   }
   return Glob::handleEvent(event);
}
