#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/PtrFwd.h"
#include "OS/iObject.h"

namespace GenericParam {

// Limits the values a parameter may take. Constraints see every proposed value, as text,
// in the order they were added; each answers the text the value may take instead (the
// proposal itself when it is acceptable).
class iValueConstraint : public iObject
{
public:
   virtual LightweightString<wchar_t> constrain(const LightweightString<wchar_t>& proposed) const = 0;
};

} // namespace GenericParam
