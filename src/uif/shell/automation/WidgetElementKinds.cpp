/*
 * Two static arrays fill the factory during static initialisation: one with makers for widget
 * classes, one with tests for widgets kept out of the tree. Three makers share order 4, where the
 * place in the array decides, so gvf_but_opt stands before TitleButton, and TitleButton before its
 * base Button. The element constructors take role and name from the live widget; later reads go
 * through the widget_ handle on the user-interface thread and fall back to a plain answer when the
 * widget has gone. Changes take one of three paths: a simulated click, a queued command, or a
 * direct setState() for check boxes.
 */
#include "uif/shell/automation/WidgetElementKinds.h"

#include "outside/toolkit/Button.h"
#include "outside/toolkit/Checkbox.h"
#include "outside/toolkit/Drawable.h"
#include "outside/toolkit/DropDownMenuButton.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/HTMLRenderer.h"
#include "outside/toolkit/HintWindow.h"
#include "outside/toolkit/SelectionRectangle.h"
#include "outside/toolkit/ImageView.h"
#include "outside/toolkit/ScrollBar.h"
#include "outside/toolkit/ScrollListGridViewItemBase.h"
#include "outside/toolkit/Slider.h"
#include "outside/toolkit/Splitter.h"
#include "outside/toolkit/Surround.h"
#include "outside/toolkit/TabbedDialogue.h"
#include "outside/toolkit/TextBoxBase.h"
#include "outside/toolkit/TextLabel.h"
#include "outside/toolkit/TipWindowBase.h"
#include "outside/toolkit/TitleGlob.h"
#include "outside/toolkit/TitleButton.h"
#include "outside/toolkit/TitleMenuButton.h"
#include "outside/toolkit/TitleTextBox.h"
#include "outside/toolkit/TitledComboBox.h"
#include "outside/toolkit/UifStd.h"
#include "outside/toolkit/WidgetGroup.h"
#include "outside/toolkit/WizardPanel.h"
#include "outside/toolkit/ZbTTF.h"
#include "outside/toolkit/ZbToolTip.h"
#include "outside/toolkit/gform.h"
#include "outside/utility/StringConversion.h"
#include "project/rooms/ZbLogo.h"
#include "uif/shell/automation/MenuElements.h"
#include "uif/shell/automation/SetValueCommand.h"
#include "uif/shell/automation/TableElements.h"
#include "uif/shell/automation/TreeElements.h"
#include "uif/shell/automation/WidgetElementFactory.h"

#include <algorithm>

