/*
 * Provides the panels in which the phases of a tutorial are edited; each panel writes the user's
 * changes straight into the Tutorial::Phase it was given. PhaseWidgetBase sorts a phase into a
 * kind, colours the panel by it and runs the region grab, in which the user picks a target on the
 * screen. A grab begins with the button's message, waits in a global mouse listener, passes the
 * picked region to the derived panel's handleRegionSelection and then ends. Other changes arrive
 * as messages in handleEvent or, in ActionWidget, as callbacks on the UI thread.
 */
#include "project/guide/PhaseWidgets.h"

#include "OS/iEventHandler.h"
#include "Zb/Callback.h"
#include "Zb/Notifier.h"
#include "misc/ResourceStrings.h"
#include "outside/toolkit/Canvas.h"
#include "outside/toolkit/CoordinateOrigin.h"
#include "outside/toolkit/Event.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/IconCache.h"
#include "outside/toolkit/ImageButton.h"
#include "outside/toolkit/MenuData.h"
#include "outside/toolkit/TitleMenuButton.h"
#include "outside/toolkit/TitleTextBox.h"
#include "outside/toolkit/ToolkitTexts.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/toolkit/UifStd.h"
#include "outside/toolkit/ZbTTF.h"
#include "outside/toolkit/ZbToolTip.h"
#include "outside/utility/StringConversion.h"
#include "outside/utility/WrappedData.h"
#include "project/guide/TutorialViewerPanel.h"
#include "project/texts/CardSettingsTexts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr uintptr_t kGrabEvents = 0x300; // mouse events (0x1xx) and key presses (0x200)
constexpr int kPickerCursor = 26;
// Stands for an empty choice in two places: the first entry of the Target menu, and the modifier
// button's label when no key is set.
const ResId kNoTargetText = 10005;
// More than a label: handleModifier compares the chosen text with this one to learn whether a key
// was switched on.
const ResId kOnText = ToolkitTexts::kOk;
const ResId kOffText = ToolkitTexts::kCancel;
const char* const kTextEnteredMsg = "PhaseWidget::textEntered";

int row()
{
   return UifStd::getRowHeight();
}

int rowGap()
{
   return UifStd::getRowGap();
}

StandardPanel::Border editorBorder()
{
   return StandardPanel::Border(2, 0, 15);
}

template <class Obj>
WidgetCallback direct(Obj* object, int (Obj::*method)(const NotifyMsg&), const char* name = "")
{
   return WidgetCallback(Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new MethodCallback<Obj, NotifyMsg, int>(object, method)),
                         LightweightString<char>(name));
}

std::vector<MenuItem> itemsNamed(const std::vector<LightweightString<wchar_t>>& names)
{
   std::vector<MenuItem> items;
   for (const LightweightString<wchar_t>& name : names)
      items.emplace_back(UIString(name));
   return items;
}

std::vector<LightweightString<wchar_t>> regionNames(const std::vector<iActiveRegion::Region>& regions)
{
   std::vector<LightweightString<wchar_t>> names;
   for (const iActiveRegion::Region& region : regions)
      names.push_back(region.name);
   return names;
}

// A full-width, one-row TitleMenuButton at `top` pixels under the user area's top edge.
TitleMenuButton* menuButton(StandardPanel& panel, const wchar_t* title, const std::vector<MenuItem>& items, int width,
                            int top)
{
   // A width of zero or less becomes 1, since a negative one would wrap in the unsigned short: -5
   // would turn into 65531.
   TitleMenuButton::InitArgs args(UIString(title), items, 0, static_cast<unsigned short>(std::max(1, width)),
                                  static_cast<unsigned short>(row()));
   auto* button = panel.createChild<TitleMenuButton>(args, Glob::UserTopLeft(0, top));
   // The title doubles as the widget's id, so changing a title changes the name the button goes
   // by.
   button->setIdString(toUTF8(LightweightString<wchar_t>(title)));
   return button;
}

