#pragma once

#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "outside/toolkit/Glob.h"

class iHostImage;

// A widget that shows one image, drawn at its bottom-left corner.
class TOOLKIT_API ImageView : public Glob
{
public:
   explicit ImageView(const GlobCreationInfo& info);
   ~ImageView() override;

   const Zb::Ptr<iHostImage>& getImage() const { return image_; }
   void setImage(const Zb::Ptr<iHostImage>& image);
   void draw() override;

private:
   Zb::Ptr<iHostImage> image_;
};
