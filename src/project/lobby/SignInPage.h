#pragma once

#include "OS/Credentials.h"
#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "outside/editing/iSoftwareUpdateChecker.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/Checkbox.h"
#include "outside/toolkit/Event.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/LinkAwareMultiLineTextBox.h"
#include "outside/toolkit/SignInWidget.h"
#include "outside/toolkit/TabOrderManager.h"
#include "outside/toolkit/TextLabel.h"

class FullscreenProjectBrowser;
class iRemoteProjectSpace;

// The project browser's page for a remote project space not signed in to: a heading, the
// user name and password fields, the sign-in button (it calls the browser's attemptSignIn),
// the keep-password check box and a message box, which also tells of a newer build. Tab goes
// round the fields, the button and the check box. Its widgets are the browser's children,
// held here by handle. User-interface thread only.
class PROJECT_API SignInPage
{
public:
   explicit SignInPage(FullscreenProjectBrowser& browser);
   SignInPage(const SignInPage&) = delete;
   SignInPage& operator=(const SignInPage&) = delete;

   bool exists() const { return signInButton_.valid(); }
   // Builds the page under the browser's tabs, or when it is up clears its message; then
   // shows the stored sign-in of the server space (none without server id) and makes the
   // button active, with the keyboard focus, only when both its parts are there.
   void show(iRemoteProjectSpace* space, const LightweightString<wchar_t>& serverID);
   void remove();

   // Typing in the fields: the button is active once both the name and the password are filled.
   void handleTyping();
   // What the fields hold; empty without the page.
   Credentials getCredentials() const;
   // A newer build, with its download link, in the message box while the page is up.
   void showUpdate(const iSoftwareUpdateChecker::UpdateDetails& details);
   // Tab and Shift-Tab among the page's stops; 1 when taken.
   int handleEvent(const Event& event);

   PushButton* getSignInButton() const { return signInButton_.get(); }
   SignInWidget* getSignInWidget() const { return signInWidget_.get(); }
   Checkbox* getKeepPasswordCheckbox() const { return keepPasswordCheckbox_.get(); }
   TextLabel* getSignInLabel() const { return signInLabel_.get(); }
   LinkAwareMultiLineTextBox* getSignInMessage() const { return signInMessage_.get(); }
   const TabOrderManager& getTabOrder() const { return tabOrder_; }

private:
   void create();

   FullscreenProjectBrowser& browser_;
   GlobHandle<PushButton> signInButton_;
   GlobHandle<TextLabel> signInLabel_;
   GlobHandle<LinkAwareMultiLineTextBox> signInMessage_;
   GlobHandle<SignInWidget> signInWidget_;
   GlobHandle<Checkbox> keepPasswordCheckbox_;
   TabOrderManager tabOrder_;
};
