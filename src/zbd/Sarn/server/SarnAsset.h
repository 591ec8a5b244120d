#pragma once

// The server's records of its assets: clips and subclips, sequences, documents and images,
// with their ids.
#include "zbd/Sarn/server/SarnClip.h"
#include "zbd/Sarn/server/SarnDocument.h"
#include "zbd/Sarn/server/SarnID.h"
#include "zbd/Sarn/server/SarnImage.h"
#include "zbd/Sarn/server/SarnItemBase.h"
#include "zbd/Sarn/server/SarnSequence.h"
