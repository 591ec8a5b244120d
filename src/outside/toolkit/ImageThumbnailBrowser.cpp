/*
 * Implements the items of a thumbnail browser: buttons that show a picture with a label beneath
 * it. An item loads its picture once, when constructed, and later draws only use the stored image.
 * The picture and the label both take their place from the same thumbnail rectangle, so they move
 * together when it changes.
 */
#include "outside/toolkit/ImageThumbnailBrowser.h"

#include "OS/iFileManager.h"
#include "OS/iFont.h"
#include "OS/iHostImage.h"
#include "OS/iImageManager.h"
#include "OS/iOperatingSystem.h"
#include "outside/toolkit/ControlLook.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/UifStd.h"

ImageThumbnailBrowser::ImageItem::InitArgs::InitArgs(const LightweightString<wchar_t>& file,
                                                     const LightweightString<wchar_t>& text, int width, int height)
   : GlobCreationInfo(width, height), imageFile(file), label(text)
{
}

ImageThumbnailBrowser::ImageItem::ImageItem(const InitArgs& args) : Button(args), itemLabel_(args.label)
{
   // An empty path or a missing file leaves the image null, and drawing then skips the picture and
   // its frame.
   if (!args.imageFile.empty() && OS()->fileMgr()->fileExists(args.imageFile))
      image_ = OS()->imageManager()->loadImage(args.imageFile);
   imageState_ = image_ || !itemLabel_.empty() ? 1 : 0;
}

ImageThumbnailBrowser::ImageItem::~ImageItem() = default;

int ImageThumbnailBrowser::ImageItem::gap() const
{
   return UifStd::getWidgetGap();
}

NormalisedRGB ImageThumbnailBrowser::ImageItem::thumbBorderColour() const
{
   return UifStd::getColourScheme().controlEdge();
}

void ImageThumbnailBrowser::ImageItem::draw()
{
   // The background fills the whole item, so the text has to follow it.
   drawBackground();
   drawText();
}

void ImageThumbnailBrowser::ImageItem::drawBackground()
{
   const Palette p = UifStd::getColourScheme();
   // An item looks sunk while its state is 1, or while it is pressed with the pointer still over
   // it. An inactive item keeps the plain face in either case.
   const bool sunk = isActive() && (getState() == 1 || (isPressed() && isHovered()));
   fillRect(0, 0, width(), height(), sunk ? p.buttonFace(2) : isActive() && isHovered() ? p.buttonFace(1) : p.buttonFace(0));
   if (!image_)
      return;
   const Zb::Rectangle<int> area = calcThumbArea();
   drawImage(image_, area.x0, area.y0, area.x1 - area.x0, area.y1 - area.y0);
   // Drawn after the image, which would otherwise cover the frame.
   drawFrame(area.x0, area.y0, area.x1, area.y1, thumbBorderColour(), 1);
}

void ImageThumbnailBrowser::ImageItem::drawText()
{
   if (itemLabel_.empty())
      return;
   const Zb::Ptr<iFont> font = Glib::getDefaultFont(0);
   const Zb::Rectangle<int> area = calcThumbArea();
   const LightweightString<wchar_t> shown = ControlLook::elide(itemLabel_, font, width() - 2 * gap());
   // The label hangs one gap below the thumbnail, its top at that height, in the strip that
   // calcThumbArea leaves free.
   Glob::drawText(shown, gap(), area.y0 - gap(), font, UifStd::getColourScheme().text(isActive() ? 0 : 1), 0, 1, 0);
}

int ImageThumbnailBrowser::ImageItem::maxThumbWidth() const
{
   return width();
}

// Coordinates run upwards, so starting at the row height reserves the bottom strip for the label.
// With a gap of 4 and a row of 20, a 100 by 80 item gives (4, 20) to (96, 76).
Zb::Rectangle<int> ImageThumbnailBrowser::ImageItem::calcThumbArea() const
{
   const int g = gap();
   const int row = UifStd::getRowHeight();
   return Zb::Rectangle<int>(g, row, width() - g, height() - g);
}
