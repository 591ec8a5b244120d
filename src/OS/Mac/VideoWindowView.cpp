#include "OS/Mac/VideoWindowView.h"

VideoWindowView::VideoWindowView(NSRect frame)
   : NSView(frame)
{
}

VideoWindowView::~VideoWindowView() = default;

void VideoWindowView::drawRect(NSRect)
{
}
