/*
 * Drives the project details form and its users panel as a user would, and checks what reaches the
 * project summary and the form's owner. Where permissions or templates matter, a test scripts the
 * fake remote space before it builds the widget, because they decide which rows exist and which
 * take input. A change goes from a control into a ProjectSummary and on to Owner, which counts the
 * notices. The form writes into the summary it was given, while the users button sends out copies.
 * Queued notices arrive only after Glib::runPendingCalls.
 */
#include "outside/editing/EditManager.h"
#include "outside/editing/ProjectPaths.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "project/card/ProjectDetailsWidget.h"
#include "project/card/ProjectUserButton.h"
#include "project/lobby/LobbyFixture.h"

#include <gtest/gtest.h>

namespace ZbTest {
namespace {

// The owner's side of a form: counts the notices and keeps the last summary.
class Owner
{
public:
   // The callback holds the bare address of this Owner, so the Owner must outlive each widget that
   // was given it.
   WidgetCallback callback()
   {
      return WidgetCallback(Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new MethodCallback<Owner, NotifyMsg, int>(this, &Owner::told)),
                            "DetailsChanged");
   }
   // Keeps the pointer that came with the message, so a test can compare addresses and tell a
   // shared summary from a copy.
   int told(const NotifyMsg& message)
   {
      ++notices;
      last = message.getData<Zb::ProjectSummary>();
      return 0;
   }
   int notices = 0;
   Zb::Ptr<Zb::ProjectSummary> last;
};

// The owner lives in the fixture, so it outlasts the widgets that the test bodies hold in local
// handles.
class ProjectDetailsTest : public LobbyFixture
{
protected:
   // A project of the current space, made current.
   Zb::Ptr<Zb::ProjectSummary> openProject(const wchar_t* owner = L"ann")
   {
      Zb::ProjectSummary project;
      project.name_ = L"Film";
      project.ownerName_ = owner;
      // Counted in ten-millionths of a second from 1970: 17000000000000000 / 10000000 = 1700000000
      // seconds, which falls on that day.
      project.created_ = 17000000000000000; // 2023-11-14
      // EXPECT is needed here, as the ASSERT macros work only in functions that return void. The
      // project must be created before its cookie is used to make it current.
      EXPECT_TRUE(EditManager::createProject(project, {}));
      EXPECT_EQ(EditManager::setCurrentProject(project.cookie_, 0), 0);
      return Zb::Ptr<Zb::ProjectSummary>(new Zb::ProjectSummary(project));
   }

   // The fake space's permissions: users ann (the owner), bob, cat (an administrator).
   FakeRemoteSpaceScript& withUsers(const wchar_t* current)
   {
      // A script that is already loaded is reused, so calling this again in a loop changes the
      // user on the same space. The lock is let go on return, and callers take it again for their
      // own settings. They must not hold it while calling this, since std::mutex cannot be locked
      // twice by one thread.
      FakeRemoteSpaceScript& script = script_ ? *script_ : loadFakeSpace();
      std::lock_guard<std::mutex> hold(script.lock);
      script.permissions = true;
      // Bob is listed twice and ann, the owner, is not first, so the users table has to drop the
      // duplicate and reorder: ann, bob, cat.
      script.users = {{L"bob", 0}, {L"ann", 0}, {L"cat", 1}, {L"bob", 0}};
      script.currentUser = current;
      return script;
   }

   // The caller owns the returned form and either deletes it or hands it to a GlobHandle.
   ProjectDetailsWidget* makeForm(const Zb::Ptr<Zb::ProjectSummary>& summary)
   {
      ProjectDetailsWidget::InitArgs args(summary, owner_.callback(), 400, 300);
      return new ProjectDetailsWidget(args);
   }

