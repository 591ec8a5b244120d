/*
 * Builds one menu of stereoscopic modes per shown target and stores the choices in the current
 * project. A menu holds only texts, so getModesForOutput serves twice: it supplies the entries
 * when a menu is made, and later turns the selected position back into a mode. Both uses depend on
 * the same mode order. The map menus_ links a target to its menu between the two steps.
 */
#include "project/card/Stereo3DPanel.h"

#include "outside/editing/CurrentProject.h"
#include "outside/media/TransitStatus.h"
#include "outside/media/ZbVideoResourceInfo.h"
#include "outside/toolkit/UifStd.h"
#include "project/card/CardControls.h"
#include "project/texts/CardSettingsTexts.h"

#include <algorithm>

namespace {

using Target = Stereo3DPanel::Target;
using Mode = Stereo3DPanel::Mode;

// This order sets both the layout from top to bottom and the order in which the modes are stored.
const Target kShownTargets[] = {Target(2), Target(3), Target(4)};
// The modes of the menus; mode 11 is never offered, mode 6 only for target 1.
const int kUIModes[] = {1, 2, 3, 4, 5, 7, 8, 9, 10, 12};

int panelHeight()
{
   return 3 * UifStd::getRowHeight() + 3 * UifStd::getWidgetGap();
}

} // namespace

Stereo3DPanel::InitArgs::InitArgs() : StandardPanel::InitArgs(0, panelHeight())
{
}

Stereo3DPanel::Stereo3DPanel(const InitArgs& args) : StandardPanel(args)
{
   setIdString("Stereo3DPanel");
   // InitArgs asks for width 0, so the real width must be set before createWidgets, which sizes
   // the menus to the user area.
   if (width() == 0)
      resize(calcSize().x, height());
   setResizable(false);
   createWidgets();
}

Stereo3DPanel::~Stereo3DPanel() = default;

XY<int> Stereo3DPanel::calcSize()
{
   return XY<int>(15 * UifStd::getRowHeight(), panelHeight());
}

void Stereo3DPanel::getModesForOutput(Target target, std::vector<Mode>& modes)
{
   switch (int(target)) {
   case 1:
      // Target 1 gets mode 6 first and then falls through to the ten common modes, eleven in all.
      modes.push_back(Mode(6));
      [[fallthrough]];
   case 2:
   case 3:
      for (const int mode : kUIModes)
         modes.push_back(Mode(mode));
      break;
   case 4:
      modes = ZbVideoResourceInfo::getAllSupportedStereoModes();
      break;
   default:
      break;
   }
}

UIString Stereo3DPanel::getModeText(Mode mode)
{
   // The mode texts are consecutive resources starting at mode 1, so mode 3 uses
   // kStereoLeftEyeOnly + 2. A mode outside 1 to 12 shows the first text.
   return UIString(mode >= 1 && mode <= 12 ? CardSettingsTexts::kStereoLeftEyeOnly - 1 + int(mode)
                                           : CardSettingsTexts::kStereoLeftEyeOnly);
}

UIString Stereo3DPanel::getTargetTitle(Target target)
{
   return UIString(target >= 2 && target <= 4 ? CardSettingsTexts::kViewer - 1 + int(target) : CardSettingsTexts::kViewer);
}

DropDownMenuButton* Stereo3DPanel::getMenu(Target target) const
{
   // A lookup with find leaves the map unchanged for a target that has no menu.
   const auto found = menus_.find(target);
   return found == menus_.end() ? nullptr : found->second;
}

void Stereo3DPanel::createWidgets()
{
   const Zb::Rectangle<int> area = getUserArea();
   int top = area.y1;
   for (const Target target : kShownTargets) {
      // The returned menu sits inside a titled parent, and it is the parent that has to be
      // measured and moved. Its height comes off before setPos because the position is its lower
      // edge.
      Glob* titled = createWidgetsForOutput(target)->parent();
      top -= titled->height();
      titled->setPos(area.x0, top);
      top -= UifStd::getWidgetGap();
   }
}

DropDownMenuButton* Stereo3DPanel::createWidgetsForOutput(Target target)
{
   const Mode current = Zb::CurrentProject::getStereoscopicPreviewMode(target).mode;
   std::vector<Mode> modes;
   getModesForOutput(target, modes);
   const auto found = std::find(modes.begin(), modes.end(), current);
   // A current mode that is not offered selects the first entry. For target 2, mode 7 is at
   // position 5, as mode 6 is missing from the list.
   const unsigned short selected = found == modes.end() ? 0 : static_cast<unsigned short>(found - modes.begin());

   const Zb::Rectangle<int> area = getUserArea();
   std::vector<MenuItem> entries;
   for (const Mode mode : modes)
      entries.emplace_back(getModeText(mode));
   // createWidgets places it.
   DropDownMenuButton* menu =
      CardControls::addTitledMenu(this, ("StereoMode" + std::to_string(int(target))).c_str(), getTargetTitle(target),
                                  entries, area.x1 - area.x0, Glob::UserTopLeft(0, 0));
   menu->getMenuData().setSelectedItemPhysical(selected, false);
   menus_[target] = menu;
   return menu;
}

int Stereo3DPanel::handleMessageEvent(const LightweightString<char>& message, Glob*)
{
   // Taken as handled without storing anything; only the drop-down message below leads to a store.
   if (message == "ddBtnClickMsg")
      return 1;
   if (message != DropDownMenuButton::dropDownMenuButtonMsg)
      return 0;
   TransitStatus::manager()->setState(0); // playback stops before the preview changes
   for (const Target target : kShownTargets) {
      // A fresh list for each target is needed because getModesForOutput appends for targets 2 and
      // 3, and leftovers would shift the positions.
      std::vector<Mode> modes;
      getModesForOutput(target, modes);
      const DropDownMenuButton* menu = getMenu(target);
      // The offered modes may have changed since the menu was made: a position past them
      // stores nothing.
      const unsigned short selected = menu ? menu->getMenuData().getSelectedItem() : MenuData::kNoItem;
      // A missing menu yields kNoItem and must store nothing either. The last argument is true for
      // target 4 alone.
      if (selected < modes.size())
         Zb::CurrentProject::setStereoscopicPreviewMode(target, modes[selected], target == Target(4));
   }
   return 1;
}

int Stereo3DPanel::handleEvent(Event& event)
{
   if (event.type_ == eMessageEvent)
      if (const int handled = handleMessageEvent(event.message_, event.sender_))
         return handled;
   return StandardPanel::handleEvent(event);
}
