/*
 * Turns marked-up label text into runs of coloured, styled text, breaks them into lines and draws
 * them on a Glob. Parsing comes first and yields paragraphs that hold no tags; layout then splits
 * their runs to fit a width, and the drawing methods walk the resulting lines. The measuring
 * methods work on the same parsed paragraphs, so a caller can size a widget before rendering into
 * it. Nothing is kept between calls: the parsed document is the only thing handed from one stage
 * to the next.
 */
#include "outside/toolkit/HTMLRenderer.h"

#include "OS/iFont.h"
#include "outside/toolkit/ControlLook.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/Glob.h"

#include <algorithm>
#include <cwctype>
#include <string>

namespace {

std::wstring lower(std::wstring s)
{
   for (auto& c : s)
      c = static_cast<wchar_t>(std::towlower(c));
   return s;
}

// Reads six hex digits after the first '#' that follows "color=", so quotes around the value don't
// matter. For "#ff8000" the shifts give 255, 128 and 0, that is 1.0, about 0.5 and 0.0. On failure
// the colour is left untouched.
bool parseColour(const std::wstring& tag, NormalisedRGB& colour)
{
   const auto pos = tag.find(L"color=");
   if (pos == std::wstring::npos)
      return false;
   auto hash = tag.find(L'#', pos);
   // The '#' and its six digits take seven characters, so a shorter tail is refused before substr
   // cuts it.
   if (hash == std::wstring::npos || hash + 7 > tag.size())
      return false;
   // stoul throws when no hex digit starts the text; bad markup must end as "no colour" and not
   // escape to the widget that is parsing its label.
   try {
      const unsigned long v = std::stoul(tag.substr(hash + 1, 6), nullptr, 16);
      colour = NormalisedRGB(float((v >> 16) & 0xFF) / 255.f, float((v >> 8) & 0xFF) / 255.f, float(v & 0xFF) / 255.f, 1.f);
      return true;
   } catch (...) {
      return false;
   }
}

// <colour=name> of HTMLUtils::addColourTags: a palette colour by name, or "#rrggbb".
bool parseNamedColour(const std::wstring& tag, const Palette& scheme, NormalisedRGB& colour)
{
   const auto pos = tag.find(L'=');
   if (pos == std::wstring::npos)
      return false;
   const std::wstring name = tag.substr(pos + 1);
   // The names are compared in lower case because parse lowers the whole tag before calling this.
   if (name == L"warning")
      colour = scheme.warningMark();
   else if (name == L"inactive")
      colour = scheme.text(1);
   else if (name == L"subheading")
      colour = scheme.selectionColour(0);
   else if (!name.empty() && name[0] == L'#')
      return parseColour(L"color=" + name, colour);
   else
      return false;
   return true;
}

} // namespace

bool HTMLRenderer::isHTML(const LightweightString<wchar_t>& text)
{
   const wchar_t* p = text.c_str();
   while (*p && std::iswspace(*p))
      ++p;
   return lower(std::wstring(p).substr(0, 5)) == L"<html";
}

bool HTMLRenderer::isMarkedUp(const LightweightString<wchar_t>& text)
{
   // Unlike the "<html" test, these two are case-sensitive, and "<p>" counts only at the very
   // start while a colour tag counts anywhere.
   return isHTML(text) || text.find(L"<p>") == 0 || std::wstring(text.c_str()).find(L"<colour=") != std::wstring::npos;
}

LightweightString<wchar_t> HTMLRenderer::plainText(const LightweightString<wchar_t>& text, const wchar_t* separator)
{
   if (!isMarkedUp(text))
      return text;
   std::wstring plain;
   // The scheme is passed only because parse needs colours; they play no part in the words taken
   // from the runs.
   for (const Paragraph& paragraph : parse(text, UifStd::getColourScheme())) {
      if (!plain.empty())
         plain += separator;
      for (const Run& run : paragraph.runs)
         plain += run.text.c_str();
   }
   return LightweightString<wchar_t>(plain.c_str());
}

HTMLRenderer::Document HTMLRenderer::parse(const LightweightString<wchar_t>& text, const Palette& scheme)
{
   return parse(text, scheme, scheme.text(0));
}

