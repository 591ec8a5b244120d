#pragma once

// The Sarn exporters as the plug-in entry lists them.
#include "zbd/Sarn/assets/SarnDragDropExporter.h"
#include "zbd/Sarn/assets/SarnExporter.h"
