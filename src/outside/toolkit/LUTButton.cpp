#include "outside/toolkit/LUTButton.h"

#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/UifStd.h"

const char* const LUTButton::lutChosenMsg = "LUTButton::chosen";

namespace {

// A button without a LUT says so rather than showing an empty face.
UIString labelFor(const LightweightString<wchar_t>& name)
{
   return name.empty() ? UIString(L"No LUT") : UIString(name);
}

} // namespace

LUTButton::InitArgs::InitArgs(const LightweightString<wchar_t>& name, int width, int height)
   : DropDownButtonEx<LUTChooser>::InitArgs(DropDownButtonInitArgs(labelFor(name), width, height),
                                             LUTChooser::InitArgs(width, 20 * UifStd::getRowHeight())),
     lutName(name)
{
}

LUTButton::LUTButton(const InitArgs& args) : DropDownButtonEx<LUTChooser>(args), lutName_(args.lutName)
{
   setIdString("LUTButton");
   // The button's own width, which a titled holder may have changed.
   setDropDownWidth(width());
}

LUTButton::~LUTButton() = default;

void LUTButton::setLUTName(const LightweightString<wchar_t>& name)
{
   lutName_ = name;
   setLabel(labelFor(name));
   redraw();
}

void LUTButton::chooseLUT(const LightweightString<wchar_t>& name)
{
   setLUTName(name);
   sendMsg(parent(), this, lutChosenMsg);
}

int LUTButton::handleDropDownMessage(const LightweightString<char>& name)
{
   LUTChooser* chooser = getDropDown();
   if (name != LUTChooser::lutChosenMsg || !chooser)
      return DropDownButtonEx<LUTChooser>::handleDropDownMessage(name);
   // The chooser is still handling the click: it goes at the loop's next turn.
   requestDeletion(chooser);
   chooseLUT(chooser->getChosenLUT());
   return 1;
}
