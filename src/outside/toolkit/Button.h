#pragma once

#include "OS/ZbExport.h"
#include "misc/UIString.h"
#include "outside/toolkit/Glob.h"
#include "outside/toolkit/WidgetCallback.h"
#include "outside/toolkit/ZbTTF.h"

// A button: a label and a state value (1 pressed). A left click (press then release)
// inside an active button counts one activation.
class TOOLKIT_API Button : public Glob
{
public:
   explicit Button(const GlobCreationInfo& info);
   Button(const UIString& label, const GlobCreationInfo& info);
   ~Button() override;

   const UIString& getLabel() const { return label_; }
   void setLabel(const UIString& label) { label_ = label; }
   int getState() const { return state_; }
   void setState(int state) { state_ = state; }
   // The font the label is drawn in; the utility font draws glyphs.
   const FontDescription& getFontDescription() const { return font_; }
   void setFontDescription(const FontDescription& font) { font_ = font; }
   unsigned activationCount() const { return activations_; }
   // Called at every activation, after the count has risen.
   void setCallback(const WidgetCallback& callback) { callback_ = callback; }
   // One activation, as a click of the user gives it; nothing while inactive.
   void activate();
   // Each activation then sends the message to target (sendMsg); an empty message sends none.
   void requestCallback(const LightweightString<char>& message, Glob* target);

   int handleEvent(Event& event) override;

   static void registerUIThemeParams();

private:
   UIString label_;
   FontDescription font_;
   int state_ = 0;
   bool pressed_ = false;
   unsigned activations_ = 0;
   WidgetCallback callback_;
   LightweightString<char> message_;
   Glob* target_ = nullptr;
   IdStamp targetStamp_;
};

// A button that stays pressed or released when clicked.
class TOOLKIT_API PushButton : public Button
{
public:
   using Button::Button;
   ~PushButton() override;
   static void registerUIThemeParams();
   // The standard height of a push button: one row.
   static int calcHeight();
};

// The small button that opens a settings menu.
class TOOLKIT_API SettingsButton : public Button
{
public:
   using Button::Button;
   ~SettingsButton() override;
   static void registerUIThemeParams();
};

// The heading button of a table column.
class TOOLKIT_API ColumnButton : public Button
{
public:
   using Button::Button;
   ~ColumnButton() override;
};
