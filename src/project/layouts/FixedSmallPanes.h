#pragma once

#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "Zb/Notifier.h"
#include "Zb/NotifyMsg.h"
#include "outside/toolkit/StandardPanel.h"
#include "project/views/ProjectLabel.h"

#include <vector>

// The project label in the tab strip: as wide as the project's name needs, telling its parent
// (notifyResized) how much wider or narrower it became.
class PROJECT_API ProjectLabelPanel : public ProjectLabel
{
public:
   explicit ProjectLabelPanel(const StandardPanel::InitArgs& args);
   ~ProjectLabelPanel() override;
   void redisplay() override;
};

// The close and minimise buttons at the end of the tab strip, shown only while the root
// window has no title bar of its own. The minimise button shows only where the window manager
// offers a size button.
class PROJECT_API ClosePanel : public StandardPanel
{
public:
   explicit ClosePanel(const StandardPanel::InitArgs& args);
   ~ClosePanel() override;

   // The root window's notice of a move (its title bar may have come or gone).
   int handleBaseWindowMove(const NotifyMsg& message);
   // The close button: the application is asked to shut down.
   virtual int handlePoot();
   // The minimise button: the root window is minimised and the button released.
   virtual void handleFlipSize();

   int handleEvent(Event& event) override;
   // Only the strip along the bottom edge, one indent high; then the buttons.
   void draw() override;

private:
   void showSizeButtonByCaps();

   std::vector<Zb::Ptr<Zb::Guard>> guards_;
};
