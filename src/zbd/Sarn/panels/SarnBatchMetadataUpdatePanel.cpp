/*
 * Applies the panel's rows to a list of remote assets. The rows offered come from the repository's
 * batch-updatable display attributes; on update, each asset's new values are worked out from its
 * current ones and handed to the repository in one call per asset. The repository is looked up
 * afresh each time, so it may be gone by the time of the update.
 */
#include "zbd/Sarn/panels/SarnBatchMetadataUpdatePanel.h"

#include "outside/editing/EditingEngine.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/editing/iRemoteProjectSpace.h"
#include "outside/utility/StringConversion.h"
#include "zbd/Sarn/server/SarnConnection.h"
#include "zbd/Sarn/texts/SarnPanelTexts.h"

namespace ZbSarn {

namespace {

iMediaFileRepository* currentRepository()
{
   // Null both when there is no remote project space and when it is not a media file repository;
   // callers test for it.
   return dynamic_cast<iMediaFileRepository*>(
      ProjectSpacesManager::getResourceForRemoteProjectSpace(LightweightString<wchar_t>()));
}

} // namespace

BatchMetadataUpdatePanel::InitArgs::InitArgs(const std::vector<iMediaFileRepository::RemoteAsset>& assets)
   : BatchMetadataUpdatePanelBase::InitArgs(getAttributes()), assets_(assets)
{
}

BatchMetadataUpdatePanel::BatchMetadataUpdatePanel(const InitArgs& args)
   : BatchMetadataUpdatePanelBase(args), assets_(args.assets_)
{
   // Named as the command that opens it.
   setTitle(resourceStrW(SarnPanelTexts::kChangeMetadata));
}

std::vector<LogAttribute> BatchMetadataUpdatePanel::getAttributes()
{
   std::vector<LogAttribute> attributes;
   if (const iMediaFileRepository* repository = currentRepository())
      for (const LogAttribute& attribute : repository->getDisplayAttributes())
         if (isBatchUpdatable(attribute))
            attributes.push_back(attribute);
   return attributes;
}

bool BatchMetadataUpdatePanel::updateMetadata()
{
   iMediaFileRepository* repository = currentRepository();
   if (!repository)
      return false;
   // Stays alive until the function returns, so it spans the changes to all assets.
   ProjDbModificationCoalescer coalescer;
   bool anyAccepted = false;
   for (size_t i = 0; i < assets_.size(); ++i) {
      iMediaFileRepository::RemoteAsset& asset = assets_[i];
      LogAttributeMap values;
      for (const Row& row : getRows()) {
         if (!row.apply_)
            continue;
         const LightweightString<char> text = toUTF8(expand(row.text_, i));
         const LightweightString<char> current = toUTF8(repository->getAttribute(asset, row.attribute_));
         LightweightString<char> value = text;
         // The texts are joined without a separator: with "day" stored and "1" typed, append gives
         // "day1" and prepend "1day". Any other mode replaces the value.
         if (row.mode_ == eAppend)
            value = current + text;
         else if (row.mode_ == ePrepend)
            value = text + current;
         // Values that would not change are left out, so appending an empty text sends nothing for
         // that attribute.
         if (LightweightString<char>::compare(value.c_str(), current.c_str()) != 0)
            values.add(row.attribute_, value);
      }
      // The call stands left of the || so that it runs for every asset; the other way round, the
      // first accepted asset would stop the rest from being updated.
      anyAccepted = repository->setAttributes(asset, values) || anyAccepted;
   }
   return anyAccepted;
}

UIString BatchMetadataUpdatePanel::getUpdatedMessage() const
{
   // A request that got no answer marks the server so until it answers again; the tasks that
   // would send the change are not run meanwhile.
   if (Connection::instance()->getServer().isUnreachable())
      return UIString(SarnPanelTexts::kMetadataKeptHere);
   return BatchMetadataUpdatePanelBase::getUpdatedMessage();
}

} // namespace ZbSarn
