#pragma once

#include "OS/Credentials.h"
#include "OS/ZbExport.h"
#include "outside/toolkit/Glob.h"
#include "outside/toolkit/TextBox.h"

#include <vector>

// A password box: a text box whose text is drawn as bullets and never given to the
// automation tree (concealsText).
class TOOLKIT_API PasswordTextBox : public TextBox
{
public:
   using TextBox::TextBox;
   ~PasswordTextBox() override;
   bool concealsText() const override { return true; }
};

// The user name and password fields of a sign-in page, one above the other, each naming
// itself ("User name", "Password") while it is empty and without the keys. Each key typed
// in either field sends the widget's parent "TypedChar"; Return in either sends
// "StartLogin" (sendMsg, this widget as sender). User-interface thread only.
class TOOLKIT_API SignInWidget : public Glob
{
public:
   static const char* const typedCharMsg;  // "TypedChar"
   static const char* const startLoginMsg; // "StartLogin"

   explicit SignInWidget(const GlobCreationInfo& info);
   ~SignInWidget() override;

   // Two fields, one row each, a gap between.
   static int calcHeight();

   Credentials getCredentials() const;
   void setCredentials(const Credentials& credentials);
   TextBox* getUserNameBox() const { return user_; }
   PasswordTextBox* getPasswordBox() const { return password_; }
   // The widgets the tab key visits, in order.
   std::vector<Glob*> getTabStops() const;

private:
   TextBox* user_ = nullptr;
   PasswordTextBox* password_ = nullptr;
};
