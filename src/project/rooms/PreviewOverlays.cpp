/*
 * Gives the widgets over the fullscreen preview their behaviour: copying a marked range into a
 * subclip, opening panels for new markers and subclips, turning a thumbnail click into a
 * selection, and painting a picture button. The widgets do not call one another here. They meet
 * through application-wide state instead: the VobManager's sticky clients, the play machine, the
 * open bin viewer and the SecondaryDisplay, whose mouse containment decides whether the time strip
 * may open anything. The handlers return early when the view, edit or tile they need is absent.
 */
#include "project/rooms/PreviewOverlays.h"

#include "OS/iGPUImage.h"
#include "OS/iHostImage.h"
#include "OS/iMediaServices.h"
#include "OS/iOperatingSystem.h"
#include "outside/editing/CelEventPair.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/EditModifier.h"
#include "outside/editing/EditingEngine.h"
#include "outside/editing/ProjectFilterManager.h"
#include "outside/editing/VobManager.h"
#include "outside/editing/iPermissionsManager.h"
#include "outside/editorpanels/TileView.h"
#include "outside/toolkit/GlobManager.h"
#include "project/rooms/SecondaryDisplay.h"
#include "project/rooms/SubclipPreviewWindow.h"

#include <algorithm>

namespace {

// The view type the overlay's console and time strip follow: the play machine.
constexpr int kPlayMachineViewType = 2;

bool isLeftButtonEvent(uint32_t type)
{
   // The double-click bit is masked off first, so the second press or release of a double click
   // counts like a plain one.
   const uint32_t plain = type & ~uint32_t(eDoubleClickBit);
   return plain == eMouseLeftPress || plain == eMouseLeftRelease;
}

} // namespace

// BaseControls -----------------------------------------------------------------------------------

BaseControls::BaseControls(const InitArgs& args) : StandardPanel(args)
{
   setIdString("BaseControls");
}

// The panel only holds the pointers it was given through its setters, so either may still be null
// here.
BaseControls::~BaseControls()
{
   // The children go with the panel; they must not be handed the next play machine on the way.
   if (console_)
      VobManager::removeStickyClient(console_, kPlayMachineViewType);
   if (timeStrip_)
      VobManager::removeStickyClient(timeStrip_, kPlayMachineViewType);
}

// FullscreenViewerConsole ------------------------------------------------------------------------

FullscreenViewerConsole::FullscreenViewerConsole(const ViewerConsole::InitArgs& args) : ViewerConsole(args)
{
   setIdString("FullscreenViewerConsole");
}

FullscreenViewerConsole::~FullscreenViewerConsole() = default;

void FullscreenViewerConsole::createSubClip()
{
   Vob* view = getVob();
   // A missing view yields an empty edit, so the one test below covers both cases and view can be
   // used freely after it.
   const EditPtr edit = view ? view->getEdit() : EditPtr();
   if (!edit)
      return;
   const EditModule marks = view->getEditModule();
   // Without a marked range there is nothing to copy: no empty subclip is made.
   if (!marks.isMarked())
      return;
   // The check applies only when a permissions manager exists; without one the subclip is made.
   if (iPermissionsManager* permissions = iPermissionsManager::instance();
       permissions && !permissions->canCreate(edit->getCookie(), eLogSubclip))
      return;
   if (!edit->isImported())
      EditManager::addToProject(EditModifier(edit, LightweightString<wchar_t>()), LightweightString<wchar_t>());
   LightweightString<wchar_t> suffix(L" (");
   suffix += generateNewEditName(getDisplayString(eLogSubclip, false, 3), L"subclip", 1).c_str();
   suffix += L")";
   // The modifier is released at once: the subclip is stored as it is made.
   edcopy_general_copy_range(edit->getCookie(), eLogSubclip, suffix, marks);
}

// TimeStrip --------------------------------------------------------------------------------------

TimeStrip::TimeStrip(const TimecodeRuler::InitArgs& args) : TimecodeRuler(args)
{
   setIdString("TimeStrip");
}

TimeStrip::~TimeStrip() = default;