   Owner owner_;
};

// Names come in child order, so comparing the result checks the order of the rows as well as their
// presence.
std::vector<std::string> rowNames(Glob* form)
{
   std::vector<std::string> names;
   for (Glob* child : form->children())
      names.push_back(child->idstring().c_str());
   return names;
}

TEST_F(ProjectDetailsTest, RowsFollowTheProjectAndTheSpace)
{
   struct Case
   {
      const char* what;
      bool existing;
      bool permissions;
      std::vector<std::string> rows;
   };
   // The case with permissions must stay last: withUsers switches them on in the script and
   // nothing in the loop switches them off again.
   const Case cases[] = {
      {"a local project", true, false, {"Name", "Created", "Location", "Notes"}},
      {"a new project", false, false, {"Name", "Notes"}},
      {"users where the manager offers them",
       true,
       true,
       {"Name", "Created", "Owner", "TitledProjectUserButton", "Location", "Notes"}},
   };
   for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      // The new project is only a summary in memory, never passed to createProject, and it is
      // expected to have neither a creation date nor a location row.
      Zb::Ptr<Zb::ProjectSummary> summary =
         c.existing ? openProject() : Zb::Ptr<Zb::ProjectSummary>(new Zb::ProjectSummary(Cookie('I', 0)));
      if (c.permissions)
         withUsers(L"ann");
      ProjectDetailsWidget* form = makeForm(summary);
      EXPECT_EQ(rowNames(form), c.rows);
      // The new project has no such row, so the text is compared only where the row exists.
      if (Glob* location = form->find("Location")) {
         EXPECT_EQ(narrow(location->contextString(0, 0)), narrow(getProjectDirectory(Cookie(), {})));
      }
      // The checks above are all EXPECTs, so a failing row still reaches this delete and the next
      // case starts without the old form.
      delete form;
   }
}

// Name and notes follow canModifyProject alone, while the users control also wants the owner or an
// administrator. So bob, who may modify, gets active boxes but an inactive users control, and ann
// loses both without the permission although she owns the project.
TEST_F(ProjectDetailsTest, PermissionsDecideWhatMayBeEdited)
{
   struct Case
   {
      const char* user;
      bool mayModify;
      bool nameActive;
      bool usersActive;
   };
   const Case cases[] = {
      {"ann", true, true, true},    // the owner
      {"cat", true, true, true},    // an administrator
      {"bob", true, true, false},   // may modify, neither owner nor administrator
      {"ann", false, false, false}, // may not modify
   };
   Zb::Ptr<Zb::ProjectSummary> summary = openProject();
   for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.user) + (c.mayModify ? " may modify" : " may not modify"));
      // Both locks, the one inside withUsers and the one in the block below, are released before
      // the form is built, so code that reads the script under the same lock can run on this
      // thread.
      FakeRemoteSpaceScript& script = withUsers(wide(c.user).c_str());
      {
         std::lock_guard<std::mutex> hold(script.lock);
         script.canModifyProject = c.mayModify;
      }
      const GlobHandle<ProjectDetailsWidget> form(makeForm(summary), true);
      EXPECT_EQ(form->getNameBox()->getTextBox()->isActive(), c.nameActive);
      EXPECT_EQ(form->getNotesBox()->isActive(), c.nameActive);
      ASSERT_NE(form->getUsersControl(), nullptr);
      EXPECT_EQ(form->getUsersControl()->isActive(), c.usersActive);
      EXPECT_FALSE(form->find("Owner")->isActive()) << "the owner row never takes input";
   }
}

TEST_F(ProjectDetailsTest, TheOwnerIsToldOnEnterOnlyAndTypingReachesTheSummary)
{
   Zb::Ptr<Zb::ProjectSummary> summary = openProject();
   const GlobHandle<ProjectDetailsWidget> form(makeForm(summary), true);
   // Typed text is added after what the box already holds, so "Film" and " cut" give "Film cut".
   // The carriage return stands for Enter and adds no character to the name.
   TextBox* name = form->getNameBox()->getTextBox();
   name->type(L" cut");
   form->getNotesBox()->type(L"second reel");
   EXPECT_EQ(owner_.notices, 0) << "typing alone tells nobody";
   EXPECT_EQ(narrow(summary->name_), "Film cut") << "but is written into the shared summary";
   EXPECT_EQ(narrow(summary->note_), "second reel");
   name->type(L"\r");
   EXPECT_EQ(owner_.notices, 1);
   EXPECT_EQ(owner_.last.get(), summary.get()) << "the same summary object, never a copy";
   EXPECT_EQ(narrow(form->getProjectDetails().name_), "Film cut");
}

