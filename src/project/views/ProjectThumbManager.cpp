/*
 * Supplies project thumbnails from a memory cache, and fills that cache through background tasks
 * or from images handed in directly. A request that misses the cache queues a ProjectThumbTask,
 * which loads the saved picture or makes one from the project's contents and saves it. The task
 * reports to the manager first; the manager caches the image and then passes the same message on
 * to the requester, which travelled along as the payload. The cache is shared between threads and
 * is touched only under lock_, while rendering, file work and calls to others happen outside it.
 */
#include "project/views/ProjectThumbManager.h"

#include "OS/GraphicPrimitives.h"
#include "OS/iFileManager.h"
#include "OS/iGraphicPrimitivesRenderer.h"
#include "OS/iImageManager.h"
#include "OS/iMediaServices.h"
#include "OS/iOperatingSystem.h"
#include "OS/iThreadManager.h"
#include "outside/editing/Cel.h"
#include "outside/editing/CelEventPair.h"
#include "outside/editing/ConvertCookie.h"
#include "outside/editing/CurrentProject.h"
#include "outside/editing/Edit.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/Oledb.h"
#include "outside/editing/ProjectPaths.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/editing/iRemoteProjectSpace.h"
#include "outside/media/ImageConverter.h"
#include "outside/media/Render.h"
#include "outside/media/ThumbnailRenderTaskQueue.h"
#include "outside/utility/AppPaths.h"
#include "project/views/ProjectViewBase.h"

#include <cstring>

namespace {

// The format whose thumbnail size a project view's still is kept at.
constexpr uint32_t kThumbnailFormat = 27;

// Draws the whole of `image` (or its `source` part) scaled into a new host image of `size`;
// null when none can be made.
Zb::Ptr<iHostImage> drawScaled(const Zb::Ptr<iHostImage>& image, const Zb::Rectangle<int>& source, const XY<int>& size)
{
   // Source and target may differ in shape, in which case the picture is stretched; callers that
   // want its proportions kept must choose a matching part or size.
   Zb::Ptr<iHostImage> target = OS()->mediaServices()->createHostSurface(size);
   if (!target)
      return {};
   Zb::Ptr<iGraphicPrimitivesRenderer> renderer = target->getPrimitivesRenderer(true);
   if (!renderer)
      return {};
   ImageDescription record(Zb::Ptr<iImageBase>(image), XY<int>(0, 0), true);
   record.source = source;
   record.destination = Zb::Rectangle<int>(0, 0, size.x, size.y);
   record.opacity = 1.0f;
   renderer->renderMulti(&record, 1);
   return target;
}

// Writes "project.png"; the image manager writes a file whole (beside it, then renamed over
// the old one), so a reader never sees half a file.
bool writeThumbnail(const Cookie& project, const Zb::Ptr<iHostImage>& image)
{
   // The folder is made first, since saving into a project that has no such folder yet would have
   // nowhere to put the file.
   OS()->fileMgr()->createDirectory(ProjectViewBase::getUIStateFolder(project));
   return OS()->imageManager()->saveImage(image, ProjectThumbManager::thumbnailPath(project), 0);
}

// The still as a host image (rows of 32-bit pixels copied); null for an empty surface.
Zb::Ptr<iHostImage> wrapSurface(const Zb::Image::Surface& surface)
{
   const XY<int> size(int(surface.getWidth()), int(surface.getHeight()));
   if (!surface.getDataRep() || size.x <= 0 || size.y <= 0)
      return {};
   Zb::Ptr<iHostImage> image = OS()->mediaServices()->createHostSurface(size);
   Zb::Ptr<iPixelGuard> pixels = image ? image->lock() : Zb::Ptr<iPixelGuard>();
   if (!pixels)
      return {};
   const auto* from = static_cast<const uint8_t*>(surface.getDataRep()->getBuffer());
   auto* to = static_cast<uint8_t*>(pixels->getPixels());
   // Four bytes for each pixel, without the padding that either image may have at the end of a
   // row. A row 100 pixels wide copies 400 bytes even if its stride is 512, which is why the rows
   // are copied one by one.
   const size_t rowBytes = size_t(size.x) * 4;
   for (int y = 0; y < size.y; ++y)
      std::memcpy(to + size_t(y) * size_t(pixels->getStride()), from + size_t(y) * surface.getRowBytes(), rowBytes);
   return image;
}

} // namespace

