/*
 * Builds the small widgets at the end of the tab strip and registers two commands that open debug
 * windows. The project label refits itself to its text and reports the change in width to its
 * parent. The close pane is visible exactly when the root window lacks a title bar; it tests this
 * once while being built and again on every notice that the root window moved. Its button messages
 * come in through handleEvent, which hands them to handlePoot or handleFlipSize before the
 * standard panel sees them.
 */
#include "project/layouts/FixedSmallPanes.h"

#include "OS/iOperatingSystem.h"
#include "OS/iWindowManager.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/Vob.h"
#include "outside/editorpanels/Viewers.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlibNotifier.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/TitleButtons.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/CommandMap.h"
#include "project/layouts/FixedPreviewPanels.h"

namespace {

// Opens a preview of the play machine in a window of its own.
void viewerTest()
{
   if (EditManager::inLobby())
      return;
   EditPreviewPanel::InitArgs args(XY<int>(400, 800), 0, PreviewPanelBase::getDefaultSplitPos(), Vob::getPlayMachine());
   args.placement = Glob::Centre(0, 0, 2);
   GlobManager::create<EditPreviewPanel>(args);
}

// Opens the legacy video tools in a window of their own.
void showVectorscopeDebug()
{
   if (EditManager::inLobby())
      return;
   VideoToolsPanel::InitArgs args(0);
   args.placement = Glob::Centre(0, 0, 2);
   GlobManager::create<VideoToolsPanel>(args);
}

// The registrars are namespace constants, so they are constructed during static initialisation;
// the functions they point to run later, when a command is invoked.
const CommandRegistrar viewerTestCommand("ViewerTest", &viewerTest, UIString(999999), UIString(999999), eCmdScopeGlobal,
                                         MapItem());
const CommandRegistrar vectorscopeCommand("ShowVectorscopeDebug", &showVectorscopeDebug, UIString(999999), UIString(999999),
                                          eCmdScopeGlobal, MapItem());

} // namespace

// Project label ------------------------------------------------------------------------------

ProjectLabelPanel::ProjectLabelPanel(const StandardPanel::InitArgs& args) : ProjectLabel(args)
{
   setIdString("ProjectLabelPanel");
   setStyle(0);
}

ProjectLabelPanel::~ProjectLabelPanel() = default;

void ProjectLabelPanel::redisplay()
{
   getSettingsButton()->setLabel(UIString(ProjectSettingsButton::getDisplayText()));
   // The old width has to be read before the resize, because the parent is told the signed
   // difference: going from 120 to 150 sends 30, going back sends -30.
   const int before = width();
   const XY<int> size = calcSize();
   resize(size.x, size.y);
   notifyResized(this, XY<int>(width() - before, 0));
}

// Close pane ---------------------------------------------------------------------------------

ClosePanel::ClosePanel(const StandardPanel::InitArgs& args) : StandardPanel(args)
{
   setIdString("ClosePanel");
   addStandardWidgets(5);
   const int row = UifStd::getRowHeight();
   const int gap = UifStd::getWidgetGap();
   if (Button* close = getCloseButton()) {
      // Both buttons are squares of one row. With a row of 20 and a gap of 4 the cross stands at x
      // 4 and the size button at 28.
      close->resize(row, row);
      // The toolkit's appearance 1 minimises by itself; the cross asks this panel ("poot").
      static_cast<PootButton*>(close)->setAppearance(0);
      close->setPos(gap, 0);
   }
   if (Button* size = getSizeButton()) {
      static_cast<SizeButton*>(size)->setAppearance(3);
      size->resize(row, row);
      size->setPos(gap + row + gap, 0);
   }
   showSizeButtonByCaps();
   if (glib_rootWindowHasTitleBar())
      setVisible(false);
   // The guard is stored because the listener belongs to it; handleBaseWindowMove then keeps the
   // visibility set just above up to date.
   guards_.push_back(
      Glib::addListener(makeUIThreadCallback(this, &ClosePanel::handleBaseWindowMove, true), Glib::kRootWindowMovedNotification));
}

ClosePanel::~ClosePanel()
{
   // The listener goes first, while the panel is still whole, so that no move notice arrives
   // during the rest of the destruction.
   guards_.clear();
}

int ClosePanel::handleBaseWindowMove(const NotifyMsg&)
{
   // Equal values are the mismatch: a title bar with the pane showing, or no title bar with the
   // pane hidden. Otherwise nothing is touched, so frequent move notices cost no redraw.
   if (glib_rootWindowHasTitleBar() == isVisible()) {
      setVisible(!isVisible());
      if (isVisible())
         redraw();
   }
   return 0;
}

int ClosePanel::handlePoot()
{
   Glib::sendShutdownRequestMessage();
   return 0;
}

void ClosePanel::handleFlipSize()
{
   glib_setRootWindowMinimised(true);
   if (Button* size = getSizeButton()) {
      // State 0 releases the button, which would otherwise still look pressed when the window is
      // restored.
      size->setState(0);
      size->redraw();
   }
}

int ClosePanel::handleEvent(Event& event)
{
   // A non-zero result means that one of the title button handlers took the event; zero passes it
   // on to the standard panel.
   if (const int taken = dispatchTitleButtonMessage(event, *this))
      return taken;
   return StandardPanel::handleEvent(event);
}

void ClosePanel::showSizeButtonByCaps()
{
   if (Button* size = getSizeButton())
      size->setVisible((OS()->windowMgr()->getCaps() & iWindowManager::eCapsSizeButton) != 0);
}

void ClosePanel::draw()
{
   fillRect(0, 0, width(), UifStd::getIndentWidth(), UifStd::getColourScheme().window(5));
   // The capabilities are asked for again at each draw, so a change in them shows at the next
   // repaint.
   showSizeButtonByCaps();
}
