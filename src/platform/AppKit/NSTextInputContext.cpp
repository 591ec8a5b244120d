/*
 * Turns key-down events into calls on the text client, converting inserted characters from UTF-16
 * to UTF-8, and counts the requests to discard marked text or invalidate coordinates.
 */
#include "platform/AppKit/NSTextInputContext.h"

#include "platform/AppKit/NSEvent.h"
#include "platform/AppKit/NSTextInputClient.h"
#include "platform/CoreFoundation/UTF8.h"

#include <string>

const char* const NSMarkedClauseSegmentAttributeName = "NSMarkedClauseSegment";
const char* const NSGlyphInfoAttributeName = "NSGlyphInfo";

namespace {

std::string toUTF8(const std::u16string& text)
{
   std::string out;
   for (size_t i = 0; i < text.size(); ++i) {
      char32_t c = text[i];
      // Joins a surrogate pair and steps over its second half: 0xD83D, 0xDE00 gives 0x10000 +
      // 0xF400 + 0x200 = 0x1F600. The length test must come before text[i + 1] is read.
      if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
         c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
      else if (c >= 0xD800 && c < 0xE000)
         c = 0xFFFD; // a lone surrogate
      utf8::append(out, c);
   }
   return out;
}

} // namespace

bool NSTextInputContext::handleEvent(NSEvent* event)
{
   if (!client_ || !event || event->type() != NSEventTypeKeyDown || event->characters().empty())
      return false;
   // Only the first character picks the command; the default case inserts the whole string.
   switch (event->characters()[0]) {
   case 0x7F:
      client_->doCommandBySelector("deleteBackward:");
      return true;
   case NSDeleteFunctionKey:
      client_->doCommandBySelector("deleteForward:");
      return true;
   case 0x0D:
   case 0x03:
      client_->doCommandBySelector("insertNewline:");
      return true;
   default:
      client_->insertText(NSStringOrAttributed(toUTF8(event->characters())), NSMakeRange(NSNotFound, 0));
      return true;
   }
}

void NSTextInputContext::discardMarkedText()
{
   // Counted even when there was no composition.
   composition_.clear();
   ++discardCount_;
}

void NSTextInputContext::invalidateCharacterCoordinates()
{
   ++invalidateCount_;
}
