/*
 * Lets the user pick one project from a list and tells the owner's handler when it is opened.
 * Messages of the list and the button both pass through Forward into handleMessageEvent, which
 * updates the button and calls the handler. The getters turn the selected row into an entry of
 * projects_, so the rows and projects_ have to stay in the same order; refresh replaces both
 * together. Two free functions at the end answer questions about the project frame rates.
 */
#include "project/lobby/ProjectChooser.h"

#include "misc/ResourceStrings.h"
#include "outside/editing/ProjectList.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/AppPaths.h"
#include "project/texts/LobbyTexts.h"

#include <algorithm>

const char* const ProjectChooser::projectChooserSelectedMsg = "project_selected";

namespace {

const char* const kDoItMsg = StandardPanel::doItMsg;
const char kDoubleClickMsg[] = "row_double_clicked";

// Turns widget callbacks into calls of handleMessageEvent. A fixed message is passed on as given;
// without one, the name of the incoming message is used, which is how the list's own messages get
// through.
class Forward : public iCallbackBase<int, NotifyMsg>
{
public:
   Forward(ProjectChooser* chooser, const char* message) : chooser_(chooser), message_(message) {}
   int execute(const NotifyMsg& message) override
   {
      return chooser_->handleMessageEvent(message_.empty() ? message.getMessageName() : message_);
   }

private:
   ProjectChooser* chooser_;
   LightweightString<char> message_;
};

} // namespace

ProjectChooser::ProjectChooser(const WidgetCallback& handler, unsigned flags, Glob* parent)
   : StandardPanel([parent] {
        // The parent has to be in the arguments before the base class is built, so a lambda fills
        // them inside the initialiser list.
        InitArgs args(400, 300);
        args.parent = parent;
        return args;
     }()),
     handler_(handler),
     flags_(flags)
{
   setIdString("ProjectChooser");
   setTitle(resourceStrW(LobbyTexts::kChooseProject));
   const int indent = UifStd::getIndentWidth();
   const Zb::Rectangle<int> area = getUserArea();
   list_ = createChild<ProjectListUI>(
      GlobCreationInfo(area.width() - 2 * indent, area.height() - 2 * indent - UifStd::getRowHeight()), Glob::BottomLeft(0, 0),
      Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new Forward(this, "")));
   doIt_ = createChild<Button>(GlobCreationInfo(80, UifStd::getRowHeight()), Glob::BottomLeft(0, 0), UIString(L"Open"));
   doIt_->setIdString("DoIt");
   doIt_->setCallback(WidgetCallback(Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new Forward(this, kDoItMsg)), {}));
   doIt_->setActive(false);
   // Comes last because refresh uses both the list and the button.
   refresh();
}

ProjectChooser::~ProjectChooser() = default;

void ProjectChooser::refresh()
{
   projects_ = ProjectList(getProjectsBaseDirectory(), ProjectList::eLastUsed, flags_).getProjects();
   std::vector<LightweightString<wchar_t>> names;
   // Row n shows projects_[n]; getSelectedProjectDetails relies on that.
   for (const Zb::ProjectSummary& summary : projects_)
      names.push_back(summary.name_);
   list_->setRows(names);
   doIt_->setActive(false);
}

int ProjectChooser::handleMessageEvent(const LightweightString<char>& message)
{
   const bool selected = list_->isAProjectSelected();
   if (doIt_->isActive() != selected) {
      doIt_->setActive(selected);
      doIt_->redraw();
   }
   if (message == LightweightString<char>(kDoItMsg) || message == LightweightString<char>(kDoubleClickMsg)) {
      // Without a selection the message still counts as handled, but the handler is not called.
      // The handler runs through a temporary copy, so the callback being executed is not a member
      // of this panel.
      if (selected)
         WidgetCallback(handler_).execute();
      return 1;
   }
   return 0;
}

void ProjectChooser::resize(int width, int height)
{
   // The base class goes first, so that the user area read next is that of the new size.
   StandardPanel::resize(width, height);
   const Zb::Rectangle<int> area = getUserArea();
   list_->resize(area.width(), area.height() - UifStd::getRowHeight());
}

LightweightString<wchar_t> ProjectChooser::getSelectedProjectName() const
{
   return getSelectedProjectDetails().name_;
}

Cookie ProjectChooser::getSelectedProjectCookie() const
{
   return getSelectedProjectDetails().cookie_;
}

// A row outside the list gives a default summary: with three projects, rows 0 to 2 are valid,
// while -1 and 3 are not. The name and cookie getters then return that summary's values.
Zb::ProjectSummary ProjectChooser::getSelectedProjectDetails() const
{
   const int row = list_->getSelectedRow();
   return row >= 0 && size_t(row) < projects_.size() ? projects_[size_t(row)] : Zb::ProjectSummary();
}

bool ProjectFrameRateIsAvailable(Zb::FrameRate rate)
{
   const std::vector<Zb::FrameRate> rates = Zb::getProjectFrameRates();
   return std::find(rates.begin(), rates.end(), rate) != rates.end();
}

// Entries already in the vector stay, so a second call with the same vector lists the rates twice.
void getProjectStandards(std::vector<UIString>& standards)
{
   for (Zb::FrameRate rate : Zb::getProjectFrameRates())
      standards.push_back(UIString(Zb::getDisplayString(rate)));
}
