#include "ZbResourcesBase/ZbComponentBase.h"

#include "outside/plugins/iQCChecker.h"

#include <atomic>

namespace {

// Ids start at 1: a lookup by id 0 means any component.
std::atomic<unsigned> lastComponentID{0};

} // namespace

ZbComponentBase::ZbComponentBase(const LightweightString<char>& name, uint32_t kind)
   : kind_(kind), name_(name), id_(++lastComponentID)
{
}

// The interface's type information lives here, so casting a component to it works in every module.
iQCChecker::~iQCChecker() = default;
