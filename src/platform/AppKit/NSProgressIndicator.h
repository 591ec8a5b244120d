/*
 * Holds the state of a progress view, starting as an indeterminate bar that runs from 0 to 100 and
 * stands at 0.
 */
#pragma once

#include "platform/AppKit/NSView.h"

enum NSProgressIndicatorStyle : NSUInteger
{
   NSProgressIndicatorStyleBar = 0,
   NSProgressIndicatorStyleSpinning = 1
};

// A progress view: its values only. It draws nothing of its own here; subclasses draw.
class NSProgressIndicator : public NSView
{
public:
   explicit NSProgressIndicator(NSRect frame) : NSView(frame) {}

   NSProgressIndicatorStyle style() const { return style_; }
   // Only stores, as do the other inline setters: the view is not marked for display.
   void setStyle(NSProgressIndicatorStyle style) { style_ = style; }
   bool isIndeterminate() const { return indeterminate_; }
   void setIndeterminate(bool on) { indeterminate_ = on; }
   double minValue() const { return minValue_; }
   void setMinValue(double value) { minValue_ = value; }
   double maxValue() const { return maxValue_; }
   void setMaxValue(double value) { maxValue_ = value; }
   double doubleValue() const { return value_; }
   // Marks the view for display.
   void setDoubleValue(double value);

private:
   NSProgressIndicatorStyle style_ = NSProgressIndicatorStyleBar;
   bool indeterminate_ = true;
   double minValue_ = 0;
   double maxValue_ = 100;
   // Not held to the range: with 0 to 100, a value of 150 is kept as 150.
   double value_ = 0;
};
