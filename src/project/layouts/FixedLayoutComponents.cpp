/*
 * Supplies the parts around a viewer's picture: a placeholder clip, the bar below or beside the
 * picture, and a metadata pane that can be folded. The pane is constructed empty and
 * createContents() fills it; until then resizing reaches only the base class. A press on the fold
 * button travels through a callback to handleFlipSize(), which resets the button and tells the
 * owner. The pane doesn't fold itself: that is left to the owner.
 */
#include "project/layouts/FixedLayoutComponents.h"

#include "misc/ResourceStrings.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/EditingEngine.h"
#include "outside/editing/Vob.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/toolkit/UifStd.h"
#include "project/texts/LayoutTexts.h"

#include <algorithm>
#include <cstdint>

// Default edits ------------------------------------------------------------------------------

EditModifier createEmptyClip()
{
   const Cookie cookie = makeNewEditCookie();
   EditModifier made = EditManager::makeNewClip(1, 4, 0.0, Zb::FrameRate(3), cookie);
   // A failed clip is returned as it is, before getEdit() is asked for an edit to mark.
   if (!made)
      return made;
   EditPtr edit = made.getEdit();
   edit->setHidden(true);
   edit->setReadOnly(true);
   edit->setTemporary(true);
   edit->setName(resourceStrW(LayoutTexts::kEmptyClip), false);
   return made;
}

// ViewerSplitter ------------------------------------------------------------------------------

ViewerSplitter::ViewerSplitter(const Splitter::InitArgs& args) : Splitter(args)
{
   setIdString("ViewerSplitter");
}

ViewerSplitter::~ViewerSplitter() = default;

LightweightString<wchar_t> ViewerSplitter::contextString(int x, int y, CanvasClient*) const
{
   Glob* viewer = parent();
   if (!viewer)
      return {};
   // Adding the bar's position turns its own coordinates into the viewer's: x = 5 on a bar at 100
   // is asked as 105. The cast is needed because this method is const while the client parameter
   // is not.
   return viewer->contextString(x + xpos(), y + ypos(), const_cast<ViewerSplitter*>(this));
}

void ViewerSplitter::drawBackground()
{
   const Palette palette = UifStd::getColourScheme();
   const int indent = UifStd::getIndentWidth();
   const int orientation = getOrientation();
   // The groove's place, in the toolkit's 16-bit sizes.
   uint16_t y = 0;
   // Centres the groove's two stripes: with height 200 and indent 2, y is 98, so the light stripe
   // covers 98 to 100 and the dark one 100 to 102.
   if (orientation == 1)
      y = uint16_t(height() / 2 - indent);
   if (orientation != 0)
      Splitter::drawBackground();
   else
      fillTwoColourRect(0, 0, width(), height(), palette.window(3), palette.window(4));
   if (isMouseContained() && orientation != 0)
      return;
   fillRect(0, y, width(), y + indent, Palette::scaled(palette.window(3), 1.35));
   fillRect(0, y + indent, width(), y + 2 * indent, Palette::scaled(palette.window(3), 0.7));
}

void ViewerSplitter::drawBorder()
{
   Splitter::drawBorder();
   if (getOrientation() == 1)
      drawNobblesHorizontal();
}

// ViewerMetadataPanel -------------------------------------------------------------------------

ViewerMetadataPanel::InitArgs::InitArgs(const LogMetadataPanel::InitArgs& args, const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& owner_)
   : LogMetadataPanel::InitArgs(args), owner(owner_)
{
}

ViewerMetadataPanel::ViewerMetadataPanel(const InitArgs& args) : OccludedChildWidget(args), owner_(args.owner)
{
   setIdString("ViewerMetadataPanel");
   setBorder(Border(0, 0, 0));
   setResizable(false);
   setMovable(false);
}

ViewerMetadataPanel::~ViewerMetadataPanel()
{
   owner_ = Zb::Ptr<iCallbackBase<int, NotifyMsg>>();
}

unsigned short ViewerMetadataPanel::calcMinFileCardHeight()
{
   return (unsigned short)TabbedDialogue::calcHeightForContents(4 * UifStd::getRowHeight(), 128);
}

