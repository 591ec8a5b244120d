#pragma once

#include "OS/ZbExport.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/Checkbox.h"
#include "outside/toolkit/StandardPanel.h"

#include <map>

// One tick box per framing box of the viewers' overlay. Nothing is stored until the do-it
// button is pressed; then the changed boxes are shown or hidden, an output change is
// announced when any changed, and the panel goes. Main thread.
class PROJECT_API GraticulePanel : public StandardPanel
{
public:
   // The message of the do-it button.
   static constexpr const char* doItMsg = "GraticulePanel::doIt";

   GraticulePanel();
   ~GraticulePanel() override;

   // The tick box of a framing box; null for an index without box.
   Checkbox* getCheckbox(unsigned index) const;
   Button* getDoItButton() const { return doIt_; }
   // Whether the last saveState changed a box.
   bool changed() const { return changed_; }

   void saveState();
   int handleMessageEvent(const LightweightString<char>& message, Glob* sender);
   int handleEvent(Event& event) override;

private:
   void createWidgets();

   std::map<unsigned, Checkbox*> boxes_;
   bool changed_ = false;
   Button* doIt_ = nullptr;
};
