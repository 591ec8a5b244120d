#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OS/Rectangle.h"
#include "OS/ZbExport.h"
#include "outside/toolkit/Button.h"

class iHostImage;

// Browsers of image thumbnails: each item is a button showing a picture of a file and a
// label under it.
class TOOLKIT_API ImageThumbnailBrowser
{
public:
   // One item: its image file (empty for none), its label and its size. The image is loaded
   // when the item is made, through the OS layer's image manager (PNG and TGA); a missing or
   // unreadable file leaves the item without an image. Its image state is 1 once the item
   // is settled on what it shows (a label, with or without a picture), 0 for an item that
   // stands for nothing yet (no file and no label). User-interface thread.
   class TOOLKIT_API ImageItem : public Button
   {
   public:
      class TOOLKIT_API InitArgs : public GlobCreationInfo
      {
      public:
         InitArgs(const LightweightString<wchar_t>& imageFile, const LightweightString<wchar_t>& label, int width, int height);
         LightweightString<wchar_t> imageFile;
         LightweightString<wchar_t> label;
      };

      explicit ImageItem(const InitArgs& args);
      ~ImageItem() override;

      const Zb::Ptr<iHostImage>& getImage() const { return image_; }
      int getImageState() const { return imageState_; }
      const LightweightString<wchar_t>& getItemLabel() const { return itemLabel_; }
      // The space between the item's edge and what it holds.
      int gap() const;
      // The colour of the frame round the thumbnail.
      NormalisedRGB thumbBorderColour() const;
      // The background (the picture scaled into the thumbnail area when there is one), then
      // the text.
      void draw() override;

   protected:
      using Glob::drawText;
      virtual void drawBackground();
      // The label under the thumbnail area.
      virtual void drawText();
      virtual int maxThumbWidth() const;
      // Where the picture goes, own coordinates (y up).
      virtual Zb::Rectangle<int> calcThumbArea() const;

   private:
      Zb::Ptr<iHostImage> image_;
      LightweightString<wchar_t> itemLabel_;
      int imageState_ = 0;
   };
};
