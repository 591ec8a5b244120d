#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "outside/toolkit/Button.h"

// A button that shows an image instead of a label: the icon file named by its record, drawn
// centred on the face (dimmed while inactive). When the file does not load, the face shows
// the record's fallback glyph of the utility font instead (none: an empty face). Each
// activation sends the button's message to its parent.
class TOOLKIT_API ImageButton : public Button
{
public:
   class TOOLKIT_API InitArgs : public GlobCreationInfo
   {
   public:
      // The icon's full path (getIconPath), the message, and the size (a width of 0 is made
      // as wide as high).
      InitArgs(const LightweightString<wchar_t>& iconPath, const LightweightString<char>& message, int w, int h);
      LightweightString<wchar_t> iconPath;
      LightweightString<char> message;
      unsigned fallbackGlyph = 0;
   };

   explicit ImageButton(const InitArgs& args);
   ~ImageButton() override;

   const LightweightString<wchar_t>& getIconPath() const { return iconPath_; }
   const LightweightString<char>& getMessage() const { return message_; }
   void draw() override;

private:
   LightweightString<wchar_t> iconPath_;
   LightweightString<char> message_;
   unsigned fallbackGlyph_;
};
