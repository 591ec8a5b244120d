#pragma once

#include "OS/LightweightStringFwd.h"
#include "misc/UIString.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "uif/shell/automation/WidgetElement.h"

class Button;
class Checkbox;
class ColumnButton;
class DropDownMenuButton;
class ImageView;
class ScrollBar;
class ScrollListGridViewItemBase;
class Slider;
class Splitter;
class Tab;
class HintWindow;
class SelectionRectangle;
class TabbedDialogue;
class TextBoxBase;
class TextLabel;
class TitleGlob;
class TitleButton;
class TitleMenuButton;
class TitleTextBox;
class TitledComboBox;
class WidgetGroup;
class WizardPanel;
class gform;
class gvf_but_opt;
class WidgetHost;

// Elements of the toolkit's widget classes. Each starts from the generic widget element and
// changes its role, its name and, for some, its state; most offer one behaviour. Reads and
// changes of widgets happen on the user-interface thread; value and scroll changes are
// queued there as SetValueCommands, which hold a widget handle, so a widget that went before the
// command runs is left alone.

class ButtonWrapper : public GlobWrapper, public iUIAutomation::iInvoke
{
public:
   explicit ButtonWrapper(Button* button);
   // Generic, plus ePressed while the button's state value is 1, plus eInteractive always.
   unsigned int getState() const override;
   // A left click at the centre.
   void invoke() override;
};

// A picture that opens something when clicked (the logo on the root canvas): an image view
// that can be invoked.
class ClickableImageWrapper : public GlobWrapper, public iUIAutomation::iInvoke
{
public:
   explicit ClickableImageWrapper(Glob* glob);
   // A left click at the centre.
   void invoke() override;
};

// A context hint's window: text named by the hint's text; invoking it closes it, as a click does.
class HintWindowWrapper : public GlobWrapper, public iUIAutomation::iInvoke
{
public:
   explicit HintWindowWrapper(HintWindow* window);
   void invoke() override;
};

// A marked rectangle over other widgets (a region picked on the screen): named by its
// context string, the region it marks.
class SelectionRectangleWrapper : public GlobWrapper
{
public:
   explicit SelectionRectangleWrapper(SelectionRectangle* rectangle);
};

class ColumnButtonWrapper : public ButtonWrapper
{
public:
   explicit ColumnButtonWrapper(ColumnButton* button);
};

// A button with a title beside it: named by the title, which says what the row is about
// (by its label when untitled, as any button); what the button shows is its value.
class TitleButtonWrapper : public ButtonWrapper, public iUIAutomation::iValue
{
public:
   explicit TitleButtonWrapper(TitleButton* button);
   LightweightString<wchar_t> getValue() const override;
   // The label is its owner's to set: refused.
   bool setValue(const LightweightString<wchar_t>& value) override;
};

// A form's choice button: named by its title, its value the chosen entry. A value that is one
// of its entries is chosen as clicks would choose it (the form stores it); any other is refused.
class FormChoiceWrapper : public TitleButtonWrapper
{
public:
   explicit FormChoiceWrapper(gvf_but_opt* button);
   bool setValue(const LightweightString<wchar_t>& value) override;
};

// A form of fields: a group named by the form's name.
class FormWrapper : public GlobWrapper
{
public:
   explicit FormWrapper(gform* form);
};

class CheckboxWrapper : public GlobWrapper, public iUIAutomation::iToggle
{
public:
   explicit CheckboxWrapper(Checkbox* checkbox);
   // Generic, plus eChecked while ticked, plus eInteractive always.
   unsigned int getState() const override;
   bool isEnabled() const override;
   // Ticks or clears the box at once (on the user-interface thread); a change is told to
   // the box's parent as a click tells it ("Checkbox TICKED" or "Checkbox CLEARED").
   void setEnabled(bool enabled) override;
};

// A tile of a scrolling grid: toggled like a check box, opened by a double click.
class ScrollListGridViewItemWrapper : public CheckboxWrapper, public iUIAutomation::iInvoke
{
public:
   explicit ScrollListGridViewItemWrapper(ScrollListGridViewItemBase* item);
   // Selects or deselects the tile at once, telling no one: a tile is selected, not clicked.
   void setEnabled(bool enabled) override;
   // A double click at the centre.
   void invoke() override;
};

