/*
 * Draws the metadata of an edit or a document as text lines under a row of tabs. Neither panel
 * caches the text: draw fetches the edit or document anew, gathers its lines and passes them to
 * drawLines. A change of view, edit or document therefore needs no more than a redraw.
 */
#include "outside/editorpanels/MetadataPanels.h"

#include "OS/iFont.h"
#include "outside/editing/CueList.h"
#include "outside/editing/DocumentManager.h"
#include "outside/editorpanels/ItemWords.h"
#include "outside/editorpanels/PanelTexts.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/StringConversion.h"

#include <optional>
#include <string>

namespace {

// Text lines from the top of the area under the tabs, one row apart.
void drawLines(Glob& panel, const std::vector<LightweightString<wchar_t>>& lines)
{
   const Zb::Ptr<iFont> font = Glib::getDefaultFont(0);
   const Palette palette = UifStd::getColourScheme();
   const int row = UifStd::getRowHeight();
   const int gap = UifStd::getWidgetGap();
   // Wipes the area below the tabs first, so lines of the previous page or edit do not show
   // through.
   panel.fillRect(0, 0, panel.width(), panel.height() - TabbedDialogue::minHeight(), palette.listBackground());
   int top = panel.height() - TabbedDialogue::minHeight() - gap;
   for (const LightweightString<wchar_t>& line : lines) {
      // Stops before a line that would not fit whole. Heights are measured from the bottom:
      // starting at 80 with rows of 20, lines are drawn at 80, 60, 40 and 20, and the fifth is
      // left out.
      if (top - row < 0)
         break;
      panel.drawText(line, gap, top, font, palette.text(0), 0, 1, 0);
      top -= row;
   }
}

LightweightString<wchar_t> fact(const wchar_t* label, const LightweightString<wchar_t>& value)
{
   LightweightString<wchar_t> line(label);
   line += L": ";
   line += value.c_str();
   return line;
}

} // namespace

LogMetadataPanel::InitArgs::InitArgs(int w, int h, int panelFlags_, const Zb::Ptr<Vob>& vob_, int metadataMode_)
   : StandardPanel::InitArgs(w, h), panelFlags(panelFlags_), vob(vob_), metadataMode(metadataMode_)
{
}

LogMetadataPanel::LogMetadataPanel(const InitArgs& args)
   : TabbedDialogue(args), panelFlags_(args.panelFlags), metadataMode_(args.metadataMode)
{
   setIdString("LogMetadataPanel");
   for (const UIString& title : pageTitles())
      addPage(title.getString());
   // Has to follow the addPage calls, since it positions the tabs that exist by then.
   placeTabs();
   if (args.vob)
      setVob(args.vob);
}

void LogMetadataPanel::resized()
{
   // The base class lays itself out first, so the tab positions set afterwards are the ones that
   // hold.
   TabbedDialogue::resized();
   placeTabs();
}

void LogMetadataPanel::placeTabs()
{
   // With a row of 20 and tabs 60 and 80 wide, the three tabs start at 20, 80 and 160.
   int x = UifStd::getRowHeight();
   for (Tab* tab : getTabs()) {
      tab->setPos(x, height() - tab->height());
      x += tab->width();
   }
}

LogMetadataPanel::~LogMetadataPanel() = default;

void LogMetadataPanel::vobChanged()
{
   redraw();
}

void LogMetadataPanel::editChanged()
{
   redraw();
}

std::vector<UIString> LogMetadataPanel::pageTitles()
{
   // The order fixes the tab indexes that draw switches on: 0 is the file card and 1 the markers.
   // Reordering the titles means changing draw as well.
   return {UIString(PanelTexts::kFileCardPage), UIString(PanelTexts::kMarkerFields), UIString(PanelTexts::kAssociatesPage)};
}

void LogMetadataPanel::draw()
{
   TabbedDialogue::draw();
   std::vector<LightweightString<wchar_t>> lines;
   const EditPtr edit = getEdit();
   if (edit) {
      switch (getCurrentTabIndex()) {
      case 0:
         // The length is rounded to whole seconds by adding a half and cutting: 2.4 gives "2 s",
         // 2.5 gives "3 s".
         lines = {fact(L"Name", edit->getName()),
                  fact(L"Type", ItemWords::kindOf(edit)),
                  fact(L"Length", Zb::WStringFromAscii((std::to_string(int(edit->getLength() + 0.5)) + " s").c_str()))};
         break;
      case 1:
         for (int32_t i = 0, n = edit->getCueList().getNumCuePoints(0); i < n; ++i)
            if (const std::optional<Cue> cue = edit->getCueList().getCuePoint(i, 0))
               lines.push_back(cue->getName());
         break;
      default:
         break;
      }
   }
   drawLines(*this, lines);
}

DocumentMetadataPanel::InitArgs::InitArgs(int w, int h, const Cookie& document_)
   : StandardPanel::InitArgs(w, h), document(document_)
{
}

DocumentMetadataPanel::DocumentMetadataPanel(const InitArgs& args) : TabbedDialogue(args), document_(args.document)
{
   setIdString("DocumentMetadataPanel");
   addPage(UIString(PanelTexts::kFileCardPage).getString());
}

DocumentMetadataPanel::~DocumentMetadataPanel() = default;

void DocumentMetadataPanel::draw()
{
   TabbedDialogue::draw();
   std::vector<LightweightString<wchar_t>> lines;
   // Looked up at each draw; an identifier without a document leaves the page blank.
   if (const Zb::Ptr<Document> document = DocumentManager::getDocument(document_))
      lines.push_back(fact(L"Description", document->getDescription()));
   drawLines(*this, lines);
}
