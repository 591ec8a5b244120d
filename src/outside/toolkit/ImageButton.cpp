/*
 * Draws a button face with an icon from the shared IconCache, or a glyph when the icon can't be
 * had. The icon is looked up on every draw, not held by the button.
 */
#include "outside/toolkit/ImageButton.h"

#include "OS/iHostImage.h"
#include "outside/toolkit/IconCache.h"
#include "outside/toolkit/UifStd.h"

#include <algorithm>

ImageButton::InitArgs::InitArgs(const LightweightString<wchar_t>& path, const LightweightString<char>& msg, int w, int h)
   : GlobCreationInfo(w > 0 ? w : h, h), iconPath(path), message(msg)
{
}

ImageButton::ImageButton(const InitArgs& args)
   : Button(args), iconPath_(args.iconPath), message_(args.message), fallbackGlyph_(args.fallbackGlyph)
{
   setIdString("ImageButton");
   // Without a message no callback is requested from the parent.
   if (!message_.empty())
      requestCallback(message_, parent());
}

ImageButton::~ImageButton() = default;

void ImageButton::draw()
{
   const Zb::Ptr<iHostImage> icon = IconCache::instance()->getIcon(iconPath_, isActive() ? 0 : 1);
   if (!icon || icon->getSize().x <= 0) {
      drawFace(0, 0, width(), height(), 2, fallbackGlyph_);
      return;
   }
   drawFace(0, 0, width(), height());
   // The icon is a centred square, 2 pixels clear of the shorter side: a 40 by 24 button gives a
   // side of 20 at (10, 2).
   const int side = std::max(1, std::min(width(), height()) - 4);
   drawImage(icon, (width() - side) / 2, (height() - side) / 2, side, side);
}
