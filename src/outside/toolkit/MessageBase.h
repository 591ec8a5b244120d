#pragma once

#include "OS/ZbExport.h"
#include "misc/UIString.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/Glob.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/WidgetCallback.h"

#include <utility>

class TextLabel;
#include <vector>

// A message shown to the user: a title and a text.
class TOOLKIT_API MessageBase : public Glob
{
public:
   MessageBase(const UIString& title, const UIString& text, const GlobCreationInfo& info);
   ~MessageBase() override;

   const UIString& getTitle() const { return title_; }
   const UIString& getText() const { return text_; }
   // The labels that show the text, one per line, top first.
   const std::vector<TextLabel*>& getTextLabels() const { return labels_; }
   // The panel face and the title; the labels and buttons draw themselves.
   void draw() override;

   static void registerUIThemeParams();

   // The size of a message box with that title, text and buttons; the text is broken into
   // lines no wider than the box allows.
   static XY<int> calcSize(const UIString& title, const UIString& text, const std::vector<UIString>& buttons);

protected:
   // Puts the text's labels (TextLabel children, their idstrings "Text", "Text2", ...) under
   // the title strip.
   void layoutText();
   // Puts the buttons along the bottom, right-aligned, in order.
   void layoutButtons(const std::vector<Glob*>& buttons);
   // The height of the title strip; 0 without title.
   int titleStripHeight() const;

private:
   UIString title_;
   UIString text_;
   std::vector<TextLabel*> labels_;
};

// A transient line in the status area.
class TOOLKIT_API StatusMessage : public MessageBase
{
public:
   // A status message panel beside a widget (tour panels, offers): a title, a message and
   // where it goes beside its widget (eWidgetRelativity), sized by calcSize.
   class TOOLKIT_API InitArgs : public GlobCreationInfo
   {
   public:
      InitArgs(const UIString& title, const UIString& message, int32_t relativity);
      UIString title;
      UIString message;
      int32_t relativity = 4;
   };

   using MessageBase::MessageBase;
   explicit StatusMessage(const InitArgs& args);
   ~StatusMessage() override;
   // The size of a panel that shows the message under a short title, with room for two
   // buttons of `buttonChars` characters between them along its bottom.
   static XY<int> calcSize(const UIString& message, int32_t relativity, int buttonChars);
   // The width of a status message whose text fills its widest line.
   static int calcDefaultWidth();
   // Shows a status message with the text: a top-level widget named "StatusMessage",
   // centred near the bottom of the screen, which goes at the loop's next turn after
   // `seconds` (0: stays until removed). Recorded "StatusMessage::make" with the text.
   static StatusMessage* make(const UIString& text, double seconds = 0);
   static void registerUIThemeParams();
};

// A warning the user must acknowledge, with its buttons as child widgets. Pressing a
// button runs its callback and then removes the warning.
class TOOLKIT_API Warn : public MessageBase
{
public:
   using MessageBase::MessageBase;
   ~Warn() override;
   static void registerUIThemeParams();

   // Adds a button below the text; its callback runs before the warning goes.
   Button* addButton(const UIString& label, const WidgetCallback& callback);
   // What Escape does to the warning: it presses the last button (the one that cancels).
   void cancel();
   std::vector<Button*> getButtons() const;
   // The warning takes the keyboard until it goes, when the widget that held it has it
   // again: no key reaches the widgets behind it, and Return presses a lone button.
   void takeKeyboard();
   int handleEvent(Event& event) override;

   // A warning that a folder could not be made (journalled as "Warn::folderCreationFailure"
   // with the path).
   static Warn* folderCreationFailure(const LightweightString<wchar_t>& folder, Glob* parent);
   // Tells the user that a file could not be written (a message naming the path; recorded
   // "Warn::fileWriteFailure").
   static void fileWriteFailure(const LightweightString<wchar_t>& path, Glob* parent);

private:
   GlobHandle<> previousFocus_;
};

// A centred message box with a title, a text and one button per label, sized to its text;
// nothing journalled (makeMessage and make_warn use it).
TOOLKIT_API Warn* showWarning(const UIString& title, const UIString& text,
                              const std::vector<std::pair<UIString, WidgetCallback>>& buttons);

// A centred warning with a title, a text and one button per label (journalled as
// "make_warn" with title and text); the buttons' callbacks run when pressed.
TOOLKIT_API Warn* make_warn(const UIString& title, const UIString& text,
                            const std::vector<std::pair<UIString, WidgetCallback>>& buttons);
