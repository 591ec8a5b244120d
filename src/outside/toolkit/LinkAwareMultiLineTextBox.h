#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "misc/UIString.h"
#include "outside/toolkit/TextBoxBase.h"

#include <vector>

// A read-only box of HTML text whose links ("<a href=...>text</a>") the user can follow:
// a left click on the box follows its first link (visitLink). User-interface thread only.
class TOOLKIT_API LinkAwareMultiLineTextBox : public TextBoxBase
{
public:
   struct Link
   {
      LightweightString<wchar_t> text;   // as shown, entities decoded
      LightweightString<wchar_t> target; // the address, entities decoded
   };

   explicit LinkAwareMultiLineTextBox(const GlobCreationInfo& info);
   ~LinkAwareMultiLineTextBox() override;

   // Shows the text and finds its links.
   void setString(const UIString& text);
   const std::vector<Link>& getLinks() const { return links_; }
   // The text as shown: tags left out, entities decoded, paragraphs one per line.
   LightweightString<wchar_t> getShownText() const;

   // Follows a link: recorded in the journal ("LinkAwareMultiLineTextBox::visitLink" with the
   // target) here; a box that acts on its links overrides it.
   virtual void visitLink(const LightweightString<wchar_t>& target);
   // Follows the link at index; false when there is none.
   bool followLink(size_t index);

   int handleEvent(Event& event) override;

   // The links of an HTML text, in order.
   static std::vector<Link> findLinks(const LightweightString<wchar_t>& html);

protected:
   // The shown text, on the panel's own background.
   LightweightString<wchar_t> shownText() const override { return getShownText(); }
   bool isMultiLine() const override { return true; }
   bool drawsField() const override { return false; }

private:
   std::vector<Link> links_;
};
