/*
 * Links code that reports output pictures with code that listens for them, through one notifier
 * for the whole process. A picture travels as the iObject payload of a NotifyMsg. Registering and
 * reporting both name the dictionary's general type, and the two must stay alike for notices to
 * reach their listeners.
 */
#include "outside/media/OutputMonitorUtils.h"

#include "Zb/Notifier.h"

iOutputImage::~iOutputImage() = default;

OutputImage::OutputImage(const Zb::Image::Surface& surface, Zb::Image::Polarity polarity, bool transient)
   : surface_(surface), polarity_(polarity), transient_(transient)
{
}

OutputImage::~OutputImage() = default;

namespace {

GenericNotifier<NotifyMsg>& imageNotifier()
{
   static auto* notifier = new GenericNotifier<NotifyMsg>; // guards may go after static destruction began
   return *notifier;
}

} // namespace

namespace OutputMonitorUtils {

Zb::Ptr<Zb::Guard> registerForImageChangeNotifications(const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback)
{
   return imageNotifier().addListener(callback, NotifyMsgTypeDictionary::instance().generalType());
}

void notifyImageChanged(const Zb::Ptr<iOutputImage>& image)
{
   imageNotifier().issueNotification(NotifyMsg(Zb::Ptr<iObject>(image)), NotifyMsgTypeDictionary::instance().generalType());
}

} // namespace OutputMonitorUtils
