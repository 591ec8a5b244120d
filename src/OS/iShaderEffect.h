#pragma once

#include "OS/iObject.h"

// Shader effects and their parameter values, as far as drawing descriptions hold them.
class iShaderEffectBase : public iObject
{
};

class iShaderParamValue : public iObject
{
};
