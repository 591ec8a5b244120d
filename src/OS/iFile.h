#pragma once

#include "OS/iObject.h"

// An open file of the file manager.
class iFile : public iObject
{
};
