#pragma once

#include "OS/ZbExport.h"

// The engine's service start-ups and the console's poll. Journal stand-ins: each call is
// one line under its own name ("play_init", "console_poll").
MEDIA_API void except_init();
MEDIA_API void comms_init();
MEDIA_API void console_init();
MEDIA_API void console_poll();
MEDIA_API void play_init();
