// Makes every sound the game ships: the two music loops (note sequences rendered through fluidsynth)
// and the sound effects (synthesised), encoded as their paths name, the same bytes on every run.
// Usage: sound_maker --write ROOT          writes the files under ROOT/assets/audio
//        sound_maker --check ROOT          exit 1 when a shipped file differs from what is made now or
//                                          breaks a level rule (see rule_broken)
//        sound_maker --report ROOT DIR     decodes the shipped files, prints their figures and draws
//                                          a waveform and spectrogram picture of each into DIR
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/file_system.h"
#include "fluid_renderer.h"
#include "music_score.h"
#include "sound_effects.h"
#include "sound_encoder.h"
#include "sound_report.h"

namespace {

using namespace lm_tools;

constexpr double MUSIC_PEAK_DB = -4.5;
constexpr float MUSIC_QUALITY = 0.4f;
constexpr float EFFECT_QUALITY = 0.5f;
constexpr int COIN_KBPS = 128;

struct Made {
    std::string path;
    bool loop = false;
    std::vector<uint8_t> bytes;
};

bool make_all(std::vector<Made>& out) {
    for (const MusicScore& score : {MusicScore::lobby(), MusicScore::run()}) {
        std::string error;
        const std::vector<float> pcm = FluidRenderer::render_loop(score, MUSIC_PEAK_DB, &error);
        if (pcm.empty()) {
            std::fprintf(stderr, "sound_maker: %s: %s\n", score.name.c_str(), error.c_str());
            return false;
        }
        out.push_back({"assets/audio/bgm/" + score.name + "_crossloop.ogg", true,
                       SoundEncoder::ogg_vorbis(pcm, 2, MUSIC_QUALITY)});
    }
    for (const SoundEffects::Effect& e : SoundEffects::make_all()) {
        const bool mp3 = eng::FileSystem::extension(e.path) == ".mp3";
        out.push_back({e.path, e.loop,
                       mp3 ? SoundEncoder::mp3(e.samples, 1, COIN_KBPS) : SoundEncoder::ogg_vorbis(e.samples, 1, EFFECT_QUALITY)});
    }
    for (const Made& m : out) {
        if (m.bytes.empty()) {
            std::fprintf(stderr, "sound_maker: %s did not encode\n", m.path.c_str());
            return false;
        }
    }
    return true;
}

// What every shipped sound must meet: effects peak at -3 dBFS at most, nothing clips, loops join
// without a step larger than the sound's ordinary ones, music loops last 60 to 120 s. "" when it does.
std::string rule_broken(const Made& m, const SoundReport::Stats& s) {
    const bool music = m.path.find("/bgm/") != std::string::npos;
    if (s.clipped > 0) return "clips";
    if (!music && s.peak_db > -3.0) return "peaks above -3 dBFS";
    if (m.loop && s.seam_step > 1.0) return "has a step at its loop point";
    if (music && (s.seconds < 60.0 || s.seconds > 120.0)) return "is not 60 to 120 s long";
    return {};
}

// Decodes a shipped file and measures it; false when it does not decode.
bool measure(const Made& m, const std::vector<uint8_t>& bytes, std::vector<float>& pcm, int& channels,
             SoundReport::Stats& stats) {
    const bool mp3 = eng::FileSystem::extension(m.path) == ".mp3";
    if (!SoundReport::decode(bytes, mp3, pcm, channels)) return false;
    stats = SoundReport::analyse(pcm, channels, m.loop);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (!((mode == "--write" || mode == "--check") && argc == 3) && !(mode == "--report" && argc == 4)) {
        std::fprintf(stderr, "usage: sound_maker --write ROOT | --check ROOT | --report ROOT DIR\n");
        return 2;
    }
    const std::string root = argv[2];
    std::vector<Made> made;
    if (!make_all(made)) return 1;

    if (mode == "--write") {
        for (const Made& m : made) {
            const std::string path = eng::FileSystem::join(root, m.path);
            eng::FileSystem::make_dirs(eng::FileSystem::parent_dir(path));
            if (!eng::FileSystem::atomic_write(path, std::string(m.bytes.begin(), m.bytes.end()))) {
                std::fprintf(stderr, "sound_maker: could not write %s\n", path.c_str());
                return 1;
            }
            std::printf("wrote\t%s\t%zu\n", m.path.c_str(), m.bytes.size());
        }
        return 0;
    }
    if (mode == "--check") {
        int bad = 0;
        for (const Made& m : made) {
            const auto shipped = eng::FileSystem::read_bytes(eng::FileSystem::join(root, m.path));
            if (!shipped) {
                std::printf("missing\t%s\n", m.path.c_str());
                ++bad;
            } else if (*shipped != m.bytes) {
                std::printf("differs\t%s\n", m.path.c_str());
                ++bad;
            } else {
                std::vector<float> pcm;
                int channels = 0;
                SoundReport::Stats stats;
                const std::string broken =
                    measure(m, *shipped, pcm, channels, stats) ? rule_broken(m, stats) : "does not decode";
                if (!broken.empty()) {
                    std::printf("rule\t%s\t%s\n", m.path.c_str(), broken.c_str());
                    ++bad;
                }
            }
        }
        if (bad) std::fprintf(stderr, "sound_maker: %d files are not what the tool makes; run sound_maker --write\n", bad);
        return bad ? 1 : 0;
    }
    // --report
    const std::string dir = argv[3];
    eng::FileSystem::make_dirs(dir);
    std::printf("%-44s %7s %3s %8s %8s %9s %7s %9s\n", "file", "seconds", "ch", "peak_dB", "rms_dB", "loud_dB", "clip",
                "seam");
    int bad = 0;
    for (const Made& m : made) {
        const auto shipped = eng::FileSystem::read_bytes(eng::FileSystem::join(root, m.path));
        std::vector<float> pcm;
        int channels = 0;
        SoundReport::Stats s;
        if (!shipped || !measure(m, *shipped, pcm, channels, s)) {
            std::printf("%-44s does not decode\n", m.path.c_str());
            ++bad;
            continue;
        }
        const std::string broken = rule_broken(m, s);
        bad += broken.empty() ? 0 : 1;
        std::printf("%-44s %7.3f %3d %8.2f %8.2f %9.2f %7lld %9.3f %s\n", m.path.c_str(), s.seconds, s.channels, s.peak_db,
                    s.rms_db, s.loudest_db, static_cast<long long>(s.clipped), s.seam_step, broken.c_str());
        std::string name = m.path.substr(m.path.rfind('/') + 1);
        name = name.substr(0, name.rfind('.')) + ".png";
        SoundReport::draw(pcm, channels, m.loop, eng::FileSystem::join(dir, name));
    }
    return bad ? 1 : 0;
}
