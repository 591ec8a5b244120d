#pragma once

#include "OS/iObject.h"

// An image in host memory.
class iHostImage : public iObject
{
};
