#include "outside/toolkit/LUTButton.h"

#include "outside/toolkit/GlobMessages.h"

const char* const LUTButton::lutChosenMsg = "LUTButton::chosen";

LUTButton::InitArgs::InitArgs(const LightweightString<wchar_t>& name, int width, int height)
   : GlobCreationInfo(width, height), lutName(name)
{
}

LUTButton::LUTButton(const InitArgs& args) : Button(UIString(args.lutName), args), lutName_(args.lutName)
{
   setIdString("LUTButton");
}

LUTButton::~LUTButton() = default;

void LUTButton::setLUTName(const LightweightString<wchar_t>& name)
{
   lutName_ = name;
   setLabel(UIString(name));
   redraw();
}

void LUTButton::chooseLUT(const LightweightString<wchar_t>& name)
{
   setLUTName(name);
   sendMsg(parent(), this, lutChosenMsg);
}
