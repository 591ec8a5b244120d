#pragma once

#include "OS/ZbExport.h"
#include "misc/UIString.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/Glob.h"
#include "outside/toolkit/WidgetCallback.h"

#include <utility>
#include <vector>

// A message shown to the user: a title and a text.
class TOOLKIT_API MessageBase : public Glob
{
public:
   MessageBase(const UIString& title, const UIString& text, const GlobCreationInfo& info);
   ~MessageBase() override;

   const UIString& getTitle() const { return title_; }
   const UIString& getText() const { return text_; }

   static void registerUIThemeParams();

private:
   UIString title_;
   UIString text_;
};

// A transient line in the status area.
class TOOLKIT_API StatusMessage : public MessageBase
{
public:
   using MessageBase::MessageBase;
   ~StatusMessage() override;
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
   std::vector<Button*> getButtons() const;

   // A warning that a folder could not be made (journalled as "Warn::folderCreationFailure"
   // with the path).
   static Warn* folderCreationFailure(const LightweightString<wchar_t>& folder, Glob* parent);
   // Tells the user that a file could not be written (a message naming the path; recorded
   // "Warn::fileWriteFailure").
   static void fileWriteFailure(const LightweightString<wchar_t>& path, Glob* parent);
};

// A centred warning with a title, a text and one button per label (journalled as
// "make_warn" with title and text); the buttons' callbacks run when pressed.
TOOLKIT_API Warn* make_warn(const UIString& title, const UIString& text,
                            const std::vector<std::pair<UIString, WidgetCallback>>& buttons);
