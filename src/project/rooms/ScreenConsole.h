#pragma once

#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "Zb/NotifierBase.h"
#include "Zb/NotifyMsg.h"
#include "misc/UIString.h"
#include "project/rooms/RootCanvasGlob.h"

#include <vector>

class Button;

// The values of the editor preference "Play controls" and their display texts.
namespace ePlaybackControlsTypes {

enum ePlaybackControlsType
{
   eNone = 0,
   eHardware = 1,
   eScreenConsole = 2,
   eOff = 3
};

PROJECT_API UIString getDisplayString(int type);
// 1, 2 or 3 for the first display text that equals `text` exactly; 0 for none.
PROJECT_API int fromDisplayString(const LightweightString<wchar_t>& text);

} // namespace ePlaybackControlsTypes

// The on-screen transport and editing console: twelve buttons floating over the root canvas
// near the bottom of the root window, each running one of the editor's named commands
// through the command map (another with Shift held for some). The play button shows play or
// stop; the buttons are active only when their command can apply. The UI component
// "ScreenConsole", made only when "Play controls" is 2; at most one exists.
//
// Threads: user-interface thread. Play-state and focus notices come as UIThreadCallbacks,
// dropped once the console has gone.
class PROJECT_API ScreenConsole : public RootCanvasGlob
{
public:
   ScreenConsole();
   ~ScreenConsole() override;

   // The creator of "ScreenConsole": null while one exists or when "Play controls" is not 2.
   static Glob* create(GlobCreationInfo* info);
   // Shows the console (made by name) or destroys the one shown.
   static void makeVisible(bool show);
   static unsigned short calcWidth();

   // The play button's face: stop while playing, play otherwise.
   void setPlaying(bool playing);
   bool isPlaying() const { return playing_; }
   // Transport and mark buttons active with a play machine; "replace" and "insert" with a
   // source machine; "move" and "delete" with a source machine or a record machine whose
   // edit is not empty.
   void updateButtons(int redrawFlag);

   // A button's message: runs its command (with Shift held, its Shift command). Always 1.
   int handleMessageEvent(const LightweightString<char>& message, Glob* sender);
   int handleEvent(Event& event) override;
   // 10 pixels above the bottom of the root window.
   void glob_tidy();
   bool handlePoot() { return true; }

   int handlePlayModeChange(const NotifyMsg& message);
   int handleFocusChange(const NotifyMsg& message);
   int handleBaseWindowMove(const NotifyMsg& message);

   const std::vector<Button*>& transportButtons() const { return transport_; }
   const std::vector<Button*>& markButtons() const { return marks_; }
   const std::vector<Button*>& editingButtons() const { return editing_; }

private:
   std::vector<Button*> transport_;
   std::vector<Button*> marks_;
   std::vector<Button*> editing_;
   std::vector<Zb::Ptr<Zb::Guard>> guards_;
   bool playing_ = false;
};
