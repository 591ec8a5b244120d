/*
 * Builds the two tab pages from one Tutorial object and keeps that object, the list of editors and
 * the editors_ map in step. A new phase is filled in by one of the four add handlers and then goes
 * through addPhase, which puts it in the tutorial, makes its editor and lays the list out again.
 * The editors_ map ties a phase object to its editor: a right click uses it to find the phase,
 * which travels as the menu item's payload to handleDelete. Edits act on tutorial_ directly, and
 * handleSave passes that same object to TutorialsManager.
 */
#include "project/guide/TutorialBuilderPanel.h"

#include "misc/ResourceStrings.h"
#include "outside/toolkit/Canvas.h"
#include "outside/toolkit/DropDownMenuButton.h"
#include "outside/toolkit/Event.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/MenuData.h"
#include "outside/toolkit/TabbedDialogue.h"
#include "outside/toolkit/TextLabel.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/toolkit/UifStd.h"
#include "outside/toolkit/VerticalScrollingBase.h"
#include "outside/tutorials/TutorialsManager.h"
#include "outside/utility/StringConversion.h"
#include "project/guide/PhaseWidgets.h"

#include <algorithm>
#include <cwchar>
#include <string>

namespace {

int row()
{
   return UifStd::getRowHeight();
}

int gap()
{
   return UifStd::getWidgetGap();
}

const ResId kAddText = 11278;
const ResId kDeleteText = 10098;
const ResId kSaveText = 10091;

// The values are positions in the page list given to setPages, Components first and Phases second,
// and showTab compares them with the index that arrives in a tab message. Reordering the pages
// means changing these too.
enum : unsigned short
{
   kComponentsTab = 0,
   kPhasesTab = 1
};

// A fraction of the components window, as a person reads it: up to two decimals.
std::wstring fraction(double value)
{
   // The two decimals are fixed, so 0.5 reads "0.50" and 0.333 reads "0.33".
   wchar_t text[32];
   swprintf(text, 32, L"%.2f", value);
   return text;
}

// One line of the components tab: a sandbox widget by name, where it sits (and where it moves
// to during a phase) and its size, as fractions of the components window.
LightweightString<wchar_t> componentLine(const Tutorial::UIComponent& component)
{
   // A component at 0.25, 0.5 with size 0.4 by 0.3 that stays in place gives "Name: at 0.25, 0.50;
   // size 0.40 × 0.30".
   const auto at = [](const XY<double>& p) { return fraction(p.x) + L", " + fraction(p.y); };
   std::wstring line = fromUTF8(component.name).c_str();
   line += L": at " + at(component.pos1);
   // The exact comparison of doubles is enough to tell a widget that stays from one that moves:
   // the move is left out only when both coordinates are equal. A very small difference still
   // prints a second position, which may read the same as the first after rounding.
   if (component.pos2.x != component.pos1.x || component.pos2.y != component.pos1.y)
      line += L", moving to " + at(component.pos2);
   line += L"; size " + fraction(component.size.x) + L" \u00d7 " + fraction(component.size.y);
   return LightweightString<wchar_t>(line.c_str());
}

// A text label one standard row high. Its InitArgs serves both as the creation info for the base
// class and as the carrier of the text, so the list can create it from a single argument.
class ComponentRow : public TextLabel
{
public:
   struct InitArgs : GlobCreationInfo
   {
      InitArgs(const LightweightString<wchar_t>& line, int width) : GlobCreationInfo(width, row()), text(line) {}
      UIString text;
   };
   explicit ComponentRow(const InitArgs& args) : TextLabel(args.text, args) { setIdString("ComponentRow"); }
};

} // namespace

TutorialBuilderPanel::InitArgs::InitArgs(const Zb::Ptr<Tutorial>& t, const std::vector<iActiveRegion::Region>& r)
   : StandardPanel::InitArgs(500, 900), tutorial(t), regions(r)
{
}

