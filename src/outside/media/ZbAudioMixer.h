#pragma once

#include "OS/ZbExport.h"

// The engine's audio services. Journal stand-ins; each singleton records only the call that
// makes it ("ZbAudioResource::instance" ...).

class MEDIA_API ZbAudioResource
{
public:
   static ZbAudioResource* instance();

   ZbAudioResource(const ZbAudioResource&) = delete;
   ZbAudioResource& operator=(const ZbAudioResource&) = delete;

private:
   ZbAudioResource() = default;
};

class MEDIA_API ZbAudioMixer
{
public:
   static ZbAudioMixer* instance();

   // Recorded as "ZbAudioMixer::setup" with the value.
   void setup(int value);
   // Recorded as "ZbAudioMixer::start".
   void start();

   ZbAudioMixer(const ZbAudioMixer&) = delete;
   ZbAudioMixer& operator=(const ZbAudioMixer&) = delete;

private:
   ZbAudioMixer() = default;
};

class MEDIA_API AudioMixerManager
{
public:
   static AudioMixerManager* instance();

   AudioMixerManager(const AudioMixerManager&) = delete;
   AudioMixerManager& operator=(const AudioMixerManager&) = delete;

private:
   AudioMixerManager() = default;
};
