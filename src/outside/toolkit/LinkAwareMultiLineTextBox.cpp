/*
 * Keeps HTML text together with a list of the links found in it, and follows the first link on a
 * click. setString stores the text and rebuilds links_, so the indexes given to followLink hold
 * until the next setString. Links are found by a plain string search, while HTMLRenderer::parse
 * serves to strip tags and decode entities, both for the links' parts and for the shown text. A
 * click goes from handleEvent through followLink to the virtual visitLink.
 */
#include "outside/toolkit/LinkAwareMultiLineTextBox.h"

#include "outside/toolkit/HTMLRenderer.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/Journal.h"
#include "outside/utility/StringConversion.h"

#include <string>

namespace {

// The text with its tags left out and its entities decoded.
LightweightString<wchar_t> plain(const std::wstring& html)
{
   LightweightString<wchar_t> out;
   for (const HTMLRenderer::Paragraph& paragraph : HTMLRenderer::parse(html.c_str(), UifStd::getColourScheme()))
      for (const HTMLRenderer::Run& run : paragraph.runs)
         out += run.text.c_str();
   return out;
}

} // namespace

LinkAwareMultiLineTextBox::LinkAwareMultiLineTextBox(const GlobCreationInfo& info) : TextBoxBase(info, false)
{
}

LinkAwareMultiLineTextBox::~LinkAwareMultiLineTextBox() = default;

void LinkAwareMultiLineTextBox::setString(const UIString& text)
{
   TextBoxBase::setString(text);
   links_ = findLinks(text.getString());
}

LightweightString<wchar_t> LinkAwareMultiLineTextBox::getShownText() const
{
   LightweightString<wchar_t> out;
   for (const HTMLRenderer::Paragraph& paragraph : HTMLRenderer::parse(getString(), UifStd::getColourScheme())) {
      // The break goes in only once there is some text, so empty paragraphs at the start leave no
      // blank lines: an empty one, then A, then B gives A and B on two lines.
      if (!out.empty())
         out += L"\n";
      for (const HTMLRenderer::Run& run : paragraph.runs)
         out += run.text.c_str();
   }
   return out;
}

std::vector<LinkAwareMultiLineTextBox::Link> LinkAwareMultiLineTextBox::findLinks(const LightweightString<wchar_t>& html)
{
   std::vector<Link> links;
   const std::wstring text = html.c_str();
   size_t at = 0;
   for (;;) {
      // The match is exact: lower case, href as the first attribute, one space before it and a
      // double quote after the equals sign. Anchors written otherwise are not listed.
      const size_t open = text.find(L"<a href=\"", at);
      if (open == std::wstring::npos)
         break;
      // Nine is the length of the opening just matched. For a link at position 0 with a one-letter
      // target and the text Go, the target is at 9, its quote at 10, the tag's end at 11 and the
      // closing tag at 14, and the search resumes at 18.
      const size_t targetStart = open + 9;
      const size_t targetEnd = text.find(L'"', targetStart);
      const size_t tagEnd = targetEnd == std::wstring::npos ? targetEnd : text.find(L'>', targetEnd);
      const size_t close = tagEnd == std::wstring::npos ? tagEnd : text.find(L"</a>", tagEnd);
      // A missing quote, bracket or closing tag carries npos down to here and ends the search;
      // links already found are kept.
      if (close == std::wstring::npos)
         break;
      Link link;
      link.target = plain(text.substr(targetStart, targetEnd - targetStart));
      link.text = plain(text.substr(tagEnd + 1, close - tagEnd - 1));
      links.push_back(link);
      at = close + 4;
   }
   return links;
}

void LinkAwareMultiLineTextBox::visitLink(const LightweightString<wchar_t>& target)
{
   Journal::record("LinkAwareMultiLineTextBox::visitLink", {toUTF8(target).c_str()});
}

bool LinkAwareMultiLineTextBox::followLink(size_t index)
{
   if (index >= links_.size())
      return false;
   // visitLink may delete the box: the target is copied first.
   const LightweightString<wchar_t> target = links_[index].target;
   visitLink(target);
   return true;
}

int LinkAwareMultiLineTextBox::handleEvent(Event& event)
{
   if (mouse_up_event(event) && (event.type_ & 0x20) != 0 && isActive()) {
      // The result is dropped, so an active box takes the click even without links. No member may
      // be touched after this call, as visitLink may have deleted the box.
      followLink(0);
      return 1;
   }
   return TextBoxBase::handleEvent(event);
}