TEST_F(ProjectDetailsTest, ATemplateChoiceIsStoredAsAPairOnTheSummary)
{
   // Order matters: the fake space is loaded, its folder is created and made current, and only
   // then is the project opened, so that it belongs to the remote space.
   FakeRemoteSpaceScript& script = withUsers(L"ann");
   {
      std::lock_guard<std::mutex> hold(script.lock);
      script.templates = {L"news", L"Drama"};
      script.currentTemplate = L"news";
   }
   const std::wstring remote = std::wstring(ProjectSpacesManager::getRepositoriesRoot().c_str()) + L"Fake/srv-1/ann/";
   std::filesystem::create_directories(narrow(remote.c_str()));
   ProjectSpacesManager::setCurrentProjectSpace(remote.c_str());
   Zb::Ptr<Zb::ProjectSummary> summary = openProject();
   // An unrelated pair is there beforehand, so the size check further down shows that the
   // template's pair is added beside it and does not take its place.
   summary->attributes_.push_back(Zb::AttribValuePair(LightweightString<char>("Other"), LightweightString<char>("x"), '='));

   for (bool mayModify : {true, false}) {
      SCOPED_TRACE(mayModify ? "may modify" : "may not modify");
      {
         std::lock_guard<std::mutex> hold(script.lock);
         script.canModifyProject = mayModify;
      }
      const GlobHandle<ProjectDetailsWidget> form(makeForm(summary), true);
      auto* menu = dynamic_cast<TitleMenuButton*>(form->find("Template"));
      ASSERT_NE(menu, nullptr);
      EXPECT_EQ(form->find("Location"), nullptr) << "a remote space has no local folder to show";
      EXPECT_EQ(menu->isActive(), mayModify) << "inactive like the name box";
      // Three items for two templates: the templates start at index 1, with Drama at 1 and news at
      // 2, although the script lists news first.
      const DropDownMenuData& items = menu->getBtn()->getMenuData();
      ASSERT_EQ(items.size(), 3);
      EXPECT_EQ(narrow(items.getItem(1).getText().getString()), "Drama") << "sorted ignoring case";
      EXPECT_EQ(narrow(menu->getBtn()->getSelectedItemNameW()), "news");
   }

   const GlobHandle<ProjectDetailsWidget> form(makeForm(summary), true);
   auto* menu = dynamic_cast<TitleMenuButton*>(form->find("Template"));
   // Chooses Drama, then news. Pending calls run after each choice so that its notices are
   // delivered before the next one. Two choices with two notices each make the 4 expected below.
   for (unsigned short choice : {1, 2}) {
      menu->chooseItem(choice);
      Glib::runPendingCalls();
   }
   EXPECT_EQ(owner_.notices, 4) << "the choice, then the pair";
   // Index 0 still holds the pair added by the test, and index 1 holds the template's. The size is
   // asserted first because the lines after it index into the list.
   const auto& pairs = *summary->attributes_;
   ASSERT_EQ(pairs.size(), 2u) << "one pair, replaced on the second choice";
   EXPECT_EQ(std::string(pairs[1].getName().c_str()), "CustomMetadataTemplate");
   EXPECT_EQ(std::string(pairs[1].getValue().c_str()), "news");
   EXPECT_TRUE(script.templatesSet.empty()) << "the form applies nothing to the space";

   // attributes_ is reached through a dereference, so a plain copy could have shared the list. In
   // that case the original would show 3 pairs here.
   Zb::ProjectSummary copy(*summary);
   copy.attributes_.push_back(Zb::AttribValuePair(LightweightString<char>("Extra"), LightweightString<char>("y"), '='));
   EXPECT_EQ(summary->attributes_.size(), 2u) << "a copy has a list of its own";
}

