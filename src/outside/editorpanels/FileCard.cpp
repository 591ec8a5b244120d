#include "outside/editorpanels/FileCard.h"

#include "outside/editing/Vob.h"
#include "outside/editorpanels/Bins.h"
#include "outside/toolkit/Canvas.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/TextLabel.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/Journal.h"
#include "outside/utility/StringConversion.h"

#include <string>

namespace {

LightweightString<wchar_t> lengthText(const EditPtr& edit)
{
   return Zb::WStringFromAscii((std::to_string(int(edit->getLength() + 0.5)) + " s").c_str());
}

} // namespace

FileCard::FileCard(const Cookie& edit, const InitArgs& args) : StandardPanel(args), cookie_(edit)
{
   setIdString("FileCard");
   setMovable(true);
   EditPtr opened;
   opened.i_open(edit, eOpenNormal);
   if (!opened)
      return;
   setTitle(opened->getName());
   const int row = UifStd::getRowHeight();
   const int gap = UifStd::getWidgetGap();
   const Zb::Rectangle<int> area = getUserArea();
   const std::pair<const wchar_t*, LightweightString<wchar_t>> facts[] = {
      {L"Name", opened->getName()},
      {L"Type", Zb::WStringFromAscii(std::to_string(int(opened->getLogType())).c_str())},
      {L"Length", lengthText(opened)},
   };
   int top = area.y1 - gap;
   for (const auto& [label, value] : facts) {
      const GlobCreationInfo info(area.x1 - area.x0 - 2 * gap, row);
      auto* line = createChild<TextLabel>(info, Glob::BottomLeft(area.x0 + gap, top - row),
                                          UIString(LightweightString<wchar_t>(label) + L": " + value));
      line->setIdString(toUTF8(LightweightString<wchar_t>(label)));
      top -= row + gap;
   }
}

FileCard* FileCard::showForPlayMachine()
{
   Zb::Ptr<Vob> view = Vob::getPlayMachine();
   if (!view || !view->getEdit())
      view = Vob::getRecordMachine();
   if (!view || !view->getEdit())
      return nullptr;
   const Cookie cookie = view->getCookie();
   FileCard* found = nullptr;
   canvas_walk_children(glib_rootcanvas(), [&](Canvas* child) {
      if (auto* card = dynamic_cast<FileCard*>(canvas_to_glob(child)); card && card->getCookie().compare(cookie) == 0)
         found = card;
   });
   if (found) {
      found->popToTop(true);
      return found;
   }
   const int row = UifStd::getRowHeight();
   StandardPanel::InitArgs args(360, 5 * row);
   args.placement = Glob::Centre(0, 0, 2);
   return new FileCard(cookie, args);
}

void FloatingLogMetadataPanel::showFileCard()
{
   Journal::record("FloatingLogMetadataPanel::showFileCard");
   FileCard::showForPlayMachine();
}
