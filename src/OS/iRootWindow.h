#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OS/Rectangle.h"
#include "OS/XY.h"
#include "OS/iEventHandler.h"
#include "OS/iImageBase.h"

#include <cstdint>
#include <vector>

class iFileHolder;
class iFont;
class iRegion;
class iTimer;

// The editor's main window: an image the application draws into while it handles a
// PaintEvent, and the source of all its input, which reaches the handler of its creation
// record as event records. Everything runs on the main thread except postUserMessage.
class iRootWindow : public iImage
{
public:
   // The creation record.
   struct InitArgs
   {
      // Width and height of the frame, title bar included.
      XY<int> size;
      // Top-left corner of the frame, top-down from the top of the main screen.
      XY<int> position;
      // Fill the visible area of the chosen screen; without the title bar: full-screen mode.
      bool maximised = true;
      bool titleBar = true;
      // Not read by the windows.
      bool thirdFlag = false;
      // Cleared for the program's server and transcode modes; not read by the windows.
      bool startFlag = true;
      // Frame size limits; x = 0 means none.
      XY<int> minSize;
      XY<int> maxSize;
      LightweightString<wchar_t> title;
      // The application icon for the dock.
      Zb::Ptr<iImage> icon;
      // Not read by the windows.
      Zb::Ptr<iObject> nextHandle;
      // Receiver of all events of the window; required.
      Zb::Ptr<iEventHandler> eventHandler;
      // The automation tree handed on to the widget toolkit; not read by the windows.
      Zb::Ptr<iObject> automation;
   };

   ~iRootWindow() override = default;

   // iImage: getLocation, getSize, getBitsPerPixel, getPrimitivesRenderer (the renderer of the
   // paint in progress, null outside a paint), createCompatibleImage.

   virtual bool realize(const InitArgs& args) = 0;
   // Top-left corner of the frame, top-down.
   virtual XY<int> getPosition() const = 0;
   virtual Zb::Rectangle<int> getUserArea() const = 0;
   virtual bool isTitleBarEnabled() const = 0;
   virtual bool isMinimised() const = 0;
   virtual bool isMaximised() const = 0;
   virtual bool isEnabled() const = 0;
   virtual bool hasFocus() const = 0;
   virtual void* getID() const = 0;
   virtual bool containsMouse() const = 0;
   virtual uint8_t getScale() const = 0;
   virtual void enableTitleBar(bool enable) = 0;
   virtual void setEnabled(bool enable) = 0;
   // Any thread, any rate: each call reaches the handler as one UserEvent on the main thread,
   // in posting order. A handler answer of 1 stops the main event loop after that event.
   virtual void postUserMessage() = 0;
   virtual void setTitle(const LightweightString<wchar_t>& title) = 0;
   virtual void minimise() = 0;
   virtual void claimFocus() = 0;
   virtual void dragFiles(const std::vector<Zb::Ptr<iFileHolder>>& files) const = 0;
   // A repeating timer of ms milliseconds on the calling thread's run loop; see iTimer.
   virtual Zb::Ptr<iTimer> createTimer(unsigned ms) = 0;
   virtual Zb::Ptr<iFont> createFont(const LightweightString<wchar_t>& name, uint16_t size, uint32_t style,
                                     uint16_t extra) const = 0;
   // f in (0, 1) shows the dock icon's progress bar at f; anything else hides it.
   virtual void showProgress(float f) = 0;
   // A null region is ignored.
   virtual void requestRepaint(const Zb::Ptr<iRegion>& region) const = 0;
   virtual void setIMEEnabled(bool enabled) = 0;
   // Reserved; no window kind of this layer does anything here.
   virtual void reserved() = 0;
};
