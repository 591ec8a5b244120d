/*
 * Draws fixed text, plain or marked up, by turning both kinds into the same lines of runs and
 * handing those to one drawing call. Nothing of the layout is kept: each draw wraps the text again
 * from the stored string, the current width and the colour scheme.
 */
#include "outside/toolkit/TextLabel.h"

#include "OS/iFont.h"
#include "outside/toolkit/ControlLook.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/HTMLRenderer.h"
#include "outside/toolkit/UifStd.h"

#include <algorithm>

TextLabel::TextLabel(const UIString& text, const GlobCreationInfo& info) : Glob(info), text_(text)
{
}

TextLabel::~TextLabel() = default;

void TextLabel::setText(const UIString& text)
{
   text_ = text;
   redraw();
}

void TextLabel::draw()
{
   const Palette p = UifStd::getColourScheme();
   const Zb::Ptr<iFont> font = Glib::getDefaultFont(0);
   const int w = width(), h = height();
   const int lineH = ControlLook::lineHeight(font);
   const LightweightString<wchar_t> text = text_.getString();
   const NormalisedRGB plain = p.text(isActive() ? 0 : 1);
   std::vector<HTMLRenderer::Line> lines;
   if (HTMLRenderer::isMarkedUp(text)) {
      lines = HTMLRenderer::layout(HTMLRenderer::parse(text, p), w, font);
      // Runs carry their own colours, so an inactive label has to overwrite them after layout to
      // look dimmed throughout.
      if (!isActive())
         for (HTMLRenderer::Line& line : lines)
            for (HTMLRenderer::Run& run : line)
               run.colour = plain;
   } else {
      for (const LightweightString<wchar_t>& line : ControlLook::wrap(text, font, w))
         lines.push_back({HTMLRenderer::Run{line, plain, 0}});
   }
   // A label lower than one line still gets a row. With h 100, lineH 20 and three lines, rows is 5
   // and top is 100 - (100 - 60) / 2 = 80.
   const int rows = std::max(1, h / lineH);
   // One line sits in the middle of the label's height; more start at the top.
   int top = lines.size() <= 1 ? ControlLook::lineTop(0, h, font) : h - std::max(0, (h - int(lines.size()) * lineH) / 2);
   if (int(lines.size()) > rows)
      top = h;
   HTMLRenderer::drawLines(*this, lines, size_t(rows), 0, w, top, font);
}
