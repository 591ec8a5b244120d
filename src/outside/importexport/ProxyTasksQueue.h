#pragma once

#include "OS/ZbExport.h"

// The queue of proxy-making tasks. Journal stand-in: made once, recorded once
// ("ProxyTasksQueue::instance").
class IMPORTEXPORT_API ProxyTasksQueue
{
public:
   static ProxyTasksQueue* instance();

   ProxyTasksQueue(const ProxyTasksQueue&) = delete;
   ProxyTasksQueue& operator=(const ProxyTasksQueue&) = delete;

private:
   ProxyTasksQueue() = default;
};
