#include "EditingWorld.h"
