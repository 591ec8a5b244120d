/*
 * Constructors of two exporters, which hand fixed identifiers to their bases.
 */
#include "zbd/Sarn/assets/SarnExporters.h"

SarnSequenceExporter::SarnSequenceExporter()
   : ZbExport::ExporterBase("SarnSeq", Zb::Ptr<ZbExport::OptionsBase>(new SarnExportOptions))
{
}

SarnDragDropExporter::SarnDragDropExporter() : ZbResourceTypeBase("SarnDDEX", makeKind("DDEX"), 23)
{
}
