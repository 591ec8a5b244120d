#pragma once

#include "OS/NormalisedRGB.h"
#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "Zb/Callback.h"
#include "Zb/NotifyMsg.h"
#include "outside/editing/EditModifier.h"
#include "outside/editorpanels/MetadataPanels.h"
#include "outside/toolkit/CanvasClient.h"
#include "outside/toolkit/OccludedChildWidget.h"
#include "outside/toolkit/Splitter.h"
#include "outside/toolkit/TitleButtons.h"

class Vob;

// The placeholder a source-side machine shows when it has nothing valid: a new hidden,
// read-only, temporary clip named by text 13442, held open by the result (empty when the
// clip cannot be made). Every call makes a new clip.
PROJECT_API EditModifier createEmptyClip();

// The bar between a viewer's picture and its metadata pane. It has no tool-tip of its own:
// it asks its viewer, naming itself as the client. A lying bar (orientation 0) always shows
// a groove across its shaded face; a standing one shows the groove only while the pointer
// is away from it.
class PROJECT_API ViewerSplitter : public Splitter, public CanvasClient
{
public:
   explicit ViewerSplitter(const Splitter::InitArgs& args);
   ~ViewerSplitter() override;
   // Events and the pointer's coming and going reach it as a widget, never as a canvas's client.
   using Splitter::handleEvent;
   using Splitter::handleMouseContainment;

   // Whether the pane under the bar is folded (1) or open (0); kept for the bar's owner.
   int getSizeFlag() const { return sizeFlag_; }
   void setSizeFlag(int flag) { sizeFlag_ = flag; }

   // The parent's context text at the same point, asked on the bar's behalf.
   LightweightString<wchar_t> contextString(int x, int y, CanvasClient* client = nullptr) const override;

protected:
   void drawBackground() override;
   // The base's border; a standing bar adds its horizontal grip marks.
   void drawBorder() override;

private:
   int sizeFlag_ = 0;
};

class MinimiseButton;

// The metadata pane under a viewer's picture: a clipping panel holding the clip's metadata
// panel, which is never lower than calcMinFileCardHeight() (a lower pane shows its top part),
// with a fold button on the metadata panel's tabs that tells the owner.
class PROJECT_API ViewerMetadataPanel : public OccludedChildWidget
{
public:
   class PROJECT_API InitArgs : public LogMetadataPanel::InitArgs
   {
   public:
      // `owner` is called (with an empty message) when the pane is folded.
      InitArgs(const LogMetadataPanel::InitArgs& args, const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& owner);
      Zb::Ptr<iCallbackBase<int, NotifyMsg>> owner;
   };

   explicit ViewerMetadataPanel(const InitArgs& args);
   ~ViewerMetadataPanel() override;

   // The height of a metadata panel with four rows of contents under its tabs.
   static unsigned short calcMinFileCardHeight();

   // Fills the pane: at its top-left corner the metadata panel of the view (the pane's
   // width, calcMinFileCardHeight() high, panel flags 176, the given metadata mode), and on
   // the panel's tab row, at its left, the fold button, one row square, in the text colour
   // over window shade 3. Does nothing when the pane is filled already.
   void createContents(const Zb::Ptr<Vob>& vob, int metadataMode);
   LogMetadataPanel* getMetadataPanel() const { return metadataPanel_; }
   MinimiseButton* getMinimiseButton() const { return minimiseButton_; }

   // The fold button's callback: the button goes back to its released state, then the owner
   // is told once. 0.
   int handleFlipSize(const NotifyMsg& message);

protected:
   // The metadata panel takes the pane's width and the larger of its height and the
   // minimum, its top at the pane's top.
   void resized() override;

private:
   LogMetadataPanel* metadataPanel_ = nullptr;
   MinimiseButton* minimiseButton_ = nullptr;
   Zb::Ptr<iCallbackBase<int, NotifyMsg>> owner_;
};

// The fold button of a metadata pane. While released (state 0) its face is its base colour
// blended with window shade 3: three parts base under the pointer of an active button, half
// and half otherwise.
class PROJECT_API MinimiseButton : public SizeButton
{
public:
   class PROJECT_API InitArgs : public SizeButton::InitArgs
   {
   public:
      using SizeButton::InitArgs::InitArgs;
   };

   explicit MinimiseButton(const InitArgs& args);
   ~MinimiseButton() override;

   const NormalisedRGB& getBaseColour() const { return baseColour_; }
   void setBaseColour(const NormalisedRGB& colour) { baseColour_ = colour; }
   // The colour the face is drawn in (the second colour of the button's palette).
   const NormalisedRGB& getFaceColour() const { return faceColour_; }
   void setFaceColour(const NormalisedRGB& colour);

   void handleMouseContainment(bool inside) override;
   // The face colour and a fold mark (a short bar under a chevron).
   void draw() override;

private:
   NormalisedRGB baseColour_;
   NormalisedRGB faceColour_;
};