namespace {

using Factory = WidgetWrapperFactory;

// Every element kind of the toolkit's classes with its order: the only place the orders are
// given. A class derived from another comes before it (a ColumnButton is a Button).
const WidgetKindRegistration kinds[] = {
   {1, Factory::kindOf<ColumnButton, ColumnButtonWrapper>()},
   {2, Factory::kindOf<DropDownMenuButton, DropDownMenuButtonWrapper>()},
   {3, Factory::kindOf<ScrollListGridViewItemBase, ScrollListGridViewItemWrapper>()},
   {4, Factory::kindOf<gvf_but_opt, FormChoiceWrapper>()},
   {4, Factory::kindOf<TitleButton, TitleButtonWrapper>()},
   {4, Factory::kindOf<Button, ButtonWrapper>()},
   {5, Factory::kindOf<Checkbox, CheckboxWrapper>()},
   {6, Factory::kindOf<TextLabel, TextLabelWrapper>()},
   {7, Factory::kindOf<Slider, SliderWrapper>()},
   {8, Factory::kindOf<ImageView, ImageViewWrapper>()},
   {9, Factory::kindOf<Tab, TabWrapper>()},
   {10, Factory::kindOf<Menu, MenuWrapper>()},
   {11, Factory::kindOf<TextBoxBase, TextBoxWrapper>()},
   {12, Factory::kindOf<ScrollBar, ScrollBarWrapper>()},
   {13, Factory::kindOf<TableWidget, TableWidgetWrapper>()},
   {14, Factory::kindOf<TabbedDialogue, TabbedDialogueWrapper>()},
   {15, Factory::kindOf<Splitter, SplitterWrapper>()},
   {16, Factory::kindOf<TreeView, TreeViewWrapper>()},
   {17, Factory::kindOf<WidgetGroup, WidgetGroupWrapper>()},
   {18, Factory::kindOf<WidgetHost, WidgetHostWrapper>()},
   {19, Factory::kindOf<TitleGlob, TitleGlobWrapper>()},
   {20, Factory::kindOf<TitleTextBox, TitledControlWrapper>()},
   {21, Factory::kindOf<TitleMenuButton, TitledControlWrapper>()},
   {22, Factory::kindOf<TitledComboBox, TitledControlWrapper>()},
   // The project library's panels on the root canvas that act on a click.
   {23, Factory::kindOf<ZbLogo, ClickableImageWrapper>()},
   {24, Factory::kindOf<gform, FormWrapper>()},
   {25, Factory::kindOf<WizardPanel, WizardPanelWrapper>()},
   {26, Factory::kindOf<HintWindow, HintWindowWrapper>()},
   {27, Factory::kindOf<SelectionRectangle, SelectionRectangleWrapper>()},
};

// Tip windows and surrounds are decoration, not part of the tree; a context hint is read.
const WidgetExclusionRegistration exclusions[] = {
   WidgetExclusionRegistration([](const Glob* glob) {
      // The second cast keeps context hints in the tree. Without it a HintWindow that is also a
      // TipWindowBase would be dropped by the sibling and child walks, and they would not reach
      // its HintWindowWrapper.
      return dynamic_cast<const TipWindowBase*>(glob) && !dynamic_cast<const HintWindow*>(glob);
   }),
   WidgetExclusionRegistration(Factory::exclusionOf<ZbToolTip>()),
   WidgetExclusionRegistration(Factory::exclusionOf<Surround>()),
   // A form's empty row.
   WidgetExclusionRegistration(Factory::exclusionOf<gvf_dummy>()),
};

template <class W>
W* typed(const WidgetHandle& handle)
{
   return handle.getTyped<W>();
}

// Queues a text value for the widget when, on the user-interface thread, it is still there
// as a W and `accepts` the text; whether it was queued.
template <class W, class Accepts>
bool queueTextValue(const WidgetHandle& handle, const LightweightString<wchar_t>& value, Accepts accepts,
                    typename SetValueCommand<W, LightweightString<wchar_t>>::Apply apply)
{
   // True means that the command was queued, not that the value is set: accepts runs now and apply
   // runs later, so apply has to cope with a widget that changed in between.
   bool queued = false;
   // The lambda writes to locals by reference and the result is read just after, so this relies on
   // runOnUIThread() being done with the lambda before it returns. The getters below rely on the
   // same.
   WidgetWrapperBase::runOnUIThread([&] {
      W* widget = typed<W>(handle);
      if (!widget || !accepts(*widget, value))
         return;
      queueSetValue(widget, value, apply);
      queued = true;
   });
   return queued;
}

// Clicks the widget at its centre, on the user-interface thread, when it is still there.
void clickCentre(const WidgetHandle& handle, bool doubleClick = false)
{
   WidgetWrapperBase::runOnUIThread([&] {
      if (Glob* glob = handle.get()) {
         const XY<int> centre(WidgetWrapperBase::kCentre, WidgetWrapperBase::kCentre);
         if (doubleClick)
            WidgetWrapperBase::sendDoubleClickEvent(glob, centre);
         else
            WidgetWrapperBase::sendClickEvent(glob, centre);
      }
   });
}

// Clears the box and types the text into it, then Return.
void typeInto(TextBoxBase& box, const LightweightString<wchar_t>& text)
{
   // Taken before anything is changed; a reference alone could not show that the box has gone.
   const GlobHandle<TextBoxBase> alive(&box);
   Drawable::disableRedraws();
   // Redraws come back on whatever a typed key does.
   struct Enable
   {
      ~Enable() { Drawable::enableRedraws(); }
   } enable;
   box.setString(UIString());
   // An empty text sends no characters, so the box is just cleared and given Return. The text "ab"
   // sends a, b and then 13.
   for (wchar_t ch : text) {
      box.handleKeyboardEvent(static_cast<unsigned>(ch));
      // A key may close the box (its owner reacts to typing).
      if (!alive.valid())
         return;
   }
   // 13 is the carriage return character. Nothing touches the box after it, as the owner may react
   // to Return by closing the box too.
   box.handleKeyboardEvent(13);
}

// position is in thumb terms, where the far end is 1 minus the view size, not the view position
// that clients pass. Both setViewPosition() overloads work it out before they queue the move.
void moveThumb(ScrollBar& bar, const double& position)
{
   bar.changeThumbPos(position);
}

} // namespace

