// The level music as it plays: one frame's worth of the mix (1/60 s, 800 samples) of the four
// shipped stems, streamed from their Ogg Vorbis files, against the same stems decoded whole.
// Streaming trades memory (0.4 MB a stem instead of 13 MB) and load time for this decoding
// per frame, which runs on the audio thread with a device and on the game's in headless runs.
#include <benchmark/benchmark.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_format.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/mixer.h"

namespace {

using namespace engine;

constexpr std::array<const char*, 4> kStems = {"x16", "x8", "x4", "x2"};
constexpr int kFrameSamples = kMixRate / 60;

std::string stemPath(const char* name) {
    return (std::filesystem::path(RESOLUTE_SOURCE_DIR) / "content/sounds/stems" /
            (std::string(name) + ".ogg"))
        .string();
}

// The same stem decoded into memory, as a clip that is not streamed.
std::shared_ptr<const AudioClip> decodedWhole(const std::string& path) {
    int error = 0;
    stb_vorbis* v = stb_vorbis_open_filename(path.c_str(), &error, nullptr);
    std::vector<float> samples;
    std::vector<float> chunk(2 * 4096);
    while (v) {
        const int got =
            stb_vorbis_get_samples_float_interleaved(v, 2, chunk.data(), int(chunk.size()));
        if (got <= 0) break;
        samples.insert(samples.end(), chunk.begin(), chunk.begin() + 2 * got);
    }
    if (v) stb_vorbis_close(v);
    return AudioClip::fromStereoSamples(std::move(samples), path);
}

void mixStems(benchmark::State& state, bool streamed) {
    Mixer mixer;
    std::array<AudioSource, 4> sources;
    for (std::size_t i = 0; i < kStems.size(); ++i) {
        const std::string path = stemPath(kStems[i]);
        auto clip = streamed ? AudioClip::loadFile(path).clip : decodedWhole(path);
        if (!clip) {
            state.SkipWithError(("cannot load " + path).c_str());
            return;
        }
        sources[i].setClip(clip);
        sources[i].setLoop(true);
        mixer.registerSource(&sources[i]);
        sources[i].play();
    }
    std::vector<float> out(2 * kFrameSamples);
    for (auto _ : state) {
        mixer.mix(out.data(), kFrameSamples);
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_FrameOfStemsStreamed(benchmark::State& state) {
    mixStems(state, true);
}
void BM_FrameOfStemsDecodedWhole(benchmark::State& state) {
    mixStems(state, false);
}

BENCHMARK(BM_FrameOfStemsStreamed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameOfStemsDecodedWhole)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
