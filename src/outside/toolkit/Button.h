#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "misc/UIString.h"
#include "outside/toolkit/Glob.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/WidgetCallback.h"
#include "outside/toolkit/ZbTTF.h"

// A button: a label and a state value (1 pressed, as a latched button shows). A left click
// (press then release) inside an active button counts one activation; so does Return or
// the space bar while the button holds the keyboard focus. It is drawn pressed while the
// left button is held down over it or while its state is 1, lighter under the pointer, with
// dimmed text while inactive.
class TOOLKIT_API Button : public Glob
{
public:
   explicit Button(const GlobCreationInfo& info);
   Button(const UIString& label, const GlobCreationInfo& info);
   ~Button() override;

   const UIString& getLabel() const { return label_; }
   void setLabel(const UIString& label);
   int getState() const { return state_; }
   void setState(int state);
   // The font the label is drawn in; the utility font draws glyphs.
   const FontDescription& getFontDescription() const { return font_; }
   void setFontDescription(const FontDescription& font);
   // Whether the left button went down on this button and is held.
   bool isPressed() const { return pressed_; }
   unsigned activationCount() const { return activations_; }
   // Called at every activation, after the count has risen.
   void setCallback(const WidgetCallback& callback) { callback_ = callback; }
   // One activation, as a click of the user gives it; nothing while inactive.
   void activate();
   // Each activation then sends the message to target (sendMsg); an empty message sends none.
   void requestCallback(const LightweightString<char>& message, Glob* target);

   int handleEvent(Event& event) override;
   void draw() override;

   static void registerUIThemeParams();

protected:
   // The text the face shows: the label here.
   virtual LightweightString<wchar_t> shownLabel() const;
   // The face (fill, edge, borders) and the label over the rectangle, the label centred
   // (alignment 2) or at the left (0); a glyph (ZbTTF::eGlyph, 0 none) before the label.
   void drawFace(int x0, int y0, int x1, int y1, int alignment = 2, unsigned leadingGlyph = 0);
   // A down arrow at the right of the face, as drop-down buttons show.
   void setDropDownLook(bool on);

private:
   UIString label_;
   FontDescription font_;
   int state_ = 0;
   bool pressed_ = false;
   bool dropDownLook_ = false;
   unsigned activations_ = 0;
   WidgetCallback callback_;
   LightweightString<char> message_;
   GlobHandle<> target_;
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

// The small button that opens a settings menu: the settings mark before its label.
class TOOLKIT_API SettingsButton : public Button
{
public:
   using Button::Button;
   ~SettingsButton() override;
   static void registerUIThemeParams();
   void draw() override;
};

// The heading button of a table column: its label at the left.
class TOOLKIT_API ColumnButton : public Button
{
public:
   using Button::Button;
   ~ColumnButton() override;
   void draw() override;
};
