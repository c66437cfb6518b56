/*
 * Starts the stored stream on the voice's backend; without either, nothing happens.
 */
#include "engine/platform/audio_player.h"

#include "engine/platform/audio_backend.h"

namespace eng {

void AudioPlayer::play() {
    auto b = _output();
    if (b && _stream) b->play_sound(_voice_id(), _stream, volume_db(), _pitch_scale);
}

}  // namespace eng
