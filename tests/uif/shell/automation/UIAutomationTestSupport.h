#pragma once

#include "outside/toolkit/Canvas.h"
#include "outside/toolkit/Event.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/Glob.h"

#include "support/ToolkitFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ZbTest {

// Each automation test starts and ends as every toolkit test does (ToolkitFixture): no
// widgets, empty toolkit queues and an empty journal.
class AutomationFixture : public ToolkitFixture
{
};

// A parent widget that keeps the names of the messages its children send it, in order.
class MessageListener : public Glob
{
public:
   explicit MessageListener(const GlobCreationInfo& info) : Glob(info) {}
   int handleEvent(Event& event) override
   {
      if (event.type_ != eMessageEvent)
         return Glob::handleEvent(event);
      heard.emplace_back(event.message_.c_str());
      return 1;
   }
   std::vector<std::string> heard;
};

} // namespace ZbTest
