#pragma once

// What the platform's OpenCL adds on top of the standard API, for an OpenCL without GPU
// devices and without sharing with OpenGL (the ICD loader with PoCL's CPU device):
// - a process-wide choice whether a compute context may fall back to a CPU device when no
//   platform offers a GPU device (on by default, since PoCL has only CPU devices);
// - OpenCL images made "from" OpenGL textures: an image of the texture's size and channel
//   type that holds a copy; acquiring copies the texture into the image, releasing copies the
//   image back into the texture. The copies are blocking.
//
// Threads: the OpenGL calls need a current OpenGL context sharing the texture's objects, so
// the caller holds the GL lock with a context current (an OpenGL context protector) around
// clglCreateFromGLTexture and the acquire and release calls.

// The platform's OpenCL is version 1.2.
#ifndef CL_TARGET_OPENCL_VERSION
#define CL_TARGET_OPENCL_VERSION 120
#endif
#include <CL/cl.h>

#include <cstdint>

namespace CLGLSharing {

bool acceptsCPUDevices();
void setAcceptsCPUDevices(bool accept);

} // namespace CLGLSharing

// An OpenCL image over level `miplevel` of the 2-D texture (target GL_TEXTURE_2D only).
// Null with *errcode_ret CL_INVALID_GL_OBJECT for a texture that does not exist or whose
// internal format has no image counterpart, or the error of creating the image.
cl_mem clglCreateFromGLTexture(cl_context context, cl_mem_flags flags, uint32_t target, int32_t miplevel,
                               uint32_t texture, cl_int* errcode_ret);

// Copies each texture into its image before kernels use them. Memory objects that were not
// made from textures are left alone.
cl_int clglEnqueueAcquireGLObjects(cl_command_queue queue, cl_uint num_objects, const cl_mem* mem_objects);
// Copies each image back into its texture after kernels wrote it.
cl_int clglEnqueueReleaseGLObjects(cl_command_queue queue, cl_uint num_objects, const cl_mem* mem_objects);

// Whether the memory object was made from a texture (and is still alive).
bool clglIsGLObject(cl_mem mem);
// Whether any of them was, so that callers take the OpenGL context only when they need it.
bool clglAnyGLObject(cl_uint num_objects, const cl_mem* mem_objects);
