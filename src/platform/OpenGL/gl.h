#pragma once

// OpenGL as the platform offers it: the compatibility profile with the extension entry points
// (framebuffer objects, half floats, 3-D textures) declared, from Mesa through libglvnd.
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
