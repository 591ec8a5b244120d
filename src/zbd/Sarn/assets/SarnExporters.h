#pragma once

#include "ZbResourcesBase/ZbResourceTypeBase.h"
#include "outside/importexport/ExporterFactory.h"

// The Sarn exporters as the plug-in entry lists them; what they export comes with the asset
// model's own code.

// The options of a sequence export to the server.
class SarnExportOptions : public ZbExport::OptionsBase
{};

// Exports a sequence to the Sarn server (format "SarnSeq"); its options are always
// SarnExportOptions.
class SarnSequenceExporter : public ZbExport::ExporterBase
{
public:
   using Options = SarnExportOptions;

   SarnSequenceExporter();
};

// The exporter of items dragged from the editor onto Sarn panels.
class SarnDragDropExporter : public ZbResourceTypeBase
{
public:
   SarnDragDropExporter();
};
