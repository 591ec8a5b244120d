/*
 * Collects the output paths of a run through addFile and opens them all in one edlwin when the
 * inspect button sends its message back to this panel. The constructor and destructor keep the
 * static instance pointing at the newest panel, so code elsewhere can reach it without holding a
 * pointer. Messages other than the inspect one fall through to Logger.
 */
#include "uif/shell/FilmLoggerPanel.h"

#include "outside/toolkit/Button.h"
#include "outside/toolkit/Event.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/UifStd.h"
#include "outside/toolkit/WidgetCallback.h"
#include "outside/utility/TaskLog.h"
#include "uif/shell/edlwin.h"
#include "uif/texts/FilmTexts.h"

FilmLoggerPanel* FilmLoggerPanel::instance = nullptr;

namespace {

const char* const kInspectMsg = "filmlog_inspect";

} // namespace

FilmLoggerPanel::InitArgs::InitArgs() : Logger::InitArgs(20, 0, 30 * UifStd::getRowHeight()), logFileName(L"cutlist.log")
{
   title = UIString(FilmTexts::kChangeList).getString();
   log = Zb::Ptr<iTaskLog>(new TaskLog);
}

FilmLoggerPanel::FilmLoggerPanel(const InitArgs& args) : Logger(args)
{
   setIdString("FilmLogger");
   // The earlier panel goes before instance is overwritten; its destructor resets instance to null
   // on the way.
   if (instance && is_good_glob_ptr(instance) && instance != this)
      delete instance;
   instance = this;
   Button* inspect = addButton(UIString(FilmTexts::kInspect), PushButton::calcHeight(),
                               WidgetCallback(makeMessageCallback(this, this, kInspectMsg), LightweightString<char>()));
   inspect->setIdString("Inspect");
}

FilmLoggerPanel::~FilmLoggerPanel()
{
   // A panel that is no longer the current one must leave its successor's pointer alone.
   if (instance == this)
      instance = nullptr;
}

void FilmLoggerPanel::addFile(const LightweightString<wchar_t>& path)
{
   files_.push_back(path);
}

void FilmLoggerPanel::logFailure(const LightweightString<wchar_t>& text)
{
   setButtonActive(0, false);
   write(text, iTaskLog::eError);
}

void FilmLoggerPanel::inspect()
{
   // A press before the first addFile does nothing, so no empty inspector appears.
   if (files_.empty())
      return;
   const Glib::UpdateDeferrer defer(canvas());
   const XY<int> at = edlwin::getPosForWindow();
   auto* inspector = new edlwin(files_, nullptr, UifStd::getColourScheme());
   inspector->setPos(at.x, at.y);
   inspector->redraw();
}

int FilmLoggerPanel::handleEvent(Event& event)
{
   if (event.type_ == eMessageEvent && event.message_ == LightweightString<char>(kInspectMsg)) {
      inspect();
      return 1;
   }
   return Logger::handleEvent(event);
}
