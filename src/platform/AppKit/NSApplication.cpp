#include "platform/AppKit/NSApplication.h"

NSApplication* NSApplication::sharedApplication()
{
   static NSApplication* const application = new NSApplication;
   return application;
}
