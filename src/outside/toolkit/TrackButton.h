#pragma once

#include "OS/ZbExport.h"
#include "outside/toolkit/Button.h"

// The button at the head of a track of a timeline, labelled with the track's name ("V1",
// "A2"); pressed (state 1) while the track is selected. Its label sits at the left.
class TOOLKIT_API TrackButton : public Button
{
public:
   TrackButton(const UIString& label, const GlobCreationInfo& info);
   ~TrackButton() override;

   void draw() override;
};