// The order of steps matters here: setCurrentTutorial sets tutorial_ before the two lists are
// filled from it, the tabs exist before the lists that are placed below them, and showTab comes
// last because it uses both lists and the add button without a null check.
TutorialBuilderPanel::TutorialBuilderPanel(const InitArgs& args) : StandardPanel(args), regions_(args.regions)
{
   setIdString("TutorialBuilderPanel");
   setBorder(getDefaultBorder());
   addStandardWidgets(161);

   const Zb::Rectangle<int> area = getUserArea();
   TabbedDialogue::InitArgs tabArgs({UIString(L"Components"), UIString(L"Phases")}, area.width(),
                                    TabbedDialogue::minHeight(), 0);
   tabs_ = createChild<TabbedDialogue>(tabArgs, Glob::UserTopLeft(0, 0));
   tabs_->setPages({L"Components", L"Phases"}, 0, true);
   // The phases are what the builder edits: their tab shows first.
   tabs_->selectPage(kPhasesTab, false, false);

   setCurrentTutorial(args.tutorial);

   // Leaves two rows and two gaps of the user area free for what stands above and below the list.
   // With an area 800 high, rows of 20 and gaps of 5, the list gets 800 - 40 - 10 = 750. The lower
   // bound of 1 keeps the height positive in a very small panel. resized() repeats this sum, so
   // change both together.
   VerticalScrollingBase::InitArgs listArgs(area.width(), std::max(1, area.height() - 2 * row() - 2 * gap()), 0);
   list_ = createChild<VerticalScrollingBase>(listArgs, Glob::UserTopLeft(0, tabs_->height() + gap()));
   list_->setIdString("PhaseList");
   list_->setWidgetSpacing(UifStd::getRowGap());
   if (tutorial_) {
      // Limits the count to 65535 so that it fits the 16-bit index. Without the limit, 65536
      // phases would turn into a count of 0 and no editor would be made.
      const uint16_t count = uint16_t(std::min<size_t>(tutorial_->phases_.size(), 0xFFFF));
      for (uint16_t i = 0; i < count; ++i)
         addWidgetForPhase(tutorial_->getPhase(i));
   }

   // The components tab: a line per sandbox widget of the tutorial, in place of the phases.
   components_ = createChild<VerticalScrollingBase>(listArgs, Glob::UserTopLeft(0, tabs_->height() + gap()));
   // Has the same arguments and position as the phase list, so the two lie on top of each other
   // and showTab makes one of them visible at a time.
   components_->setIdString("ComponentList");
   components_->setWidgetSpacing(UifStd::getRowGap());
   if (tutorial_)
      for (const Tutorial::UIComponent& component : tutorial_->components_)
         components_->createManagedWidget<ComponentRow>(
            ComponentRow::InitArgs(componentLine(component), components_->getMaxWidgetWidth()));

   const UIString addLabel(kAddText);
   // Each entry calls one of the add handlers, which makes a phase of that kind and appends it
   // through addPhase.
   std::vector<MenuItem> kinds{
      MenuItem(UIString(L"Message"), WidgetCallback(makeUIThreadCallback(this, &TutorialBuilderPanel::addMessage, true), "")),
      MenuItem(UIString(L"Pause"), WidgetCallback(makeUIThreadCallback(this, &TutorialBuilderPanel::addPause, true), "")),
      MenuItem(UIString(L"Action"), WidgetCallback(makeUIThreadCallback(this, &TutorialBuilderPanel::addEvent, true), "")),
      MenuItem(UIString(L"Pointer move"),
               WidgetCallback(makeUIThreadCallback(this, &TutorialBuilderPanel::addPointerMove, true), ""))};
   const DropDownButtonInitArgs button(addLabel, DropDownMenuButton::calcWidth({addLabel}), row());
   DropDownButtonEx<MenuGlob>::InitArgs addArgs(button, Menu::InitArgs(kinds, nullptr, 1));
   const int border = getBorder().getSize();
   add_ = createChild<DropDownButtonEx<MenuGlob>>(addArgs, Glob::BottomLeft(border, border));
   add_->setIdString("AddPhase");
   showTab(kPhasesTab);
}

