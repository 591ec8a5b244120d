#pragma once

#include "OS/GraphicPrimitives.h"
#include "OS/Ptr.h"
#include "OS/Rectangle.h"
#include "OS/XY.h"
#include "OS/iGraphicPrimitivesRenderer.h"
#include "OS/iObject.h"
#include "OS/iRootWindow.h"
#include "OS/iTimer.h"
#include "OS/iVideoWindowBackBuffer.h"

#include <cstdint>
#include <vector>

// A window that shows video through OpenGL. Drawing goes through lock: the back buffer it
// returns makes the window's context current on the calling thread and shows the frame when
// its last reference goes. Any thread may lock; the windows themselves are made, moved and
// shown on the main thread.
class iVideoWindow : public iObject
{
public:
   ~iVideoWindow() override = default;

   // Null when the window has nothing to draw into.
   virtual Zb::Ptr<iVideoWindowBackBuffer> lock(bool flag) = 0;
};

// A video view placed inside the root window's content, top-down in its coordinates. It takes
// no input of its own: mouse and key messages reach the root window's view.
class iChildVideoWindow : public iVideoWindow
{
public:
   ~iChildVideoWindow() override = default;

   // Recorded only: the view takes the new size at the next setPosition.
   virtual void setSize(const XY<int>& size) = 0;
   virtual void setPosition(const XY<int>& position) = 0;
   virtual void setVisible(bool visible) = 0;
   // Position first, then size, so the view takes the new size only at the next setPosition.
   virtual void setGeometry(const XY<int>& position, const XY<int>& size)
   {
      setPosition(position);
      setSize(size);
   }
   // Nothing in this system asks it; false.
   virtual bool isOccluded() const = 0;
   // Nothing in this system calls it; no effect.
   virtual void refresh() = 0;
   // Drawn over every frame shown; a copy is kept.
   virtual void setOverlay(const ImageDescriptionEx& overlay) = 0;
   virtual XY<int> getSize() const = 0;
};

// A video window of its own that covers a screen and reports its input like the root window.
// The root-window operations that make no sense for it have defaults here.
class iRootVideoWindow : public iVideoWindow, public iRootWindow
{
public:
   ~iRootVideoWindow() override = default;

   // iImage
   int getLocation() const override { return eGPU; }
   int getBitsPerPixel() const override { return 32; }
   // Drawing goes through lock until the GPU renderer is connected: none here yet.
   Zb::Ptr<iGraphicPrimitivesRenderer> getPrimitivesRenderer(bool) override { return {}; }
   // A GPU surface of the media services, once they make them; none here yet.
   Zb::Ptr<iImageBase> createCompatibleImage(const XY<int>&) override { return {}; }

   // iRootWindow
   Zb::Rectangle<int> getUserArea() const override
   {
      const XY<int> size = getSize();
      return Zb::Rectangle<int>(0, 0, size.x, size.y);
   }
   bool isTitleBarEnabled() const override { return false; }
   bool isMinimised() const override { return false; }
   bool isMaximised() const override { return true; }
   bool isEnabled() const override { return true; }
   void enableTitleBar(bool) override {}
   void setEnabled(bool) override {}
   void setTitle(const LightweightString<wchar_t>&) override {}
   void minimise() override {}
   void claimFocus() override {}
   void dragFiles(const std::vector<Zb::Ptr<iFileHolder>>&) const override {}
   Zb::Ptr<iTimer> createTimer(unsigned) override { return {}; }
   void showProgress(float) override {}
   void reserved() override {}
};
