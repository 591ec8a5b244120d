#pragma once

#include "OS/ZbExport.h"
#include "misc/UIString.h"
#include "outside/toolkit/Glob.h"

// A check box: a label and a ticked flag. A left click inside an active box flips it and
// tells the parent: tickedMsg when it became ticked, else clearedMsg (both begin with
// "Checkbox "; only the first ends with "TICKED").
class TOOLKIT_API Checkbox : public Glob
{
public:
   explicit Checkbox(const GlobCreationInfo& info);
   Checkbox(const UIString& label, const GlobCreationInfo& info);
   ~Checkbox() override;

   const UIString& getLabel() const { return label_; }
   void setLabel(const UIString& label);
   bool getState() const { return ticked_; }
   void setState(bool ticked);

   static const char* const tickedMsg;  // "Checkbox TICKED"
   static const char* const clearedMsg; // "Checkbox CLEARED"

   int handleEvent(Event& event) override;
   // A box (ticked: with a tick) at the left, the label after it; lighter under the pointer,
   // sunk while pressed, dimmed while inactive.
   void draw() override;

private:
   UIString label_;
   bool ticked_ = false;
   bool pressed_ = false;
};
