#pragma once

#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/utility/LoggerBase.h"
#include "outside/utility/iTaskLog.h"

#include <mutex>
#include <string>
#include <vector>

// A panel that shows a task's log: each line written to the log, as it comes.
class Button;
class WidgetCallback;
class UIString;

class TOOLKIT_API Logger : public StandardPanel
{
public:
   class TOOLKIT_API InitArgs : public StandardPanel::InitArgs
   {
   public:
      // rows: lines kept in view; height and width in pixels (0: the default).
      InitArgs(int rows, int height, int width);
      Zb::Ptr<iTaskLog> log;
      int rows = 0;
      // Flags; other bits than those named are kept for the toolkit.
      int flags = 0;
   };
   // Flag: a close button ("Close") in the panel's top-right corner; a panel nobody holds
   // goes only through it.
   static constexpr int kClosable = 4;

   explicit Logger(const InitArgs& args);
   ~Logger() override;

   const Zb::Ptr<iTaskLog>& getLog() const { return log_; }
   // The lines written so far (any thread writes; read on the user-interface thread).
   std::vector<std::string> getLines() const;
   // The same lines with their output types and indents.
   std::vector<LoggerBase::Item> getItems() const;
   // The panel with the newest lines that fit, oldest at the top.
   void draw() override;

   // Writes a line to the panel's log (none without a log).
   void write(const LightweightString<wchar_t>& text, int outputType);
   // Adds a push button along the panel's bottom edge, right of those added before, one widget
   // gap apart; the callback runs at each press. Its index is the number of buttons before it.
   Button* addButton(const UIString& label, int height, const WidgetCallback& callback);
   Button* getButton(unsigned index) const { return index < buttons_.size() ? buttons_[index] : nullptr; }
   void setButtonActive(unsigned index, bool active);

private:
   int handleLogNotice(const NotifyMsg& message);

   Zb::Ptr<iTaskLog> log_;
   Zb::Ptr<Zb::Guard> guard_;
   std::vector<Button*> buttons_;
   mutable std::mutex linesLock_;
   std::vector<std::string> lines_;
   std::vector<LoggerBase::Item> items_;
};
