// The component interfaces' type information lives here, in one library, so that casting a
// plug-in's component to them works in every module.
#include "outside/editing/iProjectShare.h"
#include "outside/editing/iRemoteProjectSpace.h"
#include "outside/editing/iSoftwareUpdateChecker.h"

iProjectShare::~iProjectShare() = default;
iRemoteProjectSpace::~iRemoteProjectSpace() = default;
iSoftwareUpdateChecker::~iSoftwareUpdateChecker() = default;
