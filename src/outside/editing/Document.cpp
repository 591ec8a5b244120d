/*
 * Builds a document around its cookie; its other fields start at their defaults.
 */
#include "outside/editing/Document.h"

Document::Document(const Cookie& cookie)
   : cookie_(cookie)
{
}

Document::~Document() = default;
