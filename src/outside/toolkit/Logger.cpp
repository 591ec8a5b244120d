#include "outside/toolkit/Logger.h"

#include "outside/toolkit/Button.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/LoggerBase.h"
#include "outside/utility/StringConversion.h"

#include <algorithm>

Logger::InitArgs::InitArgs(int rowCount, int h, int w) : StandardPanel::InitArgs(w > 0 ? w : 400, h > 0 ? h : 300), rows(rowCount)
{
}

Logger::Logger(const InitArgs& args) : StandardPanel(args), log_(args.log)
{
   setTitle(args.title);
   if (args.flags & kClosable) {
      // Its "poot" to this panel deletes the panel (sendMsg).
      const int row = UifStd::getRowHeight();
      const int gap = UifStd::getWidgetGap();
      GlobCreationInfo info(row, row);
      info.parent = this;
      auto* close = new Button(UIString(LightweightString<wchar_t>(L"\u00D7")), info);
      close->setIdString("Close");
      close->requestCallback("poot", this);
      close->setPos(std::max(0, width() - row - gap), std::max(0, height() - row - gap));
   }
   // Lines written before the panel was made are shown too.
   if (auto* kept = dynamic_cast<LoggerBase*>(log_.get()))
      for (const LoggerBase::Item& item : kept->getOutput()) {
         lines_.push_back(toUTF8(item.text).c_str());
         items_.push_back(item);
      }
   if (log_)
      guard_ = log_->addListener(
         Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new MethodCallback<Logger, NotifyMsg, int>(this, &Logger::handleLogNotice)), 0);
}

Logger::~Logger()
{
   guard_ = nullptr;
}

std::vector<std::string> Logger::getLines() const
{
   std::lock_guard<std::mutex> hold(linesLock_);
   return lines_;
}

std::vector<LoggerBase::Item> Logger::getItems() const
{
   std::lock_guard<std::mutex> hold(linesLock_);
   return items_;
}

int Logger::handleLogNotice(const NotifyMsg& message)
{
   if (const Zb::Ptr<LoggerBase::Item> item = message.getData<LoggerBase::Item>()) {
      std::lock_guard<std::mutex> hold(linesLock_);
      lines_.push_back(toUTF8(item->text).c_str());
      items_.emplace_back(item->text, item->outputType, item->indent);
   }
   return 0;
}
