#pragma once

#include "OS/ZbExport.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/utility/iTaskLog.h"

// A small panel that shows a task's title, the step it is at and a bar of its progress,
// drawn again at each report (a long task reports from the user-interface thread).
class TOOLKIT_API ProgInd : public StandardPanel, public ProgressReportClient
{
public:
   // A centred indicator titled text over owner (the root canvas when null).
   static ProgInd* make(const LightweightString<wchar_t>& text, Glob* owner);

   explicit ProgInd(const InitArgs& args);
   ~ProgInd() override;

   void reportProgress(float fraction, const LightweightString<wchar_t>& step) override;
   float getFraction() const { return fraction_; }
   const LightweightString<wchar_t>& getStep() const { return step_; }
   unsigned reportCount() const { return reports_; }

   void draw() override;

private:
   float fraction_ = 0;
   LightweightString<wchar_t> step_;
   unsigned reports_ = 0;
};