// The index is tested against the phases tab alone, so another value shows the components. The add
// button goes with the phase list, since it acts on phases.
void TutorialBuilderPanel::showTab(unsigned short index)
{
   const bool phases = index == kPhasesTab;
   list_->setVisible(phases);
   add_->setVisible(phases);
   components_->setVisible(!phases);
   redraw();
}

TutorialBuilderPanel::~TutorialBuilderPanel()
{
   // The menu is made with new in openMenu and not as a child of the panel, so it is removed here.
   // Its items hold callbacks to this panel, which must not outlive it.
   menu_.deleteGlob();
}

Glob* TutorialBuilderPanel::getEditor(const Zb::Ptr<Tutorial::Phase>& phase) const
{
   // The lookup goes by the address of the phase object, so a different phase with equal contents
   // is not found.
   const auto found = editors_.find(phase);
   return found == editors_.end() ? nullptr : found->second;
}

// Changes the tutorial and the title but leaves the lists and editors_ alone. The constructor
// calls it before it fills them. Without a tutorial the title falls back to a fixed text.
void TutorialBuilderPanel::setCurrentTutorial(const Zb::Ptr<Tutorial>& tutorial)
{
   tutorial_ = tutorial;
   setTitle(tutorial_ ? tutorial_->name_ : LightweightString<wchar_t>(L"Tutorial Builder"));
   redraw();
}

// Does nothing for a null phase or one that already has an editor, so a phase object has at most
// one entry in editors_. It does not lay the list out; addPhase does that afterwards through
// relayList.
void TutorialBuilderPanel::addWidgetForPhase(const Zb::Ptr<Tutorial::Phase>& phase)
{
   if (!phase || editors_.count(phase))
      return;
   const int width = list_->getMaxWidgetWidth();
   Glob* editor = nullptr;
   // The kind is worked out from the phase itself, so a phase must have its fields filled in
   // before it gets here.
   switch (PhaseWidgetBase::kindOf(*phase)) {
   case PhaseWidgetBase::kPause:
      editor = list_->createManagedWidget<PauseWidget>(
         PhaseWidgetBase::InitArgs(phase, width, PhaseWidgetBase::calcHeight(1)));
      break;
   case PhaseWidgetBase::kMessage:
      editor = list_->createManagedWidget<MessageWidget>(MessageWidget::InitArgs(phase, width, regions_));
      break;
   case PhaseWidgetBase::kAction:
      editor = list_->createManagedWidget<ActionWidget>(
         PhaseWidgetBase::InitArgs(phase, width, PhaseWidgetBase::calcHeight(2)));
      break;
   case PhaseWidgetBase::kPointerMove: {
      PointerMoveWidget::InitArgs args(phase, width, regions_);
      args.height = PhaseWidgetBase::calcHeight(1);
      editor = list_->createManagedWidget<PointerMoveWidget>(args);
      break;
   }
   // A phase of another kind stays in the tutorial without an editor: getEditor returns null for
   // it and the right-click menu offers no delete item.
   default:
      return;
   }
   // The map holds a plain pointer to a widget the list manages, so the entry must go when the
   // widget leaves the list, as handleDelete does.
   editors_.emplace(phase, editor);
}

void TutorialBuilderPanel::relayList()
{
   list_->layOutManaged();
   list_->redraw();
}

// The common end of the add handlers. The null check on tutorial_ makes them do nothing when the
// panel has no tutorial.
void TutorialBuilderPanel::addPhase(const Zb::Ptr<Tutorial::Phase>& phase)
{
   if (!tutorial_ || !phase)
      return;
   tutorial_->addPhase(phase);
   addWidgetForPhase(phase);
   relayList();
}