// Button ------------------------------------------------------------------------------------

ButtonWrapper::ButtonWrapper(Button* button) : GlobWrapper(button)
{
   role_ = iUIAutomation::eButton;
   if (!button)
      return;
   // The label decides the name in three steps. Without one the hint is used; in the utility font
   // the label is a symbol, so the description of its first character is used; otherwise the label
   // itself is the name. The empty test has to come first because label[0] needs a character.
   const LightweightString<wchar_t> label = button->getLabel().getString();
   if (label.empty())
      name_ = getHint();
   else if (button->getFontDescription().name_ == getZbUtilityFontName())
      name_ = ZbTTF::getDescription(static_cast<unsigned>(label[0]));
   else
      name_ = label;
   if (button->idstring() == "DropDownButton")
      role_ = iUIAutomation::eDropDownButton;
}

TitleButtonWrapper::TitleButtonWrapper(TitleButton* button) : ButtonWrapper(button)
{
   // ButtonWrapper has already set a name from the label. A button titled "Format" that shows
   // "PNG" in an ordinary font is thus named "Format" with the value "PNG"; without the title its
   // name is "PNG" as well.
   if (button && !button->getTitle().getString().empty())
      name_ = button->getTitle().getString();
}

LightweightString<wchar_t> TitleButtonWrapper::getValue() const
{
   LightweightString<wchar_t> value;
   runOnUIThread([&] {
      if (TitleButton* button = typed<TitleButton>(widget_))
         value = button->getLabel().getString();
   });
   return value;
}

bool TitleButtonWrapper::setValue(const LightweightString<wchar_t>&)
{
   return false;
}

FormChoiceWrapper::FormChoiceWrapper(gvf_but_opt* button) : TitleButtonWrapper(button)
{
}

bool FormChoiceWrapper::setValue(const LightweightString<wchar_t>& value)
{
   // With the entries Low and High, High is queued and Medium is refused, as is any text when the
   // list is empty. The check is made before queueing; choose() gets the text later without
   // another look here.
   return queueTextValue<gvf_but_opt>(
      widget_, value,
      [](gvf_but_opt& button, const LightweightString<wchar_t>& text) {
         const std::vector<UIString>& entries = button.getEntries();
         return std::any_of(entries.begin(), entries.end(), [&](const UIString& entry) { return entry.getString() == text; });
      },
      [](gvf_but_opt& button, const LightweightString<wchar_t>& text) { button.choose(text); });
}

FormWrapper::FormWrapper(gform* form) : GlobWrapper(form)
{
   role_ = iUIAutomation::eWidgetGroup;
   if (form)
      name_ = fromUTF8(form->getName());
}

unsigned int ButtonWrapper::getState() const
{
   unsigned int state = GlobWrapper::getState();
   runOnUIThread([&] {
      if (Button* button = typed<Button>(widget_); button && button->getState() == 1)
         state |= iUIAutomation::ePressed;
   });
   return state | iUIAutomation::eInteractive;
}

void ButtonWrapper::invoke()
{
   clickCentre(widget_);
}

