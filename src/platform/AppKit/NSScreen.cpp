#include "platform/AppKit/NSScreen.h"

std::vector<NSScreen*> NSScreen::screens()
{
   return {};
}

NSScreen* NSScreen::mainScreen()
{
   return nullptr;
}
