/*
 * Turns on child clipping at construction; drawing stays with StandardPanel.
 */
#include "outside/toolkit/OccludedChildWidget.h"

OccludedChildWidget::OccludedChildWidget(const InitArgs& args) : StandardPanel(args)
{
   setClipsChildren(true);
}

OccludedChildWidget::~OccludedChildWidget() = default;
