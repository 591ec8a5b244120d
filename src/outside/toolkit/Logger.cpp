#include "outside/toolkit/Logger.h"

#include "outside/utility/LoggerBase.h"
#include "outside/utility/StringConversion.h"

Logger::InitArgs::InitArgs(int rowCount, int h, int w) : StandardPanel::InitArgs(w > 0 ? w : 400, h > 0 ? h : 300), rows(rowCount)
{
}

Logger::Logger(const InitArgs& args) : StandardPanel(args), log_(args.log)
{
   setTitle(args.title);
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

int Logger::handleLogNotice(const NotifyMsg& message)
{
   if (const Zb::Ptr<LoggerBase::Item> item = message.getData<LoggerBase::Item>()) {
      std::lock_guard<std::mutex> hold(linesLock_);
      lines_.push_back(toUTF8(item->text).c_str());
   }
   return 0;
}
