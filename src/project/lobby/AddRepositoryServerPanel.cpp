#include "project/lobby/AddRepositoryServerPanel.h"

#include <cwchar>

AddRepositoryServerPanel::InitArgs::InitArgs(iRemoteProjectSpace* s, const WidgetCallback& c, const ServerSpace& space)
   : StandardPanel::InitArgs(360, 160), space(s), callback(c), serverSpace(space)
{
}

AddRepositoryServerPanel::AddRepositoryServerPanel(const InitArgs& args)
   : StandardPanel(args), callback_(args.callback), space_(args.serverSpace)
{
   setIdString("AddRepositoryServerPanel");
   GlobCreationInfo box(300, 24);
   box.parent = this;
   name_ = new TextBox(box);
   name_->setIdString("Name");
   name_->setString(UIString(space_.name_));
   address_ = new TextBox(box);
   address_->setIdString("Address");
   address_->setPos(0, 30);
   if (!space_.addresses_.empty())
      address_->setString(UIString(space_.addresses_.front().host_));
   GlobCreationInfo button(80, 24);
   button.parent = this;
   doIt_ = new Button(UIString(10000), button);
   doIt_->setIdString("DoIt");
   doIt_->setPos(0, 60);
   doIt_->setCallback(
      WidgetCallback(Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new MethodCallback<AddRepositoryServerPanel, NotifyMsg, int>(
                        this, &AddRepositoryServerPanel::handleDoIt)),
                     {}));
}

AddRepositoryServerPanel::~AddRepositoryServerPanel() = default;

ServerSpace AddRepositoryServerPanel::getServerSpace() const
{
   ServerSpace space = space_;
   space.name_ = name_->getString();
   space.addresses_.clear();
   const LightweightString<wchar_t> text = address_->getString();
   if (!text.empty()) {
      ServerSpace::Address address;
      address.host_ = text;
      // "host:port" names its port; anything else is all host.
      for (size_t i = text.size(); i-- > 0;)
         if (text[i] == L':') {
            const unsigned long port = std::wcstoul(text.c_str() + i + 1, nullptr, 10);
            if (port > 0 && port < 65536) {
               address.host_ = text.substr(0, i);
               address.port_ = uint16_t(port);
            }
            break;
         }
      space.addresses_.push_back(address);
   }
   return space;
}

int AddRepositoryServerPanel::handleDoIt(const NotifyMsg&)
{
   callback_.execute(Zb::Ptr<iObject>(new ServerSpace(getServerSpace())));
   return 0;
}
