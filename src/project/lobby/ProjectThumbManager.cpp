#include "project/lobby/ProjectThumbManager.h"

ProjectThumbManager& ProjectThumbManager::instance()
{
   static ProjectThumbManager manager;
   return manager;
}

Zb::Ptr<iHostImage> ProjectThumbManager::requestThumb(const Cookie&, const XY<int>&,
                                                      const Zb::Ptr<iCallbackBase<int, NotifyMsg>>&)
{
   return {};
}

bool ProjectThumbManager::isThumbCached(const Cookie&) const
{
   return false;
}

Zb::Ptr<iHostImage> ProjectThumbManager::makeGreyscale(const Zb::Ptr<iHostImage>& image)
{
   return image;
}
