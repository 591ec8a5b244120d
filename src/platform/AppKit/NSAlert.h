#pragma once

#include "platform/PlatformExport.h"

#include <functional>
#include <string>
#include <vector>

using NSModalResponse = long;

constexpr NSModalResponse NSModalResponseAbort = -1001;
constexpr NSModalResponse NSAlertFirstButtonReturn = 1000;
constexpr NSModalResponse NSAlertSecondButtonReturn = 1001;
constexpr NSModalResponse NSAlertThirdButtonReturn = 1002;

enum NSAlertStyle
{
   NSAlertStyleWarning = 0,
   NSAlertStyleInformational = 1,
   NSAlertStyleCritical = 2
};

// A modal alert. The answer comes from the responder that stands in for the user when one is
// installed (tests script the answers so); otherwise a display shows the alert to a person
// (X11Alert), and without one runModal answers NSModalResponseAbort, as for an alert that
// was never shown.
// Exported so that the tests of programs over HostOS can script the answers too.
class PLATFORM_API NSAlert
{
public:
   using Responder = std::function<NSModalResponse(const NSAlert&)>;

   // Installs the responder for every later alert of the process; an empty one removes it.
   static void setResponder(Responder responder);

   // UTF-8.
   void setMessageText(const std::string& text) { messageText_ = text; }
   const std::string& messageText() const { return messageText_; }

   void addButtonWithTitle(const std::string& title) { buttons_.push_back(title); }
   // The buttons as shown, the default (first) one first; an alert given none has the
   // platform's own "OK".
   std::vector<std::string> buttons() const;

   void setAlertStyle(NSAlertStyle style) { style_ = style; }
   NSAlertStyle alertStyle() const { return style_; }

   NSModalResponse runModal();

private:
   std::string messageText_;
   std::vector<std::string> buttons_;
   NSAlertStyle style_ = NSAlertStyleWarning;
};
