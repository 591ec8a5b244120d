#pragma once

#include "zbd/Sarn/repository/MediaRepository.h"

#include <vector>

namespace ZbSarn {

// Server assets brought into the open project and the local items kept in line with the
// server: opening and making local clips, stills, sequences and documents, their metadata,
// markers, media links and pictures, and the reuse of local items for server ones. The
// repository owns it; its import and interface members forward here. Every change made on
// the server's behalf goes through a modifier tagged "Sarn".
class LocalSync
{
public:
   using RemoteAsset = iMediaFileRepository::RemoteAsset;

   explicit LocalSync(MediaRepository& repository) : repository_(repository) {}
   LocalSync(const LocalSync&) = delete;
   LocalSync& operator=(const LocalSync&) = delete;

   // --- Import ---
   void addToProject(const std::vector<RemoteAsset>& assets, const Zb::Ptr<iTaskLog>& log) const;
   void addToProject(const RemoteAsset& asset, const Zb::Ptr<iTaskLog>& log) const;
   // The local clip, subclip, still or sequence of the asset, tagged "Sarn"; empty while
   // not connected or for another type.
   EditModifier openEditModifier(const RemoteAsset& asset) const;
   // How many assets of n share one coalesced batch of addToProject.
   static size_t getImportBatchSize(size_t n);
   void removeFromProject(const std::vector<Cookie>& cookies) const;
   EditModifier openLocalClip(const Zb::Ptr<Clip>& clip) const;
   EditModifier openLocalClip(const Zb::Ptr<Image>& image) const;
   EditModifier createLocalClip(const Zb::Ptr<Clip>& clip) const;
   EditModifier createLocalClip(const Zb::Ptr<Image>& image) const;
   EditModifier openLocalSequence(const Zb::Ptr<Sequence>& sequence) const;
   ContainerModifier<::Document> openLocalDocument(const Zb::Ptr<Document>& document) const;
   void updateLocalDocument(ContainerModifier<::Document>& modifier, const Zb::Ptr<Document>& document) const;
   void initLocalClip(EditModifier& modifier, const Zb::Ptr<Clip>& clip) const;
   EditPtr findPreviouslyImportedLog(const Zb::Ptr<Asset>& asset) const;
   static double getClipLength(const Zb::Ptr<Clip>& clip);
   static void addClipLabels(const EditPtr& edit, const Zb::Ptr<Clip>& clip);
   void setLocalCreationDate(EditModifier& modifier, const Zb::Ptr<Asset>& asset) const;

   // --- Local metadata, markers and pictures from the server ---
   void updateLocalAsset(const Cookie& cookie, const RemoteAsset& asset, const Zb::Ptr<iTaskLog>& log) const;
   void updateLocalSequence(EditModifier& modifier, const Zb::Ptr<Sequence>& sequence) const;
   void updateLocalMetadata(EditModifier& modifier, const Zb::Ptr<Asset>& asset) const;
   void updateLocalClipCues(const EditPtr& edit, const Zb::Ptr<Clip>& clip) const;
   void synchroniseMediaFiles(EditModifier& modifier, const Zb::Ptr<Clip>& clip) const;
   void createCuesForMarkers(const Cookie& cookie) const;
   void createCuesForMarkers(const Cookie& cookie, const Zb::Ptr<Sequence>& sequence) const;
   std::vector<Cue> getRemoteMarkers(const Cookie& cookie) const;
   // The sequence's markers; with a record, the markers of its entries when the sequence
   // itself has none.
   std::vector<Cue> getRemoteSequenceMarkers(const Cookie& cookie, const Zb::Ptr<Sequence>& sequence) const;
   void updateLocalSequenceCues(const Cookie& cookie, const Zb::Ptr<Sequence>& sequence) const;
   bool updateLocalOwner(EditModifier& modifier, const Zb::Ptr<Sequence>& sequence) const;
   void addLocalMarker(EditModifier& modifier, const Cue& cue);
   static void setLocalMarkerValue(const EditPtr& edit, Cue* cue, const Zb::Ptr<JSON::Element>& field);
   void downloadImage(const EditPtr& edit, const LoggerHandle& log) const;

   // --- Media links and edits from sequences ---
   void synchroniseHiResMediaFiles(EditModifier& modifier, const std::vector<LightweightString<wchar_t>>& files) const;
   void synchroniseProxyFile(EditModifier& modifier, const Zb::Ptr<Clip>& clip) const;
   static void synchroniseProxySettings();
   LightweightString<wchar_t> getFullPath(const LightweightString<wchar_t>& path) const;
   LightweightString<wchar_t> getProxyPath(const Zb::Ptr<Clip>& clip) const;
   void setLocalModificationDate(EditModifier& modifier, const Zb::Ptr<Asset>& asset) const;
   // Lengthens the local clip of a growing server clip; false when nothing changed.
   static bool updateClipDuration(const DatabaseID& clipID, const EditLabel& end);
   EditModifier makeEditFromRemoteNativeFile(const Zb::Ptr<Sequence>& sequence) const;
   EditModifier makeEditFromAAFSequence(const Zb::Ptr<Sequence>& sequence) const;
   EditModifier makeEditFromSarnSequence(const Zb::Ptr<Sequence>& sequence) const;
   int handleMediaSpaceMountChange(Zb::Ptr<MediaSpaceFolder>& folder, int32_t type);

   // --- Local items reused for server ones ---
   // Local copies of the image assets of the list.
   void downloadImages(const std::vector<RemoteAsset>& assets, const LoggerHandle& logger) const;
   // The local item that stands for the server's item of that id.
   EditPtr reuseExistingRemoteClip(const DatabaseID& id, EditPtr local);
   EditPtr reuseExistingRemoteImage(const DatabaseID& id, EditPtr local);
   Zb::Ptr<::Document> reuseExistingRemoteDocument(const DatabaseID& id, Zb::Ptr<::Document> local);
   void downloadImages(const std::vector<Cookie>& cookies, const LoggerHandle& log) const;

private:
   MediaRepository& repository_;
};

} // namespace ZbSarn