void ViewerMetadataPanel::createContents(const Zb::Ptr<Vob>& vob, int metadataMode)
{
   // A second call would otherwise add another panel and lose the pointer to the first.
   if (metadataPanel_)
      return;
   const int minHeight = calcMinFileCardHeight();
   const LogMetadataPanel::InitArgs panelArgs(width(), minHeight, 176, vob, metadataMode);
   metadataPanel_ = createChild<LogMetadataPanel>(panelArgs, Glob::BottomLeft(0, height() - minHeight));

   const int row = UifStd::getRowHeight();
   // The method callback holds a bare pointer to this pane, so a check on the pane's id stamp goes
   // with it for calls that arrive after the pane has gone.
   auto* flip = new UIThreadCallback<NotifyMsg>(
      Zb::Ptr<iCallbackBase<int, NotifyMsg>>(
         new MethodCallback<ViewerMetadataPanel, NotifyMsg, int>(this, &ViewerMetadataPanel::handleFlipSize)),
      true, EventHandlerExistenceCheck(idStamp()));
   const MinimiseButton::InitArgs buttonArgs(Zb::Ptr<iCallbackBase<int, NotifyMsg>>(flip), false, row, row);
   const int tabRowTop = metadataPanel_->height();
   minimiseButton_ = metadataPanel_->createChild<MinimiseButton>(buttonArgs, Glob::BottomLeft(0, tabRowTop - row));
   const Palette palette = UifStd::getColourScheme();
   minimiseButton_->setBaseColour(palette.text(0));
   // Set by hand to the released, pointer-away blend, because setBaseColour() doesn't recompute
   // the face.
   minimiseButton_->setFaceColour(Palette::mixed(palette.text(0), palette.window(3), 0.5));
}

int ViewerMetadataPanel::handleFlipSize(const NotifyMsg&)
{
   // The button is reset before the owner is called, since neither it nor any other member may be
   // touched once the owner has run.
   if (minimiseButton_) {
      minimiseButton_->setState(0);
      minimiseButton_->redraw();
   }
   // Held by value: the owner may delete this pane while it runs.
   const Zb::Ptr<iCallbackBase<int, NotifyMsg>> owner = owner_;
   if (owner)
      owner->execute(NotifyMsg());
   return 0;
}

void ViewerMetadataPanel::resized()
{
   OccludedChildWidget::resized();
   if (!metadataPanel_)
      return;
   // With a minimum of 100, a pane 60 high gives h = 100 and a position of -40, so the panel's top
   // stays at the pane's top and its lower 40 are clipped. A pane 150 high gives h = 150 and
   // position 0.
   const int h = std::max(height(), int(calcMinFileCardHeight()));
   metadataPanel_->resize(width(), h);
   metadataPanel_->setPos(0, height() - h);
   // The fold button stays on the tab row, at the panel's top.
   if (minimiseButton_)
      minimiseButton_->setPos(0, std::max(0, h - minimiseButton_->height()));
}

// MinimiseButton ------------------------------------------------------------------------------

MinimiseButton::MinimiseButton(const InitArgs& args) : SizeButton(args)
{
   setIdString("MinimiseButton");
}

MinimiseButton::~MinimiseButton() = default;

void MinimiseButton::setFaceColour(const NormalisedRGB& colour)
{
   faceColour_ = colour;
   redraw();
}

void MinimiseButton::handleMouseContainment(bool inside)
{
   // A button that is not released keeps its face colour as the pointer comes and goes; the base
   // class is told either way.
   if (getState() == 0) {
      const double weight = inside && isActive() ? 0.75 : 0.5;
      setFaceColour(Palette::mixed(baseColour_, UifStd::getColourScheme().window(3), weight));
   }
   SizeButton::handleMouseContainment(inside);
}

void MinimiseButton::draw()
{
   const int w = width(), h = height();
   fillRect(0, 0, w, h, faceColour_);
   const NormalisedRGB ink = UifStd::getColourScheme().window(isActive() ? 1 : 3);
   // For a 24 by 24 button, half is 6 and the centre 12. The chevron's rows narrow from 6..18 at y
   // = 15 to 11..13 at y = 10, and the bar fills y = 6 to 8 below. The minimum of 2 keeps the mark
   // visible on tiny buttons.
   const int cx = w / 2, cy = h / 2, half = std::max(2, std::min(w, h) / 4);
   // A chevron pointing down over a bar: the pane folds down.
   for (int i = 0; i < half; ++i)
      fillRect(cx - half + i, cy + half / 2 - i, cx + half - i, cy + half / 2 - i + 1, ink);
   fillRect(cx - half, cy - half, cx + half, cy - half + 2, ink);
}
