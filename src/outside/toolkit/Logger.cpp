/*
 * Mirrors a log in a panel: it copies the lines already kept, then listens for further ones and
 * paints the latest that fit. write hands text to the log alone; the panel's own lists grow in the
 * constructor and in handleLogNotice. Notices may arrive on any thread, so linesLock_ guards both
 * lists, and readers get copies through getLines and getItems. Painting stays on the
 * user-interface thread, with a queued action asking for the redraw when a notice comes from
 * elsewhere.
 */
#include "outside/toolkit/Logger.h"

#include "OS/iFont.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/ControlLook.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/PanelDrawing.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/toolkit/UifStd.h"

#include <algorithm>

#include "outside/utility/LoggerBase.h"
#include "outside/utility/StringConversion.h"

#include <algorithm>

// Height comes before width here, the reverse of the base class's order. Zero or negative sizes
// fall back to 400 wide and 300 high.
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
      auto* close = createChild<Button>(info, nullptr, UIString(LightweightString<wchar_t>(L"\u00D7")));
      close->setIdString("Close");
      close->requestCallback("poot", this);
      close->setPos(std::max(0, width() - row - gap), std::max(0, height() - row - gap));
   }
   // Lines written before the panel was made are shown too.
   if (auto* kept = dynamic_cast<LoggerBase*>(log_.get()))
      for (const LoggerBase::Item& item : kept->getOutput()) {
         // No lock is taken, as the listener is not yet added and no notice can reach these lists.
         // Both get one entry per line, which keeps their indexes in step.
         lines_.push_back(toUTF8(item.text).c_str());
         items_.push_back(item);
      }
   // Comes last in the constructor, because a notice from another thread may call handleLogNotice
   // as soon as the listener is in place.
   if (log_)
      guard_ = log_->addListener(
         Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new MethodCallback<Logger, NotifyMsg, int>(this, &Logger::handleLogNotice)), 0);
}

Logger::~Logger()
{
   // The listener's guard is let go before any member is destroyed, whatever order the members are
   // declared in, since the callback uses the lists and their mutex.
   guard_ = nullptr;
}

void Logger::write(const LightweightString<wchar_t>& text, int outputType)
{
   if (log_)
      log_->write(text, outputType);
}

Button* Logger::addButton(const UIString& label, int height, const WidgetCallback& callback)
{
   const int gap = UifStd::getWidgetGap();
   int x = getUserArea().x0;
   // The new button goes one gap past the furthest right edge so far. With rows of 20 and a gap of
   // 4 a button is 120 wide, so the second starts 124 to the right of the first. Nothing wraps at
   // the panel's edge.
   for (Button* button : buttons_)
      x = std::max(x, button->xpos() + button->width() + gap);
   const int width = 6 * UifStd::getRowHeight();
   auto* button = createChild<PushButton>(GlobCreationInfo(width, height), Glob::BottomLeft(x, gap), label);
   button->setCallback(callback);
   buttons_.push_back(button);
   return button;
}

void Logger::setButtonActive(unsigned index, bool active)
{
   // A null from getButton is passed over, and a button already in the wanted state is not
   // redrawn.
   if (Button* button = getButton(index); button && button->isActive() != active) {
      button->setActive(active);
      button->redraw();
   }
}

std::vector<std::string> Logger::getLines() const
{
   // The lock lasts until the returned copy is made, so the caller can walk the copy while other
   // threads add lines.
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
      // The lock ends with this block, before the redraw: draw takes the same mutex through
      // getItems, and a std::mutex must not be locked twice by one thread.
      std::lock_guard<std::mutex> hold(linesLock_);
      lines_.push_back(toUTF8(item->text).c_str());
      items_.emplace_back(item->text, item->outputType, item->indent);
   }
   // Lines may come from any thread; the panel is drawn again on the user-interface thread.
   if (isUIThread()) {
      redraw();
   } else {
      class Redraw : public iExecutableAction
      {
      public:
         // The stamp is read now, while the panel is alive, for comparison when the action runs.
         explicit Redraw(Logger* logger) : logger_(logger), stamp_(logger->idStamp()) {}
         void execute() override
         {
            // The panel may be gone by then, or another widget may sit at its address. The pointer
            // is checked first because idStamp reads the object; the stamp then tells this panel
            // from a later one.
            if (is_good_glob_ptr(logger_) && logger_->idStamp() == stamp_)
               logger_->redraw();
         }

      private:
         Logger* logger_;
         IdStamp stamp_;
      };
      executeInMainThread(Zb::Ptr<iExecutableAction>(new Redraw(this)));
   }
   return 0;
}

void Logger::draw()
{
   StandardPanel::draw();
   const Palette palette = UifStd::getColourScheme();
   const Zb::Ptr<iFont> font = Glib::getDefaultFont(1);
   const int pad = UifStd::getIndentWidth() / 2;
   const int top = height() - std::max(titleStripHeight(), 1) - pad;
   const Zb::Rectangle<int> r(pad, pad, width() - pad, top);
   // Too small a panel shows its base drawing alone, and the sizes computed below stay positive.
   if (r.y1 - r.y0 < 8 || r.x1 - r.x0 < 8)
      return;
   fillRect(r.x0, r.y0, r.x1, r.y1, palette.listBackground());
   const int line = PanelDrawing::lineHeight(font) + 1;
   // Painting works on a copy, so the mutex is not held while text is measured and drawn.
   const std::vector<LoggerBase::Item> items = getItems();
   // The newest lines that fit, oldest at the top.
   const size_t fit = size_t(std::max(0, (r.y1 - r.y0 - 4) / line));
   // A field 104 high with lines of 14 fits (104 - 4) / 14 = 7 lines, so of 10 items the first
   // drawn is number 3, counting from 0. With fewer items than fit, drawing starts at 0, which
   // also avoids an unsigned subtraction below zero.
   const size_t first = items.size() > fit ? items.size() - fit : 0;
   int y = r.y1 - 2;
   for (size_t i = first; i < items.size(); ++i) {
      const LoggerBase::Item& item = items[i];
      // Each level moves the text 12 pixels in from a base of 4, so level 2 starts at 28; negative
      // levels count as 0.
      const int indent = 4 + 12 * std::max(0, int(item.indent));
      // Warnings and errors stand out.
      const NormalisedRGB colour = item.outputType == iTaskLog::eError             ? NormalisedRGB(1.0f, 0.45f, 0.4f)
                                   : item.outputType == iTaskLog::eHarmlessOutcome ? palette.warningMark()
                                                                                   : palette.text(0);
      // The indent is taken off the width as well, leaving 4 pixels free on the right, so deeper
      // lines are cut sooner.
      drawText(ControlLook::elide(item.text, font, r.x1 - r.x0 - indent - 4), r.x0 + indent,
               PanelDrawing::centredBaseline(y - line, line, font), font, colour, 0, 0, 0);
      y -= line;
   }
   // Drawn last so that neither the background nor the text covers the border.
   drawFrame(r.x0, r.y0, r.x1, r.y1, palette.panelBorder());
}
