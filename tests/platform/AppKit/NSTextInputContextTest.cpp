/*
 * Checks how key events and compositions reach a text-input client through its view's input
 * context. A recording view turns each callback into a string in its log, and the tests compare
 * that log after feeding key events to the context or composing text through WindowServer. Entries
 * accumulate, so the log is cleared wherever a new sequence begins.
 */
#include "AppKitTestSupport.h"

#include "platform/AppKit/NSTextInputClient.h"
#include "platform/AppKit/NSTextInputContext.h"

using namespace AppKitTest;

namespace {

// Both kinds of text reduce to the bare string, so a log entry does not show whether the client
// was handed an attributed one.
std::string plain(const NSStringOrAttributed& text)
{
   if (const auto* attributed = std::get_if<NSAttributedString>(&text))
      return attributed->string();
   return std::get<std::string>(text);
}

// Being an NSTextInputClient is what earns the view an input context; a plain NSView gets null.
// Only insertions, markings and commands are logged.
class ClientView : public NSView, public NSTextInputClient
{
public:
   using NSView::NSView;

   void insertText(const NSStringOrAttributed& text, NSRange) override { log.push_back("insert:" + plain(text)); }
   void setMarkedText(const NSStringOrAttributed& text, NSRange selected, NSRange) override
   {
      // The number after @ is where the selection starts within the marked text, so a caret behind
      // "ka" logs "mark:ka@2".
      log.push_back("mark:" + plain(text) + "@" + std::to_string(selected.location));
   }
   void unmarkText() override {}
   // The client reports no marked text and no selection, whatever was composed, so the context has
   // to keep track of a composition itself.
   bool hasMarkedText() const override { return false; }
   NSRange markedRange() const override { return NSMakeRange(NSNotFound, 0); }
   NSRange selectedRange() const override { return NSMakeRange(NSNotFound, 0); }
   std::vector<std::string> validAttributesForMarkedText() const override { return {}; }
   NSUInteger characterIndexForPoint(NSPoint) const override { return NSNotFound; }
   NSRect firstRectForCharacterRange(NSRange, NSRange*) const override { return NSRect{}; }
   std::optional<NSAttributedString> attributedSubstringForProposedRange(NSRange, NSRange*) const override
   {
      return std::nullopt;
   }
   void doCommandBySelector(SEL selector) override { log.push_back(std::string("command:") + selector); }

   std::vector<std::string> log;
};

} // namespace

using TextInputTest = Fixture;

TEST_F(TextInputTest, TheInputMethodTurnsKeysIntoTextAndCommands)
{
   auto view = make<ClientView>(NSMakeRect(0, 0, 10, 10));
   NSTextInputContext* context = view->inputContext();
   ASSERT_NE(context, nullptr);
   EXPECT_EQ(view->inputContext(), context) << "one context per view";
   auto plainView = make<NSView>(NSMakeRect(0, 0, 10, 10));
   EXPECT_EQ(plainView->inputContext(), nullptr) << "only text-input clients have one";

   // A key-down with characters becomes either an insertion or a named command; a key-up, or a
   // key-down without characters, is refused and must leave the log empty.
   struct Case
   {
      std::u16string characters;
      NSEventType type;
      bool handled;
      const char* logged; // null: nothing
   } cases[] = {
      {u"a", NSEventTypeKeyDown, true, "insert:a"},
      {u"\u00e9", NSEventTypeKeyDown, true, "insert:\xc3\xa9"},
      {u"\x7f", NSEventTypeKeyDown, true, "command:deleteBackward:"},
      {u"\uf728", NSEventTypeKeyDown, true, "command:deleteForward:"},
      {u"\r", NSEventTypeKeyDown, true, "command:insertNewline:"},
      {u"a", NSEventTypeKeyUp, false, nullptr},
      {u"", NSEventTypeKeyDown, false, nullptr},
   };
   for (const Case& c : cases) {
      view->log.clear();
      NSEvent* event = NSEvent::keyEventWithType(c.type, NSPoint{}, 0, 0, 0, nullptr, c.characters, c.characters,
                                                 false, 0);
      EXPECT_EQ(context->handleEvent(event), c.handled);
      event->release();
      if (c.logged)
         EXPECT_EQ(view->log, std::vector<std::string>{c.logged});
      else
         EXPECT_TRUE(view->log.empty());
   }
}

TEST_F(TextInputTest, ACompositionIsMarkedThenCommittedOrDiscarded)
{
   auto view = make<ClientView>(NSMakeRect(0, 0, 10, 10));
   // The character takes three bytes in UTF-8, yet the expected selection is @1: positions count
   // UTF-16 units, not bytes.
   WindowServer::composeText(view.get(), "\xe3\x81\x8b"); // one UTF-16 unit
   WindowServer::commitComposition(view.get());
   EXPECT_EQ(view->log, (std::vector<std::string>{"mark:\xe3\x81\x8b@1", "insert:\xe3\x81\x8b"}));

   view->log.clear();
   WindowServer::composeText(view.get(), "ka");
   // Discarding between composing and committing drops the pending text, so the commit adds no
   // insertion and the log stops at the marking.
   view->inputContext()->discardMarkedText();
   WindowServer::commitComposition(view.get());
   EXPECT_EQ(view->log, std::vector<std::string>{"mark:ka@2"}) << "nothing left to commit";
   EXPECT_EQ(view->inputContext()->discardCount(), 1);
}
