#pragma once

#include "OS/iIOCompletionPort.h"

#include <atomic>

// Completes no input or output: getStatus blocks, testing once a second, until terminate.
class IOCompletionPort : public iIOCompletionPort
{
public:
   IOCompletionPort() = default;

   // (2, 0) once terminated.
   Status getStatus() const override;
   void terminate() const override;
   // Attaches nothing.
   bool attach(Zb::Ptr<iFile> file) override;

private:
   mutable std::atomic<bool> running_{true};
};
