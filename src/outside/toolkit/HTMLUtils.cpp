/*
 * Builds the tagged strings that HTMLRenderer parses, and escapes literal text for use inside
 * them. The tagging functions insert their text as it stands, so outside text has to go through
 * escape first; escaping afterwards would turn the tags themselves into visible text.
 */
#include "outside/toolkit/HTMLUtils.h"

#include "OS/LightweightString.h"

#include <string>

namespace HTMLUtils {

LightweightString<wchar_t> addColourTags(const LightweightString<wchar_t>& text, const char* colour, int, int)
{
   // A null colour gives "<colour=>", which the renderer can't resolve and so shows in the
   // surrounding colour.
   const std::string name(colour ? colour : "");
   const std::wstring open = L"<colour=" + std::wstring(name.begin(), name.end()) + L">";
   return LightweightString<wchar_t>(open.c_str()) + text + L"</colour>";
}

LightweightString<wchar_t> addParagraphTags(const LightweightString<wchar_t>& text, int, int)
{
   return LightweightString<wchar_t>(L"<p>") + text + L"</p>";
}

// Works from the input in one pass, so the '&' of an entity it has just written is not escaped
// again: "a<b" becomes "a&lt;b".
LightweightString<wchar_t> escape(const LightweightString<wchar_t>& text)
{
   std::wstring out;
   for (size_t i = 0; i < text.size(); ++i) {
      switch (text[i]) {
      case L'&':
         out += L"&amp;";
         break;
      case L'<':
         out += L"&lt;";
         break;
      case L'>':
         out += L"&gt;";
         break;
      case L'"':
         out += L"&quot;";
         break;
      default:
         out += text[i];
      }
   }
   return LightweightString<wchar_t>(out.c_str());
}

LightweightString<wchar_t> convertToHTML(const LightweightString<wchar_t>& text, int mode)
{
   // Other modes return the text unchanged. In mode 2 "a\nb" becomes "a<br>b", which the renderer
   // reads as two paragraphs; tags already present are copied through.
   if (mode != 2)
      return text;
   std::wstring out;
   for (size_t i = 0; i < text.size(); ++i)
      if (text[i] == L'\n')
         out += L"<br>";
      else
         out += text[i];
   return LightweightString<wchar_t>(out.c_str());
}

} // namespace HTMLUtils

namespace HTMLUtils {

LightweightString<wchar_t> makeLink(const LightweightString<wchar_t>& text, const LightweightString<wchar_t>& url)
{
   LightweightString<wchar_t> link(L"<a href=\"");
   link += escape(url).c_str();
   link += L"\">";
   link += escape(text).c_str();
   link += L"</a>";
   return link;
}

} // namespace HTMLUtils
