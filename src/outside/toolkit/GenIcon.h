#pragma once

#include "OS/LightweightString.h"
#include "OS/XY.h"
#include "OS/ZbExport.h"
#include "outside/toolkit/Button.h"

// The name of an icon image of the editor's resources ("Import.png").
class TOOLKIT_API IconSet
{
public:
   IconSet() = default;
   explicit IconSet(const LightweightString<wchar_t>& name) : name_(name) {}
   const LightweightString<wchar_t>& getName() const { return name_; }

private:
   LightweightString<wchar_t> name_;
};

// A tool icon of the editor's desktop: a square button showing its icon's image, or its name
// when the resources lack the image, that makes its tool when activated (generateTool).
class TOOLKIT_API GenIcon : public Button
{
public:
   GenIcon(const IconSet& icons, const GlobCreationInfo& info);
   ~GenIcon() override;

   const IconSet& getIconSet() const { return icons_; }
   // Shows another icon set.
   void reInit(const IconSet& icons);
   // 1: the standard size of tool icons.
   void setSizeFlag(int flag) { sizeFlag_ = flag; }
   int getSizeFlag() const { return sizeFlag_; }
   // The context strings of the icon: what it is, and what opening it does.
   void setContextStrings(const UIString& what, const UIString& action);
   // The place for a window of the size opened from the icon: beside it, inside the root.
   XY<int> getMaximisedPos(const XY<int>& size) const;

   // What activating the icon makes; nothing here.
   virtual void generateTool() {}
   // The icon's image over the whole widget when the resources hold it (getIconPath), else
   // the button with the image's name.
   void draw() override;
   virtual void reloadIcon() {}
   virtual int dragDropType() const { return 0; }
   virtual LightweightString<char> getType() const { return {}; }

   // The side of a tool icon.
   static int iconSize();

protected:
   LightweightString<wchar_t> shownLabel() const override;

private:
   IconSet icons_;
   int sizeFlag_ = 0;
};