// Users panel ---------------------------------------------------------------------------------

class ProjectUsersTest : public ProjectDetailsTest
{
protected:
   // The tests read results from the button's getValue() and not from the summary passed in here.
   // The caller owns the button.
   ProjectUserButton* makeButton(const Zb::ProjectSummary& summary)
   {
      ProjectUserButton::InitArgs args(summary, 120, owner_.callback());
      return new ProjectUserButton(args);
   }

   // Flattens each row into one string of name, member tick and editor tick, such as "bob true
   // false", so a whole table can be compared at once.
   static std::vector<std::string> table(ProjectUserPanel* panel)
   {
      std::vector<std::string> rows;
      for (unsigned row = 0; row < panel->getSize(); ++row) {
         std::string line;
         for (int column = 0; column < 3; ++column)
            line += narrow(panel->getFieldText(XY<int>(column, int(row)))) + (column < 2 ? " " : "");
         rows.push_back(line);
      }
      return rows;
   }
};

TEST_F(ProjectUsersTest, TheTableListsTheOwnerFirstThenEachKnownUserOnce)
{
   withUsers(L"ann");
   // Ann is in neither list, yet the owner's row shows both ticks. Bob is only a member and cat
   // only an editor. "gone" is not among the space's users, so it gets no row but stays in the
   // list until something changes.
   Zb::ProjectSummary summary;
   summary.ownerName_ = L"ann";
   summary.public_ = false;
   summary.readOnly_ = true;
   summary.members_ = {L"bob", L"gone"};
   summary.editors_ = {L"cat"};
   const GlobHandle<ProjectUserButton> button(makeButton(summary), true);
   ASSERT_TRUE(button->isActive());
   button->press();
   ProjectUserPanel* panel = button->getDropDown();
   ASSERT_NE(panel, nullptr);
   EXPECT_GE(panel->width(), button->width());
   EXPECT_EQ(table(panel), (std::vector<std::string>{"ann true true", "bob true false", "cat false true"}));
   for (int column = 0; column < 3; ++column)
      EXPECT_TRUE(panel->isReadOnly(XY<int>(column, 0))) << "the owner's row is fixed";
   TableCellColours colours;
   panel->getFieldColours(XY<int>(1, 0), colours);
   EXPECT_EQ(colours.text, UifStd::getColourScheme().text(1));
   // Column 2 is the editor tick and row 2 is cat, whose tick goes from true to false. The change
   // writes the member list anew from the rows: ann as owner and bob by his tick, while cat was
   // never ticked as a member.
   EXPECT_TRUE(panel->getTable()->toggleCell(XY<int>(2, 2))) << "cat is no longer an editor";
   const Zb::ProjectSummary& value = button->getValue()->value();
   EXPECT_TRUE((value.members_ == std::vector<LightweightString<wchar_t>>{L"ann", L"bob"}))
      << "a listed name without a row is dropped at the change";
   button->press();
   EXPECT_EQ(button->getDropDown(), nullptr) << "a second press takes the panel away";
}

TEST_F(ProjectUsersTest, TickRulesKeepEditorsAmongMembers)
{
   withUsers(L"ann");
   Zb::ProjectSummary summary;
   summary.ownerName_ = L"ann";
   summary.public_ = false;
   summary.readOnly_ = true;
   const GlobHandle<ProjectUserButton> button(makeButton(summary), true);
   button->press();
   ProjectUserPanel* panel = button->getDropDown();
   TableWidget* users = panel->getTable();

   // Bob starts with no ticks. Setting the editor tick also sets the member tick, and clearing the
   // member tick clears both, so in a non-public project no editor is left outside the members.
   EXPECT_TRUE(users->toggleCell(XY<int>(2, 1))) << "bob becomes an editor";
   EXPECT_EQ(table(panel)[1], "bob true true") << "an editor of a non-public project is a member";
   EXPECT_TRUE(users->toggleCell(XY<int>(1, 1)));
   EXPECT_EQ(table(panel)[1], "bob false false") << "no longer a member, no longer an editor";
   EXPECT_FALSE(users->toggleCell(XY<int>(0, 1))) << "names are not edited";

   // The notices are queued, so they must be run before counting. Two toggles succeeded and the
   // one on the name was refused, which makes 2.
   Glib::runPendingCalls();
   EXPECT_EQ(owner_.notices, 2) << "the owner hears once per change, not for the pre-change notice";
   ASSERT_NE(owner_.last, nullptr);
   EXPECT_TRUE(owner_.last->members_ == std::vector<LightweightString<wchar_t>>{L"ann"});
   EXPECT_NE(owner_.last.get(), &button->getValue()->value()) << "the owner gets a copy";
}

