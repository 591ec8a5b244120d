#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OS/Rectangle.h"
#include "OS/XY.h"
#include "OS/ZbExport.h"
#include "OS/iHostImage.h"
#include "Zb/Callback.h"
#include "Zb/CriticalSection.h"
#include "Zb/Notifier.h"
#include "Zb/NotifyMsg.h"
#include "outside/plugins/Surface.h"
#include "outside/toolkit/WidgetCallback.h"
#include "outside/utility/BackgroundTaskBase.h"
#include "outside/utility/Cookie.h"

class Edit;

#include <map>

// The process's project thumbnails. A thumbnail is the file "project.png" in the project's
// rooms folder; once read or made it stays in memory (also when none could be made, so a
// project without a picture is not tried again). Missing ones are made by a ProjectThumbTask
// on the thumbnail render queue. Listeners hear every thumbnail stored by addThumb (message
// name the cookie's text, payload the image).
//
// Threads: requestThumb and abort on the user-interface thread; the others on any thread.
// The cache is guarded by a recursive lock, never held while files are read or written or
// while a requester's callback runs.
class PROJECT_API ProjectThumbManager : public GenericNotifier<NotifyMsg>
{
public:
   static ProjectThumbManager& instance();

   // The cached thumbnail (possibly null: none could be made) without a task; otherwise
   // null, and a task makes one and calls `callback` with its completion (a NotifyMsg whose
   // payload is a ProjectThumbTask::CompletionData) on the render queue's thread. Requests
   // of one project before its task ends are not merged.
   Zb::Ptr<iHostImage> requestThumb(const Cookie& project, const XY<int>& size,
                                    const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback);
   bool isThumbCached(const Cookie& project) const;
   // Stores a project's new thumbnail: rewrites "project.png", replaces the cached one and
   // notifies. A null image or a cookie of kind 'I' does nothing.
   void addThumb(const Cookie& project, const Zb::Ptr<iHostImage>& image);
   // The same of a still taken of the project; an empty still does nothing.
   void addThumb(const Cookie& project, const Zb::Image::Surface& still);
   // A task's completion: caches its image unless the project has an entry by now, then
   // passes the message to the requester. Returns 0.
   int handleRenderCompletion(const NotifyMsg& message);
   void clear();
   // Drops the tasks not yet started and waits until the running one has ended.
   void abort();

   // A grey copy of an image (the image itself when no copy can be made).
   static Zb::Ptr<iHostImage> makeGreyscale(const Zb::Ptr<iHostImage>& image);
   // The whole image scaled to `size`; the image itself when it has that size already or
   // no copy can be made.
   static Zb::Ptr<iHostImage> scaledTo(const Zb::Ptr<iHostImage>& image, const XY<int>& size);
   // The 16:9 band of a root window of that size that a screenshot grabs: top-down, x0 and
   // y0 inclusive, x1 and y1 exclusive.
   static Zb::Rectangle<int> screenshotBand(int width, int height);
   // The band of the root window, as a 480 x 270 image; null without a root window.
   static Zb::Ptr<iHostImage> takeScreenshot();
   // The project's "project.png".
   static LightweightString<wchar_t> thumbnailPath(const Cookie& project);

private:
   ProjectThumbManager() = default;

   mutable CriticalSection lock_;
   std::map<Cookie, Zb::Ptr<iHostImage>> cache_;
};

// Makes one project's thumbnail on the render queue: from "project.png" scaled to the
// requested size, else rendered from the project's edits or taken from its repository
// (written to "project.png").
class PROJECT_API ProjectThumbTask : public BackgroundTaskBase
{
public:
   class PROJECT_API CompletionData : public iObject
   {
   public:
      Cookie cookie_;
      Zb::Ptr<iHostImage> image_;
      Zb::Ptr<iObject> payload_;
   };

   // `callback` hears the completion; `payload` travels in the CompletionData.
   ProjectThumbTask(const Cookie& project, const XY<int>& size, const WidgetCallback& callback, const Zb::Ptr<iObject>& payload);

   LightweightString<char> getID() const override { return cookie_.asString(); }
   LightweightString<wchar_t> getDescription() const override { return cookie_.asWString(); }
   bool isAbortable() const override { return true; }

   // True when an image was made.
   int run() override;

private:
   Zb::Ptr<iHostImage> loadScaled(const LightweightString<wchar_t>& path) const;
   // From the project's object table: the first edit record of log type 1 with flags "2"
   // that renders, else the first of log type 2.
   Zb::Ptr<iHostImage> generateThumbFromProjectItem() const;
   // The first usable material of the edit's first picture channel.
   Zb::Ptr<iHostImage> renderEditThumbnail(const Cookie& edit) const;
   Zb::Ptr<iHostImage> renderClipThumbnail(const Cookie& clip) const;
   // The edit's file in the project's folder; null when it cannot be read.
   Zb::Ptr<Edit> readEdit(const Cookie& edit) const;
   Zb::Ptr<iHostImage> generateThumbFromRepositoryClip() const;
   void savePreview(const Zb::Ptr<iHostImage>& image) const;

   Cookie cookie_;
   LightweightString<wchar_t> folder_;
   XY<int> size_;
   WidgetCallback callback_;
   Zb::Ptr<iObject> payload_;
};
