#include "outside/editorpanels/OutputSettingsPanels.h"

#include "outside/toolkit/UifStd.h"
#include "outside/utility/Journal.h"

#include <string>

namespace {

void recordMade(const char* call, const Glob& panel)
{
   Journal::record(call, {std::to_string(panel.width()), std::to_string(panel.height())});
}

// A width of 0 is the parent's user-area width.
StandardPanel::InitArgs fitted(const StandardPanel::InitArgs& args)
{
   StandardPanel::InitArgs out(args);
   if (out.width == 0 && out.parent)
      out.width = out.parent->getUserArea().width();
   return out;
}

} // namespace

LetterboxPanel::LetterboxPanel(const StandardPanel::InitArgs& args) : StandardPanel(fitted(args))
{
   setIdString("LetterboxPanel");
   recordMade("LetterboxPanel::LetterboxPanel", *this);
}

LetterboxPanel::~LetterboxPanel() = default;

CustomOutputFormatsPanel::CustomOutputFormatsPanel(const StandardPanel::InitArgs& args) : StandardPanel(fitted(args))
{
   setIdString("CustomOutputFormatsPanel");
   recordMade("CustomOutputFormatsPanel::CustomOutputFormatsPanel", *this);
}

CustomOutputFormatsPanel::~CustomOutputFormatsPanel() = default;

TranscodeOptionsWidget::InitArgs::InitArgs(int width) : StandardPanel::InitArgs(width, calcHeight())
{
}

TranscodeOptionsWidget::TranscodeOptionsWidget(const InitArgs& args) : StandardPanel(fitted(args))
{
   setIdString("TranscodeOptionsWidget");
   recordMade("TranscodeOptionsWidget::TranscodeOptionsWidget", *this);
}

TranscodeOptionsWidget::~TranscodeOptionsWidget() = default;

int TranscodeOptionsWidget::calcHeight()
{
   return 4 * UifStd::getRowHeight();
}
