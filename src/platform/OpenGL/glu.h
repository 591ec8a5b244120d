#pragma once

// The OpenGL utility library (projection helpers), Mesa's GLU.
#include "platform/OpenGL/gl.h"

#include <GL/glu.h>
