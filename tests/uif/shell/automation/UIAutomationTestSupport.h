#pragma once

#include "outside/toolkit/Canvas.h"
#include "outside/toolkit/Event.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/Glob.h"
#include "uif/shell/automation/WidgetElementFactory.h"

#include "support/ToolkitFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ZbTest {

// Each automation test starts and ends as every toolkit test does: no widgets, empty
// toolkit queues and an empty journal.
using AutomationFixture = ToolkitFixture;

using Element = Zb::Ptr<iUIAutomation::iWidget>;

// A widget's identity as its element gives it: the widget's stamp as text.
inline std::string idOf(const Glob* glob)
{
   return glob->idStamp().asString().c_str();
}

inline std::string idOf(const Element& element)
{
   return element ? element->getID().c_str() : "null";
}

inline std::vector<std::string> ids(const std::vector<Element>& elements)
{
   std::vector<std::string> out;
   for (const Element& e : elements)
      out.push_back(idOf(e));
   return out;
}

// The element the factory makes for the widget.
inline Element wrap(Glob* glob)
{
   return WidgetWrapperFactory::instance()->makeWrapper(glob);
}

// The element's pattern of that interface; null when it has none.
template <class P> P* pattern(const Element& element)
{
   return dynamic_cast<P*>(element.get());
}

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
