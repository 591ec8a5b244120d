/*
 * Records each engine start-up call and console poll as one journal line, with no other state or
 * effect.
 */
#include "outside/media/EngineInit.h"

#include "outside/utility/Journal.h"

void except_init()
{
   Journal::record("except_init");
}

void comms_init()
{
   Journal::record("comms_init");
}

void console_init()
{
   Journal::record("console_init");
}

void console_poll()
{
   Journal::record("console_poll");
}

void play_init()
{
   Journal::record("play_init");
}
