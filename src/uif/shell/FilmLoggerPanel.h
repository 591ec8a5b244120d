#pragma once

#include "OS/LightweightString.h"
#include "outside/toolkit/Logger.h"

#include <vector>

// The log window of a change-list run: what the film library writes, the run's result line or
// its error, and an inspect button that opens the run's output files in the EDL inspector. At
// most one exists: a new one destroys the one before. Main thread.
class FilmLoggerPanel : public Logger
{
public:
   class InitArgs : public Logger::InitArgs
   {
   public:
      // 20 rows, the default width of 30 row heights, title 10584, log file "cutlist.log".
      InitArgs();
      LightweightString<wchar_t> logFileName;
   };

   explicit FilmLoggerPanel(const InitArgs& args);
   ~FilmLoggerPanel() override;

   // The panel made last; null once it has gone.
   static FilmLoggerPanel* instance;

   void addFile(const LightweightString<wchar_t>& path);
   const std::vector<LightweightString<wchar_t>>& getFiles() const { return files_; }
   // Deactivates the inspect button and writes the text as an error.
   void logFailure(const LightweightString<wchar_t>& text);
   // Opens an inspector over the produced files; nothing without any.
   void inspect();

   int handleEvent(Event& event) override;

private:
   std::vector<LightweightString<wchar_t>> files_;
};
