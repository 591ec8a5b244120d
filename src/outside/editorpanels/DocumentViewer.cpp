/*
 * Paints one document's id and description, and repaints when another document is chosen or the
 * listener reports a change. Nothing of the document is kept here: each draw looks it up again by
 * the listener's asset id, so a redraw is all that an update needs.
 */
#include "outside/editorpanels/DocumentViewer.h"

#include "OS/iFont.h"
#include "outside/editing/DocumentManager.h"
#include "outside/toolkit/ControlLook.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/TitleButtons.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/Journal.h"

#include <algorithm>

DocumentViewer::InitArgs::InitArgs(const Cookie& cookie, const XY<int>& size)
   : StandardPanel::InitArgs(size.x, size.y), document(cookie)
{
}

DocumentViewer::DocumentViewer(const InitArgs& args) : StandardPanel(args), DocumentListener(args.document)
{
   setIdString("DocumentViewer");
}

DocumentViewer::~DocumentViewer() = default;

Glob* DocumentViewer::create(GlobCreationInfo*)
{
   Journal::record("DocumentViewer::create");
   return nullptr;
}

void DocumentViewer::setAssetID(const Cookie& document)
{
   // draw() reads the id back from the listener, so the listener has to be switched before the
   // repaint.
   DocumentListener::setAssetID(document);
   redraw();
}

void DocumentViewer::addCloseWidget(const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback)
{
   if (close_)
      return;
   const int row = UifStd::getRowHeight();
   auto* button = createChild<PootButton>(GlobCreationInfo(row, row));
   button->setCallback(WidgetCallback(callback, LightweightString<char>()));
   // close_ must be set before resized(), which places the button and skips that step while the
   // pointer is null.
   close_ = button;
   resized();
}

void DocumentViewer::resized()
{
   StandardPanel::resized();
   if (close_)
      close_->setPos(std::max(0, width() - close_->width() - UifStd::getIndentWidth()),
                     std::max(0, height() - close_->height() - UifStd::getIndentWidth()));
}

void DocumentViewer::handleModifications(const ContainerManagerBase::Modification<Document>&)
{
   redraw();
}

void DocumentViewer::draw()
{
   StandardPanel::draw();
   const Zb::Rectangle<int> ua = getUserArea();
   const Palette palette = UifStd::getColourScheme();
   const int gap = UifStd::getWidgetGap();
   // Filled before the lookup, so an id without a document leaves an empty page.
   fillRect(ua.x0, ua.y0, ua.x1, ua.y1, palette.window(6));
   const Zb::Ptr<Document> document = DocumentManager::getDocument(getAssetID());
   if (!document)
      return;
   const Zb::Ptr<iFont> font = Glib::getDefaultFont(0);
   const int row = UifStd::getRowHeight();
   // Text gives up a gap on both sides: an area 200 wide with a gap of 4 elides it to 192.
   drawText(ControlLook::elide(getAssetID().asWString(), font, ua.x1 - ua.x0 - 2 * gap), ua.x0 + gap, ua.y1 - row, font,
            palette.text(0), 0, 1, 1);
   drawText(ControlLook::elide(document->getDescription(), font, ua.x1 - ua.x0 - 2 * gap), ua.x0 + gap, ua.y1 - 2 * row, font,
            palette.text(0), 0, 1, 0);
}