int userWidth(const Glob& glob)
{
   return glob.getUserArea().width();
}

// The text of the item chosen in a menu button.
LightweightString<wchar_t> chosenText(const TitleMenuButton* button)
{
   return button->getBtn()->getSelectedItemNameW();
}

} // namespace

// PhaseWidgetBase -------------------------------------------------------------------------------

const char* const PhaseWidgetBase::kGrabMsg = "PhaseWidget::grab";

PhaseWidgetBase::InitArgs::InitArgs(const Zb::Ptr<Tutorial::Phase>& p, int width, int height)
   : StandardPanel::InitArgs(width, height), phase(p)
{
}

// The first match wins, so the order of the tests settles phases with several fields filled: one
// with a duration of 2 and a message text is a pause. A phase with none of them filled is kNoKind.
PhaseWidgetBase::eKind PhaseWidgetBase::kindOf(const Tutorial::Phase& phase)
{
   if (phase.duration != 0.0f) // NaN too
      return kPause;
   if (!phase.message.text.empty())
      return kMessage;
   if (phase.action.valid())
      return kAction;
   if (!phase.pointer.target.empty())
      return kPointerMove;
   return kNoKind;
}

// Rows have gaps only between them, hence one gap fewer than rows. With rows 20 high and gaps of
// 4, three rows need 3 * 20 + 2 * 4 = 68 pixels, to which calcPanelSize adds the border.
int PhaseWidgetBase::calcHeight(int rows)
{
   const int content = rows * row() + (rows - 1) * rowGap();
   return StandardPanel::calcPanelSize(XY<int>(0, content), 0, editorBorder()).y;
}

NormalisedRGB PhaseWidgetBase::faceColour(eKind kind)
{
   NormalisedRGB tint;
   switch (kind) {
   case kPause:
      tint = NormalisedRGB(104 / 255.0f, 58 / 255.0f, 78 / 255.0f);
      break;
   case kMessage:
      tint = NormalisedRGB(0.0f, 78 / 255.0f, 104 / 255.0f);
      break;
   case kAction:
      tint = NormalisedRGB(0.0f, 104 / 255.0f, 78 / 255.0f);
      break;
   case kPointerMove:
      tint = NormalisedRGB(123 / 255.0f, 47 / 255.0f, 0.0f);
      break;
   default:
      break;
   }
   // The tint is mixed with a colour of the current scheme, so that the panels fit a light or a
   // dark scheme. kNoKind brings in the default colour as its tint.
   return Palette::mixed(tint, UifStd::getColourScheme().window(3), 0.7);
}

// The colour is worked out from the phase as it is now. A null phase gets the colour of kNoKind,
// but the derived panels read the phase in their constructors and so need a real one.
PhaseWidgetBase::PhaseWidgetBase(const InitArgs& args)
   : StandardPanel(args), phase_(args.phase),
     face_(faceColour(args.phase ? kindOf(*args.phase) : kNoKind))
{
   setBorder(editorBorder());
   setResizable(false);
   setMovable(false);
}

PhaseWidgetBase::~PhaseWidgetBase()
{
   // A panel may be deleted in the middle of a grab. The intercept stack would then keep a pointer
   // to it, and the cursor and tooltips would stay as the grab had set them.
   endRegionGrab();
}

// Does nothing by default, for panels that have no target to set; MessageWidget and
// PointerMoveWidget override it.
void PhaseWidgetBase::handleRegionSelection(const iActiveRegion::Region&)
{
}

