#pragma once

#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "Zb/NotifierBase.h"
#include "Zb/NotifyMsg.h"
#include "project/rooms/RootCanvasGlob.h"

#include <vector>

class PootButton;
class SizeButton;

// The application's minimise and close buttons, for a root window without the desktop's
// title bar: in the top right corner of the root window, hidden whenever it has a title bar.
// One exists at a time (theOne_); the UI component "WindowFurniture".
class PROJECT_API WindowFurniture : public RootCanvasGlob
{
public:
   WindowFurniture();
   ~WindowFurniture() override;

   static WindowFurniture* theOne_;
   // The creator of "WindowFurniture": null while one exists.
   static Glob* create(GlobCreationInfo* info);

   // The root window moved or changed: hidden with a title bar, else shown in its corner.
   int handleBaseWindowMove(const NotifyMsg& message);
   // Into the top right corner, one widget gap from the right edge.
   void glob_tidy();
   // Always two rows wide and a row and a gap high, whatever is asked.
   void resize(double width, double height);
   void handleUIChange(unsigned change);
   // The close button: the application shuts down at once, with no check of project tasks.
   int handlePoot();
   // The size button: the root window is minimised and the button released.
   void handleFlipSize();

   int handleEvent(Event& event) override;

   PootButton* getCloseButton() const { return close_; }
   SizeButton* getSizeButton() const { return size_; }

private:
   PootButton* close_ = nullptr;
   SizeButton* size_ = nullptr;
   std::vector<Zb::Ptr<Zb::Guard>> guards_;
};
