#pragma once

#include "OS/NormalisedRGB.h"
#include "OS/PtrFwd.h"
#include "OS/XY.h"
#include "OS/ZbExport.h"
#include "misc/IdStamp.h"
#include "outside/editing/Vob.h"
#include "outside/editorpanels/ProjectBackupPanel.h"
#include "outside/editorpanels/TileView.h"
#include "outside/editorpanels/Tools.h"
#include "outside/toolkit/Glob.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/utility/Cookie.h"

// The viewers and small panels of the editor that the editing commands open or address,
// stood in for: the viewer (EditGlob) and the panels are real widgets that clients find by
// idstring; what they do is recorded in the journal.

// A viewer of a view: a real widget and a client of the view (idstring "EditGlob").
class EDITORPANELS_API EditGlob : public Glob, public VobClient
{
public:
   // The record of a widget that shows a view (the viewers and timelines made from it), at
   // a position of its parent.
   class EDITORPANELS_API InitArgs : public StandardPanel::InitArgs
   {
   public:
      InitArgs() = default;
      InitArgs(Vob* view, const XY<int>& position);
      Zb::Ptr<Vob> vob;
   };

   explicit EditGlob(const Zb::Ptr<Vob>& view);
   ~EditGlob() override;

   // Each recorded as "EditGlob::<name>" with its arguments.
   void ifJogEnabled_suspend();
   void popOutOriginal(int position);
   void stepSequenceNumber();
   void popOutCopy(int logType, bool a, bool b);
   // Shows the edit as a tile of its own on the root canvas (a TileView, recorded).
   TileView* popOutTile(const Cookie& edit, int position, bool b);
   // Gives the keyboard and console focus to the viewer (recorded).
   void claimFocus();

   // The colour that tells a view's kind of edit at a glance: sequences blue, clips and
   // subclips green; `otherwise` for any other edit and for no view.
   static NormalisedRGB getFrameColour(const Vob* vob, const NormalisedRGB& otherwise);
};

// The viewer of the play machine: its first EditGlob client; null for none.
EDITORPANELS_API EditGlob* get_play_machine();
// The mouse wheel turned over a picture of the view: steps its time by the delta (recorded
// "handleMouseWheelEvent" with the view's identifier and the delta).
EDITORPANELS_API void handleMouseWheelEvent(const Zb::Ptr<Vob>& view, int delta);

// The track tool of a view (idstring "ChanTool"); "poot" closes it.
class EDITORPANELS_API ChanTool : public Glob, public VobClient
{
public:
   explicit ChanTool(const Zb::Ptr<Vob>& view);
   static XY<int> calcSize();
};

// Opens the panels, each a real widget with the idstring of its name (recorded too).
namespace VarispeedPanel {
EDITORPANELS_API Glob* show(const Zb::Ptr<Vob>& view);
}
namespace MakeEmptySequencePanel {
EDITORPANELS_API Glob* make(const Cookie& bin);
}
EDITORPANELS_API Glob* makeRenderPanel(const Zb::Ptr<Vob>& view, const XY<int>& position);
EDITORPANELS_API Glob* makeSequenceExportTestsPanel(const XY<int>& size);

// Outside functions the command table registers (recorded).
EDITORPANELS_API void toggle_user_play_speed();
namespace EditView {
EDITORPANELS_API void setStillsEnabled(bool enabled);
}
// Turns on the record status of the view's tracks (recorded).
EDITORPANELS_API void autoEnableRecordStatus(Vob* view);

// The sequence-variant test tools (recorded): variants of a frame rate made as new edits of
// the project, and an export of them queued on the user-interface task queue.
namespace SequenceExportTestsTask {
EDITORPANELS_API std::vector<Cookie> createSequenceVariants(int rate, int flags);
EDITORPANELS_API void queueExport();
} // namespace SequenceExportTestsTask
