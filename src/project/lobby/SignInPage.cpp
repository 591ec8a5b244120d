/*
 * Builds, fills and removes the sign-in widgets that the project browser shows as its own
 * children. The sign-in button's handle stands for the whole page: show() creates the widgets when
 * it is empty and reuses them otherwise, and remove() empties it again. Stored credentials decide
 * the first state of the button and the focus; after that handleTyping() follows the fields. Calls
 * that may come while the page is down check their handles first.
 */
#include "project/lobby/SignInPage.h"

#include "misc/UIString.h"
#include "outside/toolkit/TabbedDialogue.h"
#include "outside/toolkit/UifStd.h"
#include "project/lobby/FullscreenProjectBrowser.h"
#include "project/lobby/SoftwareUpdateCheckTask.h"
#include "project/texts/LobbyTexts.h"

SignInPage::SignInPage(FullscreenProjectBrowser& browser) : browser_(browser)
{
}

void SignInPage::show(iRemoteProjectSpace* space, const LightweightString<wchar_t>& serverID)
{
   if (exists()) {
      signInLabel_->setText(UIString(LobbyTexts::kSignInToServer));
      signInMessage_->setString(UIString());
   } else {
      create();
   }
   keepPasswordCheckbox_->setState(browser_.shouldPersistPasswords(space, serverID));
   const Credentials stored = browser_.getLastUser(space, serverID);
   // Without a server id the fields keep what they hold. That is why the focus below is chosen
   // from the widget's contents and not from the stored sign-in.
   if (!serverID.empty())
      signInWidget_->setCredentials(stored);
   const bool complete = !stored.getUserName().empty() && !stored.getPassword().empty();
   signInButton_->setActive(complete);
   if (complete) {
      signInButton_->claimKbdFocus();
      return;
   }
   // Without both parts the button waits: what is typed before any click goes into the
   // first field still to fill.
   const Credentials shown = signInWidget_->getCredentials();
   if (shown.getUserName().empty())
      signInWidget_->getUserNameBox()->claimKbdFocus();
   else
      signInWidget_->getPasswordBox()->claimKbdFocus();
}

void SignInPage::create()
{
   const int row = UifStd::getRowHeight();
   const int gap = UifStd::getWidgetGap();
   const Zb::Rectangle<int>& safeArea = browser_.getSafeArea();
   const int centre = safeArea.x0 + safeArea.width() / 2;
   // top is a cursor moving down the page; y grows upwards, so each widget's bottom is top less
   // its height. Widgets are centred on the safe area: with x0 100 and width 800 the centre is
   // 500, and a label 300 wide starts at 350.
   int top = browser_.getSpaceTabs()->ypos() - 2 * row;

   const GlobCreationInfo label(15 * row, row);
   signInLabel_.set(browser_.createChild<TextLabel>(label, Glob::BottomLeft(centre - label.width / 2, top - row),
                                                    UIString(LobbyTexts::kSignInToServer)));
   top -= 2 * row;

   const GlobCreationInfo fields(15 * row, SignInWidget::calcHeight());
   SignInWidget* widget = browser_.createChild<SignInWidget>(fields, Glob::BottomLeft(centre - fields.width / 2, top - fields.height));
   signInWidget_.set(widget);
   top -= fields.height;

   const GlobCreationInfo button(5 * row, row + gap);
   // Aligned with the left edge of the fields; the check box is then placed from this button's
   // position and width, so the button has to exist first.
   PushButton* signIn = browser_.createChild<PushButton>(button, Glob::BottomLeft(widget->xpos(), top - 2 * gap - button.height),
                                                         UIString(LobbyTexts::kSignIn));
   signIn->setIdString("SignIn");
   signIn->setCallback(browser_.callbackTo(&FullscreenProjectBrowser::attemptSignIn));
   signInButton_.set(signIn);

   const GlobCreationInfo check(10 * row, row);
   Checkbox* keep = browser_.createChild<Checkbox>(check, Glob::BottomLeft(signIn->xpos() + button.width + gap, signIn->ypos()),
                                                   UIString(LobbyTexts::kKeepPassword));
   keep->setIdString("KeepPassword");
   keepPasswordCheckbox_.set(keep);

   const GlobCreationInfo message(browser_.width() / 2, row);
   LinkAwareMultiLineTextBox* box = browser_.createChild<LinkAwareMultiLineTextBox>(
      message, Glob::BottomLeft(centre - message.width / 2, top - 3 * row - message.height));
   box->setIdString("SignInMessage");
   signInMessage_.set(box);

   // Stops are appended, so the order of these calls is the order Tab follows.
   tabOrder_.addTabStopsFrom(widget, TabOrderManager::kAtEnd);
   tabOrder_.addTabStopsFrom(signIn, TabOrderManager::kAtEnd);
   tabOrder_.addTabStopsFrom(keep, TabOrderManager::kAtEnd);
}

void SignInPage::remove()
{
   // Cleared before the widgets go, so that the tab order keeps no stops of deleted widgets.
   tabOrder_.clear();
   signInButton_.deleteGlob();
   signInLabel_.deleteGlob();
   signInWidget_.deleteGlob();
   signInMessage_.deleteGlob();
   keepPasswordCheckbox_.deleteGlob();
}

void SignInPage::handleTyping()
{
   PushButton* button = signInButton_.get();
   const SignInWidget* fields = signInWidget_.get();
   if (!button || !fields)
      return;
   const Credentials typed = fields->getCredentials();
   // The same rule show() applies to the stored sign-in: one empty part is enough to keep the
   // button inactive.
   button->setActive(!typed.getUserName().empty() && !typed.getPassword().empty());
   button->redraw();
}

Credentials SignInPage::getCredentials() const
{
   const SignInWidget* fields = signInWidget_.get();
   return fields ? fields->getCredentials() : Credentials();
}

void SignInPage::showUpdate(const iSoftwareUpdateChecker::UpdateDetails& details)
{
   LinkAwareMultiLineTextBox* box = signInMessage_.get();
   if (!box || !details.updateAvailable_)
      return;
   // Replaces any message already in the box; a later show() on the same page clears the notice
   // again.
   box->setString(UIString(SoftwareUpdateCheckTask::makeNotice(details)));
   box->redraw();
}

int SignInPage::handleEvent(const Event& event)
{
   return tabOrder_.handleEvent(event);
}
