/*
 * Turns interleaved float samples into a complete Ogg Vorbis or MP3 stream in memory. Both
 * encoders first refuse a bad sample layout with an empty vector, and each call sets up and frees
 * its own library state. The Vorbis path sends headers, then chunks of samples, then an end mark,
 * collecting pages as they fill. The MP3 path encodes everything in one call and then flushes.
 */
#include "sound_encoder.h"

#include <lame/lame.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>

namespace lm_tools {

namespace {

// The page points into the stream's own storage, so its bytes are copied out before the next
// libogg call.
void append_page(std::vector<uint8_t>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

std::vector<uint8_t> SoundEncoder::ogg_vorbis(const std::vector<float>& samples, int channels, float quality) {
    std::vector<uint8_t> out;
    // The channel test runs first, so the modulo never divides by zero. Five samples in stereo
    // leave a remainder of 1 and are refused.
    if (channels < 1 || channels > 2 || samples.size() % static_cast<size_t>(channels) != 0) return out;
    const long frames = static_cast<long>(samples.size() / static_cast<size_t>(channels));
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, SAMPLE_RATE, quality) != 0) {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, OGG_SERIAL);

    ogg_packet header, header_comment, header_code;
    vorbis_analysis_headerout(&dsp, &comment, &header, &header_comment, &header_code);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &header_comment);
    ogg_stream_packetin(&stream, &header_code);
    // Flushing closes the header pages even when they are not full, because Vorbis audio must
    // start on a fresh page.
    ogg_page page;
    while (ogg_stream_flush(&stream, &page)) append_page(out, page);

    // Empties the encoder after each write: finished blocks become packets, and packets leave as
    // pages once libogg has enough for one.
    auto drain = [&]() {
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page)) append_page(out, page);
            }
        }
    };
    constexpr long CHUNK = 4096;
    for (long start = 0; start < frames; start += CHUNK) {
        const long n = std::min(CHUNK, frames - start);
        float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
        for (long i = 0; i < n; ++i) {
            for (int c = 0; c < channels; ++c) buffer[c][i] = samples[static_cast<size_t>((start + i) * channels + c)];
        }
        vorbis_analysis_wrote(&dsp, static_cast<int>(n));
        drain();
    }
    // Writing zero frames marks the end of the input. The second drain then collects the last
    // blocks, and the flush a part-filled page.
    vorbis_analysis_wrote(&dsp, 0);
    drain();
    while (ogg_stream_flush(&stream, &page)) append_page(out, page);

    // The info goes last, since the dsp state refers to it.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

std::vector<uint8_t> SoundEncoder::mp3(const std::vector<float>& samples, int channels, int kbps) {
    std::vector<uint8_t> out;
    if (channels < 1 || channels > 2 || samples.size() % static_cast<size_t>(channels) != 0) return out;
    lame_global_flags* lame = lame_init();
    if (!lame) return out;
    lame_set_in_samplerate(lame, SAMPLE_RATE);
    lame_set_out_samplerate(lame, SAMPLE_RATE);
    lame_set_num_channels(lame, channels);
    lame_set_mode(lame, channels == 1 ? MONO : JOINT_STEREO);
    lame_set_VBR(lame, vbr_off);
    lame_set_brate(lame, kbps);
    lame_set_quality(lame, 2);
    lame_set_bWriteVbrTag(lame, 0);
    lame_set_write_id3tag_automatic(lame, 0);
    if (lame_init_params(lame) < 0) {
        lame_close(lame);
        return out;
    }
    const int frames = static_cast<int>(samples.size() / static_cast<size_t>(channels));
    std::vector<float> left(static_cast<size_t>(frames));
    std::vector<float> right(static_cast<size_t>(frames));
    // In mono, channels - 1 is 0, so right repeats left; stereo frame 3 reads samples 6 and 7.
    for (int i = 0; i < frames; ++i) {
        left[static_cast<size_t>(i)] = samples[static_cast<size_t>(i * channels)];
        right[static_cast<size_t>(i)] = samples[static_cast<size_t>(i * channels + channels - 1)];
    }
    // LAME's worst case is 1.25 bytes a frame plus 7200, so 1000 frames get 8450 bytes.
    std::vector<unsigned char> buffer(static_cast<size_t>(frames) * 5 / 4 + 7200);
    const int written = lame_encode_buffer_ieee_float(lame, left.data(), right.data(), frames, buffer.data(),
                                                      static_cast<int>(buffer.size()));
    // Zero is no failure: LAME may hold samples back until the flush. Copying first lets the flush
    // reuse the buffer.
    if (written >= 0) {
        out.insert(out.end(), buffer.begin(), buffer.begin() + written);
        const int tail = lame_encode_flush(lame, buffer.data(), static_cast<int>(buffer.size()));
        if (tail > 0) out.insert(out.end(), buffer.begin(), buffer.begin() + tail);
    } else {
        out.clear();
    }
    lame_close(lame);
    return out;
}

}  // namespace lm_tools
