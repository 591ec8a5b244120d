/*
 * Collects the name and up to two addresses of a server space in three text boxes and hands them
 * over as a new ServerSpace when confirmed. The constructor fills the boxes from the space it was
 * given, or from the repository's own connection when that space has no address. After that each
 * typed character runs handleKeyPress, which compares the boxes with the original space and sets
 * the confirm button's state. The button and the Return key both end in handleDoIt, which relies
 * on that state and passes the result of gatherUserData to the callback. The text rules lie in
 * makeConnectionRequest, which turns a box's text into host and port, and addressText, which goes
 * the other way.
 */
#include "project/lobby/AddRepositoryServerPanel.h"

#include "edit/iMediaFileRepository.h"
#include "misc/ResourceStrings.h"
#include "outside/editing/iRemoteProjectSpace.h"
#include "outside/toolkit/DialogueRules.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/HTMLUtils.h"
#include "outside/toolkit/TitleTextBox.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/StringConversion.h"
#include "project/texts/LobbyTexts.h"
#include "project/texts/LobbyTileTexts.h"

#include <algorithm>
#include <string>

namespace {

// Characters an address may not hold.
const wchar_t kNotInAddress[] = L"<>,\\|'@# !\"()*^+`";

// Order counts: {A, B} against {B, A} is a difference, so swapping the two boxes is a change that
// can be saved.
bool sameAddresses(const std::vector<ServerSpace::Address>& a, const std::vector<ServerSpace::Address>& b)
{
   if (a.size() != b.size())
      return false;
   // The sizes are equal here, so indexing b with a's index stays in range.
   for (size_t i = 0; i < a.size(); ++i)
      if (!(a[i] == b[i]))
         return false;
   return true;
}

} // namespace

AddRepositoryServerPanel::InitArgs::InitArgs(iRemoteProjectSpace* s, const WidgetCallback& c, const ServerSpace& space)
   : StandardPanel::InitArgs(calcSize().x, calcSize().y), space(s), callback(c), serverSpace(space)
{
}

XY<int> AddRepositoryServerPanel::calcSize()
{
   // With a row of 20 and a gap of 4 the content is 300 by 72: three rows of 20 and a gap for each
   // of them.
   const int row = UifStd::getRowHeight();
   // Three titled boxes; the confirm button's strip under them.
   return StandardPanel::calcPanelSize(XY<int>(15 * row, 3 * row + 3 * UifStd::getRowGap()), 40, getDefaultBorder());
}