// True means that a grab is running, also when it was running before the call, so a second click
// on the button does not push the panel twice.
bool PhaseWidgetBase::startRegionGrab()
{
   if (isGrabbing())
      return true;
   // Comes first because it is the step that can fail: on false nothing else has been changed and
   // there is nothing to undo.
   if (!TutorialViewerPanel::showActiveRegions(true))
      return false;
   grabStamp_ = IdStamp::make();
   // The event mask travels as the context pointer and comes back to fsFilterThis, which turns it
   // into a number again. It is never used as an address.
   getEventInterceptStack(0).push(this, reinterpret_cast<void*>(kGrabEvents));
   glib_enableMouseContextLogic(false);
   ZbTooltipsEnable(false);
   glib_setCursor(kPickerCursor);
   // The guard is held for as long as the grab lasts and let go in endRegionGrab.
   grabGuard_ = Glib::addMouseListener(Zb::Ptr<iCallbackBase<int, NotifyMsg>>(
      new MethodCallback<PhaseWidgetBase, NotifyMsg, int>(this, &PhaseWidgetBase::handleGlobalMouseEvent)));
   return true;
}

int PhaseWidgetBase::handleGrab(const NotifyMsg&)
{
   startRegionGrab();
   return 0;
}

// Undoes what startRegionGrab set up. Without a grab it returns at once, so the destructor can
// call it whatever the state.
void PhaseWidgetBase::endRegionGrab()
{
   if (!isGrabbing())
      return;
   TutorialViewerPanel::showActiveRegions(false);
   getEventInterceptStack(0).remove(this);
   grabStamp_ = IdStamp();
   grabGuard_ = Zb::Ptr<Zb::Guard>();
   glib_setCursor(0);
   glib_enableMouseContextLogic(true);
   ZbTooltipsEnable(true);
}

// Acts on the release of the left button. A glob that is not an active region also ends the grab,
// with nothing chosen, which gives the user a way out. It returns 1 when the release was used and
// 0 when it was ignored.
int PhaseWidgetBase::handleGlobalMouseEvent(const NotifyMsg& msg)
{
   const Zb::Ptr<WrappedData<MouseEvent>> wrapped = msg.getData<WrappedData<MouseEvent>>();
   if (!wrapped || wrapped->get().type_ != MouseEvent::eLeftUp || !isGrabbing())
      return 0;
   Canvas* root = glib_rootcanvas();
   Glob* under = canvas_to_glob(canvas_pick(root, glib_getMousePos()));
   if (!under)
      return 0; // empty space: the grab goes on
   // handleRegionSelection is virtual and may lead to this panel being deleted. The handle shows
   // whether it is still there, so that endRegionGrab does not run on a dead object.
   const GlobHandle<Glob> self(this);
   if (const auto* region = dynamic_cast<const iActiveRegion*>(under)) {
      // Kept as a copy, so the region stays usable even if the handler changes the widgets on the
      // screen.
      const iActiveRegion::Region picked = region->getActiveRegion();
      handleRegionSelection(picked);
   }
   if (self.valid())
      endRegionGrab();
   return 1;
}

// The grab button's message is handled here alone. A derived handleEvent must therefore pass on
// what it does not use, or the button stops working.
int PhaseWidgetBase::handleEvent(Event& event)
{
   if (event.type_ == eMessageEvent && event.message_ == kGrabMsg)
      return handleGrab(NotifyMsg()), 1;
   return StandardPanel::handleEvent(event);
}

// Keeps one row's width free at the right for the square grab button. With a user area 200 wide
// and rows of 20, the list becomes 180 wide and the button starts 180 from the left edge. The list
// never gets narrower than 1.
void PhaseWidgetBase::stretchBesideGrab(Glob* list, ImageButton* grab)
{
   const int w = userWidth(*this);
   list->resize(std::max(1, w - row()), list->height());
   grab->setPos(getUserArea().x0 + w - row(), grab->ypos());
}

// Answers 1 only during a grab and for event types that share a bit with the mask: 0x101 & 0x300
// is 0x100, so it matches, while 0x400 gives 0.
int PhaseWidgetBase::fsFilterThis(Event& event, void* context)
{
   const uintptr_t mask = reinterpret_cast<uintptr_t>(context);
   return isGrabbing() && (event.type_ & mask) != 0 ? 1 : 0;
}

