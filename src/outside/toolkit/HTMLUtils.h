#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/ZbExport.h"

// Texts with colour and paragraph tags, as the toolkit's HTML renderer shows them.
namespace HTMLUtils {

// text inside the tags of a named palette colour; the extra arguments are kept for the
// renderer (-1: none).
TOOLKIT_API LightweightString<wchar_t> addColourTags(const LightweightString<wchar_t>& text, const char* colour, int a, int b);
TOOLKIT_API LightweightString<wchar_t> addParagraphTags(const LightweightString<wchar_t>& text, int a, int b);
// Text from outside (user and host names) with '&', '<', '>' and '"' made literal.
TOOLKIT_API LightweightString<wchar_t> escape(const LightweightString<wchar_t>& text);
// A link: text (escaped) that opens url, "<a href="url">text</a>"; the url's '&', '<', '>'
// and '"' are made literal so it cannot leave its attribute.
TOOLKIT_API LightweightString<wchar_t> makeLink(const LightweightString<wchar_t>& text, const LightweightString<wchar_t>& url);
// A text with tags as the renderer takes it: line breaks become "<br>" (mode 2).
TOOLKIT_API LightweightString<wchar_t> convertToHTML(const LightweightString<wchar_t>& text, int mode);

} // namespace HTMLUtils