AddRepositoryServerPanel::AddRepositoryServerPanel(const InitArgs& args)
   : StandardPanel(args), component_(args.space), space_(args.serverSpace), callback_(args.callback)
{
   setIdString("AddRepositoryServerPanel");
   setResizable(false);
   setBorder(getDefaultBorder());
   // A project space need not be a media file repository. The cast then gives null, as it does for
   // a null component, and a default Description supplies the title's name and the proposed
   // address.
   const auto* repository = dynamic_cast<const iMediaFileRepository*>(component_);
   const iMediaFileRepository::Description description =
      repository ? repository->getDescription() : iMediaFileRepository::Description();
   setTitle(resourceStrW(LobbyTileTexts::kVendorServer).substitute(L"$VENDOR$", description.name_));

   WString first;
   WString second;
   if (space_.addresses_.empty()) {
      first = addressText(description.connection_.host, description.connection_.port);
   } else {
      first = addressText(space_.addresses_[0].host_, space_.addresses_[0].port_);
      if (space_.addresses_.size() >= 2)
         second = addressText(space_.addresses_[1].host_, space_.addresses_[1].port_);
   }

   const int row = UifStd::getRowHeight();
   const int rowGap = UifStd::getRowGap();
   const int gap = UifStd::getWidgetGap();
   const Zb::Rectangle<int> area = getUserArea();
   // One title width for all boxes, so that their text fields line up. Title widths of 40, 60 and
   // 110 with a gap of 5 give 120.
   int titleWidth = 0;
   for (ResId title : {LobbyTileTexts::kName, LobbyTileTexts::kAddress, LobbyTileTexts::kSecondAddress})
      titleWidth = std::max(titleWidth, UifStd::calcTextWidth(resourceStrW(title)) + 2 * gap);
   // Builds the box in row `index`, counted from the top, and returns the inner TextBox rather
   // than the titled widget around it. The typed callback leads to handleKeyPress, which uses all
   // three boxes and doIt_, so it counts on the constructor having finished.
   auto makeBox = [&](const char* id, int index, ResId title, const WString& text, ResId hint) {
      TitleTextBox::InitArgs args(UIString(title), UIString(text), static_cast<unsigned short>(titleWidth),
                                  static_cast<unsigned short>(area.width()), static_cast<unsigned short>(row),
                                  TitleTextBox::eTitleLeft);
      auto* titled = createChild<TitleTextBox>(args, Glob::UserTopLeft(0, index * (row + rowGap)));
      titled->setIdString(id);
      TextBox* box = titled->getTextBox();
      box->setIdString(id);
      box->setGhostLabel(UIString(paddedResourceStrW(hint, L"[", L"]")));
      box->setCallback(TextBox::eTyped,
                       WidgetCallback(makeUIThreadCallback(this, &AddRepositoryServerPanel::handleKeyPress, true), {}));
      return box;
   };
   name_ = makeBox("Name", 0, LobbyTileTexts::kName, space_.name_, LobbyTileTexts::kServerName);
   name_->setContextString(resourceStrW(LobbyTileTexts::kServerSpaceName));
   address1_ = makeBox("Address", 1, LobbyTileTexts::kAddress, first, LobbyTileTexts::kHostPort);
   address2_ = makeBox("SecondAddress", 2, LobbyTileTexts::kSecondAddress, second, LobbyTileTexts::kHostPort);
   address2_->setContextString(resourceStrW(LobbyTileTexts::kAnotherAddress));
   // The order of this list is the order in which Tab visits the boxes.
   for (TextBox* box : {name_, address1_, address2_})
      tabOrder_.addTabStopsFrom(box, TabOrderManager::kAtEnd);
   address1_->setCharacters(kNotInAddress, 2);
   address2_->setCharacters(kNotInAddress, 2);
   // Return confirms from the name and first-address boxes (handleDoIt checks the button).
   name_->setCallback(TextBox::eEntered,
                      WidgetCallback(makeUIThreadCallback(this, &AddRepositoryServerPanel::handleDoIt, true), "Entered"));
   address1_->setCallback(TextBox::eEntered,
                          WidgetCallback(makeUIThreadCallback(this, &AddRepositoryServerPanel::handleDoIt, true), "Entered"));

   // The confirm button at the right of the strip under the boxes.
   const int border = getBorder().getSize();
   const int buttonWidth = 5 * row;
   // The right edge lands on the inner side of the border: a width of 320, a border of 10 and a
   // button of 100 give x = 210, so the button ends at 310.
   doIt_ = createChild<Button>(GlobCreationInfo(buttonWidth, row), Glob::BottomLeft(width() - border - buttonWidth, border),
                               UIString(space_.addresses_.empty() ? LobbyTileTexts::kAdd : LobbyTileTexts::kSave));
   doIt_->setIdString("DoIt");
   // Inactive even if the first address was filled in above; handleKeyPress turns the button on
   // once something is typed.
   doIt_->setActive(false);
   doIt_->setCallback(WidgetCallback(makeUIThreadCallback(this, &AddRepositoryServerPanel::handleDoIt, true), {}));

   // The server ids must match as well: a repository connected to some other server does not lock
   // this space's addresses. The name stays editable in either case.
   if (!space_.addresses_.empty() && repository && repository->isConnected() && space_.serverID_ == description.serverID_) {
      // The addresses of the server the repository is connected to stay as they are.
      address1_->setActive(false);
      address2_->setActive(false);
   }
   // Escape closes the dialog, and nothing under it.
   DialogueRules::setCancellable(this);
   // The user types the space's name at once.
   name_->claimKbdFocus();
}

AddRepositoryServerPanel::~AddRepositoryServerPanel() = default;

int AddRepositoryServerPanel::handleEvent(Event& event)
{
   // The tab order sees the event first; what it handles does not reach the panel.
   if (tabOrder_.handleEvent(event))
      return 1;
   return StandardPanel::handleEvent(event);
}

LightweightString<wchar_t> AddRepositoryServerPanel::addressText(const LightweightString<wchar_t>& host, int port)
{
   // Port 0 means that none is set: "media" with 0 stays "media", and with 8080 it becomes
   // "media:8080".
   if (host.empty() || port == 0)
      return host;
   return host + L":" + fromUTF8(std::to_string(port).c_str());
}

