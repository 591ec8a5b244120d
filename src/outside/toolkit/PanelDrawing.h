#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/PtrFwd.h"
#include "OS/ZbExport.h"

#include <vector>

class Glob;
class iFont;

// Drawing helpers shared by the toolkit's menus, panels, dialogues and tips. Toolkit only.
namespace PanelDrawing {

// The baseline that centres a line of the font in a row (y up, own coordinates).
TOOLKIT_API int centredBaseline(int rowBottom, int rowHeight, const Zb::Ptr<iFont>& font);
// The height of one line of the font.
int lineHeight(const Zb::Ptr<iFont>& font);
// The text broken into lines of at most `width` pixels, at its new lines and between words.
std::vector<LightweightString<wchar_t>> wrapText(const LightweightString<wchar_t>& text, int width,
                                                 const Zb::Ptr<iFont>& font);
// A panel's face: the background, a one-pixel border and, with a title, the title strip of
// `stripHeight` pixels along the top with the title in it.
void drawPanel(Glob& glob, const LightweightString<wchar_t>& title, int stripHeight);

} // namespace PanelDrawing
