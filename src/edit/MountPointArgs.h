#pragma once

// Mount arguments belong to the networking facade, which mounts them.
#include "OSPrivate/MountPointArgs.h"