ProjectThumbManager& ProjectThumbManager::instance()
{
   // Lives to the end of the process: render tasks may still call back during exit.
   static auto* manager = new ProjectThumbManager();
   return *manager;
}

LightweightString<wchar_t> ProjectThumbManager::thumbnailPath(const Cookie& project)
{
   return ProjectViewBase::getUIStateFolder(project) + L"project.png";
}

// Returns the cached image at once, whatever size is asked for. A null result means either that a
// task has been queued, whose outcome reaches `callback`, or that the cache holds a null from an
// earlier attempt; in that second case no new task is queued and `callback` is not used.
Zb::Ptr<iHostImage> ProjectThumbManager::requestThumb(const Cookie& project, const XY<int>& size,
                                                      const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback)
{
   {
      CriticalSectionScope hold(lock_);
      auto found = cache_.find(project);
      if (found != cache_.end())
         return found->second;
   }
   Zb::Ptr<iCallbackBase<int, NotifyMsg>> completion(
      new MethodCallback<ProjectThumbManager, NotifyMsg, int>(this, &ProjectThumbManager::handleRenderCompletion));
   Zb::Ptr<iBackgroundTask> task(
      new ProjectThumbTask(project, size, WidgetCallback(completion, project.asString()), Zb::Ptr<iObject>(callback)));
   ThumbnailRenderTaskQueue::instance()->queue(task, true);
   return {};
}

// Also true for an entry whose image is null, which a task that found no picture leaves behind.
bool ProjectThumbManager::isThumbCached(const Cookie& project) const
{
   CriticalSectionScope hold(lock_);
   return cache_.count(project) != 0;
}

void ProjectThumbManager::addThumb(const Cookie& project, const Zb::Ptr<iHostImage>& image)
{
   // A null cookie, like kind 'I', stands for the current project: nothing to store.
   if (!image || project.isNull() || project.kind() == Cookie::eInvalid)
      return;
   // Saves the file, then replaces any cached image, then tells the listeners registered under the
   // project's cookie string. The notice goes out after the lock is released, so a listener may
   // ask for the new image and will find it cached.
   writeThumbnail(project, image);
   {
      CriticalSectionScope hold(lock_);
      cache_[project] = image;
   }
   const LightweightString<char> name = project.asString();
   issueNotification(NotifyMsg(name, Zb::Ptr<iObject>(image)), NotifyMsgTypeDictionary::instance().getType(name));
}

void ProjectThumbManager::addThumb(const Cookie& project, const Zb::Image::Surface& still)
{
   if (!still.valid())
      return;
   Zb::Ptr<iHostImage> image = ProjectViewBase::stillAsImage(still);
   // A still is kept at the thumbnail size of the format table's format 27 (its size over the
   // divisor kept with it), unless its aspect ratio is 2.
   const Zb::DigitalVideoFormats::Format* format = Zb::DigitalVideoFormats::findByUID(kThumbnailFormat);
   // A format 1920 by 1080 with a divisor of 4, for example, gives 480 by 270. If the format is
   // not found the image keeps its own size.
   if (image && format && still.getDataRep()->getVideoData().getAspect() != 2)
      image = scaledTo(image, XY<int>(int(format->width / format->divisor), int(format->height / format->divisor)));
   addThumb(project, image);
}

int ProjectThumbManager::handleRenderCompletion(const NotifyMsg& message)
{
   const Zb::Ptr<ProjectThumbTask::CompletionData> data = message.getData<ProjectThumbTask::CompletionData>();
   if (!data)
      return 0;
   {
      CriticalSectionScope hold(lock_);
      // emplace leaves an existing entry alone, so an image that addThumb stored while the task
      // was running is not overwritten by the task's result. A null image is stored too.
      cache_.emplace(data->cookie_, data->image_);
   }
   // The requester is called without the lock, so it may call back into the manager. It gets the
   // task's own image, even where the cache has kept another. A payload that is null or no
   // callback is skipped.
   if (auto requester = Zb::dynamicCast<iCallbackBase<int, NotifyMsg>>(data->payload_))
      requester->execute(message);
   return 0;
}

