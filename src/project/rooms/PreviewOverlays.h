#pragma once

#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "misc/UIString.h"
#include "outside/editing/BinData.h"
#include "outside/editorpanels/TilesView.h"
#include "outside/editorpanels/Timeline.h"
#include "outside/editorpanels/Viewers.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/StandardPanel.h"

class iGPUImage;
class iHostImage;

// The widgets laid over the fullscreen preview's picture, on the preview window's own
// canvas. User-interface thread.

class FullscreenViewerConsole;
class TimeStrip;

// The control panel along the bottom edge of the preview: a viewer console and a time strip
// of the play machine, both sticky clients of the play machine (significant view type 2).
class PROJECT_API BaseControls : public StandardPanel
{
public:
   class PROJECT_API InitArgs : public StandardPanel::InitArgs
   {
   public:
      InitArgs(int w, int h) : StandardPanel::InitArgs(w, h) {}
   };

   explicit BaseControls(const InitArgs& args);
   // Takes both children out of the VobManager's sticky clients before they go.
   ~BaseControls() override;

   // The children the preview made in the panel.
   void setConsole(FullscreenViewerConsole* console) { console_ = console; }
   void setTimeStrip(TimeStrip* strip) { timeStrip_ = strip; }
   FullscreenViewerConsole* getConsole() const { return console_; }
   TimeStrip* getTimeStrip() const { return timeStrip_; }

private:
   FullscreenViewerConsole* console_ = nullptr;
   TimeStrip* timeStrip_ = nullptr;
};

// The preview's viewer console, whose subclip button makes the subclip here.
class PROJECT_API FullscreenViewerConsole : public ViewerConsole
{
public:
   explicit FullscreenViewerConsole(const ViewerConsole::InitArgs& args);
   ~FullscreenViewerConsole() override;

   // A subclip of the marked range of the console's edit, when the permissions manager
   // allows subclips of it: an edit not yet in the project is first added to it; the
   // subclip is named after the edit with " (<subclip name>)" appended.
   void createSubClip() override;
};

// The preview's time strip: opens the cue panel for a new marker and the subclip preview
// window for a new subclip of its edit, both only while the mouse is over the preview.
class PROJECT_API TimeStrip : public TimecodeRuler
{
public:
   explicit TimeStrip(const TimecodeRuler::InitArgs& args);
   ~TimeStrip() override;

   void handleModifications(const EditModifications& mods, const VobModification& vobMod) override;
   void notifyOtherEditAltered(const Cookie& cookie, const EditModifications& mods) override;
};

// The strip of the current bin's thumbnails along the top edge of the preview.
class PROJECT_API ThumbStrip : public TilesView
{
public:
   class PROJECT_API InitArgs : public TilesView::InitArgs
   {
   public:
      using TilesView::InitArgs::InitArgs;
   };

   explicit ThumbStrip(const InitArgs& args);
   ~ThumbStrip() override;

   // A left-button release on the tile of a view that is not the play machine shows the
   // tile's edit in the open bin viewer and gives the view the console focus. True for any
   // left-button event (the tile does nothing more with it).
   bool onMouseEvent(TileView* tile, Event* event) override;

   // The bin of the open bin viewer; null when none is open.
   static Zb::Ptr<BinData> getBinSource();
};

// A button drawn as a picture and nothing else (the preview's close button).
class PROJECT_API FloatingImageButton : public Button
{
public:
   class PROJECT_API InitArgs : public GlobCreationInfo
   {
   public:
      // The picture (null: none) and the label (999999 for none) at a size.
      InitArgs(const Zb::Ptr<iHostImage>& picture, const UIString& label, int w, int h);
      Zb::Ptr<iHostImage> picture;
      UIString label;
   };

   explicit FloatingImageButton(const InitArgs& args);
   ~FloatingImageButton() override;

   // The picture on the GPU, the canvas content the preview composites; null without one.
   const Zb::Ptr<iGPUImage>& getImage() const { return image_; }
   // The picture, scaled to the button; nothing without one.
   void draw() override;

private:
   Zb::Ptr<iHostImage> picture_;
   Zb::Ptr<iGPUImage> image_;
};
