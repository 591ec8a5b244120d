#pragma once

// Declares Zb::Ptr and its policies for headers that only name handle types: in function
// declarations, as pointers or references, in aliases. A class that holds a handle, an inline
// body or default argument that makes one, and code that makes, copies or releases one
// include "OS/Ptr.h".

#include <cstdint>

namespace Zb {

struct InternalRefCountTraits;
struct ExternalRefCountTraits;
struct DtorTraits;

template <class T, class D = DtorTraits, class R = InternalRefCountTraits>
class Ptr;

// The OS facade's thread atomics on a count (safeInc, safeDec), returning the new count.
// Defined with each deliverable's allocation operators, so that handles need no more of the
// facade than these two declarations.
int32_t incRefCount(int32_t* count);
int32_t decRefCount(int32_t* count);

} // namespace Zb