bool AddRepositoryServerPanel::makeConnectionRequest(const LightweightString<wchar_t>& text,
                                                     iHTTPServer::ConnectionRequest& request)
{
   // Clears what the caller's request held before, so a refused text leaves no host behind and one
   // request can serve several calls.
   request = iHTTPServer::ConnectionRequest();
   request.secure = true;
   WString rest = text;
   if (rest.startsWith(L"http://")) {
      rest = rest.substr(7);
      request.secure = false;
   } else if (rest.startsWith(L"https://")) {
      rest = rest.substr(8);
   }
   const int colon = rest.find(L":");
   if (colon < 0) {
      request.host = rest;
      return true;
   }
   const WString host = rest.substr(0, unsigned(colon));
   const WString portText = rest.substr(unsigned(colon) + 1);
   if (portText.find(L":") >= 0)
      return true; // more than two parts: neither host nor port
   // A port is 1 to 5 digits naming 1-65535; anything else is refused rather than wrapped.
   long port = 0;
   // Five digits at most keep the sum at 99999 or below, far from overflow. "media:" has an empty
   // port text and is refused.
   bool digits = !portText.empty() && portText.size() <= 5;
   // Stops at the first character that is no digit. For "80a" the sum has by then taken in the "a"
   // too, but `digits` is false and the value is dropped.
   for (uint32_t i = 0; digits && i < portText.size(); ++i) {
      digits = portText[i] >= L'0' && portText[i] <= L'9';
      port = port * 10 + (portText[i] - L'0');
   }
   if (!digits || port < 1 || port > 65535)
      return false;
   // Host and port are set only once the port has passed.
   request.host = host;
   request.port = int32_t(port);
   return true;
}

// An empty box passes, since text without a colon is accepted as it is; the second address may
// therefore stay blank.
bool AddRepositoryServerPanel::portsValid() const
{
   iHTTPServer::ConnectionRequest ignored;
   return makeConnectionRequest(address1_->getString(), ignored) && makeConnectionRequest(address2_->getString(), ignored);
}

ServerSpace AddRepositoryServerPanel::gatherUserData() const
{
   ServerSpace space;
   space.serverID_ = space_.serverID_;
   space.name_ = name_->getString();
   iHTTPServer::ConnectionRequest first;
   iHTTPServer::ConnectionRequest second;
   // The results are not looked at here: handleKeyPress keeps the button inactive while portsValid
   // fails. Other callers get an empty host for a refused text.
   makeConnectionRequest(address1_->getString(), first);
   makeConnectionRequest(address2_->getString(), second);
   ServerSpace::Address address;
   address.host_ = first.host;
   // The cast loses nothing, as an accepted port is at most 65535.
   address.port_ = uint16_t(first.port);
   space.addresses_.push_back(address);
   // A blank second box adds no entry. Otherwise a space stored with one address would compare as
   // two against one and look changed.
   if (!second.host.empty()) {
      address.host_ = second.host;
      address.port_ = uint16_t(second.port);
      space.addresses_.push_back(address);
   }
   return space;
}

int AddRepositoryServerPanel::handleKeyPress(const NotifyMsg&)
{
   bool active = false;
   // A space with a server id needs a difference from the original, so typing the old name back
   // turns the button off again. Without an id, some text in the first address is enough.
   if (!space_.serverID_.empty()) {
      const ServerSpace gathered = gatherUserData();
      active = !(gathered.name_ == space_.name_) || !sameAddresses(gathered.addresses_, space_.addresses_);
   } else {
      active = !address1_->getString().empty();
   }
   // "media:70000" keeps the button off whatever else has changed.
   doIt_->setActive(active && portsValid());
   doIt_->redraw();
   return 0;
}

int AddRepositoryServerPanel::handleDoIt(const NotifyMsg&)
{
   // Return in a box confirms only what the button would.
   if (!doIt_->isActive())
      return 0;
   // The callback gets its own new object; space_ stays as it was, and nothing here closes the
   // panel.
   callback_.execute(Zb::Ptr<iObject>(new ServerSpace(gatherUserData())));
   return 0;
}

// Static, so it works without a panel. Every refusal other than eLogInUntrustedServer gets the
// general message that the server did not answer.
void AddRepositoryServerPanel::reportNotAdded(iRemoteProjectSpace* component, const ServerSpace& space, int refusal)
{
   const auto* repository = dynamic_cast<const iMediaFileRepository*>(component);
   const UIString title(repository ? repository->getDescription().name_ : LightweightString<wchar_t>());
   if (refusal != iMediaFileRepository::eLogInUntrustedServer) {
      makeMessage(title, UIString(LobbyTexts::kServerDidNotAnswer));
      return;
   }
   // front() on an empty vector is undefined, hence the test.
   const LightweightString<wchar_t> host = space.addresses_.empty() ? LightweightString<wchar_t>() : space.addresses_.front().host_;
   // The host is escaped before the colour tags go round it; the other way round, the tags
   // themselves would be escaped.
   const LightweightString<wchar_t> text =
      resourceStrW(LobbyTexts::kCertificateRefused)
         .substitute(L"$SERVER$", HTMLUtils::addColourTags(HTMLUtils::escape(host), "subheading", -1, -1));
   makeMessage(title, UIString(text));
}
