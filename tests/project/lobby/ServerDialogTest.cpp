/*
 * Exercises the lobby's dialog for a server space: how address text is parsed and formatted, when
 * the confirm button becomes active, what the owner's callback receives, and how focus, Tab,
 * Escape and layout behave. The dialog tests build a panel with make(), drive its boxes by typing,
 * then read the button or the space kept in owner_. The parsing test needs no panel and calls
 * static functions directly.
 */
#include "LobbyFixture.h"
#include "project/lobby/AddRepositoryServerPanel.h"
#include "outside/toolkit/TitleTextBox.h"
#include "outside/toolkit/UifStd.h"
#include "support/Layout.h"

#include <gtest/gtest.h>

namespace {

using ZbTest::narrow;
using ZbTest::wide;

class ServerDialogTest : public ZbTest::LobbyFixture
{
protected:
   // The owner's callback: keeps the space handed over.
   class Owner : public iCallbackBase<int, NotifyMsg>
   {
   public:
      int execute(const NotifyMsg& message) override
      {
         got = message.getData<ServerSpace>();
         name = message.getMessageName().c_str();
         ++calls;
         return 0;
      }
      Zb::Ptr<ServerSpace> got;
      std::string name;
      int calls = 0;
   };

   // Each call installs a fresh Owner, so its count starts at zero and got is unset until the
   // dialog confirms. An empty space stands for a new entry, a filled one for an edit. "Repo" must
   // come back as the message name.
   AddRepositoryServerPanel* make(const ServerSpace& space)
   {
      owner_ = Zb::Ptr<Owner>(new Owner);
      AddRepositoryServerPanel::InitArgs args(nullptr, WidgetCallback(owner_, "Repo"), space);
      return new AddRepositoryServerPanel(args);
   }

   static ServerSpace existing()
   {
      // One address has an explicit port and the other has port 0, so both display forms,
      // "one.test:8443" and plain "two.test", are covered.
      ServerSpace space;
      space.serverID_ = L"srv-1";
      space.name_ = L"Studio";
      ServerSpace::Address a;
      a.host_ = L"one.test";
      a.port_ = 8443;
      space.addresses_.push_back(a);
      // push_back stored a copy, so reusing the variable leaves the first entry alone.
      a.host_ = L"two.test";
      a.port_ = 0;
      space.addresses_.push_back(a);
      return space;
   }

   Zb::Ptr<Owner> owner_;
};

TEST(ServerDialogParsing, AddressTable)
{
   // Rejected rows also state the request's fields: an empty host, port 0 and secure true. A
   // failed parse must therefore not leave a half-read host or port behind.
   struct Case
   {
      const char* text;
      bool accepted;
      const char* host;
      int port;
      bool secure;
   } cases[] = {
      {"https://one.test:8443", true, "one.test", 8443, true},
      {"http://one.test", true, "one.test", 0, false},
      {"one.test", true, "one.test", 0, true},
      {"a:b:c", true, "", 0, true},
      {"one.test:65535", true, "one.test", 65535, true},
      {"one.test:0", false, "", 0, true},
      {"one.test:70000", false, "", 0, true},
      {"one.test:-1", false, "", 0, true},
      {"one.test:", false, "", 0, true},
      {"HTTP://one.test", false, "", 0, true}, // the scheme is case-sensitive: "//one.test" is no port
   };
   for (const Case& c : cases) {
      // A new request for each row keeps values from an earlier row from satisfying a later one.
      iHTTPServer::ConnectionRequest request;
      EXPECT_EQ(AddRepositoryServerPanel::makeConnectionRequest(wide(c.text), request), c.accepted) << c.text;
      EXPECT_EQ(narrow(request.host), c.host) << c.text;
      EXPECT_EQ(request.port, c.port) << c.text;
      EXPECT_EQ(request.secure, c.secure) << c.text;
   }
   // The reverse direction: port 0 means that no port was given, so it is left out of the text.
   // That is why a typed ":0" is refused above.
   EXPECT_EQ(narrow(AddRepositoryServerPanel::addressText(L"h", 80)), "h:80");
   EXPECT_EQ(narrow(AddRepositoryServerPanel::addressText(L"h", 0)), "h");
}

TEST_F(ServerDialogTest, NewSpaceNeedsAFirstAddressAndAValidPort)
{
   AddRepositoryServerPanel* dialog = make(ServerSpace());
   EXPECT_FALSE(dialog->getDoItButton()->isActive());
   dialog->getNameBox()->type(L"Studio");
   EXPECT_FALSE(dialog->getDoItButton()->isActive()) << "a name alone";
   dialog->getNameBox()->type(L"\r");
   EXPECT_EQ(owner_->calls, 0) << "Return confirms only what the button would";
   dialog->getAddressBox()->type(L"one.test:99999");
   EXPECT_FALSE(dialog->getDoItButton()->isActive()) << "port out of range";
   // Empties the box first, since typing would otherwise add to the rejected text.
   dialog->getAddressBox()->setString(UIString(L""));
   dialog->getAddressBox()->type(L"one test:443");
   EXPECT_EQ(narrow(dialog->getAddressBox()->getString()), "onetest:443") << "a space is not taken";
   EXPECT_TRUE(dialog->getDoItButton()->isActive());
   dialog->getDoItButton()->activate();
   // Stops the test here if nothing arrived, because got is dereferenced below.
   ASSERT_EQ(owner_->calls, 1);
   EXPECT_EQ(owner_->name, "Repo");
   EXPECT_EQ(narrow(owner_->got->name_), "Studio");
   // The second address box was left blank and must add no entry, so the list holds just the typed
   // one.
   ASSERT_EQ(owner_->got->addresses_.size(), 1u);
   EXPECT_EQ(owner_->got->addresses_[0].port_, 443);
   EXPECT_TRUE(owner_->got->serverID_.empty());
}

TEST_F(ServerDialogTest, ExistingSpaceEnablesOnlyOnAChange)
{
   AddRepositoryServerPanel* dialog = make(existing());
   EXPECT_EQ(narrow(dialog->getAddressBox()->getString()), "one.test:8443");
   EXPECT_EQ(narrow(dialog->getSecondAddressBox()->getString()), "two.test");
   // Typing one character and deleting it restores the original text. The button must go inactive
   // again, so its state depends on comparing values, not on whether a box was touched.
   dialog->getSecondAddressBox()->type(L"x");
   EXPECT_TRUE(dialog->getDoItButton()->isActive());
   dialog->getSecondAddressBox()->type(L"\b");
   EXPECT_FALSE(dialog->getDoItButton()->isActive()) << "the same values again";
   dialog->getNameBox()->type(L"2");
   dialog->getNameBox()->type(L"\r");
   ASSERT_EQ(owner_->calls, 1);
   // The ID is shown in none of the boxes used here, yet it must survive the edit so that the
   // owner can tell which space changed.
   EXPECT_EQ(narrow(owner_->got->serverID_), "srv-1");
   EXPECT_EQ(narrow(owner_->got->name_), "Studio2");
   EXPECT_EQ(owner_->got->addresses_.size(), 2u);
}

} // namespace

