/*
 * Gives the editing commands something to call and open: most functions write their name and
 * arguments, turned into text, to the journal, and those that open a panel also return a plain
 * centred widget. Widgets are told apart by idstring, so these strings and the journal names are
 * what callers can match on. Views tie the rest together: viewers attach to one, and the play
 * machine's viewer and the frame colours are found through it.
 */
#include "outside/editorpanels/EditingPanels.h"

#include "outside/editing/EditingEngine.h"
#include "outside/utility/Journal.h"

#include <string>

namespace {

// Shared by the panel openers. The name becomes the idstring, so it must stay equal to the one
// that clients search for.
Glob* panel(const char* name, int width, int height)
{
   GlobCreationInfo info(width, height);
   auto* glob = new Glob(info);
   glob->setIdString(name);
   glob->place(Glob::Centre(0, 0, 2));
   return glob;
}

std::string yes(bool b)
{
   return b ? "true" : "false";
}

} // namespace

EditGlob::InitArgs::InitArgs(Vob* view, const XY<int>& position) : vob(view)
{
   placement = Glob::BottomLeft(position.x, position.y);
}

EditGlob::EditGlob(const Zb::Ptr<Vob>& view) : Glob(GlobCreationInfo(320, 200))
{
   setIdString("EditGlob");
   setVob(view);
}

EditGlob::~EditGlob() = default;

void EditGlob::ifJogEnabled_suspend()
{
   Journal::record("EditGlob::ifJogEnabled_suspend");
}

void EditGlob::popOutOriginal(int position)
{
   Journal::record("EditGlob::popOutOriginal", {std::to_string(position)});
}

void EditGlob::stepSequenceNumber()
{
   Journal::record("EditGlob::stepSequenceNumber");
}

void EditGlob::popOutCopy(int logType, bool a, bool b)
{
   Journal::record("EditGlob::popOutCopy", {std::to_string(logType), yes(a), yes(b)});
}

TileView* EditGlob::popOutTile(const Cookie& edit, int position, bool b)
{
   // The position and the flag go into the journal alone; the tile itself is made from the cookie
   // and then centred.
   Journal::record("EditGlob::popOutTile", {edit.asString().c_str(), std::to_string(position), yes(b)});
   auto* tile = new TileView(edit, XY<int>());
   tile->place(Glob::Centre(0, 0, 2));
   return tile;
}

void EditGlob::claimFocus()
{
   Journal::record("EditGlob::claimFocus");
}

void handleMouseWheelEvent(const Zb::Ptr<Vob>& view, int delta)
{
   if (view)
      Journal::record("handleMouseWheelEvent", {view->getIdentifier().c_str(), std::to_string(delta)});
}

EditGlob* get_play_machine()
{
   // Two cases give null: no play machine at all, or one without an EditGlob among its clients.
   const Zb::Ptr<Vob> play = Vob::getPlayMachine();
   return play ? play->findClientTyped<EditGlob>() : nullptr;
}

// calcSize() is static, so it can be called here before the base class is constructed.
ChanTool::ChanTool(const Zb::Ptr<Vob>& view) : Glob(GlobCreationInfo(calcSize().x, calcSize().y))
{
   setIdString("ChanTool");
   setVob(view);
   place(Glob::Centre(0, 0, 2));
   Journal::record("ChanTool::ChanTool");
}

XY<int> ChanTool::calcSize()
{
   return XY<int>(240, 160);
}

Glob* VarispeedPanel::show(const Zb::Ptr<Vob>&)
{
   Journal::record("VarispeedPanel::show");
   return panel("VarispeedPanel", 240, 120);
}

Glob* MakeEmptySequencePanel::make(const Cookie& bin)
{
   Journal::record("MakeEmptySequencePanel::make", {bin.asString().c_str()});
   return panel("MakeEmptySequencePanel", 300, 200);
}

Glob* makeRenderPanel(const Zb::Ptr<Vob>&, const XY<int>& position)
{
   Journal::record("makeRenderPanel", {std::to_string(position.x), std::to_string(position.y)});
   return panel("RenderPanel", 300, 160);
}

Glob* makeSequenceExportTestsPanel(const XY<int>& size)
{
   Journal::record("SequenceExportTestsPanel", {std::to_string(size.x), std::to_string(size.y)});
   return panel("SequenceExportTestsPanel", size.x, size.y);
}

void toggle_user_play_speed()
{
   Journal::record("toggle_user_play_speed");
}

void KeyBindingPanel::create()
{
   GlobCreationInfo info;
   // Passes a default-sized creation record to the overload that takes one.
   create(&info);
}

void EditView::setStillsEnabled(bool enabled)
{
   Journal::record("EditView::setStillsEnabled", {yes(enabled)});
}

void autoEnableRecordStatus(Vob*)
{
   Journal::record("autoEnableRecordStatus");
}

std::vector<Cookie> SequenceExportTestsTask::createSequenceVariants(int rate, int flags)
{
   Journal::record("SequenceExportTestsTask::createSequenceVariants", {std::to_string(rate), std::to_string(flags)});
   std::vector<Cookie> made;
   const std::wstring name = L"Variant " + std::to_wstring(rate);
   // The cookie is read while the modifier is still in scope. A rate of 25 yields one edit named
   // "Variant 25"; if creation fails, the returned list is empty.
   if (EditModifier edit = createEmptyEdit(Cookie(), name.c_str(), 1, 2, 10.0, Zb::FrameRate(rate)))
      made.push_back(edit->getCookie());
   return made;
}

void SequenceExportTestsTask::queueExport()
{
   Journal::record("SequenceExportTestsTask::queue");
}

NormalisedRGB EditGlob::getFrameColour(const Vob* vob, const NormalisedRGB& otherwise)
{
   // A null view becomes an empty edit, so a missing view and a view without an edit share the
   // early return below.
   const EditPtr edit = vob ? vob->getEdit() : EditPtr();
   if (!edit)
      return otherwise;
   switch (edit->getLogType()) {
   case eLogSequence:
      return NormalisedRGB(0.22f, 0.42f, 0.78f);
   case eLogClip:
   case eLogSubclip:
      return NormalisedRGB(0.25f, 0.62f, 0.32f);
   default:
      return otherwise;
   }
}
