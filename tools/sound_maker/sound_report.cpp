/*
 * Decodes an encoded sound held in memory, measures it and draws it. Decoding yields interleaved
 * floats and a channel count, which the measuring and drawing steps both take as input; neither
 * needs the other. Vorbis data is read through callbacks over a byte vector, MP3 data is fed to
 * the decoder in small pieces. Drawing mixes to mono first, then stacks a waveform, a spectrogram
 * and, for loops, a close view of the seam in one image.
 */
#include "sound_report.h"

#include <lame/lame.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>

#include "engine/core/image.h"
#include "engine/core/numbers.h"
#include "engine/core/png_codec.h"

namespace lm_tools {

namespace {

// Durations, the 400 ms window, the seam excerpt and the spectrogram's bins are all worked out
// from this rate.
constexpr int RATE = 44100;

// Borrows the bytes, so the vector must outlive the open Vorbis file. The position stays between 0
// and the vector's size.
struct Memory {
    const std::vector<uint8_t>* bytes;
    size_t pos = 0;
};

// Follows fread: a short count near the end, then 0. Because pos never passes the size, the
// subtraction cannot wrap.
size_t mem_read(void* dst, size_t size, size_t count, void* source) {
    auto* m = static_cast<Memory*>(source);
    const size_t want = size * count;
    const size_t n = std::min(want, m->bytes->size() - m->pos);
    std::memcpy(dst, m->bytes->data() + m->pos, n);
    m->pos += n;
    return size ? n / size : 0;
}

// Follows fseek. A target outside the data returns -1 and leaves the position alone; the very end
// is allowed, which vorbisfile uses to find the length.
int mem_seek(void* source, ogg_int64_t offset, int whence) {
    auto* m = static_cast<Memory*>(source);
    int64_t base = whence == SEEK_SET ? 0 : (whence == SEEK_CUR ? static_cast<int64_t>(m->pos) : static_cast<int64_t>(m->bytes->size()));
    const int64_t to = base + offset;
    if (to < 0 || to > static_cast<int64_t>(m->bytes->size())) return -1;
    m->pos = static_cast<size_t>(to);
    return 0;
}

long mem_tell(void* source) { return static_cast<long>(static_cast<Memory*>(source)->pos); }

// Silence would give minus infinity, so it gets a floor of -200. A value of 0.5 gives about -6 dB.
double to_db(double v) { return v > 0 ? 20.0 * std::log10(v) : -200.0; }

// In-place radix-2 transform, unscaled; the length must be a power of two. The first loop puts
// elements in bit-reversed order: with 8 elements, 1 swaps with 4 and 3 with 6. Testing i < j
// makes each swap happen once.
void fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    // Merges neighbouring transforms of half the length, doubling until one spans the array.
    for (size_t len = 2; len <= n; len <<= 1) {
        const double ang = -2 * eng::PI / static_cast<double>(len);
        const std::complex<double> w(std::cos(ang), std::sin(ang));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> wn(1);
            for (size_t k = 0; k < len / 2; ++k) {
                const auto u = a[i + k];
                const auto v = a[i + k + len / 2] * wn;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                wn *= w;
            }
        }
    }
}

// Mono mix for drawing.
std::vector<double> mono(const std::vector<float>& samples, int channels) {
    std::vector<double> out(samples.size() / static_cast<size_t>(std::max(1, channels)));
    for (size_t i = 0; i < out.size(); ++i) {
        double s = 0;
        for (int c = 0; c < channels; ++c) s += samples[i * static_cast<size_t>(channels) + static_cast<size_t>(c)];
        // The average keeps the mix in the range of the input; channels of opposite sign cancel,
        // so 0.5 and -0.5 draw as 0.
        out[i] = s / channels;
    }
    return out;
}

// Clips to the image, so the drawing code may compute points outside it.
void put(eng::Image& img, int64_t x, int64_t y, eng::Rgba8 c) {
    if (x >= 0 && y >= 0 && x < img.width() && y < img.height()) img.set_pixel(x, y, c);
}

void waveform(eng::Image& img, const std::vector<double>& m, int64_t top, int64_t height, size_t from, size_t to) {
    const int64_t w = img.width();
    const eng::Rgba8 paper{242, 234, 219, 255}, ink{43, 35, 32, 255}, axis{178, 58, 46, 255};
    for (int64_t y = top; y < top + height; ++y)
        for (int64_t x = 0; x < w; ++x) put(img, x, y, paper);
    const int64_t mid = top + height / 2;
    // Full scale and -3 dBFS marks.
    const double m3 = std::pow(10.0, -3.0 / 20.0);
    // With a height of 160, the -3 dB dots sit 56 pixels either side of the middle.
    for (int64_t x = 0; x < w; x += 4) {
        put(img, x, mid - static_cast<int64_t>(m3 * height / 2), axis);
        put(img, x, mid + static_cast<int64_t>(m3 * height / 2), axis);
    }
    const size_t span = to > from ? to - from : 1;
    for (int64_t x = 0; x < w; ++x) {
        // Each column covers its own slice of samples, and at least one: 500 samples over 1000
        // columns show each sample twice.
        const size_t a = from + span * static_cast<size_t>(x) / static_cast<size_t>(w);
        const size_t b = std::max(a + 1, from + span * static_cast<size_t>(x + 1) / static_cast<size_t>(w));
        // Starting both at 0 ties each bar to the middle line, so silence still draws one pixel.
        double lo = 0, hi = 0;
        for (size_t i = a; i < b && i < m.size(); ++i) {
            lo = std::min(lo, m[i]);
            hi = std::max(hi, m[i]);
        }
        for (int64_t y = mid - static_cast<int64_t>(hi * height / 2); y <= mid - static_cast<int64_t>(lo * height / 2); ++y) {
            put(img, x, y, ink);
        }
    }
}