ColumnButtonWrapper::ColumnButtonWrapper(ColumnButton* button) : ButtonWrapper(button)
{
   // Runs after ButtonWrapper's constructor and so replaces whichever role that one chose,
   // eDropDownButton included.
   role_ = iUIAutomation::eColumnButton;
}

// Check box ---------------------------------------------------------------------------------

CheckboxWrapper::CheckboxWrapper(Checkbox* checkbox) : GlobWrapper(checkbox)
{
   role_ = iUIAutomation::eCheckbox;
   if (checkbox && !checkbox->getLabel().getString().empty())
      name_ = checkbox->getLabel().getString();
}

unsigned int CheckboxWrapper::getState() const
{
   unsigned int state = GlobWrapper::getState();
   // isEnabled() means ticked here, not open to use. It is a separate trip to the user-interface
   // thread, so the tick is read after the generic state and not together with it.
   if (isEnabled())
      state |= iUIAutomation::eChecked;
   return state | iUIAutomation::eInteractive;
}

bool CheckboxWrapper::isEnabled() const
{
   bool ticked = false;
   runOnUIThread([&] {
      if (Checkbox* box = typed<Checkbox>(widget_))
         ticked = box->getState();
   });
   return ticked;
}

void CheckboxWrapper::setEnabled(bool enabled)
{
   runOnUIThread([&] {
      Checkbox* box = typed<Checkbox>(widget_);
      if (!box || box->getState() == enabled)
         return;
      // The state is set before the message goes out, so an owner that reads the box in its
      // handler finds the new value.
      box->setState(enabled);
      // The owner hears of it as of a click, or it would act on a box it thinks unchanged.
      sendMsg(box->parent(), box, enabled ? Checkbox::tickedMsg : Checkbox::clearedMsg);
   });
}

ScrollListGridViewItemWrapper::ScrollListGridViewItemWrapper(ScrollListGridViewItemBase* item) : CheckboxWrapper(item)
{
}

void ScrollListGridViewItemWrapper::setEnabled(bool enabled)
{
   runOnUIThread([&] {
      // Checkbox is type enough, as setState() is all that is needed. There is no comparison with
      // the old state and no message, in contrast to CheckboxWrapper::setEnabled().
      if (Checkbox* item = typed<Checkbox>(widget_))
         item->setState(enabled);
   });
}

void ScrollListGridViewItemWrapper::invoke()
{
   clickCentre(widget_, true);
}

// Text label --------------------------------------------------------------------------------

TextLabelWrapper::TextLabelWrapper(TextLabel* label) : GlobWrapper(label)
{
   role_ = iUIAutomation::eText;
   if (!label)
      return;
   // The raw text stands as the name until the HTML branch finds a run: with the first runs "Save"
   // and " now" the name becomes "Save". An HTML text that parses to nothing, or whose first part
   // has no runs, keeps its markup as the name.
   name_ = label->getText().getString();
   if (HTMLRenderer::isHTML(name_)) {
      const HTMLRenderer::Document doc = HTMLRenderer::parse(name_, UifStd::instance()->getColourScheme());
      if (!doc.empty() && !doc.front().runs.empty())
         name_ = doc.front().runs.front().text;
   }
}

// Text box ----------------------------------------------------------------------------------

TextBoxWrapper::TextBoxWrapper(TextBoxBase* box) : GlobWrapper(box)
{
   role_ = iUIAutomation::eText;
   if (!box)
      return;
   // What an editable box holds is its value, so it keeps the generic name; a read-only box is
   // plain text and is named by its content.
   if (box->isEditable())
      role_ = iUIAutomation::eEditableText;
   else
      name_ = box->getString();
}

unsigned int TextBoxWrapper::getState() const
{
   unsigned int state = GlobWrapper::getState();
   runOnUIThread([&] {
      TextBoxBase* box = typed<TextBoxBase>(widget_);
      if (!box || !box->isEditable())
         return;
      state |= iUIAutomation::eInteractive;
      if (get_kbd_focus() == box)
         state |= iUIAutomation::eFocused;
   });
   return state;
}