void PhaseWidgetBase::draw()
{
   fillRect(0, 0, width(), height(), face_);
   drawFrame(0, 0, width(), height(), UifStd::getColourScheme().panelBorder());
}

// Makes a square button, one row each way. It carries kGrabMsg, which PhaseWidgetBase::handleEvent
// turns into a grab.
ImageButton* PhaseWidgetBase::makeGrabButton(int x, int top)
{
   ImageButton::InitArgs args(getIconPath(L"eyedropper.png"), kGrabMsg, row(), row());
   args.fallbackGlyph = ZbTTF::eArrowUp;
   auto* button = createChild<ImageButton>(args, Glob::UserTopLeft(x, top));
   button->setIdString("RegionGrab");
   button->setContextString(L"Pick a region on the screen");
   return button;
}

// PauseWidget -----------------------------------------------------------------------------------

const std::vector<float> PauseWidget::kDurations = {0.0f, 0.1f, 0.25f, 0.5f, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

PauseWidget::PauseWidget(const InitArgs& args) : PhaseWidgetBase(args)
{
   setIdString("PauseWidget");
   std::vector<LightweightString<wchar_t>> names;
   // handleDurationChange reads the chosen text back as the number, so each name has to carry its
   // full value, such as 0.25.
   for (float d : kDurations)
      names.push_back(Zb::WStringFromFloat(d, 2));
   duration_ = menuButton(*this, L"Pause", itemsNamed(names), userWidth(*this), 0);
   // The last length not above the phase's; the first for less than 0.1 s or NaN.
   const float d = phase_->duration;
   unsigned short shown = 0;
   if (!std::isnan(d) && d >= 0.1f)
      for (size_t i = 0; i < kDurations.size(); ++i)
         if (kDurations[i] <= d)
            shown = static_cast<unsigned short>(i);
   duration_->setSelectedItem(shown);
}

PauseWidget::~PauseWidget() = default;

int PauseWidget::handleDurationChange(const NotifyMsg&)
{
   phase_->duration = float(Zb::FloatFromWString(chosenText(duration_), 0));
   return 0;
}

int PauseWidget::handleEvent(Event& event)
{
   if (event.type_ == eMessageEvent && event.sender_ == duration_ &&
       event.message_ == DropDownMenuButton::dropDownMenuButtonMsg)
      return handleDurationChange(NotifyMsg()), 1;
   return PhaseWidgetBase::handleEvent(event);
}

void PauseWidget::resized()
{
   PhaseWidgetBase::resized();
   // Covers a resize that comes before the constructor has made the button.
   if (duration_)
      duration_->resize(userWidth(*this), duration_->height());
}

// MessageWidget ---------------------------------------------------------------------------------

MessageWidget::InitArgs::InitArgs(const Zb::Ptr<Tutorial::Phase>& p, int width,
                                  const std::vector<iActiveRegion::Region>& r)
   : PhaseWidgetBase::InitArgs(p, width, calcHeight(3)), regions(r)
{
}

// Lays out three rows: the text, the location, and the target with its grab button. updateWidgets
// comes last because it uses the children made before it.
MessageWidget::MessageWidget(const InitArgs& args) : PhaseWidgetBase(args)
{
   setIdString("MessageWidget");
   const int w = userWidth(*this);
   // The title takes the left half, as beside the menu buttons under it.
   TitleTextBox::InitArgs textArgs(UIString(L"Message"), UIString(phase_->message.text), static_cast<unsigned short>(w / 2),
                                   static_cast<unsigned short>(w), static_cast<unsigned short>(row()),
                                   TitleTextBox::eTitleLeft);
   text_ = createChild<TitleTextBox>(textArgs, Glob::UserTopLeft(0, 0));
   text_->setIdString("Message");

   // Location: the relativities beside a target, then the origins in the sandbox.
   std::vector<MenuItem> locations;
   // The entries are the names asString gives, because handleLocationChange turns the chosen name
   // back into a value.
   for (eWidgetRelativity r : {eAbove, eBelow, eRightOf, eLeftOf}) {
      MenuItem item(UIString(fromUTF8(asString(r))));
      if (r == eLeftOf)
         item.setSurround(6, 0);
      locations.push_back(item);
   }
   // Starts at 1 because an origin of 0 means that the message has none and stands beside a
   // target.
   for (int o = 1; o <= eLastOrigin; ++o)
      locations.emplace_back(UIString(fromUTF8(asString(eCoordinateOrigin(o)))));
   location_ = menuButton(*this, L"Location", locations, w, row() + rowGap());

   // The empty choice must stay at index 0: handleTargetChange and updateWidgets both rely on that
   // place.
   std::vector<LightweightString<wchar_t>> targets{UIString(kNoTargetText).getString()};
   for (const LightweightString<wchar_t>& name : regionNames(args.regions))
      targets.push_back(name);
   target_ = menuButton(*this, L"Target", itemsNamed(targets), w - row(), 2 * (row() + rowGap()));
   grab_ = makeGrabButton(w - row(), 2 * (row() + rowGap()));

   text_->requestCallback(kTextEnteredMsg, this, TitleTextBox::eEntered);
   updateWidgets(0);
}

MessageWidget::~MessageWidget() = default;

int MessageWidget::handleNameEntry(const NotifyMsg&)
{
   phase_->message.text = text_->getString();
   return 0;
}

// One menu holds two kinds of value, so the text is first tried as an origin. A result of 0 means
// it was a relativity. Choosing an origin clears the target, which has no meaning then; choosing a
// relativity keeps the target.
int MessageWidget::handleLocationChange(const NotifyMsg&)
{
   const LightweightString<char> text = toUTF8(chosenText(location_));
   Tutorial::Message& m = phase_->message;
   m.origin = CoordinateOriginFromString(text);
   if (m.origin != 0)
      m.target = LightweightString<wchar_t>();
   else
      m.relativity = WidgetRelativityFromString(text);
   updateWidgets(1);
   return 0;
}

int MessageWidget::handleTargetChange(const NotifyMsg&)
{
   // Tested by index, so that the words of the empty choice are not stored as if they were a
   // region's name.
   if (target_->getSelectedItem() == 0)
      phase_->message.target = LightweightString<wchar_t>();
   else
      phase_->message.target = chosenText(target_);
   return 0;
}

void MessageWidget::handleRegionSelection(const iActiveRegion::Region& region)
{
   phase_->message.target = region.name;
   updateWidgets(1);
}

// Brings the controls in line with the phase and writes nothing to it. Pass 1 to redraw them as
// well; the constructor passes 0.
void MessageWidget::updateWidgets(int redraw)
{
   const Tutorial::Message& m = phase_->message;
   // A target missing from the menu, such as a region not on the list given at construction, shows
   // as the empty choice while the phase keeps its name.
   if (m.target.empty() || !target_->setSelectedItem(UIString(m.target)))
      target_->setSelectedItem(0);
   const bool placed = m.origin != 0;
   // A target counts only while no origin is set, so the menu and the grab button are switched off
   // together.
   target_->setActive(!placed);
   grab_->setActive(!placed);
   const LightweightString<char> where =
      placed ? asString(eCoordinateOrigin(m.origin)) : asString(eWidgetRelativity(m.relativity));
   location_->setSelectedItem(UIString(fromUTF8(where)));
   if (redraw == 1) {
      target_->redraw();
      location_->redraw();
      grab_->redraw();
   }
}

int MessageWidget::handleEvent(Event& event)
{
   if (event.type_ == eMessageEvent) {
      if (event.message_ == kTextEnteredMsg)
         return handleNameEntry(NotifyMsg()), 1;
      if (event.message_ == DropDownMenuButton::dropDownMenuButtonMsg) {
         // Both menus send the same message; only the sender tells them apart.
         if (event.sender_ == location_)
            return handleLocationChange(NotifyMsg()), 1;
         if (event.sender_ == target_)
            return handleTargetChange(NotifyMsg()), 1;
      }
   }
   return PhaseWidgetBase::handleEvent(event);
}

void MessageWidget::resized()
{
   PhaseWidgetBase::resized();
   // The grab button is the last child made, so once it exists the other three do too.
   if (!grab_)
      return;
   const int w = userWidth(*this);
   text_->resize(w, text_->height());
   location_->resize(w, location_->height());
   stretchBesideGrab(target_, grab_);
}

// ActionWidget ----------------------------------------------------------------------------------

const std::vector<uint32_t> ActionWidget::kModifiers = {KeyEvent::eShift, KeyEvent::eControl, KeyEvent::eCommand,
                                                        KeyEvent::eOption};

namespace {

// Builds one entry per modifier key, each with an Off and On choice. The key's index in kModifiers
// goes along as the callback's name: Control, at index 1, is named "1", and handleModifier reads
// that back. Off comes first, so a held key selects entry 1.
std::vector<MenuItem> modifierItems(ActionWidget* editor, uint32_t held)
{
   std::vector<MenuItem> items;
   for (size_t i = 0; i < ActionWidget::kModifiers.size(); ++i) {
      const uint32_t bit = ActionWidget::kModifiers[i];
      const LightweightString<char> index(std::to_string(i).c_str());
      MenuItem item(UIString(Tutorial::Action::asString(bit)),
                    WidgetCallback(makeUIThreadCallback(editor, &ActionWidget::handleModifier, true), index),
                    {UIString(kOffText), UIString(kOnText)}, MenuItemIndex((held & bit) ? 1 : 0));
      items.push_back(item);
   }
   return items;
}

} // namespace

ActionWidget::ActionWidget(const InitArgs& args) : PhaseWidgetBase(args)
{
   setIdString("ActionWidget");
   const int w = userWidth(*this);
   // updateWidgets selects these by position, left click at 0 and right click at 1, so the order
   // must stay.
   std::vector<MenuItem> actions{
      MenuItem(UIString(L"Left click"), WidgetCallback(makeUIThreadCallback(this, &ActionWidget::setLeftClick, true), "")),
      MenuItem(UIString(L"Right click"), WidgetCallback(makeUIThreadCallback(this, &ActionWidget::setRightClick, true), ""))};
   action_ = menuButton(*this, L"Action", actions, w, 0);

   const DropDownButtonInitArgs button(UIString(kNoTargetText), 6 * row(), row());
   const Menu::InitArgs menu(modifierItems(this, phase_->action.modifiers), nullptr, 1);
   // The button is six rows wide and the title takes the rest: with a width of 300 and rows of 20,
   // 120 and 180. In a narrower panel the title shrinks to 0.
   TitledGlob<DropDownButtonEx<MenuGlob>>::InitArgs titled(UIString(L"Modifier key"),
                                                          DropDownButtonEx<MenuGlob>::InitArgs(button, menu), w, row(),
                                                          std::max(0, w - 6 * row()));
   modifiers_ = createChild<TitledGlob<DropDownButtonEx<MenuGlob>>>(titled, Glob::UserTopLeft(0, row() + rowGap()));
   modifiers_->setIdString("Modifier key");
   updateWidgets(0);
}

ActionWidget::~ActionWidget() = default;

int ActionWidget::setLeftClick(const NotifyMsg&)
{
   phase_->action.name = "LeftClick";
   return 0;
}

int ActionWidget::setRightClick(const NotifyMsg&)
{
   phase_->action.name = "RightClick";
   return 0;
}

int ActionWidget::handleModifier(const NotifyMsg& msg)
{
   const Zb::Ptr<MenuData::Change> change = msg.getData<MenuData::Change>();
   if (!change)
      return 0;
   const size_t index = size_t(std::strtoul(msg.getMessageName().c_str(), nullptr, 10));
   // The index comes from text, so it is checked before it is used on the table.
   if (index >= kModifiers.size())
      return 0;
   const uint32_t bit = kModifiers[index];
   // The change carries the chosen words, so they are compared with the On text, ignoring case.
   // Any other text clears the bit; the other keys' bits stay as they are.
   if (LightweightString<wchar_t>::icompare(change->text_.c_str(), UIString(kOnText).getString().c_str()) == 0)
      phase_->action.modifiers |= bit;
   else
      phase_->action.modifiers &= ~bit;
   updateWidgets(1);
   return 0;
}

// The label lists the held keys in the order of kModifiers, joined by commas, whatever order they
// were switched on in. With none held it shows the empty choice.
void ActionWidget::updateWidgets(int redraw)
{
   const Tutorial::Action& a = phase_->action;
   LightweightString<wchar_t> label;
   for (uint32_t bit : kModifiers) {
      if (!(a.modifiers & bit))
         continue;
      if (!label.empty())
         label = label + L", ";
      label = label + Tutorial::Action::asString(bit);
   }
   DropDownButtonEx<MenuGlob>* button = modifiers_->getWidget();
   button->setLabel(UIString(label.empty() ? UIString(kNoTargetText).getString() : label));
   // The menu shows each key as it is now when it next drops down.
   button->getDropDownInitArgs().items = modifierItems(this, a.modifiers);
   // With another name, or none, neither entry is selected here and the phase is left alone.
   if (a.name == "LeftClick")
      action_->setSelectedItem(0);
   else if (a.name == "RightClick")
      action_->setSelectedItem(1);
   if (redraw == 1) {
      button->redraw();
      action_->redraw();
   }
}

void ActionWidget::resized()
{
   PhaseWidgetBase::resized();
   // The modifier button is made after the action menu, so this test answers for both.
   if (!modifiers_)
      return;
   const int w = userWidth(*this);
   action_->resize(w, action_->height());
   modifiers_->resize(w, modifiers_->height());
}

// PointerMoveWidget -----------------------------------------------------------------------------

PointerMoveWidget::PointerMoveWidget(const InitArgs& args) : PhaseWidgetBase(args)
{
   setIdString("PointerMoveWidget");
   const int w = userWidth(*this);
   // Unlike the Target menu of MessageWidget, this list has no empty entry: its items are the
   // regions alone.
   target_ = menuButton(*this, L"Move pointer to", itemsNamed(regionNames(args.regions)), w - row(), 0);
   grab_ = makeGrabButton(w - row(), 0);
   target_->setSelectedItem(UIString(phase_->pointer.getDisplayString()));
}

PointerMoveWidget::~PointerMoveWidget() = default;

int PointerMoveWidget::handlePositionChange(const NotifyMsg&)
{
   phase_->pointer.target = chosenText(target_);
   return 0;
}

void PointerMoveWidget::handleRegionSelection(const iActiveRegion::Region& region)
{
   // The phase gets the name directly, so the pick holds even if the menu has no such entry.
   phase_->pointer.target = region.name;
   target_->setSelectedItem(UIString(region.name));
   target_->redraw();
}

int PointerMoveWidget::handleEvent(Event& event)
{
   if (event.type_ == eMessageEvent) {
      if (event.message_ == DropDownMenuButton::dropDownMenuButtonMsg && event.sender_ == target_)
         return handlePositionChange(NotifyMsg()), 1;
   }
   // The grab button's message goes this way to the base class, which starts the grab.
   return PhaseWidgetBase::handleEvent(event);
}

void PointerMoveWidget::resized()
{
   PhaseWidgetBase::resized();
   if (grab_)
      stretchBesideGrab(target_, grab_);
}
