#pragma once

// The shader runtime's OpenGL binding: profiles, sampler textures and state registration.
// Passes are GLSL programs of the OpenGL context current on the calling thread.

#include "platform/Cg/cg.h"
#include "platform/OpenGL/gl.h"

enum CGGLenum : int
{
   CG_GL_VERTEX = 8,
   CG_GL_FRAGMENT = 9
};

// CG_PROFILE_GLSLF for fragments, CG_PROFILE_GLSLV for vertices.
CGprofile cgGLGetLatestProfile(CGGLenum profileClass);
// Nothing to tune for GLSL; accepted.
void cgGLSetOptimalOptions(CGprofile profile);
// Sampler states ("Texture", "MinFilter", "MagFilter", "WrapS", "WrapT", "WrapR") are known to
// every context; registering is accepted and remembered.
void cgGLRegisterStates(CGcontext context);
bool cgGLAreStatesRegistered(CGcontext context);

// Gives the sampler the texture and, with a context current, binds it on the sampler's unit
// now (the next cgSetPassState binds it again).
void cgGLSetupSampler(CGparameter sampler, GLuint texture);
void cgGLSetTextureParameter(CGparameter sampler, GLuint texture);
GLuint cgGLGetTextureParameter(CGparameter sampler);
// The texture unit of the sampler: GL_TEXTURE0 + its index among the effect's samplers.
GLenum cgGLGetTextureEnum(CGparameter sampler);