LightweightString<wchar_t> TextBoxWrapper::getValue() const
{
   LightweightString<wchar_t> value;
   runOnUIThread([&] {
      if (TextBoxBase* box = typed<TextBoxBase>(widget_); box && !box->concealsText())
         value = box->getString();
   });
   return value;
}

bool TextBoxWrapper::setValue(const LightweightString<wchar_t>& value)
{
   return queueTextValue<TextBoxBase>(
      widget_, value, [](TextBoxBase& box, const LightweightString<wchar_t>&) { return box.isEditable(); }, typeInto);
}

// Drop-down menu button ---------------------------------------------------------------------

DropDownMenuButtonWrapper::DropDownMenuButtonWrapper(DropDownMenuButton* button) : GlobWrapper(button)
{
   role_ = iUIAutomation::eDropDownMenuButton;
   if (!button)
      return;
   // Named as a person reads it: by its label, else by the title of the titled menu it is
   // the button of.
   LightweightString<wchar_t> name = button->getLabel().getString();
   if (const auto* titled = dynamic_cast<const TitleMenuButton*>(button->parent()); name.empty() && titled)
      name = titled->getTitle().getString();
   // With neither a label nor a titled parent the generic name stays. A label wins over the title:
   // "By name" under the title "Sort" gives "By name".
   if (!name.empty())
      name_ = name;
}

LightweightString<wchar_t> DropDownMenuButtonWrapper::getValue() const
{
   LightweightString<wchar_t> value;
   runOnUIThread([&] {
      if (DropDownMenuButton* button = typed<DropDownMenuButton>(widget_))
         value = button->getSelectedItemNameW();
   });
   return value;
}

bool DropDownMenuButtonWrapper::setValue(const LightweightString<wchar_t>& value)
{
   // Answers of findItem() below 0x8000 count as an entry's index and the rest as not found: 3 is
   // queued, 0xFFFF is refused.
   return queueTextValue<DropDownMenuButton>(
      widget_, value,
      [](DropDownMenuButton& button, const LightweightString<wchar_t>& name) { return button.getMenuData().findItem(name) < 0x8000; },
      [](DropDownMenuButton& button, const LightweightString<wchar_t>& name) {
         // The index is looked up again because the menu may have changed since the check: an
         // entry that moved from 2 to 4 is chosen at 4, and one that has gone is passed over
         // although setValue() answered true.
         const unsigned short index = button.getMenuData().findItem(name);
         // Chosen as a user chooses, so the owner hears of it and the entry's command runs.
         if (index < 0x8000)
            button.chooseItem(index);
      });
}

// Slider ------------------------------------------------------------------------------------

SliderWrapper::SliderWrapper(Slider* slider) : GlobWrapper(slider)
{
   role_ = iUIAutomation::eSlider;
}

double SliderWrapper::getValue() const
{
   double value = 0.0;
   runOnUIThread([&] {
      if (Slider* slider = typed<Slider>(widget_))
         value = slider->getValue();
   });
   return value;
}

double SliderWrapper::getMinValue() const
{
   double value = 0.0;
   runOnUIThread([&] {
      if (Slider* slider = typed<Slider>(widget_))
         value = slider->getMinValue();
   });
   return value;
}

double SliderWrapper::getMaxValue() const
{
   double value = 1.0;
   runOnUIThread([&] {
      if (Slider* slider = typed<Slider>(widget_))
         value = slider->getMaxValue();
   });
   return value;
}

void SliderWrapper::setValue(double value)
{
   runOnUIThread([&] {
      if (Slider* slider = typed<Slider>(widget_))
         queueSetValue(slider, value, [](Slider& slider, const double& to) { slider.changePosition(to); });
   });
}

// Scroll bar --------------------------------------------------------------------------------

ScrollBarWrapper::ScrollBarWrapper(ScrollBar* bar) : GlobWrapper(bar)
{
   role_ = iUIAutomation::eScrollBar;
}

