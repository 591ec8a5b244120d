#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/ZbExport.h"
#include "outside/utility/Cookie.h"

// A file a project refers to by name (an image of a custom field's allowed value): an
// absolute path that exists names itself; any other reference is looked up in the
// project's resources folder (getProjectResourcesDir). The file's path, or empty when
// nothing is there.
EDITING_API LightweightString<wchar_t> findProjectFileResource(const LightweightString<wchar_t>& reference,
                                                               const Cookie& project);

// A reference stored in another project, made to point into that project's resources
// folder: the folder joined with the reference. Empty for a reference that would leave the
// folder (an absolute path, or one with a ".." part) and for an empty reference.
EDITING_API LightweightString<wchar_t> resourcePathIn(const LightweightString<wchar_t>& reference,
                                                      const LightweightString<wchar_t>& resourcesFolder);
