/*
 * Keeps decoded samples in one immutable shared block, so copies differ only in their loop flag.
 */
#include "engine/platform/audio_stream.h"

namespace eng {

AudioStream::AudioStream(std::string path, std::vector<int16_t> samples)
    : _path(std::move(path)), _samples(std::make_shared<const std::vector<int16_t>>(std::move(samples))) {}

AudioStreamRef AudioStream::with_looping(bool looping) const {
    // Plain new, because make_shared cannot reach the private default constructor.
    std::shared_ptr<AudioStream> copy(new AudioStream());
    copy->_path = _path;
    copy->_samples = _samples;
    copy->_looping = looping;
    return copy;
}

}  // namespace eng
