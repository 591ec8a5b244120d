#pragma once

#include "OS/Ptr.h"
#include "OS/XY.h"
#include "OS/ZbExport.h"
#include "outside/editing/Vob.h"
#include "outside/editorpanels/Player.h"
#include "outside/editorpanels/TileView.h"
#include "outside/editorpanels/ViewWidgetArgs.h"
#include "outside/toolkit/Glob.h"
#include "outside/toolkit/StandardPanel.h"

#include <vector>

class Button;

// The editor's viewers, tape and playout panels, stood in for: each call the program makes
// is recorded in the journal; creators make no widget. Widgets built from a creation
// record record their construction.

// The transport console of a viewer: a row of buttons for its view (previous event, play or
// stop, next event, mark in, mark out, subclip), each acting on the view it follows. Found
// by idstring ("ViewerConsole").
class EDITORPANELS_API ViewerConsole : public Glob, public VobClient
{
public:
   // A console of the view (none: every button inactive) with the option word (2: the
   // compact console of an overlay, without a frame of its own). Sized by calcSize.
   class EDITORPANELS_API InitArgs : public ViewWidgetArgs
   {
   public:
      InitArgs(const Zb::Ptr<Vob>& vob, int option);
   };

   explicit ViewerConsole(const InitArgs& args);
   ~ViewerConsole() override;

   // The size a console of the option takes: its buttons side by side, one row high.
   static XY<int> calcSize(int option);
   // The buttons, left to right; the subclip button is the last.
   const std::vector<Button*>& getButtons() const { return buttons_; }
   Button* getSubClipButton() const { return buttons_.empty() ? nullptr : buttons_.back(); }
   // Buttons active only while the console has a view.
   void updateButtons();

   int handleEvent(Event& event) override;
   void draw() override;

   // The subclip button: a subclip of the view's marked range (recorded here).
   virtual void createSubClip();

private:
   std::vector<Button*> buttons_;
   int option_ = 0;
};

class EDITORPANELS_API PlayoutViewer
{
public:
   static Glob* create(GlobCreationInfo* info);
};

// The picture's scopes under a view, as a framed panel 8 row heights high with a close
// button at its top-right corner: closing it asks its parent to remove it (the message
// "RemoveChild", sent by the panel). Its construction is recorded.
class EDITORPANELS_API VideoScopesPanelBase : public StandardPanel
{
public:
   static constexpr const char* removeChildMsg = "RemoveChild";
   explicit VideoScopesPanelBase(const StandardPanel::InitArgs& args);
   ~VideoScopesPanelBase() override;
   int handleEvent(Event& event) override;
   // The frame and title, then a scope's graticule.
   void draw() override;

protected:
   void resized() override;
};

// The legacy scopes, built `width` wide. Its creator by type name makes no widget (recorded).
class EDITORPANELS_API VideoToolsPanel : public VideoScopesPanelBase
{
public:
   class EDITORPANELS_API InitArgs : public StandardPanel::InitArgs
   {
   public:
      explicit InitArgs(int width);
   };
   explicit VideoToolsPanel(const InitArgs& args);
   ~VideoToolsPanel() override;
   static Glob* create(GlobCreationInfo* info);
};

// The analysis scopes. Its creator by type name makes no widget, and show (the floating
// window) is recorded.
class EDITORPANELS_API VideoAnalysesPanel : public VideoScopesPanelBase
{
public:
   class EDITORPANELS_API InitArgs : public StandardPanel::InitArgs
   {
   public:
      InitArgs();
   };
   explicit VideoAnalysesPanel(const InitArgs& args);
   ~VideoAnalysesPanel() override;
   static Glob* create(GlobCreationInfo* info);
   static void show();
};

// The legacy video scopes (recorded).
class EDITORPANELS_API ScopePanel
{
public:
   static void show();
};

class EDITORPANELS_API VtrMonitorUI
{
public:
   static void registerTypes();
};

// A tape deck control block.
class EDITORPANELS_API vtrblock : public Glob
{
public:
   explicit vtrblock(const GlobCreationInfo& info);
};

// A cue card generator.
class EDITORPANELS_API qcardgen : public Glob
{
public:
   explicit qcardgen(const GlobCreationInfo& info);
};

EDITORPANELS_API void vtr_register_commands();
