#pragma once

#include "OS/ZbExport.h"
#include "outside/toolkit/StandardPanel.h"

// The editor's output settings panels that the project card places on its pages, stood in
// for by real, empty panels: each records its construction in the journal with its size.

// Letterboxing of the project's output.
class EDITORPANELS_API LetterboxPanel : public StandardPanel
{
public:
   explicit LetterboxPanel(const StandardPanel::InitArgs& args);
   ~LetterboxPanel() override;
};

// The user's own output formats.
class EDITORPANELS_API CustomOutputFormatsPanel : public StandardPanel
{
public:
   explicit CustomOutputFormatsPanel(const StandardPanel::InitArgs& args);
   ~CustomOutputFormatsPanel() override;
};

// How media is transcoded on import. A width of 0 takes the parent's user-area width.
class EDITORPANELS_API TranscodeOptionsWidget : public StandardPanel
{
public:
   class EDITORPANELS_API InitArgs : public StandardPanel::InitArgs
   {
   public:
      explicit InitArgs(int width);
   };
   explicit TranscodeOptionsWidget(const InitArgs& args);
   ~TranscodeOptionsWidget() override;
   static int calcHeight();
};
