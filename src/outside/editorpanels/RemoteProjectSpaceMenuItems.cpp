/*
 * Turns a remote space's actions and a repository's custom commands into menu entries. Each entry
 * carries a callback object that holds what it will run, so choosing it later leads straight to
 * the action's execute or press. Whether an entry is enabled is read once, while the menu is being
 * built, so a menu has to be built anew to show a changed state. Every call also leaves the names
 * or cookies it dealt with in the journal.
 */
#include "outside/editorpanels/RemoteProjectSpaceMenuItems.h"

#include "Zb/Callback.h"
#include "ZbResourcesBase/ActionParam.h"
#include "outside/utility/WrappedData.h"
#include "outside/utility/Journal.h"
#include "outside/utility/StringConversion.h"

#include <algorithm>
#include <string>

std::vector<MenuItem> RemoteProjectSpaceMenuItems::getMenuItemsForProjects(const std::vector<Cookie>& projects)
{
   std::vector<std::string> cookies;
   for (const Cookie& project : projects)
      cookies.emplace_back(project.asString().c_str());
   Journal::record("RemoteProjectSpaceMenuItems::getMenuItemsForProjects", cookies);
   return {};
}

namespace {

// Runs one action when its entry is chosen.
class ActionCallback : public iCallbackBase<int, NotifyMsg>
{
public:
   explicit ActionCallback(const Zb::Ptr<iRemoteProjectSpace::iAction>& action) : action_(action) {}
   int execute(const NotifyMsg&) override
   {
      action_->execute();
      return 0;
   }

private:
   Zb::Ptr<iRemoteProjectSpace::iAction> action_;
};

// Presses a repository command's action with the assets chosen in the browser.
class CommandCallback : public iCallbackBase<int, NotifyMsg>
{
public:
   // Keeps its own copy of the chosen assets, as the entry may be chosen after the caller's vector
   // has changed or gone.
   CommandCallback(const Zb::Ptr<GenericParam::iParam>& action, const std::vector<iMediaFileRepository::RemoteAsset>& assets)
      : action_(action), assets_(assets)
   {
   }
   int execute(const NotifyMsg&) override
   {
      const auto* action = dynamic_cast<const GenericParam::ActionParam*>(action_.get());
      // The assets travel as one wrapped object, the only argument in the list, so the action has
      // to unwrap a vector of RemoteAsset.
      if (action)
         action->press({Zb::Ptr<iObject>(new WrappedData<std::vector<iMediaFileRepository::RemoteAsset>>(assets_))});
      return 0;
   }

private:
   Zb::Ptr<GenericParam::iParam> action_;
   std::vector<iMediaFileRepository::RemoteAsset> assets_;
};

} // namespace

std::vector<MenuItem> RemoteProjectSpaceMenuItems::getMenuItemsForAssets(
   iMediaFileRepository& repository, const std::vector<iMediaFileRepository::RemoteAsset>& assets)
{
   std::vector<std::string> names;
   std::vector<MenuItem> items;
   for (const iMediaFileRepository::CustomCommand& command : repository.getCustomCommands(assets)) {
      // Recorded once per command, however many entries follow: a command with two actions and one
      // setting gives one name and two entries with the same text.
      names.push_back(toUTF8(command.name_).c_str());
      for (const Zb::Ptr<GenericParam::iParam>& param : command.params_) {
         // Other parameters are settings, shown beside the results rather than chosen.
         if (!dynamic_cast<const GenericParam::ActionParam*>(param.get()))
            continue;
         MenuItem entry(UIString(command.name_),
                        WidgetCallback(Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new CommandCallback(param, assets)), "RepositoryCommand"));
         entry.setEnabled(param->isActive());
         items.push_back(entry);
      }
   }
   Journal::record("RemoteProjectSpaceMenuItems::getMenuItemsForAssets", names);
   return items;
}

// Works in two passes: the first gathers names and distinct categories, the second builds the
// groups. Actions in the categories Share, Sync, Share give a Share header with two entries, then
// a Sync header with one. Null actions are skipped in both passes.
std::vector<MenuItem> RemoteProjectSpaceMenuItems::getMenuItemsForActions(const iRemoteProjectSpace::Actions& actions)
{
   std::vector<std::string> names;
   std::vector<LightweightString<wchar_t>> categories;
   for (const Zb::Ptr<iRemoteProjectSpace::iAction>& action : actions) {
      if (!action)
         continue;
      names.push_back(toUTF8(action->getName()).c_str());
      const LightweightString<wchar_t> category = action->getCategory();
      // A linear search in a vector keeps the order of first appearance, which a sorted set would
      // lose.
      if (std::find(categories.begin(), categories.end(), category) == categories.end())
         categories.push_back(category);
   }
   Journal::record("RemoteProjectSpaceMenuItems::getMenuItemsForActions", names);
   std::vector<MenuItem> items;
   for (const LightweightString<wchar_t>& category : categories) {
      MenuItem header{UIString(category)};
      header.setGroupState(1);
      // The header is only a caption, so it is disabled and can't be chosen.
      header.setEnabled(false);
      items.push_back(header);
      for (const Zb::Ptr<iRemoteProjectSpace::iAction>& action : actions) {
         if (!action || action->getCategory() != category)
            continue;
         MenuItem entry(UIString(action->getName()),
                        WidgetCallback(Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new ActionCallback(action)), "RemoteAction"));
         entry.setEnabled(action->isActive());
         items.push_back(entry);
      }
   }
   return items;
}
