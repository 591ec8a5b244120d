#pragma once

#include "edit/iMediaFileRepository.h"
#include "outside/editorpanels/BatchMetadataUpdatePanelBase.h"

#include <vector>

namespace ZbSarn {

// Writes the ticked rows of the batch metadata table into each selected server asset through
// the media repository of the current remote project space, which sends them on to the
// server. Opened modal by the repository for the assets selected in its browser.
// User-interface thread.
class BatchMetadataUpdatePanel : public BatchMetadataUpdatePanelBase
{
public:
   class InitArgs : public BatchMetadataUpdatePanelBase::InitArgs
   {
   public:
      explicit InitArgs(const std::vector<iMediaFileRepository::RemoteAsset>& assets);
      std::vector<iMediaFileRepository::RemoteAsset> assets_;
   };

   explicit BatchMetadataUpdatePanel(const InitArgs& args);

   // The remote project space's display attributes that a batch may write, in their order;
   // none without a remote project space.
   static std::vector<LogAttribute> getAttributes();

   // True when the repository took at least one asset's changes. An asset whose values all
   // stay the same still gets its (empty) change.
   bool updateMetadata() override;
   // While the server cannot be reached nothing is sent: the change is kept here, marked, and
   // sent at the next synchronisation, and that is what the user is told.
   UIString getUpdatedMessage() const override;

private:
   std::vector<iMediaFileRepository::RemoteAsset> assets_;
};

} // namespace ZbSarn
