#include "outside/toolkit/Splitter.h"

Splitter::Splitter(const GlobCreationInfo& info) : Glob(info)
{
}

Splitter::~Splitter() = default;
