/*
 * Starts the chosen stream on the backend; without either, nothing happens.
 */
#include "engine/platform/music_player.h"

#include "engine/platform/audio_backend.h"

namespace eng {

void MusicPlayer::play() {
    auto b = _output();
    if (b && _stream) b->play_music(_voice_id(), _stream, volume_db());
}

}  // namespace eng
