#pragma once

#include "platform/CoreGraphics/CGContext.h"
#include "platform/Foundation/NSObject.h"

// A drawing destination of the application kit over a CoreGraphics context. While a view
// draws, the simulation makes the window's context current (bottom-up, translated to the
// view's origin and clipped to what is dirty). Main thread only.
class NSGraphicsContext : public NSObject
{
public:
   // A new context over the CoreGraphics context (retained); the caller owns it.
   static NSGraphicsContext* graphicsContextWithCGContext(CGContextRef context, bool flipped);

   // Null outside drawing.
   static NSGraphicsContext* currentContext();
   // Retains the new context and releases the previous one.
   static void setCurrentContext(NSGraphicsContext* context);
   static void saveGraphicsState();
   static void restoreGraphicsState();

   CGContextRef CGContext() const { return context_; }
   bool isFlipped() const { return flipped_; }
   void flushGraphics();

private:
   NSGraphicsContext(CGContextRef context, bool flipped);
   ~NSGraphicsContext() override;

   CGContextRef context_;
   bool flipped_;
};
