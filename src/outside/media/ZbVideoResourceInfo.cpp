/*
 * Stands in for the video hardware by writing calls to the journal and keeping the board
 * temperature and the component output flag in process-wide atomics. Nothing here talks to a
 * device: a getter returns what its setter last stored, or the initial 0 or false.
 */
#include "outside/media/ZbVideoResourceInfo.h"

#include "outside/utility/Journal.h"

#include <atomic>
#include <string>

namespace {

// Atomic, so one thread may set it while another reads it.
std::atomic<uint8_t> boardTemperature{0};
std::atomic<bool> componentOutput{false};

} // namespace

void ZbVideoResourceInfo::createTestPatternGenerator()
{
   Journal::record("ZbVideoResourceInfo::createTestPatternGenerator");
}

void ZbVideoResourceInfo::setVideoStandard(const Legacy::PictureSettings& settings)
{
   // The temporary from asString() lives until this statement ends, so its c_str() stays valid
   // throughout the call.
   Journal::record("ZbVideoResourceInfo::setVideoStandard", {settings.asString().c_str()});
}

void ZbVideoResourceInfo::init()
{
   Journal::record("ZbVideoResourceInfo::init");
}

uint8_t ZbVideoResourceInfo::getVideoBoardTemperature()
{
   Journal::record("ZbVideoResourceInfo::getVideoBoardTemperature");
   return boardTemperature;
}

void ZbVideoResourceInfo::setVideoBoardTemperature(uint8_t degrees)
{
   boardTemperature = degrees;
}

bool ZbVideoResourceInfo::getComponentOutputActive()
{
   return componentOutput;
}

void ZbVideoResourceInfo::setComponentOutputActive(bool active)
{
   Journal::record("ZbVideoResourceInfo::setComponentOutputActive", {active ? "true" : "false"});
   componentOutput = active;
}
