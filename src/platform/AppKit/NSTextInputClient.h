#pragma once

#include "platform/Foundation/NSGeometry.h"
#include "platform/Foundation/NSObject.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

// Text as the input system hands it: UTF-8. An attributed string carries attributes beside its
// plain text; the input context here never adds any.
class NSAttributedString
{
public:
   NSAttributedString() = default;
   explicit NSAttributedString(std::string text) : text_(std::move(text)) {}
   const std::string& string() const { return text_; }

private:
   std::string text_;
};

// What insertText and setMarkedText receive: a plain or an attributed string, as the platform
// may pass either.
using NSStringOrAttributed = std::variant<std::string, NSAttributedString>;

// Attribute names a client may accept for marked text.
extern const char* const NSMarkedClauseSegmentAttributeName;
extern const char* const NSGlyphInfoAttributeName;

// The text-input client protocol: what a view implements to take text from the input system
// (NSTextInputContext). Ranges count UTF-16 units.
class NSTextInputClient
{
public:
   virtual ~NSTextInputClient() = default;

   virtual void insertText(const NSStringOrAttributed& text, NSRange replacementRange) = 0;
   virtual void setMarkedText(const NSStringOrAttributed& text, NSRange selectedRange, NSRange replacementRange) = 0;
   virtual void unmarkText() = 0;
   virtual bool hasMarkedText() const = 0;
   virtual NSRange markedRange() const = 0;
   virtual NSRange selectedRange() const = 0;
   virtual std::vector<std::string> validAttributesForMarkedText() const = 0;
   virtual NSUInteger characterIndexForPoint(NSPoint point) const = 0;
   virtual NSRect firstRectForCharacterRange(NSRange range, NSRange* actualRange) const = 0;
   // Nothing (the platform's nil) when there is no text for the range.
   virtual std::optional<NSAttributedString> attributedSubstringForProposedRange(NSRange range,
                                                                                  NSRange* actualRange) const = 0;
   virtual void doCommandBySelector(SEL selector) = 0;
};
