#pragma once

#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "OS/iObject.h"
#include "Zb/Callback.h"
#include "Zb/NotifierBase.h"
#include "Zb/NotifyMsg.h"
#include "outside/plugins/Surface.h"

// One picture of the editor's output, as the output monitor reports it.
class MEDIA_API iOutputImage : public iObject
{
public:
   ~iOutputImage() override;

   virtual Zb::Image::Surface getSurface() const = 0;
   virtual Zb::Image::Polarity getPolarity() const = 0;
   // True for a picture that need not replace one already shown (a transient frame of the
   // output chain).
   virtual bool isTransient() const = 0;
};

// A picture handed out as it is: the surface is shared, not copied.
class MEDIA_API OutputImage : public iOutputImage
{
public:
   OutputImage(const Zb::Image::Surface& surface, Zb::Image::Polarity polarity, bool transient = false);
   ~OutputImage() override;

   Zb::Image::Surface getSurface() const override { return surface_; }
   Zb::Image::Polarity getPolarity() const override { return polarity_; }
   bool isTransient() const override { return transient_; }

private:
   Zb::Image::Surface surface_;
   Zb::Image::Polarity polarity_;
   bool transient_;
};

// The output monitor's notices of a changed output picture. A listener is called on the
// thread that reports the picture (the output chain's, or a test's), with a NotifyMsg whose
// payload is the iOutputImage; it carries the work over to other threads itself. Listeners
// may be added and removed from any thread; a removed one is not called again.
namespace OutputMonitorUtils {

MEDIA_API Zb::Ptr<Zb::Guard> registerForImageChangeNotifications(const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback);
// Tells every listener of the new picture, on the calling thread.
MEDIA_API void notifyImageChanged(const Zb::Ptr<iOutputImage>& image);

} // namespace OutputMonitorUtils
