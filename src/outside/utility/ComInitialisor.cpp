/*
 * Records the requested threading style in the journal, then hands out a new object that only
 * stores it; the constructor is private, so callers go through create().
 */
#include "outside/utility/ComInitialisor.h"

#include "OS/Ptr.h"
#include "outside/utility/Journal.h"

#include <string>

namespace Zb {

Zb::Ptr<ComInitialisor> ComInitialisor::create(int threadingStyle)
{
   Journal::record("Zb::ComInitialisor::create", {std::to_string(threadingStyle)});
   return Zb::Ptr<ComInitialisor>(new ComInitialisor(threadingStyle));
}

ComInitialisor::ComInitialisor(int threadingStyle) : threadingStyle_(threadingStyle) {}

ComInitialisor::~ComInitialisor() = default;

} // namespace Zb