// Forgets the images in memory only. The saved files stay, so the next request for a project reads
// its file again.
void ProjectThumbManager::clear()
{
   CriticalSectionScope hold(lock_);
   cache_.clear();
}

// Drops the waiting tasks, then blocks the calling thread, looking again after each sleep, until
// the queue reports itself empty.
void ProjectThumbManager::abort()
{
   ThumbnailRenderTaskQueue* queue = ThumbnailRenderTaskQueue::instance();
   queue->clear();
   while (!queue->empty())
      OS()->threadMgr()->sleep(200);
}

// Falls back to the coloured original, so a caller with an image always gets one back.
Zb::Ptr<iHostImage> ProjectThumbManager::makeGreyscale(const Zb::Ptr<iHostImage>& image)
{
   Zb::Ptr<iHostImage> grey = ImageConverter::makeGreyscaleImage(image);
   return grey ? grey : image;
}

// Picks a 16:9 part of the screen. A screen at least that wide loses a tenth of its height at top,
// bottom and left: 2560 by 1080 gives m = 108 and a band from (108, 108) to (1644, 972). A
// narrower one keeps its full width and is cut evenly above and below: 1280 by 1024 gives h = 720,
// d = 152 and a band from (0, 152) to (1280, 872). The height test avoids a division by zero.
Zb::Rectangle<int> ProjectThumbManager::screenshotBand(int width, int height)
{
   const float ratio = 1.7777778f;
   if (height > 0 && static_cast<float>(width) / static_cast<float>(height) >= ratio) {
      const int m = static_cast<int>(static_cast<float>(height) * 0.1f);
      return Zb::Rectangle<int>(m, m, m + static_cast<int>(static_cast<float>(height - 2 * m) * ratio), height - m);
   }
   const int h = static_cast<int>(static_cast<float>(width) / ratio);
   const int d = (height - h) / 2;
   return Zb::Rectangle<int>(0, d, width, d + h);
}

// Returns the image itself when it already fits, when the size is not positive or when drawing
// fails, so the result is null only for a null image.
Zb::Ptr<iHostImage> ProjectThumbManager::scaledTo(const Zb::Ptr<iHostImage>& image, const XY<int>& size)
{
   if (!image || size.x <= 0 || size.y <= 0)
      return image;
   const XY<int> own = image->getSize();
   if (own.x == size.x && own.y == size.y)
      return image;
   Zb::Ptr<iHostImage> scaled = drawScaled(image, Zb::Rectangle<int>(0, 0, own.x, own.y), size);
   return scaled ? scaled : image;
}

// The target has the same 16:9 shape as the band, so the picture is scaled without visible
// distortion.
Zb::Ptr<iHostImage> ProjectThumbManager::takeScreenshot()
{
   static const XY<int> kTargetSize(480, 270);
   Zb::Ptr<iHostImage> grab = OS()->mediaServices()->grabScreen(XY<int>(0, 0));
   if (!grab)
      return {};
   const XY<int> size = grab->getSize();
   return drawScaled(grab, screenshotBand(size.x, size.y), kTargetSize);
}

// The project's folder is looked up here, when the task is made, and not when it runs.
ProjectThumbTask::ProjectThumbTask(const Cookie& project, const XY<int>& size, const WidgetCallback& callback,
                                   const Zb::Ptr<iObject>& payload)
   : cookie_(project),
     folder_(getProjectDirectory(project, {})),
     size_(size),
     callback_(callback),
     payload_(payload)
{
}

Zb::Ptr<Edit> ProjectThumbTask::readEdit(const Cookie& edit) const
{
   // Read only: nothing is changed on it, so the project's file is not written.
   return EditManager::load(edit, folder_ + edit.asWString() + getEditFilenameExt(false));
}

