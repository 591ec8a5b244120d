/*
 * Shows a text as a framed tip whose size follows from its content. The arguments object parses
 * the text and measures the result first, because the window needs its width and height when it is
 * built; the window then copies the parsed paragraphs and draws from them. Parsing, measuring and
 * box drawing are static, so other widgets can show the same box without a tip window.
 */
#include "outside/toolkit/TipWindow.h"

#include "OS/iFont.h"
#include "outside/toolkit/ControlLook.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/HTMLUtils.h"
#include "outside/toolkit/MessageBase.h"
#include "outside/toolkit/UifStd.h"

#include <algorithm>

TipWindow::InitArgs::InitArgs(const UIString& text, int relativity, int padding)
   : text(text), relativity(relativity), padding(padding), border(uint16_t(UifStd::getWidgetGap() / 2)),
     paragraphs(makeParagraphs(text.getString()))
{
   const XY<int> size = calcSize(paragraphs, padding);
   width = size.x;
   height = size.y;
}

// Uses the base's text constructor, so there is no title box.
TipWindow::TipWindow(const InitArgs& args)
   : TipWindowBase(args.text.getString(), args), paragraphs_(args.paragraphs), relativity_(args.relativity),
     padding_(args.padding), border_(args.border)
{
   setIdString("TipWindow");
   setPersistable(false);
   setPickable(false);
}

TipWindow::~TipWindow() = default;

HTMLRenderer::Document TipWindow::makeParagraphs(const LightweightString<wchar_t>& text)
{
   const Palette palette = UifStd::getColourScheme();
   return HTMLRenderer::parse(HTMLUtils::convertToHTML(text, 2), palette, palette.tipText());
}

XY<int> TipWindow::calcSize(const HTMLRenderer::Document& paragraphs, int padding)
{
   int width = StatusMessage::calcDefaultWidth();
   const int lines = HTMLRenderer::calcNumDisplayLines(paragraphs, width - 2 * padding);
   if (lines == 1)
      width = HTMLRenderer::calcMaxWidth(paragraphs) + 2 * padding;
   return XY<int>(width, lines * ControlLook::lineHeight(Glib::getDefaultFont(0)) + 2 * padding);
}

void TipWindow::drawBox(Glob& glob, const HTMLRenderer::Document& paragraphs, int padding, int border)
{
   const Palette palette = UifStd::getColourScheme();
   glob.fillRect(0, 0, glob.width(), glob.height(), palette.tipBackground());
   HTMLRenderer::render(glob, paragraphs, padding, glob.width() - padding, glob.height() - padding, padding);
   // Drawn last so that the frame lies over the background and the text; it is at least one pixel
   // thick even when border is 0.
   glob.drawFrame(0, 0, glob.width(), glob.height(), palette.tipText(), std::max(1, border));
}

void TipWindow::draw()
{
   drawBox(*this, paragraphs_, padding_, border_);
}
