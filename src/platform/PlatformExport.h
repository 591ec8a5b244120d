#pragma once

// The platform stand-ins are linked into HostOS with hidden visibility; what programs over
// HostOS call directly is exported with this.
#define PLATFORM_API __attribute__((visibility("default")))