int TutorialBuilderPanel::addMessage(const NotifyMsg&)
{
   // The text is set before addPhase because the editor is chosen from the phase's contents.
   Zb::Ptr<Tutorial::Phase> phase(new Tutorial::Phase);
   phase->message.text = L"And then?";
   phase->message.origin = 17;
   addPhase(phase);
   return 0;
}

int TutorialBuilderPanel::addPause(const NotifyMsg&)
{
   Zb::Ptr<Tutorial::Phase> phase(new Tutorial::Phase);
   phase->duration = 2.0f;
   addPhase(phase);
   return 0;
}

int TutorialBuilderPanel::addEvent(const NotifyMsg&)
{
   Zb::Ptr<Tutorial::Phase> phase(new Tutorial::Phase);
   phase->action.name = "LeftClick";
   addPhase(phase);
   return 0;
}

int TutorialBuilderPanel::addPointerMove(const NotifyMsg&)
{
   // Checked here as well as in addPhase, because the search below reads the tutorial's phases
   // first.
   if (!tutorial_)
      return 0;
   Zb::Ptr<Tutorial::Phase> phase(new Tutorial::Phase);
   // The first region is only the default target; the search below replaces it, together with the
   // position, when an earlier phase has a target. With phases that point at A, show a message and
   // point at B, the new move starts from B.
   if (!regions_.empty())
      phase->pointer.target = regions_.front().name;
   // The last phase that points somewhere gives the new one its place.
   for (auto it = tutorial_->phases_.rbegin(); it != tutorial_->phases_.rend(); ++it) {
      if (*it && !(*it)->pointer.target.empty()) {
         phase->pointer.position = (*it)->pointer.position;
         phase->pointer.target = (*it)->pointer.target;
         break;
      }
   }
   // With no region and no earlier target the move would point nowhere: nothing is added.
   if (phase->pointer.target.empty())
      return 0;
   addPhase(phase);
   return 0;
}

// Menu ------------------------------------------------------------------------------------------

void TutorialBuilderPanel::reviewMenu(MenuGlob& menu, const Event* event)
{
   menu.clearMenu();
   if (event) {
      // Takes the widget from the event's canvas when it has one, and otherwise looks for the one
      // at the pointer's root position.
      Glob* under = event->canvas_ ? canvas_to_glob(event->canvas_) : getOverlappedAtPosn(event->mouse_.root);
      if (under) {
         // The widget under the pointer is often a part inside an editor, so its parents count as
         // well as the editor itself. The first match ends the search and returns, which keeps the
         // save item out of the delete menu.
         for (const auto& [phase, editor] : editors_) {
            if (under != editor && !under->isParentedTo(editor))
               continue;
            MenuItem item(UIString(ellipsisResourceStrW(kDeleteText)),
                          WidgetCallback(makeUIThreadCallback(this, &TutorialBuilderPanel::handleDelete, true), ""));
            // The payload tells handleDelete which phase was meant; it comes back there as
            // payload_ of the menu change.
            item.setPayload(Zb::Ptr<iObject>(phase));
            item.setTextFormat(5);
            menu.addMenuItem(item);
            return;
         }
      }
   }
   if (menu.getItems().empty()) {
      menu.setTitle(UIString(tutorial_ ? tutorial_->name_ : LightweightString<wchar_t>()));
      menu.addMenuItem(MenuItem(UIString(ellipsisResourceStrW(kSaveText)),
                                WidgetCallback(makeUIThreadCallback(this, &TutorialBuilderPanel::handleSave, true), "")));
   }
}

// Removes the menu of an earlier click first, so the panel holds one at a time. The items are
// filled in before menu->review(), and menu_ keeps the new menu so that the next call or the
// destructor can delete it.
MenuGlob* TutorialBuilderPanel::openMenu(const Event& event)
{
   menu_.deleteGlob();
   GlobCreationInfo info(12 * row(), Menu::kEntryHeight);
   info.placement = Glob::Placement{GlobPlacement::eNone, event.mouse_.root.x, event.mouse_.root.y - info.height, 0};
   auto* menu = new MenuGlob(info);
   menu->setIdString("TutorialBuilderMenu");
   reviewMenu(*menu, &event);
   menu->review();
   menu_.set(menu, true);
   return menu;
}

