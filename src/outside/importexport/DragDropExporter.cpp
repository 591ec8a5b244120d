/*
 * Defines out of line the destructors of both drag-and-drop interfaces.
 */
#include "outside/importexport/DragDropExporter.h"

iFileHolder::~iFileHolder() = default;
iDragDropExporter::~iDragDropExporter() = default;
