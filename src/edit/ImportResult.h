#pragma once

#include "OS/iMIDI.h"
#include "Zb/LightweightVector.h"
#include "outside/editing/EditModifier.h"
#include "outside/utility/Cookie.h"

#include <vector>

// What a repository's import brought into the project: a result code (1 success, 2003 an
// asset could not be opened), the edits and the documents made, in the order of the assets.
class ImportResult
{
public:
   ImportResult() = default;
   explicit ImportResult(ZbResult code) : code_(code) {}

   ZbResult code_ = 1;
   LightweightVector<EditModifier> edits_;
   std::vector<Cookie> documents_;
};