// A single pass over the text. Characters gather in pending, and a run is cut from them whenever
// the style, colour or paragraph changes. Style and colours live outside the paragraph, so a <b>
// left open carries on into the next one.
HTMLRenderer::Document HTMLRenderer::parse(const LightweightString<wchar_t>& text, const Palette& scheme,
                                           const NormalisedRGB& plain)
{
   Document doc;
   Paragraph para;
   Run run;
   int style = 0;
   // A stack, so that a closing tag brings back the colour around it. The bottom entry is the
   // plain colour and is never popped, which keeps back() valid even with stray closing tags.
   std::vector<NormalisedRGB> colours{plain};
   std::wstring pending;

   auto flushRun = [&] {
      if (!pending.empty()) {
         run.text = pending.c_str();
         run.colour = colours.back();
         run.style = style;
         para.runs.push_back(run);
         pending.clear();
      }
   };
   auto flushPara = [&] {
      flushRun();
      if (!para.runs.empty())
         doc.push_back(para);
      para = Paragraph();
   };

   const std::wstring s(text.c_str());
   for (size_t i = 0; i < s.size();) {
      if (s[i] == L'<') {
         const size_t end = s.find(L'>', i);
         // A '<' without a '>' ends the parse: the rest is dropped, while text gathered so far is
         // still flushed below.
         if (end == std::wstring::npos)
            break;
         std::wstring tag = lower(s.substr(i + 1, end - i - 1));
         i = end + 1;
         const bool closing = !tag.empty() && tag[0] == L'/';
         if (closing)
            tag.erase(0, 1);
         // Cutting at a blank or '/' makes "br/" and "br /" both read as "br".
         const std::wstring name = tag.substr(0, tag.find_first_of(L" /"));
         if (name == L"p" || name == L"br" || name == L"body" || name == L"html") {
            flushPara();
         } else if (name == L"b" || name == L"i" || name == L"u") {
            // The flush must come before the change, or text already gathered would take the new
            // style.
            flushRun();
            const int bit = name == L"b" ? eBold : name == L"i" ? eItalic : eUnderline;
            // Styles are bits and not a nesting count: in "<b><b>x</b>y" the y is no longer bold.
            style = closing ? (style & ~bit) : (style | bit);
         } else if (name.rfind(L"colour", 0) == 0) {
            flushRun();
            NormalisedRGB c;
            if (closing) {
               if (colours.size() > 1)
                  colours.pop_back();
            } else {
               // An unreadable colour still pushes a copy of the current one, so that its closing
               // tag pops that copy and not the enclosing colour.
               colours.push_back(parseNamedColour(tag, scheme, c) ? c : colours.back());
            }
         } else if (name == L"font") {
            flushRun();
            NormalisedRGB c;
            if (closing) {
               if (colours.size() > 1)
                  colours.pop_back();
            } else {
               colours.push_back(parseColour(tag, c) ? c : colours.back());
            }
         }
         continue;
      }
      if (s[i] == L'&') {
         static const std::pair<const wchar_t*, wchar_t> entities[] = {
            {L"&lt;", L'<'}, {L"&gt;", L'>'}, {L"&amp;", L'&'}, {L"&quot;", L'"'}, {L"&nbsp;", L' '}};
         bool done = false;
         for (const auto& [name, ch] : entities) {
            const std::wstring n(name);
            if (s.compare(i, n.size(), n) == 0) {
               pending.push_back(ch);
               // Skipping the whole entity means it is decoded once: "&amp;lt;" becomes the text
               // "&lt;", not "<". An unknown entity falls through and its '&' is kept as an
               // ordinary character.
               i += n.size();
               done = true;
               break;
            }
         }
         if (done)
            continue;
      }
      // A line feed is white space, as in HTML: the words on either side stay apart.
      if (s[i] == L'\n') {
         if (!pending.empty() && pending.back() != L' ')
            pending.push_back(L' ');
      } else if (s[i] != L'\r') {
         pending.push_back(s[i]);
      }
      ++i;
   }
   flushPara();
   return doc;
}

// Each run is wrapped to the room left on the current line when the run begins. With width 100 and
// 60 used, it is wrapped at 40: a first part of 30 joins the line, making 90, and a next part of
// 35 exceeds the remaining 10 and opens a new line.
std::vector<HTMLRenderer::Line> HTMLRenderer::layout(const Document& paragraphs, int width, const Zb::Ptr<iFont>& font)
{
   std::vector<Line> lines;
   for (const Paragraph& paragraph : paragraphs) {
      lines.emplace_back();
      int used = 0;
      for (const Run& run : paragraph.runs)
         for (const LightweightString<wchar_t>& part : ControlLook::wrap(run.text, font, std::max(1, width - used))) {
            const int partWidth = ControlLook::textWidth(part, font);
            // The used > 0 test lets a part wider than the whole width stay on a fresh line
            // instead of leaving an empty line above it.
            if (used > 0 && partWidth > width - used) {
               lines.emplace_back();
               used = 0;
            }
            Run piece = run;
            piece.text = part;
            lines.back().push_back(piece);
            used += partWidth;
         }
   }
   return lines;
}

int HTMLRenderer::calcNumDisplayLines(const Document& paragraphs, int width)
{
   return std::max(1, int(layout(paragraphs, width, Glib::getDefaultFont(0)).size()));
}

int HTMLRenderer::calcMaxWidth(const Document& paragraphs)
{
   const Zb::Ptr<iFont> font = Glib::getDefaultFont(0);
   int widest = 0;
   for (const Paragraph& paragraph : paragraphs) {
      int w = 0;
      for (const Run& run : paragraph.runs)
         w += ControlLook::textWidth(run.text, font);
      widest = std::max(widest, w);
   }
   return widest;
}

void HTMLRenderer::render(Glob& glob, const Document& paragraphs, int x0, int x1, int top, int bottom)
{
   const Zb::Ptr<iFont> font = Glib::getDefaultFont(0);
   const std::vector<Line> lines = layout(paragraphs, x1 - x0, font);
   // Only whole lines count: a height of 50 with lines of 16 gives 3. The minimum of 1 is applied
   // before the cast, so a negative height can't turn into a huge size_t.
   drawLines(glob, lines, size_t(std::max(1, (top - bottom) / ControlLook::lineHeight(font))), x0, x1, top, font);
}

void HTMLRenderer::drawLines(Glob& glob, const std::vector<Line>& lines, size_t count, int x0, int x1, int top,
                             const Zb::Ptr<iFont>& font)
{
   const int lineH = ControlLook::lineHeight(font);
   for (size_t i = 0; i < lines.size() && i < count; ++i, top -= lineH)
      drawLine(glob, lines[i], x0, x1, top, 1, font);
}

void HTMLRenderer::drawLine(Glob& glob, const Line& line, int x0, int x1, int y, int alignY, const Zb::Ptr<iFont>& font)
{
   int x = x0;
   for (const Run& piece : line) {
      const LightweightString<wchar_t> shown = ControlLook::elide(piece.text, font, x1 - x);
      // Once nothing of a part fits, the rest of the line is given up, so a later, narrower part
      // can't appear out of sequence.
      if (shown.empty())
         break;
      glob.drawText(shown, x, y, font, piece.colour, 0, alignY, (piece.style & eUnderline) ? 3 : 0);
      x += ControlLook::textWidth(shown, font);
   }
}
