#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "edit/iMediaFileRepository.h"
#include "outside/editing/Edit.h"
#include "outside/utility/Cookie.h"

// How the panels name an item's kind and length in the words a person reads: the bin's lines,
// the file cards and the search card say the same.
namespace ItemWords {

// "Clip", "Image" (a still), "Subclip", "Sequence"; "Log" for any other log type.
EDITORPANELS_API LightweightString<wchar_t> kindOf(const EditPtr& edit);
// The kind of an item that is no edit: "Bin", "Document", "Image" (an image document).
EDITORPANELS_API LightweightString<wchar_t> kindOf(const Cookie& item);
// The kind of a repository's asset: "Clip", "Subclip", "Sequence", "Document", "Image";
// "Item" for any other type.
EDITORPANELS_API LightweightString<wchar_t> kindOf(iMediaFileRepository::eRemoteAssetType type);
// Hours, minutes, seconds and frames at the edit's frame time ("00:01:00:00"); seconds
// ("2.5 s") without a frame time.
EDITORPANELS_API LightweightString<wchar_t> lengthOf(const EditPtr& edit);

} // namespace ItemWords