// Red rises first, green joins from a third, and blue peaks near a third and fades, giving black
// through purple to yellow. For 0.5 the result is 191, 63, 117.
eng::Rgba8 heat(double v) {
    v = std::clamp(v, 0.0, 1.0);
    const double r = std::clamp(1.5 * v, 0.0, 1.0);
    const double g = std::clamp(1.5 * v - 0.5, 0.0, 1.0);
    const double b = std::clamp(v < 0.33 ? 3 * v : 1.0 - 2 * (v - 0.33), 0.0, 1.0) * 0.7;
    return {static_cast<uint8_t>(255 * r), static_cast<uint8_t>(255 * g), static_cast<uint8_t>(255 * b), 255};
}

void spectrogram(eng::Image& img, const std::vector<double>& m, int64_t top, int64_t height) {
    const int64_t w = img.width();
    constexpr size_t N = 2048;
    std::vector<double> window(N);
    // A Hann window fades both ends of the excerpt to zero, so its cut edges do not smear energy
    // across the bins.
    for (size_t i = 0; i < N; ++i) window[i] = 0.5 - 0.5 * std::cos(2 * eng::PI * static_cast<double>(i) / (N - 1));
    const double f_lo = 40.0, f_hi = 18000.0;
    for (int64_t x = 0; x < w; ++x) {
        // The excerpt is centred on the column's moment; positions before the start or past the
        // end count as silence.
        const size_t centre = m.size() * static_cast<size_t>(x) / static_cast<size_t>(w);
        std::vector<std::complex<double>> a(N);
        for (size_t i = 0; i < N; ++i) {
            const int64_t k = static_cast<int64_t>(centre) + static_cast<int64_t>(i) - static_cast<int64_t>(N / 2);
            const double s = (k >= 0 && k < static_cast<int64_t>(m.size())) ? m[static_cast<size_t>(k)] : 0.0;
            a[i] = s * window[i];
        }
        fft(a);
        for (int64_t y = 0; y < height; ++y) {
            // Log frequency, low at the bottom.
            const double f = f_lo * std::pow(f_hi / f_lo, static_cast<double>(height - 1 - y) / (height - 1));
            // Bins are about 21.5 Hz wide, so 1000 Hz falls in bin 46, and the lowest rows share
            // bins.
            const size_t bin = std::min(N / 2 - 1, static_cast<size_t>(f * N / RATE));
            // A full-scale sine peaks near N / 4 after the window halves it, so it reads about 0
            // dB. The colours then span -100 to 0 dB.
            const double mag = std::abs(a[bin]) / (N / 4);
            put(img, x, top + y, heat((to_db(mag) + 100.0) / 100.0));
        }
    }
}

}  // namespace

bool SoundReport::decode(const std::vector<uint8_t>& bytes, bool mp3, std::vector<float>& samples, int& channels) {
    samples.clear();
    if (mp3) {
        hip_t hip = hip_decode_init();
        if (!hip) return false;
        mp3data_struct info;
        std::memset(&info, 0, sizeof(info));
        // An MP3 frame holds at most 1152 samples per channel, and each call returns at most one
        // frame.
        std::vector<short> l(1152 * 4), r(1152 * 4);
        std::vector<unsigned char> copy(bytes.begin(), bytes.end());
        channels = 1;
        size_t pos = 0;
        // Reads the channel count from the decoder's info, so it runs only after a call that
        // produced samples. Dividing by 32768 maps -32768 to exactly -1.
        auto take = [&](int got) {
            channels = info.stereo == 2 ? 2 : 1;
            for (int i = 0; i < got; ++i) {
                samples.push_back(l[static_cast<size_t>(i)] / 32768.0f);
                if (channels == 2) samples.push_back(r[static_cast<size_t>(i)] / 32768.0f);
            }
        };
        while (pos < copy.size()) {
            const size_t n = std::min<size_t>(1024, copy.size() - pos);
            int got = hip_decode1_headers(hip, copy.data() + pos, n, l.data(), r.data(), &info);
            pos += n;
            while (got > 0) {
                take(got);
                // A call with no new input fetches further frames already buffered; 0 means the
                // decoder needs more bytes.
                got = hip_decode1_headers(hip, copy.data(), 0, l.data(), r.data(), &info);
            }
            // An error ends decoding but keeps the samples so far, so the result can still be
            // true.
            if (got < 0) break;
        }
        hip_decode_exit(hip);
        return !samples.empty();
    }
    Memory memory{&bytes, 0};
    OggVorbis_File file;
    // There is no close callback, because the bytes belong to the caller.
    const ov_callbacks callbacks{mem_read, mem_seek, nullptr, mem_tell};
    if (ov_open_callbacks(&memory, &file, nullptr, 0, callbacks) != 0) return false;
    channels = ov_info(&file, -1)->channels;
    while (true) {
        float** pcm = nullptr;
        int section = 0;
        // Zero is the end and a negative value an error; both stop the loop. The library owns pcm,
        // laid out per channel, so it is interleaved here.
        const long n = ov_read_float(&file, &pcm, 4096, &section);
        if (n <= 0) break;
        for (long i = 0; i < n; ++i)
            for (int c = 0; c < channels; ++c) samples.push_back(pcm[c][i]);
    }
    ov_clear(&file);
    return !samples.empty();
}