class TextLabelWrapper : public GlobWrapper
{
public:
   // Named by the label's text; an HTML text by its first styled run.
   explicit TextLabelWrapper(TextLabel* label);
};

class TextBoxWrapper : public GlobWrapper, public iUIAutomation::iValue
{
public:
   explicit TextBoxWrapper(TextBoxBase* box);
   // Generic; an editable box adds eInteractive, and eFocused while it holds the focus.
   unsigned int getState() const override;
   LightweightString<wchar_t> getValue() const override;
   // Queues the typing: the box is cleared, the text typed into it, then Return. False, with
   // nothing queued, when the box has gone or cannot be edited.
   bool setValue(const LightweightString<wchar_t>& value) override;
};

class DropDownMenuButtonWrapper : public GlobWrapper, public iUIAutomation::iValue
{
public:
   explicit DropDownMenuButtonWrapper(DropDownMenuButton* button);
   // The selected entry's name.
   LightweightString<wchar_t> getValue() const override;
   // Queues the choice of the entry of that name, made as a user makes it (the owner hears of
   // it); false, with nothing queued, when the button has gone or no entry has that name.
   bool setValue(const LightweightString<wchar_t>& value) override;
};

class SliderWrapper : public GlobWrapper, public iUIAutomation::iRangeValue
{
public:
   explicit SliderWrapper(Slider* slider);
   // 0, 0 and 1 once the slider has gone.
   double getValue() const override;
   double getMinValue() const override;
   double getMaxValue() const override;
   // Queues the move; the slider keeps its value in range.
   void setValue(double value) override;
};

class ScrollBarWrapper : public GlobWrapper, public iUIAutomation::iScroll
{
public:
   explicit ScrollBarWrapper(ScrollBar* bar);
   // 1, 0 and 1 once the scroll bar has gone.
   int getOrientation() const override;
   // The thumb position over the room it has, p / (1 - s); 0 when the view is the whole.
   double getViewPosition() const override;
   double getViewSize() const override;
   // Queues the move of the thumb; the scroll bar keeps it in range.
   void setViewPosition(double position) override;
   // One view back or forward, within the ends; other values do nothing.
   void setViewPosition(ePosChange change) override;
};

class ImageViewWrapper : public GlobWrapper
{
public:
   explicit ImageViewWrapper(ImageView* view);
};

class TabWrapper : public GlobWrapper, public iUIAutomation::iInvoke
{
public:
   // Named by the tab's label.
   explicit TabWrapper(Tab* tab);
   // A left click at the centre.
   void invoke() override;
};

class TabbedDialogueWrapper : public GlobWrapper, public iUIAutomation::iValue
{
public:
   explicit TabbedDialogueWrapper(TabbedDialogue* dialogue);
   // The current page's name.
   LightweightString<wchar_t> getValue() const override;
   // Queues the change of page; false, with nothing queued, when the dialogue has gone or
   // has no page of that name.
   bool setValue(const LightweightString<wchar_t>& value) override;
};

class SplitterWrapper : public GlobWrapper
{
public:
   explicit SplitterWrapper(Splitter* splitter);
   // Generic, but not ePickable while the splitter is inactive.
   unsigned int getState() const override;
};

class WidgetGroupWrapper : public GlobWrapper
{
public:
   // Named by the panel title when it has one.
   explicit WidgetGroupWrapper(WidgetGroup* group);
};

// A wizard: a group named by the title of the stage it shows, which changes as the user goes
// on; its pages and their Back and Forward buttons are its children.
class WizardPanelWrapper : public GlobWrapper
{
public:
   explicit WizardPanelWrapper(WizardPanel* wizard);
};

class WidgetHostWrapper : public GlobWrapper
{
public:
   explicit WidgetHostWrapper(WidgetHost* host);
};

class TitleGlobWrapper : public GlobWrapper
{
public:
   // Named by the title, even an empty one.
   explicit TitleGlobWrapper(TitleGlob* title);
};

// A control with a title beside it (a titled text box, menu button or combo box): a group
// named by its title, so a client finds the control by the words the user reads.
class TitledControlWrapper : public GlobWrapper
{
public:
   explicit TitledControlWrapper(TitleTextBox* control);
   explicit TitledControlWrapper(TitleMenuButton* control);
   explicit TitledControlWrapper(TitledComboBox* control);

private:
   // Named by the title when it is not empty; the generic name otherwise.
   TitledControlWrapper(Glob* control, const UIString& title);
};
