// The entry of the audio module (AudioModule): the one thing the shell looks up in it.

#include "shell/platform/GstAudioPlayer.h"

extern "C" Q_DECL_EXPORT kvq::AudioPlayer* kvqCreateAudioPlayer()
{
    return new kvq::platform::GstAudioPlayer;
}
