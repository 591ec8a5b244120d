/*
 * Provides three settings panels whose content is a note of text. Their constructors share one
 * sequence: fit the width, build the base panel, set the id, add the note and record the call with
 * the panel's size. The helpers above them do the shared work, so a change there reaches all
 * three.
 */
#include "outside/editorpanels/OutputSettingsPanels.h"

#include "outside/toolkit/TextLabel.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/Journal.h"

#include <algorithm>
#include <string>

namespace {

void recordMade(const char* call, const Glob& panel)
{
   // Reads the size from the finished panel, so a width asked for as 0 is recorded as it was
   // fitted.
   Journal::record(call, {std::to_string(panel.width()), std::to_string(panel.height())});
}

// A width of 0 is the parent's user-area width.
StandardPanel::InitArgs fitted(const StandardPanel::InitArgs& args)
{
   StandardPanel::InitArgs out(args);
   // Works on a copy, since the base class needs the final width while it is being constructed.
   // Without a parent, a width of 0 stays 0.
   if (out.width == 0 && out.parent)
      out.width = out.parent->getUserArea().width();
   return out;
}

// What the panel holds on this machine, said on its face (a "Note" label) rather than left
// blank.
void addNote(StandardPanel& panel, const wchar_t* text)
{
   const Zb::Rectangle<int> area = panel.getUserArea();
   // A panel with no user area gets no note, which would have no size.
   if (area.width() <= 0 || area.height() <= 0)
      return;
   // One or two rows: with a row of 20, a height of 15 gives 1, 50 gives 2, and 100 is held to 2.
   const int rows = std::min(2, std::max(1, area.height() / UifStd::getRowHeight()));
   TextLabel* note = panel.createChild<TextLabel>(GlobCreationInfo(area.width(), rows * UifStd::getRowHeight()),
                                                  Glob::UserTopLeft(0, 0), UIString(text));
   note->setIdString("Note");
}

} // namespace

LetterboxPanel::LetterboxPanel(const StandardPanel::InitArgs& args) : StandardPanel(fitted(args))
{
   setIdString("LetterboxPanel");
   addNote(*this, L"Letterboxing: the output keeps the project's picture shape; no output device here masks it.");
   recordMade("LetterboxPanel::LetterboxPanel", *this);
}

LetterboxPanel::~LetterboxPanel() = default;

CustomOutputFormatsPanel::CustomOutputFormatsPanel(const StandardPanel::InitArgs& args) : StandardPanel(fitted(args))
{
   setIdString("CustomOutputFormatsPanel");
   addNote(*this, L"Custom output formats: none; the output uses the project's format.");
   recordMade("CustomOutputFormatsPanel::CustomOutputFormatsPanel", *this);
}

CustomOutputFormatsPanel::~CustomOutputFormatsPanel() = default;

// calcHeight runs here before any widget exists, so it cannot depend on one. A width of 0 may be
// passed; fitted resolves it later.
TranscodeOptionsWidget::InitArgs::InitArgs(int width) : StandardPanel::InitArgs(width, calcHeight())
{
}

TranscodeOptionsWidget::TranscodeOptionsWidget(const InitArgs& args) : StandardPanel(fitted(args))
{
   setIdString("TranscodeOptionsWidget");
   addNote(*this, L"Transcoding: imported media is used in its own format, not transcoded.");
   recordMade("TranscodeOptionsWidget::TranscodeOptionsWidget", *this);
}

TranscodeOptionsWidget::~TranscodeOptionsWidget() = default;

int TranscodeOptionsWidget::calcHeight()
{
   // Follows the row height: rows of 20 give 80.
   return 4 * UifStd::getRowHeight();
}
