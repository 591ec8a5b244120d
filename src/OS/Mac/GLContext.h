#pragma once

#include "OS/iOpenGLContext.h"

class NSOpenGLContext;

// An iOpenGLContext over one platform context, which it refers to without owning.
class GLContext : public iOpenGLContext
{
public:
   explicit GLContext(NSOpenGLContext* context) : context_(context) {}
   ~GLContext() override = default;
   GLContext(const GLContext&) = delete;
   GLContext& operator=(const GLContext&) = delete;

   // False only when there is no platform context (it could not be made, or was released).
   bool makeCurrent() override;
   bool unMakeCurrent() override;
   // The back buffer shows the frame (flushBuffer), not the context.
   void swapBuffers() override {}

   NSOpenGLContext* getContext() const { return context_; }

protected:
   NSOpenGLContext* context_;
};

// The process's shared context: it owns the textures, shaders and programs that every other
// context shares. Lives in static storage of OpenGLUtils::getSharedContext().
class OpenGLSharedContext : public GLContext
{
public:
   OpenGLSharedContext();
   ~OpenGLSharedContext() override = default;

   void swapBuffers() override {}
   // Releases the platform context; nothing may use this context afterwards.
   void shutdown();
};

// A thread's hidden context for off-screen GPU work, sharing the shared context's objects.
// Made by OpenGLUtils::getRenderContext() on the thread's first need and never destroyed.
class OpenGLRenderContext : public GLContext
{
public:
   OpenGLRenderContext();
   ~OpenGLRenderContext() override = default;

   void swapBuffers() override {}
};
