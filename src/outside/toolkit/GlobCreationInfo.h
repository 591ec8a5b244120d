#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "outside/utility/configb.h"

#include <vector>

class Canvas;
class Glob;
class TextFile;

// Where a new widget goes, relative to its parent (the root canvas for a top-level one).
struct TOOLKIT_API GlobPlacement
{
   enum eKind
   {
      eNone,          // (x, y) from the parent's bottom-left corner
      eCentre,        // centred, then moved by (x, y)
      eUserBottomLeft, // (x, y) from the bottom-left corner of the parent's user area
      eUserTopLeft,    // x right of the user area's left edge, its top y below the area's top
      eBelow,          // under sibling, its top y below the sibling's bottom, left edges aligned
      eUserBottomRight // x left of the user area's right edge, y above its bottom (right, bottom edges)
   };
   // Centre modes: 2 centres on the root canvas whatever the parent, anything else on the
   // parent.
   enum eCentreMode
   {
      eCentreOnParent = 0,
      eCentreOnRoot = 2
   };

   eKind kind = eNone;
   int x = 0;
   int y = 0;
   int mode = 0;
   // eBelow: the widget placed under.
   Glob* sibling = nullptr;
};

// The surround a widget draws around itself: style, size, two insets, shade and flags.
struct TOOLKIT_API WidgetSurround
{
   int style = 0;
   int size = 0;
   int insetX = 0;
   int insetY = 0;
   double shade = 0;
   int flags = 0;
};

// The record a widget is built from: its settings block, size, placement, parent and
// surround. Widget classes extend it with an InitArgs of their own.
class TOOLKIT_API GlobCreationInfo
{
public:
   GlobCreationInfo() = default;
   GlobCreationInfo(int w, int h) : width(w), height(h) {}
   GlobCreationInfo(const GlobCreationInfo&) = default;
   GlobCreationInfo& operator=(const GlobCreationInfo&) = default;
   virtual ~GlobCreationInfo() = default;

   const configb& getConfig() const { return config; }

   // Appends the record to a room's text: one configb block with "TYPE" (the type name),
   // "X", "Y" (the placement's offsets), "WIDTH", "HEIGHT", then the widget's settings.
   void writeTo(TextFile& file) const;
   // Reads the records written by writeTo from line `line` to the end of the file. A block
   // that is malformed, names no registered type, or gives a size or place out of range
   // is skipped with a log line; reading goes on at the next block.
   static void readAll(std::vector<GlobCreationInfo>& list, const TextFile& file, unsigned line);

   void setWidgetSurround(int style, int size, int insetX, int insetY, double shade, int flags)
   {
      surround = WidgetSurround{style, size, insetX, insetY, shade, flags};
   }

   // Keyed settings of the widget ("TutorialID", "LogID" ...).
   configb config;
   int width = 0;
   int height = 0;
   GlobPlacement placement;
   // Null: a top-level widget on the root canvas.
   Glob* parent = nullptr;
   // The root canvas a top-level widget goes on when it is not the main one (an added root
   // window's, glib_addRootWindow); null: the main root canvas.
   Canvas* canvas = nullptr;
   // The component type the widget is made as (GlobManager::create sets it).
   LightweightString<char> typeName;
   WidgetSurround surround;
};