int ScrollBarWrapper::getOrientation() const
{
   int orientation = 1;
   runOnUIThread([&] {
      if (ScrollBar* bar = typed<ScrollBar>(widget_))
         orientation = bar->getOrientationValue() != 0 ? 1 : 0;
   });
   return orientation;
}

double ScrollBarWrapper::getViewPosition() const
{
   double position = 0.0;
   runOnUIThread([&] {
      if (ScrollBar* bar = typed<ScrollBar>(widget_)) {
         // The thumb travels from 0 to 1 - s, so dividing by that stretches its range to 0 to 1:
         // size 0.25 and thumb 0.375 give 0.375 / 0.75 = 0.5. A view of size 1 leaves no travel,
         // and the test avoids a division by zero.
         const double s = bar->getViewSize();
         position = s == 1.0 ? 0.0 : bar->getThumbPos() / (1.0 - s);
      }
   });
   return position;
}

double ScrollBarWrapper::getViewSize() const
{
   double size = 1.0;
   runOnUIThread([&] {
      if (ScrollBar* bar = typed<ScrollBar>(widget_))
         size = bar->getViewSize();
   });
   return size;
}

void ScrollBarWrapper::setViewPosition(double position)
{
   runOnUIThread([&] {
      // The inverse of getViewPosition(): view size 0.25 and position 0.5 give a thumb position of
      // 0.75 * 0.5 = 0.375. With view size 1 the product is 0 for any finite position.
      if (ScrollBar* bar = typed<ScrollBar>(widget_))
         queueSetValue(bar, (1.0 - bar->getViewSize()) * position, moveThumb);
   });
}

void ScrollBarWrapper::setViewPosition(ePosChange change)
{
   // Other values must not get through, because the choice below treats whatever is not
   // ePageForward as a page back.
   if (change != ePageBack && change != ePageForward)
      return;
   runOnUIThread([&] {
      ScrollBar* bar = typed<ScrollBar>(widget_);
      if (!bar)
         return;
      const double p = bar->getThumbPos();
      const double s = bar->getViewSize();
      // With view size 0.25 and the thumb at 0.625, forward gives min(0.75, 0.875) = 0.75 and back
      // gives max(0, 0.375) = 0.375. The target is worked out now and not when the command runs,
      // so two calls made before the first move takes effect aim at the same place.
      const double to = change == ePageForward ? std::min(1.0 - s, p + s) : std::max(0.0, p - s);
      queueSetValue(bar, to, moveThumb);
   });
}

// Image view, tab, tabbed dialogue ------------------------------------------------------------

ClickableImageWrapper::ClickableImageWrapper(Glob* glob) : GlobWrapper(glob)
{
   role_ = iUIAutomation::eImageView;
}

void ClickableImageWrapper::invoke()
{
   clickCentre(widget_);
}

SelectionRectangleWrapper::SelectionRectangleWrapper(SelectionRectangle* rectangle) : GlobWrapper(rectangle)
{
   // The role is left as the generic one. The context string is asked for at the middle: a
   // rectangle of 200 by 80 is asked at 100, 40.
   if (rectangle)
      name_ = rectangle->contextString(rectangle->width() / 2, rectangle->height() / 2);
}

HintWindowWrapper::HintWindowWrapper(HintWindow* window) : GlobWrapper(window)
{
   role_ = iUIAutomation::eText;
   if (window)
      name_ = window->getText();
}

void HintWindowWrapper::invoke()
{
   clickCentre(widget_);
}

ImageViewWrapper::ImageViewWrapper(ImageView* view) : GlobWrapper(view)
{
   role_ = iUIAutomation::eImageView;
}

TabWrapper::TabWrapper(Tab* tab) : GlobWrapper(tab)
{
   role_ = iUIAutomation::eTab;
   if (tab)
      name_ = tab->getLabel().getString();
}

void TabWrapper::invoke()
{
   clickCentre(widget_);
}