Zb::Ptr<iHostImage> ProjectThumbTask::generateThumbFromProjectItem() const
{
   const LightweightString<wchar_t> path = folder_ + convertCookie(cookie_, 79, 255).asWString() + L".odb";
   if (!OS()->fileMgr()->fileExists(path))
      return {};
   const oledb table(path, 2147483647, false);
   if (!table.isOpen())
      return {};
   const int32_t cookieField = table.findField("cookie");
   const int32_t typeField = table.findField("type");
   const int32_t flagsField = table.findField("flags");
   if (cookieField < 0 || typeField < 0)
      return {};
   const LightweightString<char> editType = Edit::log_type_string_get_ms(1);
   const LightweightString<char> clipType = Edit::log_type_string_get_ms(2);
   // Edits whose flags are "2" are tried first, in table order, and clips only if none of those
   // gave a picture. A record that cannot be rendered is passed over, so the first success ends
   // the search.
   for (size_t i = 0; i < table.getNumRecords(); ++i)
      if (table.getField(i, typeField) == editType && table.getField(i, flagsField) == "2")
         if (Zb::Ptr<iHostImage> image = renderEditThumbnail(Cookie(table.getField(i, cookieField))))
            return image;
   for (size_t i = 0; i < table.getNumRecords(); ++i)
      if (table.getField(i, typeField) == clipType)
         if (Zb::Ptr<iHostImage> image = renderClipThumbnail(Cookie(table.getField(i, cookieField))))
            return image;
   return {};
}

Zb::Ptr<iHostImage> ProjectThumbTask::renderEditThumbnail(const Cookie& edit) const
{
   const Zb::Ptr<Edit> read = readEdit(edit);
   if (!read)
      return {};
   const Cel cel(read, read->getFirstChan(1, 0));
   // Walks the events of the first channel and returns the first picture that can be rendered.
   // Material that is not video is skipped, as is a cookie whose number has 647 in its upper 32
   // bits.
   for (ce_handle event = cel.get_start_ceh(); event.valid(); event = event.get_next_ceh(1)) {
      const Cookie material = event.get_strip_cookie();
      if (material.kind() != Cookie::eVideoMedia || (material.number() >> 32) == 647)
         continue;
      if (Zb::Ptr<iHostImage> image = renderClipThumbnail(material))
         return image;
   }
   return {};
}

Zb::Ptr<iHostImage> ProjectThumbTask::renderClipThumbnail(const Cookie& clip) const
{
   const Zb::Ptr<Edit> read = readEdit(clip);
   if (!read)
      return {};
   const EditGraphIterator view(EditPtr(read), 0, 0.0, 0);
   return wrapSurface(Render::VidRenderUtils::renderStill(view, true));
}

// The only place where size_ is applied. A picture made by this task is saved and handed on at the
// size it was made.
Zb::Ptr<iHostImage> ProjectThumbTask::loadScaled(const LightweightString<wchar_t>& path) const
{
   Zb::Ptr<iHostImage> image = OS()->imageManager()->loadImage(path);
   if (!image)
      return {};
   return ProjectThumbManager::scaledTo(image, size_);
}

Zb::Ptr<iHostImage> ProjectThumbTask::generateThumbFromRepositoryClip() const
{
   iRemoteProjectSpace* remote = ProjectSpacesManager::getResourceForRemoteProjectSpace(getProjectsBaseDirectory());
   return remote ? remote->getThumbnail(cookie_) : Zb::Ptr<iHostImage>();
}

// Without an image no file is written, so a later task for the project tries to make one again.
void ProjectThumbTask::savePreview(const Zb::Ptr<iHostImage>& image) const
{
   if (!image)
      return;
   writeThumbnail(cookie_, image);
}

int ProjectThumbTask::run()
{
   const LightweightString<wchar_t> path = ProjectThumbManager::thumbnailPath(cookie_);
   Zb::Ptr<iHostImage> image;
   // A saved picture is preferred to rendering. Otherwise the project's own items come first, and
   // the remote store is asked only if they gave nothing and the projects folder is a remote one.
   if (OS()->fileMgr()->fileExists(path)) {
      image = loadScaled(path);
   } else {
      image = generateThumbFromProjectItem();
      if (!image && ProjectSpacesManager::isRemoteProjectSpace(getProjectsBaseDirectory()))
         image = generateThumbFromRepositoryClip();
      savePreview(image);
   }
   // The completion is sent even without an image, so the requester hears of a failure as well.
   // The return value tells the two apart: 1 with an image, 0 without.
   Zb::Ptr<ProjectThumbTask::CompletionData> data(new CompletionData);
   data->cookie_ = cookie_;
   data->image_ = image;
   data->payload_ = payload_;
   callback_.execute(Zb::Ptr<iObject>(data));
   return image ? 1 : 0;
}
