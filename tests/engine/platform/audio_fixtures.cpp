/*
 * Makes the sounds that the audio tests load, so that no sample files are needed. WAV data is put
 * together by hand in memory and reaches the disk through write_file, while write_ogg runs a
 * complete libvorbis encode and writes each Ogg page to the file as it is finished. Failures come
 * back as false.
 */
#include "audio_fixtures.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <fstream>

namespace platform_testing {

namespace {

// Low byte first on any host, as RIFF requires: 36 becomes 24 00 00 00 in hex.
void put_u32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void put_u16(std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>(v >> 8));
}

// Header and body point into memory owned by the Ogg stream, so a page is written before the next
// page is requested.
void write_page(std::ofstream& out, const ogg_page& page) {
    out.write(reinterpret_cast<const char*>(page.header), page.header_len);
    out.write(reinterpret_cast<const char*>(page.body), page.body_len);
}

}  // namespace

std::string wav_bytes(int sample_rate, int channels, int frames, int16_t level) {
    const uint32_t data_bytes = static_cast<uint32_t>(frames * channels * 2);
    std::string out = "RIFF";
    // The size of all that follows this field: 4 for WAVE, 24 for the fmt chunk, 8 for the data
    // chunk's header, then the samples.
    put_u32(out, 36 + data_bytes);
    out += "WAVEfmt ";
    put_u32(out, 16);
    put_u16(out, 1);  // PCM
    put_u16(out, static_cast<uint16_t>(channels));
    put_u32(out, static_cast<uint32_t>(sample_rate));
    put_u32(out, static_cast<uint32_t>(sample_rate * channels * 2));
    put_u16(out, static_cast<uint16_t>(channels * 2));
    put_u16(out, 16);
    out += "data";
    put_u32(out, data_bytes);
    // The cast keeps the bits of a negative level: -1 is stored as FF FF.
    for (int i = 0; i < frames * channels; ++i) put_u16(out, static_cast<uint16_t>(level));
    return out;
}

bool write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

bool write_ogg(const std::string& path, int sample_rate, int channels, int frames) {
    std::ofstream out(path, std::ios::binary);
    if (!out) return false;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, sample_rate, 0.4f) != 0) {
        vorbis_info_clear(&info);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 7);

    ogg_packet header, header_comment, header_code;
    vorbis_analysis_headerout(&dsp, &comment, &header, &header_comment, &header_code);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &header_comment);
    ogg_stream_packetin(&stream, &header_code);
    // Flushing forces the three headers out even if the page is not full, so that audio data
    // starts on a fresh page, as Vorbis in Ogg demands.
    ogg_page page;
    while (ogg_stream_flush(&stream, &page)) write_page(out, page);

    float** buffer = vorbis_analysis_buffer(&dsp, frames);
    for (int c = 0; c < channels; ++c) {
        for (int i = 0; i < frames; ++i) buffer[c][i] = 0.5f * std::sin(2.0f * 3.14159265f * 440.0f * i / sample_rate);
    }
    vorbis_analysis_wrote(&dsp, frames);
    // Zero samples mark the end of the stream; without this the encoder would wait for more input
    // and hold back the tail.
    vorbis_analysis_wrote(&dsp, 0);
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
        vorbis_analysis(&block, nullptr);
        vorbis_bitrate_addblock(&block);
        ogg_packet packet;
        while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
            ogg_stream_packetin(&stream, &packet);
            while (ogg_stream_pageout(&stream, &page)) write_page(out, page);
        }
    }
    while (ogg_stream_flush(&stream, &page)) write_page(out, page);

    // The reverse of the setup order: the block and the encoder state refer to info, which goes
    // last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return static_cast<bool>(out);
}

}  // namespace platform_testing