TabbedDialogueWrapper::TabbedDialogueWrapper(TabbedDialogue* dialogue) : GlobWrapper(dialogue)
{
   role_ = iUIAutomation::eTabbedDialogue;
}

LightweightString<wchar_t> TabbedDialogueWrapper::getValue() const
{
   LightweightString<wchar_t> value;
   runOnUIThread([&] {
      if (TabbedDialogue* dialogue = typed<TabbedDialogue>(widget_))
         value = dialogue->getCurrentTabName();
   });
   return value;
}

bool TabbedDialogueWrapper::setValue(const LightweightString<wchar_t>& value)
{
   // The page travels by name, not by index, so pages that are added or moved before the command
   // runs do not shift the choice.
   return queueTextValue<TabbedDialogue>(
      widget_, value,
      [](TabbedDialogue& dialogue, const LightweightString<wchar_t>& name) {
         const auto names = dialogue.getPageNames();
         return std::find(names.begin(), names.end(), name) != names.end();
      },
      [](TabbedDialogue& dialogue, const LightweightString<wchar_t>& name) { dialogue.selectPage(name, true, true); });
}

// Splitter, groups, hosts, titles -----------------------------------------------------------

SplitterWrapper::SplitterWrapper(Splitter* splitter) : GlobWrapper(splitter)
{
   role_ = iUIAutomation::eSplitter;
}

unsigned int SplitterWrapper::getState() const
{
   unsigned int state = GlobWrapper::getState();
   // The generic state already carries eInactive for an inactive widget; a gone splitter
   // answers its last state as it was.
   bool inactive = false;
   runOnUIThread([&] {
      if (Splitter* splitter = typed<Splitter>(widget_))
         inactive = !splitter->isActive();
   });
   if (inactive)
      state &= ~static_cast<unsigned int>(iUIAutomation::ePickable);
   return state;
}

WidgetGroupWrapper::WidgetGroupWrapper(WidgetGroup* group) : GlobWrapper(group)
{
   role_ = iUIAutomation::eWidgetGroup;
   if (group && !group->getTitle().empty())
      name_ = group->getTitle();
}

WizardPanelWrapper::WizardPanelWrapper(WizardPanel* wizard) : GlobWrapper(wizard)
{
   role_ = iUIAutomation::eWidgetGroup;
   // name_ is filled here from the stage that shows when the element is made. makeWrapper() builds
   // a new element for each widget it is given, so a fresh element has the title of the stage
   // shown by then. An empty title leaves the generic name.
   if (wizard && !wizard->getTitle().empty())
      name_ = wizard->getTitle();
}

WidgetHostWrapper::WidgetHostWrapper(WidgetHost* host) : GlobWrapper(host)
{
   role_ = iUIAutomation::eWidgetGroup;
}

TitleGlobWrapper::TitleGlobWrapper(TitleGlob* title) : GlobWrapper(title)
{
   role_ = iUIAutomation::eGeneric;
   if (title)
      name_ = title->getTitle();
}

// The three public constructors end here, so the rule for role and name is in one place. The title
// comes as its own argument because the control arrives as a plain Glob.
TitledControlWrapper::TitledControlWrapper(Glob* control, const UIString& title) : GlobWrapper(control)
{
   role_ = iUIAutomation::eWidgetGroup;
   if (control && !title.getString().empty())
      name_ = title.getString();
}

// The title is read while the arguments are made, before the target constructor can test control,
// so null has to be handled here and becomes an empty title. The two constructors below do the
// same.
TitledControlWrapper::TitledControlWrapper(TitleTextBox* control)
   : TitledControlWrapper(control, control ? control->getTitle() : UIString())
{
}

TitledControlWrapper::TitledControlWrapper(TitleMenuButton* control)
   : TitledControlWrapper(control, control ? control->getTitle() : UIString())
{
}

TitledControlWrapper::TitledControlWrapper(TitledComboBox* control)
   : TitledControlWrapper(control, control ? control->getTitle() : UIString())
{
}
