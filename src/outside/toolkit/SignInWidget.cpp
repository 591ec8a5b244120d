/*
 * Builds two text boxes, one above the other, and turns their typing and Return events into
 * messages to the widget's parent. The messages carry no text: a parent that receives one reads
 * both fields through getCredentials.
 */
#include "outside/toolkit/SignInWidget.h"

#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/UifStd.h"

const char* const SignInWidget::typedCharMsg = "TypedChar";
const char* const SignInWidget::startLoginMsg = "StartLogin";

namespace {

// Forwards one of the fields' events to the sign-in widget's parent as a message.
class Forward : public iCallbackBase<int, NotifyMsg>
{
public:
   // Keeps a plain pointer to the widget and asks for its parent only when the event comes, so a
   // widget moved to another parent reports to the new one.
   Forward(SignInWidget* widget, const char* message) : widget_(widget), message_(message) {}
   int execute(const NotifyMsg&) override { return sendMsg(widget_->parent(), widget_, message_); }

private:
   SignInWidget* widget_;
   const char* message_;
};

WidgetCallback forward(SignInWidget* widget, const char* message)
{
   return WidgetCallback(Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new Forward(widget, message)), {});
}

} // namespace

PasswordTextBox::~PasswordTextBox() = default;

SignInWidget::SignInWidget(const GlobCreationInfo& info) : Glob(info)
{
   const int row = UifStd::getRowHeight();
   GlobCreationInfo field(info.width, row);
   user_ = createChild<TextBox>(field);
   user_->setIdString("UserName");
   user_->setGhostLabel(UIString(L"User name"));
   // The y axis runs up, so the user name is the upper field. With rows of 20, a gap of 4 and the
   // height from calcHeight, 44, it sits at 24 and the password at 0.
   user_->setPos(0, height() - row);
   password_ = createChild<PasswordTextBox>(field);
   password_->setIdString("Password");
   password_->setGhostLabel(UIString(L"Password"));
   password_->setPos(0, height() - 2 * row - UifStd::getWidgetGap());
   // The cast gives both list entries the same type, without which the loop's list would not
   // compile.
   for (TextBox* box : {user_, static_cast<TextBox*>(password_)}) {
      box->setCallback(TextBox::eTyped, forward(this, typedCharMsg));
      box->setCallback(TextBox::eEntered, forward(this, startLoginMsg));
   }
}

SignInWidget::~SignInWidget() = default;

int SignInWidget::calcHeight()
{
   return 2 * UifStd::getRowHeight() + UifStd::getWidgetGap();
}

Credentials SignInWidget::getCredentials() const
{
   return Credentials(user_->getString(), password_->getString());
}

void SignInWidget::setCredentials(const Credentials& credentials)
{
   user_->setString(UIString(credentials.getUserName()));
   password_->setString(UIString(credentials.getPassword()));
}

std::vector<Glob*> SignInWidget::getTabStops() const
{
   return {user_, password_};
}