// Without a view nothing happens, not even the base class's handling. Otherwise the base handler
// runs last, whichever branch was taken. A notice that passes the marker test never reaches the
// redraw branch, even if no panel opens.
void TimeStrip::handleModifications(const EditModifications& mods, const VobModification& vobMod)
{
   if (!getVob())
      return;
   if (mods.includes(EditModification::eMarkerChange, EditModification::eMarkerAdded) && mods.getOrigin().empty() &&
       mods.getFlags() == 0) {
      const auto& changes = mods.getChanges();
      // Finds the first added marker with a real time: entries at 1e99 are passed over, so with
      // times 1e99 and 12.0 the panel opens for 12.0.
      const auto added = std::find_if(changes.begin(), changes.end(), [](const EditModification& change) {
         return change.getKind() == EditModification::eMarkerChange && change.getSubType() == EditModification::eMarkerAdded &&
                change.getTime() != 1e99;
      });
      if (added != changes.end() && SecondaryDisplay::instance()->containsMouse())
         therm::showCuePanel(added->getTime(), true);
   } else if (vobMod.getFlags() & VobModification::eRedrawNeeded) {
      redraw();
   }
   TimecodeRuler::handleModifications(mods, vobMod);
}

void TimeStrip::notifyOtherEditAltered(const Cookie& cookie, const EditModifications& mods)
{
   // These two tests need no edit, so notices that cannot matter are dropped before the published
   // edit is opened.
   if (!mods.includes(EditModification::ePublish, 0) || !SecondaryDisplay::instance()->containsMouse())
      return;
   const EditPtr mine = getEdit();
   EditPtr subclip;
   subclip.i_open(cookie, eOpenNormal);
   // The published edit must have opened, be a subclip and refer to this strip's own edit;
   // subclips of other edits open no window.
   if (!mine || !subclip || subclip->getLogType() != eLogSubclip || !subclip->refersToCookie(mine->getCookie(), true))
      return;
   const CelEventPair start(subclip, 0, 0.0);
   if (!start.valid())
      return;
   SubclipPreviewWindow::InitArgs args(subclip);
   // Centres the window on the subclip's start: with the strip at x 100, the start 300 along it
   // and a window 200 wide, x is 100 + 300 - 100 = 300. Its bottom edge sits at the strip's y plus
   // its height.
   const int x = getX() + f2xi(start.stripTime()) - args.width / 2;
   const int y = getY() + height();
   GlobManager::createModal<SubclipPreviewWindow>(args, Glob::BottomLeft(x, y));
}

// ThumbStrip -------------------------------------------------------------------------------------

ThumbStrip::ThumbStrip(const InitArgs& args) : TilesView(args)
{
   setIdString("ThumbStrip");
}

ThumbStrip::~ThumbStrip() = default;

bool ThumbStrip::onMouseEvent(TileView* tile, Event* event)
{
   if (!event || !isLeftButtonEvent(event->type_))
      return false;
   // A press, or a release without a tile, is taken but does nothing; the action waits for the
   // release.
   if ((event->type_ & ~uint32_t(eDoubleClickBit)) != eMouseLeftRelease || !tile)
      return true;
   Vob* viewer = tile->getVob();
   if (!viewer || viewer == Vob::getPlayMachine().get())
      return true;
   // The bin selection is optional: with no bin viewer open, the view still gets the console
   // focus.
   if (iBinDataContainer* bins = BinUtils::findBinViewer())
      bins->selectItem(tile->getCookie());
   set_console_focus(viewer);
   return true;
}

Zb::Ptr<BinData> ThumbStrip::getBinSource()
{
   iBinDataContainer* viewer = BinUtils::findBinViewer();
   if (!viewer)
      return {};
   // The tiles come from the project filter's results for that bin's ID, not from the bin
   // directly.
   return ProjectFilterManager::instance()->getFilterResults(viewer->getBinID());
}

// FloatingImageButton ----------------------------------------------------------------------------

FloatingImageButton::InitArgs::InitArgs(const Zb::Ptr<iHostImage>& picture, const UIString& label, int w, int h)
   : GlobCreationInfo(w, h), picture(picture), label(label)
{
}

FloatingImageButton::FloatingImageButton(const InitArgs& args) : Button(args.label, args), picture_(args.picture)
{
   setIdString("FloatingImageButton");
   // The GPU copy is made once, here, and serves getImage; draw paints from the host picture, so
   // both are kept.
   if (picture_)
      image_ = OS()->mediaServices()->copyToGPU(picture_, iGPUImage::eRGBA8);
}

FloatingImageButton::~FloatingImageButton() = default;

void FloatingImageButton::draw()
{
   if (picture_)
      drawImage(picture_, 0, 0, width(), height());
}
