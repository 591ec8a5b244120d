#pragma once

#include "OS/GraphicPrimitives.h"
#include "OS/Ptr.h"
#include "OS/Rectangle.h"
#include "OS/XY.h"
#include "OS/iGraphicPrimitivesRenderer.h"
#include "OS/iMediaServices.h"
#include "OS/iObject.h"
#include "OS/iOperatingSystem.h"
#include "OS/iRegion.h"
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
   // Draws into a back buffer of the window and shows the frame when it goes: it releases
   // its renderer, then the back buffer. Used and released on the thread that made it.
   class PrimitivesRenderer : public iGraphicPrimitivesRenderer
   {
   public:
      PrimitivesRenderer(Zb::Ptr<iVideoWindowBackBuffer> buffer, bool flag)
         : buffer_(buffer), renderer_(buffer_ ? buffer_->getPrimitivesRenderer(flag) : nullptr)
      {
      }
      ~PrimitivesRenderer() override = default;

      void setClipRegion(Zb::Ptr<iRegion> region) override
      {
         if (renderer_)
            renderer_->setClipRegion(region);
      }
      void setAntialiasingEnabled(bool on) override
      {
         if (renderer_)
            renderer_->setAntialiasingEnabled(on);
      }
      void renderMulti(const RectDescription* records, unsigned count) override { pass(records, count); }
      void renderMulti(const EllipseDescription* records, unsigned count) override { pass(records, count); }
      void renderMulti(const LineDescription* records, unsigned count) override { pass(records, count); }
      void renderMulti(const TextDescription* records, unsigned count) override { pass(records, count); }
      void renderMulti(const AlphaRectDescription* records, unsigned count) override { pass(records, count); }
      void renderMulti(const BezierCurveDescription* records, unsigned count) override { pass(records, count); }
      void renderMulti(const ImageDescription* records, unsigned count) override { pass(records, count); }
      void renderMulti(const ImageDescriptionEx* records, unsigned count) override { pass(records, count); }

   private:
      template <class Record> void pass(const Record* records, unsigned count)
      {
         if (renderer_)
            renderer_->renderMulti(records, count);
      }

      // Declared first so that it goes last: the frame shows after the renderer has ended.
      Zb::Ptr<iVideoWindowBackBuffer> buffer_;
      Zb::Ptr<iGraphicPrimitivesRenderer> renderer_;
   };

   ~iRootVideoWindow() override = default;

   // iImage
   int getLocation() const override { return eGPU; }
   int getBitsPerPixel() const override { return 32; }
   // One frame: drawing through the renderer shows when the renderer is released.
   Zb::Ptr<iGraphicPrimitivesRenderer> getPrimitivesRenderer(bool flag) override
   {
      return Zb::Ptr<iGraphicPrimitivesRenderer>(new PrimitivesRenderer(lock(true), flag));
   }
   Zb::Ptr<iImageBase> createCompatibleImage(const XY<int>& size) override
   {
      return Zb::Ptr<iImageBase>(OS()->mediaServices()->createGPUSurface(size, iGPUImage::eRGBA8));
   }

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
