#pragma once

#include "OS/XY.h"
#include "OS/ZbExport.h"
#include "outside/toolkit/Hint.h"
#include "outside/toolkit/TipWindowBase.h"
#include "outside/toolkit/WidgetPosition.h"
#include "misc/IdStamp.h"

// The window of a context hint: the hint's text in a tip box beside the widget it explains
// (or centred on the screen when it is tied to none). One at a time: a new hint replaces the
// one shown. A click on it closes it. Top-level, idstring "HintWindow". User-interface thread.
class TOOLKIT_API HintWindow : public TipWindowBase
{
public:
   ~HintWindow() override;

   // Shows the hint at the position and marks it issued (Hint::setIssued), so that it shows
   // once; the window, or null when there is no text to show. The window closes when its
   // anchor widget goes.
   static HintWindow* make(const Hint& hint, const WidgetPosition& position);
   // Where a window of that size goes for the position: its bottom-left corner in root
   // coordinates, `gap` pixels beside the anchor (or its region) on the side the relativity
   // names, centred along that side, then moved inside the root window, `margin` pixels from
   // its edges, where it fits.
   static XY<int> calcPosition(const XY<int>& size, const WidgetPosition& position, int margin);
   // The same for the window that would show the hint.
   static XY<int> calcPosition(const Hint& hint, const WidgetPosition& position, int margin);
   // The size of the window that shows the text.
   static XY<int> calcSize(const LightweightString<wchar_t>& text);
   // Closes the window shown, if any (the program's shut-down).
   static void shutdown();

   const Hint& getHint() const { return hint_; }
   const WidgetPosition& getPosition() const { return position_; }
   // The identity of the widget the window stands beside; empty when tied to none.
   const IdStamp& getAnchorStamp() const { return anchorStamp_; }

   int handleEvent(Event& event) override;

private:
   HintWindow(const Hint& hint, const WidgetPosition& position, const GlobCreationInfo& info);

   Hint hint_;
   WidgetPosition position_;
   IdStamp anchorStamp_;
};
