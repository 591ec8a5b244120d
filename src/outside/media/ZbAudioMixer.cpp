/*
 * Provides three independent audio singletons and journals their creation and the mixer's calls.
 * Each is built on its first instance() call and never deleted, so the returned pointers stay
 * valid for the life of the process.
 */
#include "outside/media/ZbAudioMixer.h"

#include "outside/utility/Journal.h"

#include <string>

ZbAudioResource* ZbAudioResource::instance()
{
   static ZbAudioResource* const resource = [] {
      Journal::record("ZbAudioResource::instance");
      return new ZbAudioResource;
   }();
   return resource;
}

ZbAudioMixer* ZbAudioMixer::instance()
{
   static ZbAudioMixer* const mixer = [] {
      Journal::record("ZbAudioMixer::instance");
      return new ZbAudioMixer;
   }();
   return mixer;
}

void ZbAudioMixer::setup(int value)
{
   // The value is only journalled; the mixer keeps no copy of it.
   Journal::record("ZbAudioMixer::setup", {std::to_string(value)});
}

void ZbAudioMixer::start()
{
   Journal::record("ZbAudioMixer::start");
}

AudioMixerManager* AudioMixerManager::instance()
{
   static AudioMixerManager* const manager = [] {
      Journal::record("AudioMixerManager::instance");
      return new AudioMixerManager;
   }();
   return manager;
}
