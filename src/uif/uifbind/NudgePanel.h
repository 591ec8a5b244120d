#pragma once

#include "outside/toolkit/StandardPanel.h"

class Button;
class TextBox;

// The small panel that asks how many frames to nudge by: a number box and a do-it button.
// One at most is open; asking again closes it.
class NudgePanel : public StandardPanel
{
public:
   enum eDirection : int32_t
   {
      eForwards = 0,
      eBackwards = 1
   };

   class InitArgs : public StandardPanel::InitArgs
   {
   public:
      explicit InitArgs(eDirection direction);
      eDirection direction_;
   };

   // Opens the panel, or closes the open one (whichever direction it was opened for).
   static void create(eDirection direction);
   // The open panel; null when none.
   static NudgePanel* openPanel();

   explicit NudgePanel(const InitArgs& args);
   ~NudgePanel() override;

   TextBox* textBox() const { return textBox_; }
   Button* doItButton() const { return doIt_; }
   eDirection direction() const { return direction_; }
   // The do-it message: nudges the play machine by the number entered, then closes.
   bool handleMessageEvent(const LightweightString<char>& message, Glob* sender);
   int handleEvent(Event& event) override;

private:
   TextBox* textBox_ = nullptr;
   Button* doIt_ = nullptr;
   eDirection direction_;
};