SoundReport::Stats SoundReport::analyse(const std::vector<float>& samples, int channels, bool loop) {
    Stats s;
    s.channels = channels;
    const size_t frames = samples.size() / static_cast<size_t>(std::max(1, channels));
    s.seconds = static_cast<double>(frames) / RATE;
    double peak = 0, sum = 0;
    for (float v : samples) {
        peak = std::max(peak, static_cast<double>(std::abs(v)));
        sum += static_cast<double>(v) * v;
        if (std::abs(v) >= 0.999f) ++s.clipped;
    }
    s.peak_db = to_db(peak);
    s.rms_db = to_db(std::sqrt(sum / std::max<size_t>(1, samples.size())));
    // Counted in interleaved values: 17640 for mono, 35280 for stereo. The running sum adds the
    // newest square and drops the one leaving the window.
    const size_t window = static_cast<size_t>(0.4 * RATE) * static_cast<size_t>(channels);
    double best = 0, run = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        run += static_cast<double>(samples[i]) * samples[i];
        if (i >= window) run -= static_cast<double>(samples[i - window]) * samples[i - window];
        best = std::max(best, run);
    }
    // A sound shorter than the window is divided by its own length, so it is not understated. An
    // empty one gives 0 / 0, which to_db turns into -200.
    s.loudest_db = to_db(std::sqrt(best / static_cast<double>(std::min(window, samples.size()))));
    if (loop && frames > 2) {
        std::vector<double> steps;
        steps.reserve(samples.size());
        double seam = 0;
        for (int c = 0; c < channels; ++c) {
            for (size_t i = 1; i < frames; ++i) {
                steps.push_back(std::abs(samples[i * channels + c] - samples[(i - 1) * channels + c]));
            }
            // The worst channel decides, so a click on one side is not hidden by the other.
            seam = std::max(seam, static_cast<double>(std::abs(samples[static_cast<size_t>(c)] -
                                                               samples[(frames - 1) * channels + c])));
        }
        // Finds the 99th percentile without a full sort; 200 steps give index 198. A seam_step
        // near 1 means the seam is no bigger than the sound's own large steps.
        std::nth_element(steps.begin(), steps.begin() + static_cast<long>(steps.size() * 99 / 100), steps.end());
        const double p99 = steps[steps.size() * 99 / 100];
        s.seam_step = p99 > 0 ? seam / p99 : 0;
    }
    return s;
}

bool SoundReport::draw(const std::vector<float>& samples, int channels, bool loop, const std::string& png_path) {
    const std::vector<double> m = mono(samples, channels);
    const int64_t width = 1000;
    const int64_t wave = 160, spec = 240, seam = loop ? 120 : 0;
    // The height is 404 pixels, or 528 for a loop, including the gaps between panels.
    eng::Image img(width, wave + spec + seam + (loop ? 8 : 4), eng::PixelFormat::RGBA8);
    waveform(img, m, 0, wave, 0, m.size());
    spectrogram(img, m, wave + 4, spec);
    if (loop) {
        // The last 40 ms then the first 40 ms: a seam shows as a jump at the middle.
        const size_t k = std::min<size_t>(m.size() / 2, static_cast<size_t>(0.04 * RATE));
        // Normally 1764 samples from each end, at most half the sound, so the join always falls in
        // the middle column.
        std::vector<double> joined(m.end() - static_cast<long>(k), m.end());
        joined.insert(joined.end(), m.begin(), m.begin() + static_cast<long>(k));
        waveform(img, joined, wave + spec + 8, seam, 0, joined.size());
        for (int64_t y = wave + spec + 8; y < img.height(); y += 3) put(img, width / 2, y, {63, 127, 95, 255});
    }
    return eng::PngCodec::write_file(png_path, img);
}

}  // namespace lm_tools