// Walks the menus in a circle, from public and editable to public and read-only, then non-public,
// and back. Each step depends on the state the one before it left, so the order cannot be changed.
TEST_F(ProjectUsersTest, ScopeMenusWriteTheFlagsAndTheLists)
{
   withUsers(L"ann");
   Zb::ProjectSummary summary;
   summary.ownerName_ = L"ann";
   summary.public_ = true;
   summary.readOnly_ = false;
   summary.members_ = {L"bob"};
   summary.editors_ = {L"cat"};
   const GlobHandle<ProjectUserButton> button(makeButton(summary), true);
   EXPECT_EQ(narrow(button->getLabel().getString()), narrow(resourceStrW(14054)));
   button->press();
   ProjectUserPanel* panel = button->getDropDown();
   // A reference to the button's current value, so each later check sees the newest change without
   // fetching it again.
   const Zb::ProjectSummary& value = button->getValue()->value();

   // Item 1 makes the project read-only for all but its editors. Bob leaves the stored member
   // list, and ann is put in front of cat although she was not listed.
   panel->getEditingMenu()->chooseItem(1);
   EXPECT_TRUE(value.public_ && value.readOnly_);
   EXPECT_TRUE(value.members_.empty()) << "public: no member list";
   EXPECT_TRUE((value.editors_ == std::vector<LightweightString<wchar_t>>{L"ann", L"cat"})) << "owner first";
   EXPECT_EQ(narrow(button->getLabel().getString()), narrow(resourceStrW(14055)));

   // Bob comes back although the stored member list was emptied in the step before, so his
   // membership is remembered apart from that list. The editors ann and cat are added as members.
   panel->getVisibilityMenu()->chooseItem(1);
   EXPECT_FALSE(value.public_);
   EXPECT_TRUE(value.readOnly_);
   EXPECT_FALSE(panel->getEditingMenu()->isActive()) << "only a public project chooses its editors";
   EXPECT_EQ(panel->getEditingMenu()->getSelectedItem(), 1);
   EXPECT_TRUE((value.members_ == std::vector<LightweightString<wchar_t>>{L"ann", L"bob", L"cat"})) << "the editors are members";

   panel->getVisibilityMenu()->chooseItem(0);
   EXPECT_TRUE(value.public_ && value.readOnly_) << "read-only stays until the editing menu says otherwise";
   panel->getEditingMenu()->chooseItem(0);
   EXPECT_TRUE(value.members_.empty() && value.editors_.empty()) << "public and editable: both lists empty";
   EXPECT_EQ(narrow(button->getLabel().getString()), narrow(resourceStrW(14054)));
}

TEST_F(ProjectUsersTest, FewerThanTwoKnownUsersLeaveTheButtonInactive)
{
   FakeRemoteSpaceScript& script = withUsers(L"ann");
   {
      // Replaces the whole user list before the button is made, leaving the owner with nobody to
      // share the project with.
      std::lock_guard<std::mutex> hold(script.lock);
      script.users = {{L"ann", 0}};
   }
   Zb::ProjectSummary summary;
   summary.ownerName_ = L"ann";
   const GlobHandle<ProjectUserButton> button(makeButton(summary), true);
   EXPECT_FALSE(button->isActive());
   // Pressing an inactive button must not open the panel either.
   button->press();
   EXPECT_EQ(button->getDropDown(), nullptr);
}

} // namespace
} // namespace ZbTest
