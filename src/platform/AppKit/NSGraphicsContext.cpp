/*
 * Keeps the current drawing context and a stack of saved ones. Saving pushes the current context
 * and saves its CoreGraphics state; restoring pops the entry, restores that state and makes the
 * context current again. The stack and the current slot each hold their own retain.
 */
#include "platform/AppKit/NSGraphicsContext.h"

#include <vector>

namespace {

// Main thread only, as drawing is.
NSGraphicsContext*& current()
{
   static NSGraphicsContext* context = nullptr;
   return context;
}

std::vector<NSGraphicsContext*>& savedContexts()
{
   // Allocated once and not destroyed at exit.
   static auto* const saved = new std::vector<NSGraphicsContext*>;
   return *saved;
}

} // namespace

NSGraphicsContext::NSGraphicsContext(CGContextRef context, bool flipped)
   : context_(CGContextRetain(context)), flipped_(flipped)
{
}

NSGraphicsContext::~NSGraphicsContext()
{
   CGContextRelease(context_);
}

NSGraphicsContext* NSGraphicsContext::graphicsContextWithCGContext(CGContextRef context, bool flipped)
{
   return context ? new NSGraphicsContext(context, flipped) : nullptr;
}

NSGraphicsContext* NSGraphicsContext::currentContext()
{
   return current();
}

void NSGraphicsContext::setCurrentContext(NSGraphicsContext* context)
{
   // Retaining first keeps the object alive when the new context is already the current one.
   NSRetain(context);
   NSRelease(current());
   current() = context;
}

void NSGraphicsContext::saveGraphicsState()
{
   NSGraphicsContext* context = current();
   // An entry is pushed even when no context is current, so saves and restores stay paired.
   savedContexts().push_back(NSRetain(context));
   if (context)
      CGContextSaveGState(context->context_);
}

void NSGraphicsContext::restoreGraphicsState()
{
   auto& saved = savedContexts();
   if (saved.empty())
      return;
   NSGraphicsContext* context = saved.back();
   saved.pop_back();
   if (context)
      CGContextRestoreGState(context->context_);
   setCurrentContext(context);
   // Gives up the stack's retain, only after the current slot has taken its own.
   NSRelease(context);
}

void NSGraphicsContext::flushGraphics()
{
   CGContextFlush(context_);
}
