#pragma once

#include <cstdint>

// CGL, the platform's low-level OpenGL context interface, as far as the OS layer uses it.
// A CGL context is the object behind an NSOpenGLContext; here it wraps an EGL context.

struct _CGLContextObject;
struct _CGLShareGroupObject;
using CGLContextObj = _CGLContextObject*;
using CGLShareGroupObj = _CGLShareGroupObject*;

enum CGLError : int32_t
{
   kCGLNoError = 0,
   kCGLBadContext = 10004,
   kCGLBadDrawable = 10005,
   kCGLBadConnection = 10017
};

// The calling thread's current context; null when none is current.
CGLContextObj CGLGetCurrentContext();
// Makes ctx current on the calling thread (null: none). Fails when the context cannot be
// bound, for example while it is current on another thread; the thread then keeps the
// context it had.
CGLError CGLSetCurrentContext(CGLContextObj ctx);

// The context's own recursive lock: the holding thread may take it again and releases it as
// often as taken; other threads wait. An unlock by a thread that does not hold it fails with
// kCGLBadContext. It guards nothing by itself: code that shares a context between threads
// takes it around its use.
CGLError CGLLockContext(CGLContextObj ctx);
CGLError CGLUnlockContext(CGLContextObj ctx);

// The group whose objects the context shares: the same for every context made sharing
// another one's objects. Null for a null context.
CGLShareGroupObj CGLGetShareGroup(CGLContextObj ctx);
