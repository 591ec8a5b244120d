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
   struct Piece
   {
      LightweightString<wchar_t> text;
      NormalisedRGB colour;
      int style;
   };
   std::vector<std::vector<Piece>> lines;
   if (HTMLRenderer::isHTML(text)) {
      // Each paragraph's runs, one after another, each run wrapped on its own.
      for (const HTMLRenderer::Paragraph& paragraph : HTMLRenderer::parse(text, p)) {
         lines.emplace_back();
         int used = 0;
         for (const HTMLRenderer::Run& run : paragraph.runs) {
            const NormalisedRGB colour = isActive() ? run.colour : plain;
            const int style = (run.style & HTMLRenderer::eUnderline) ? 3 : 0;
            for (const LightweightString<wchar_t>& part : ControlLook::wrap(run.text, font, std::max(1, w - used))) {
               if (used > 0 && ControlLook::textWidth(part, font) > w - used) {
                  lines.emplace_back();
                  used = 0;
               }
               lines.back().push_back(Piece{part, colour, style});
               used += ControlLook::textWidth(part, font);
            }
         }
      }
   } else {
      for (const LightweightString<wchar_t>& line : ControlLook::wrap(text, font, w))
         lines.push_back({Piece{line, plain, 0}});
   }
   const int rows = std::max(1, h / lineH);
   // One line sits in the middle of the label's height; more start at the top.
   int top = lines.size() <= 1 ? ControlLook::lineTop(0, h, font) : h - std::max(0, (h - int(lines.size()) * lineH) / 2);
   if (int(lines.size()) > rows)
      top = h;
   for (size_t i = 0; i < lines.size() && int(i) < rows; ++i, top -= lineH) {
      int x = 0;
      for (const Piece& piece : lines[i]) {
         const LightweightString<wchar_t> shown = ControlLook::elide(piece.text, font, w - x);
         drawText(shown, x, top, font, piece.colour, 0, 1, piece.style);
         x += ControlLook::textWidth(shown, font);
      }
   }
}
