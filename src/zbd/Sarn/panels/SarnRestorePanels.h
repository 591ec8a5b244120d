#pragma once

// The panels that restore and archive server items and media-space folders.
#include "zbd/Sarn/panels/SarnFolderArchivePanel.h"
#include "zbd/Sarn/panels/SarnPartialRestorePanel.h"
#include "zbd/Sarn/panels/SarnTransferPanels.h"