int TutorialBuilderPanel::handleDelete(const NotifyMsg& msg)
{
   const Zb::Ptr<MenuData::Change> change = msg.getData<MenuData::Change>();
   if (!change || !tutorial_)
      return 0;
   // The cast gives null for a missing payload or one that is not a phase, and the handler then
   // leaves everything as it was.
   const Zb::Ptr<Tutorial::Phase> phase(dynamic_cast<Tutorial::Phase*>(change->payload_.get()));
   if (!phase)
      return 0;
   const auto found = editors_.find(phase);
   if (found == editors_.end())
      return 0;
   tutorial_->removePhase(phase);
   // The widget is taken out of the list before the map entry is erased, because erase makes the
   // iterator invalid and found->second could no longer be read.
   list_->unmanageWidget(found->second, true, true);
   editors_.erase(found);
   relayList();
   return 0;
}

int TutorialBuilderPanel::handleSave(const NotifyMsg&)
{
   if (!tutorial_)
      return 0;
   TutorialsManager& store = TutorialsManager::instance();
   // Fetched before the save, because afterwards the store holds the edited tutorial and the
   // earlier object could no longer be reached by its ID.
   const Zb::Ptr<Tutorial> stored = store.getTutorial(tutorial_->getID());
   if (!store.save(tutorial_)) {
      // The store keeps its copy and the file as they were.
      makeMessage(UIString(L"Tutorial Builder"),
                  UIString(LightweightString<wchar_t>(L"The tutorial \"") + tutorial_->name_ + L"\" could not be saved."));
      return 0;
   }
   // The store now holds the edited copy; one it held before shares its phases and texts.
   if (stored && stored != tutorial_) {
      stored->phases_ = tutorial_->phases_;
      stored->name_ = tutorial_->name_;
      stored->category_ = tutorial_->category_;
      stored->description_ = tutorial_->description_;
      stored->components_ = tutorial_->components_;
   }
   // The entry reads as one that opens something: it says where the tutorial went.
   makeMessage(UIString(L"Tutorial Builder"),
               UIString(LightweightString<wchar_t>(L"The tutorial \"") + tutorial_->name_ + L"\" is saved in " +
                        TutorialsManager::getLocation() + L"."));
   return 0;
}

int TutorialBuilderPanel::handleEvent(Event& event)
{
   // Checks the sender as well as the message, so only this panel's own tabs switch the page. The
   // event counts as handled even when its data is of another type, in which case the page stays
   // as it is.
   if (event.type_ == eMessageEvent && event.sender_ == tabs_ && event.message_ == TabbedDialogue::changePageMsg) {
      if (auto* details = dynamic_cast<EventMsgData<TabbedDialogue::TabDetails>*>(event.data_.get()))
         showTab(details->data_.index_);
      return 1;
   }
   // A right press that carries a canvas is passed on to the base class; only one without opens
   // the panel's menu here.
   if (event.type_ == eMouseRightPress && !event.canvas_) {
      openMenu(event);
      return 1;
   }
   return StandardPanel::handleEvent(event);
}

void TutorialBuilderPanel::resized()
{
   StandardPanel::resized();
   // Guards against a resize that comes before the constructor has made the tabs and the phase
   // list. components_ is made later still, hence its own check below.
   if (!tabs_ || !list_)
      return;
   const Zb::Rectangle<int> area = getUserArea();
   tabs_->resize(area.width(), tabs_->height());
   list_->resize(tabs_->width(), std::max(1, area.height() - 2 * gap() - 2 * row()));
   list_->layOutManaged();
   if (components_) {
      // Copies the phase list's size so that both pages keep covering the same area when the tab
      // changes.
      components_->resize(list_->width(), list_->height());
      components_->layOutManaged();
   }
}
