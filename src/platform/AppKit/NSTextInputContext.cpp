#include "platform/AppKit/NSTextInputContext.h"

#include "platform/AppKit/NSEvent.h"
#include "platform/AppKit/NSTextInputClient.h"

#include <string>

const char* const NSMarkedClauseSegmentAttributeName = "NSMarkedClauseSegment";
const char* const NSGlyphInfoAttributeName = "NSGlyphInfo";

namespace {

std::string toUTF8(const std::u16string& text)
{
   std::string out;
   for (size_t i = 0; i < text.size(); ++i) {
      char32_t c = text[i];
      if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
         c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
      else if (c >= 0xD800 && c < 0xE000)
         c = 0xFFFD; // a lone surrogate
      if (c < 0x80) {
         out += char(c);
      } else if (c < 0x800) {
         out += char(0xC0 | (c >> 6));
         out += char(0x80 | (c & 0x3F));
      } else if (c < 0x10000) {
         out += char(0xE0 | (c >> 12));
         out += char(0x80 | ((c >> 6) & 0x3F));
         out += char(0x80 | (c & 0x3F));
      } else {
         out += char(0xF0 | (c >> 18));
         out += char(0x80 | ((c >> 12) & 0x3F));
         out += char(0x80 | ((c >> 6) & 0x3F));
         out += char(0x80 | (c & 0x3F));
      }
   }
   return out;
}

} // namespace

bool NSTextInputContext::handleEvent(NSEvent* event)
{
   if (!client_ || !event || event->type() != NSEventTypeKeyDown || event->characters().empty())
      return false;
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
   composition_.clear();
   ++discardCount_;
}

void NSTextInputContext::invalidateCharacterCoordinates()
{
   ++invalidateCount_;
}
