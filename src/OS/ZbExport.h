#pragma once

// Deliverables are built with hidden visibility; what another deliverable imports by name
// is marked with one of these.
#define ZB_EXPORT __attribute__((visibility("default")))

#define HOSTOS_API ZB_EXPORT
#define UTILITY_API ZB_EXPORT
#define PLUGINS_API ZB_EXPORT
#define EDITING_API ZB_EXPORT
#define NETWORK_API ZB_EXPORT
#define IMPORTEXPORT_API ZB_EXPORT
#define PROJECT_API ZB_EXPORT
#define EDITORPANELS_API ZB_EXPORT
#define TOOLKIT_API ZB_EXPORT
#define MEDIA_API ZB_EXPORT
