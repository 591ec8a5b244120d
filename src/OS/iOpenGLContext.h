#pragma once

#include "OS/iObject.h"

// An OpenGL context that a video window's back buffer makes current on the drawing thread.
class iOpenGLContext : public iObject
{
public:
   ~iOpenGLContext() override = default;

   // Current on the calling thread; true on success.
   virtual bool makeCurrent() = 0;
   // The calling thread has no current context afterwards.
   virtual bool unMakeCurrent() = 0;
   virtual void swapBuffers() = 0;
};
