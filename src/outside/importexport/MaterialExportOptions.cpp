/*
 * Gives three option classes and SingleSourceExporter their defaulted destructors out of line, in
 * this one translation unit.
 */
#include "outside/importexport/MaterialExportOptions.h"

#include "outside/importexport/SingleSourceExporter.h"

namespace ZbExport {

MaterialExportOptions::~MaterialExportOptions() = default;
AAFExportOptions::~AAFExportOptions() = default;
XMLExportOptions::~XMLExportOptions() = default;
SingleSourceExporter::~SingleSourceExporter() = default;

} // namespace ZbExport
