/*
 * Leaves a journal entry, then one information line in the caller's log; no test runs.
 */
#include "outside/media/GPUTests.h"

#include "outside/utility/Journal.h"
#include "outside/utility/LoggerBase.h"

void GPUTests::runAllTests(LoggerBase& log)
{
   Journal::record("GPUTests::runAllTests");
   log.write(L"Graphics tests: no graphics device to test.", iTaskLog::eInformation);
}
