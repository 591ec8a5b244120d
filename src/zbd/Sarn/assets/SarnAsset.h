#pragma once

// The server's records of its assets: clips and subclips, sequences, documents and images,
// with their ids.
#include "zbd/Sarn/assets/SarnClip.h"
#include "zbd/Sarn/assets/SarnDocument.h"
#include "zbd/Sarn/assets/SarnID.h"
#include "zbd/Sarn/assets/SarnImage.h"
#include "zbd/Sarn/assets/SarnItemBase.h"
#include "zbd/Sarn/assets/SarnSequence.h"