TEST_F(ServerDialogTest, TabGoesFromTheNameToTheAddresses)
{
   AddRepositoryServerPanel* dialog = make(ServerSpace());
   const std::vector<Glob*> order = {dialog->getNameBox(), dialog->getAddressBox(), dialog->getSecondAddressBox()};
   dialog->getNameBox()->claimKbdFocus();
   // Runs one step past the last box to check the wrap: with three boxes, i = 3 gives index 0, the
   // name box. The backward Tab below relies on focus having ended there.
   for (size_t i = 1; i <= order.size(); ++i)
      EXPECT_EQ(ZbTest::pressTab(false), order[i % order.size()]) << i;
   EXPECT_EQ(ZbTest::pressTab(true), order.back());
   EXPECT_EQ(narrow(dialog->getNameBox()->getString()), "") << "Tab is typed into no box";
}

TEST_F(ServerDialogTest, TheDialogShowsItsTitleAndATitleBesideEachBox)
{
   AddRepositoryServerPanel* dialog = make(ServerSpace());
   EXPECT_EQ(narrow(dialog->getTitle()), " server") << "the repository's name, none here, before the word";
   EXPECT_GE(dialog->titleStripHeight(), 14) << "a strip for the title above the boxes";
   EXPECT_EQ(ZbTest::layoutFaults(dialog, dialog->titleStripHeight()), std::vector<std::string>{});
   const struct
   {
      TextBox* box;
      const char* title;
   } boxes[] = {{dialog->getNameBox(), "Name"},
                {dialog->getAddressBox(), "Address"},
                {dialog->getSecondAddressBox(), "Second address"}};
   for (const auto& b : boxes) {
      // Each box is expected to sit inside a TitleTextBox that carries its label; the assertion
      // guards the dereferences that follow.
      const auto* titled = dynamic_cast<const TitleTextBox*>(b.box->parent());
      ASSERT_NE(titled, nullptr) << b.title;
      EXPECT_EQ(narrow(titled->getTitle().getString()), b.title);
      EXPECT_GE(b.box->width(), dialog->getUserArea().width() / 2) << b.title << ": the box keeps most of the row";
      EXPECT_GT(b.box->getX(), titled->getX() + UifStd::calcTextWidth(titled->getTitle().getString()))
         << b.title << ": the title left of its box";
   }
}

TEST_F(ServerDialogTest, EscapeClosesTheDialog)
{
   AddRepositoryServerPanel* dialog = make(ServerSpace());
   // Taken while the dialog surely exists. After closing, the pointer alone proves little, as a
   // new object could occupy the same address; the stamp tells the two apart.
   const IdStamp stamp = dialog->idStamp();
   dialog->getNameBox()->claimKbdFocus();
   Event escape(eKeyPress);
   escape.keyboard_.key = 27;
   EXPECT_EQ(Glob::dispatch(escape), 1);
   // Lets deferred calls run before the check, so a close that is only queued by the key press
   // still takes effect.
   Glib::runPendingCalls();
   // The order matters: the stamp is read through the pointer only once the pointer is known to be
   // good.
   EXPECT_FALSE(is_good_glob_ptr(dialog) && dialog->idStamp() == stamp);
   EXPECT_EQ(owner_->calls, 0) << "nothing handed over";
}

TEST_F(ServerDialogTest, TheDialogOpensWithTheNameBoxFocused)
{
   AddRepositoryServerPanel* dialog = make(ServerSpace());
   // No focus is claimed beforehand, unlike in the Tab and Escape tests, so the dialog itself must
   // have set it.
   EXPECT_EQ(get_kbd_focus(), dialog->getNameBox());
   ZbTest::pressTab(false);
   EXPECT_EQ(get_kbd_focus(), dialog->getAddressBox()) << "Tab goes on from there";
}
