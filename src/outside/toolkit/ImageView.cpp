/*
 * Paints one held image at the widget's origin and redraws when it is replaced; a null image
 * paints nothing.
 */
#include "outside/toolkit/ImageView.h"

#include "OS/iHostImage.h"

ImageView::ImageView(const GlobCreationInfo& info) : Glob(info)
{
}

ImageView::~ImageView() = default;

void ImageView::setImage(const Zb::Ptr<iHostImage>& image)
{
   image_ = image;
   redraw();
}

void ImageView::draw()
{
   if (image_)
      drawImage(image_, 0, 0);
}
