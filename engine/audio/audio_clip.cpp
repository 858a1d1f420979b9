#include "engine/audio/audio_clip.h"

#include <SDL.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <utility>

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

#include "engine/core/large_buffer.h"

namespace engine {

namespace {

// SDL's converter handles up to 7.1; more channels than that is no game sound we would ship.
constexpr int kMaxSourceChannels = 8;
// Sample rates outside this range are a damaged header rather than a real recording.
constexpr int kMinSourceRate = 1000;
constexpr int kMaxSourceRate = 384000;
// Files larger than this are refused before being read whole into memory.
constexpr std::uintmax_t kMaxFileBytes = 1u << 30;
// Input frames SDL's resampler holds back at 48 kHz and below (measured: about 512).
constexpr std::size_t kResamplerTailFrames = 4096;

std::string describeFirstBytes(const unsigned char* data, std::size_t size) {
    std::string text;
    const std::size_t shown = size < 4 ? size : 4;
    for (std::size_t i = 0; i < shown; ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%s%02X", i ? " " : "", data[i]);
        text += hex;
    }
    return text;
}

// A clip the mixer can hold: its channels and rate, then its length in frames.
bool usableLayout(int channels, int rate, std::string& why) {
    if (channels < 1 || channels > kMaxSourceChannels) {
        why = "has " + std::to_string(channels) + " channels; 1 to " +
              std::to_string(kMaxSourceChannels) + " are supported";
        return false;
    }
    if (rate < kMinSourceRate || rate > kMaxSourceRate) {
        why = "has an unusable sample rate of " + std::to_string(rate) + " Hz";
        return false;
    }
    return true;
}

bool usableLength(std::size_t frames, int rate, std::string& why) {
    if (frames == 0) {
        why = "contains no audio samples";
        return false;
    }
    if (static_cast<double>(frames) / rate > AudioClip::kMaxSeconds) {
        why = "is longer than " + std::to_string(static_cast<int>(AudioClip::kMaxSeconds)) +
              " seconds, the longest clip the engine holds in memory";
        return false;
    }
    return true;
}

// Any other layout goes through SDL's converter and resampler: `bytes` holds whole frames.
bool convertWithSdl(const void* pcm, std::size_t bytes, SDL_AudioFormat format, int channels,
                    int rate, std::size_t frameBytes, std::vector<float>& out, std::string& why) {
    const std::size_t frames = bytes / frameBytes;
    SDL_AudioStream* stream = SDL_NewAudioStream(format, static_cast<Uint8>(channels), rate,
                                                 AUDIO_F32SYS, kMixChannels, kMixRate);
    if (!stream) {
        why = std::string("cannot be converted to the mixer's format (") + SDL_GetError() + ")";
        return false;
    }
    // SDL takes int lengths: feed large clips in pieces of whole frames.
    const std::size_t chunk = (std::size_t{1} << 24) / frameBytes * frameBytes;
    const auto* bytesIn = static_cast<const Uint8*>(pcm);
    bool ok = true;
    for (std::size_t done = 0; ok && done < bytes; done += chunk) {
        const std::size_t n = bytes - done < chunk ? bytes - done : chunk;
        ok = SDL_AudioStreamPut(stream, bytesIn + done, static_cast<int>(n)) == 0;
    }
    // SDL's resampler keeps back the last few hundred input frames even when flushed: push
    // silence after the sound to get them out, then cut the result to the sound's own length.
    const std::size_t padFrames = kResamplerTailFrames * (rate / kMixRate + 1);
    // Unsigned 8-bit is centred on 0x80; the signed and float formats SDL decodes to on 0.
    const std::vector<Uint8> silence(padFrames * frameBytes, format == AUDIO_U8 ? 0x80 : 0);
    ok = ok && SDL_AudioStreamPut(stream, silence.data(), static_cast<int>(silence.size())) == 0;
    ok = ok && SDL_AudioStreamFlush(stream) == 0;
    const auto wanted =
        static_cast<std::size_t>(std::llround(static_cast<double>(frames) * kMixRate / rate));
    if (ok) {
        const std::size_t outFrameBytes = sizeof(float) * kMixChannels;
        const auto available = static_cast<std::size_t>(SDL_AudioStreamAvailable(stream));
        resizeLarge(out, available / outFrameBytes * kMixChannels);
        const int got = out.empty()
                            ? 0
                            : SDL_AudioStreamGet(stream, out.data(),
                                                 static_cast<int>(out.size() * sizeof(float)));
        ok = got >= 0;
        if (ok) {
            const std::size_t gotFrames = static_cast<std::size_t>(got) / outFrameBytes;
            out.resize((gotFrames < wanted ? gotFrames : wanted) * kMixChannels);
        }
    }
    if (!ok) {
        why = std::string("cannot be converted to the mixer's format (") + SDL_GetError() + ")";
    }
    SDL_FreeAudioStream(stream);
    if (ok && out.empty()) {
        why = "contains no audio samples";
        ok = false;
    }
    return ok;
}

// Converts decoded PCM of any layout SDL knows into interleaved float stereo at kMixRate.
bool convertToMixFormat(const void* pcm, std::size_t bytes, SDL_AudioFormat format, int channels,
                        int rate, std::vector<float>& out, std::string& why) {
    if (!usableLayout(channels, rate, why)) return false;
    const std::size_t frameBytes = SDL_AUDIO_BITSIZE(format) / 8 * channels;
    const std::size_t frames = bytes / frameBytes;
    if (!usableLength(frames, rate, why)) return false;
    bytes = frames * frameBytes;

    if (format == AUDIO_F32SYS && channels == kMixChannels && rate == kMixRate) {
        resizeLarge(out, frames * kMixChannels);
        std::memcpy(out.data(), pcm, bytes);
        return true;
    }
    // 16-bit stereo at the mix rate, what the game ships, only needs scaling: the very numbers
    // SDL's converter makes (x / 32768 is exact in float), at a fraction of its time.
    if (format == AUDIO_S16SYS && channels == kMixChannels && rate == kMixRate) {
        const auto* in = static_cast<const Sint16*>(pcm);
        resizeLarge(out, frames * kMixChannels);
        float* o = out.data();
        for (std::size_t i = 0; i < out.size(); ++i)
            o[i] = static_cast<float>(in[i]) * (1.0f / 32768.0f);
        return true;
    }
    return convertWithSdl(pcm, bytes, format, channels, rate, frameBytes, out, why);
}

std::uint32_t readLe32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// SDL plays whatever part of a cut-off data chunk is there; a clip cut short is a damaged
// asset, so say so.
bool wavDataIsComplete(const unsigned char* data, std::size_t size, std::string& why) {
    constexpr std::size_t kChunkHeader = 8;
    for (std::size_t at = 12; at + kChunkHeader <= size;) {
        const std::uint64_t chunkBytes = readLe32(data + at + 4);
        const std::size_t present = size - at - kChunkHeader;
        if (std::memcmp(data + at, "data", 4) == 0) {
            if (chunkBytes <= present) return true;
            why = "is truncated (its data chunk declares " + std::to_string(chunkBytes) +
                  " bytes, " + std::to_string(present) + " are present)";
            return false;
        }
        if (chunkBytes + (chunkBytes & 1) >= present) break;  // chunks are padded to even sizes
        at += kChunkHeader + chunkBytes + (chunkBytes & 1);
    }
    return true;  // no data chunk: SDL says so
}

bool decodeWav(const unsigned char* data, std::size_t size, std::vector<float>& out,
               std::string& why) {
    if (size > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        why = "is too large to be a WAV clip";
        return false;
    }
    if (!wavDataIsComplete(data, size, why)) return false;
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    SDL_AudioSpec spec{};
    Uint8* pcm = nullptr;
    Uint32 pcmBytes = 0;
    if (!rw || !SDL_LoadWAV_RW(rw, 1, &spec, &pcm, &pcmBytes)) {
        why = std::string("is not a readable WAV file (") + SDL_GetError() + ")";
        return false;
    }
    const bool ok =
        convertToMixFormat(pcm, pcmBytes, spec.format, spec.channels, spec.freq, out, why);
    SDL_FreeWAV(pcm);
    return ok;
}

const char* vorbisErrorText(int code) {
    switch (code) {
        case VORBIS_outofmem:
            return "cannot be decoded (out of memory)";
        case VORBIS_feature_not_supported:
            return "uses an unsupported Vorbis feature (floor 0)";
        case VORBIS_too_many_channels:
            return "has too many channels";
        case VORBIS_unexpected_eof:
            return "is truncated";
        case VORBIS_invalid_setup:
            return "has an invalid Vorbis setup header";
        case VORBIS_invalid_stream:
            return "has an invalid Vorbis stream";
        case VORBIS_missing_capture_pattern:
            return "has a damaged Ogg page";
        case VORBIS_invalid_stream_structure_version:
            return "has an unknown Ogg page version";
        case VORBIS_continued_packet_flag_invalid:
            return "has a damaged Ogg packet";
        case VORBIS_incorrect_stream_serial_number:
            return "mixes several Ogg streams";
        case VORBIS_invalid_first_page:
            return "does not start with a Vorbis header";
        case VORBIS_bad_packet_type:
            return "has a damaged Vorbis packet";
        case VORBIS_cant_find_last_page:
            return "has no last Ogg page";
        case VORBIS_seek_failed:
            return "cannot be read to the end";
        case VORBIS_ogg_skeleton_not_supported:
            return "holds an Ogg skeleton, not plain Vorbis";
        default:
            return "is not a readable Ogg Vorbis stream";
    }
}

// Ogg's CRC-32: polynomial 0x04C11DB7, no reflection, zero start, no final xor. Eight bytes a
// step through eight tables (table k: a byte followed by k zero bytes), since every page of
// every clip is checked while a level loads, megabytes of music among them.
using OggCrcTables = std::array<std::array<std::uint32_t, 256>, 8>;

const OggCrcTables& oggCrcTables() {
    static const OggCrcTables tables = [] {
        OggCrcTables t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t r = i << 24;
            for (int bit = 0; bit < 8; ++bit)
                r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
            t[0][i] = r;
        }
        for (std::size_t k = 1; k < t.size(); ++k)
            for (std::uint32_t i = 0; i < 256; ++i)
                t[k][i] = (t[k - 1][i] << 8) ^ t[0][t[k - 1][i] >> 24];
        return t;
    }();
    return tables;
}

std::uint32_t readBe32(const unsigned char* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// Carries the checksum `crc` of the bytes so far on over `size` more bytes.
std::uint32_t oggCrc(std::uint32_t crc, const unsigned char* data, std::size_t size) {
    const OggCrcTables& t = oggCrcTables();
    for (; size >= 8; data += 8, size -= 8) {
        const std::uint32_t a = crc ^ readBe32(data);
        const std::uint32_t b = readBe32(data + 4);
        crc = t[7][a >> 24] ^ t[6][(a >> 16) & 0xff] ^ t[5][(a >> 8) & 0xff] ^ t[4][a & 0xff] ^
              t[3][b >> 24] ^ t[2][(b >> 16) & 0xff] ^ t[1][(b >> 8) & 0xff] ^ t[0][b & 0xff];
    }
    for (; size > 0; ++data, --size) crc = (crc << 8) ^ t[0][((crc >> 24) ^ *data) & 0xff];
    return crc;
}

// The decoder skips damaged pages and stops quietly at a cut, handing back noise or a shorter
// sound; walking the pages first turns both into a clear error. A complete stream is a run of
// whole pages with good checksums, the last one flagged "end of stream".
bool oggPagesAreSound(const unsigned char* data, std::size_t size, std::string& why) {
    constexpr std::size_t kPageHeaderBytes = 27;
    constexpr std::size_t kCrcOffset = 22;
    constexpr unsigned char kEndOfStreamFlag = 0x04;
    constexpr unsigned char kZeroCrc[4] = {};
    bool ended = false;
    std::size_t at = 0;
    const auto where = [&at] { return " at byte " + std::to_string(at); };
    while (at < size) {
        if (size - at < kPageHeaderBytes) {
            why = "is truncated (the Ogg page" + where() + " is incomplete)";
            return false;
        }
        if (std::memcmp(data + at, "OggS", 4) != 0 || data[at + 4] != 0) {
            why = "has damaged Ogg data" + where() + " (no page starts there)";
            return false;
        }
        const std::size_t segments = data[at + 26];
        std::size_t pageBytes = kPageHeaderBytes + segments;
        if (pageBytes <= size - at) {
            for (std::size_t i = 0; i < segments; ++i) pageBytes += data[at + kPageHeaderBytes + i];
        }
        if (pageBytes > size - at) {
            why = "is truncated (the Ogg page" + where() + " is incomplete)";
            return false;
        }
        // The checksum covers the page with its own field read as zero.
        const unsigned char* page = data + at;
        std::uint32_t crc = oggCrc(0, page, kCrcOffset);
        crc = oggCrc(crc, kZeroCrc, sizeof kZeroCrc);
        crc = oggCrc(crc, page + kCrcOffset + 4, pageBytes - kCrcOffset - 4);
        if (crc != readLe32(page + kCrcOffset)) {
            why = "has a damaged Ogg page" + where() + " (checksum mismatch)";
            return false;
        }
        ended = (data[at + 5] & kEndOfStreamFlag) != 0;
        at += pageBytes;
        if (ended && at < size) {
            why = "has " + std::to_string(size - at) + " bytes after the end of its Ogg stream";
            return false;
        }
    }
    if (!ended) why = "is truncated (its last Ogg page does not end the stream)";
    return ended;
}

// The length in frames of an Ogg Vorbis file that can be streamed as it is (stereo at the mix
// rate, long enough to be worth it); 0 when it is to be decoded whole instead.
std::int64_t streamableOggLength(const unsigned char* data, std::size_t size) {
    if (size > static_cast<std::size_t>(std::numeric_limits<int>::max())) return 0;
    int error = 0;
    stb_vorbis* vorbis = stb_vorbis_open_memory(data, static_cast<int>(size), &error, nullptr);
    if (!vorbis) return 0;
    const stb_vorbis_info info = stb_vorbis_get_info(vorbis);
    std::int64_t frames = 0;
    if (info.channels == kMixChannels && info.sample_rate == static_cast<unsigned>(kMixRate))
        frames = stb_vorbis_stream_length_in_samples(vorbis);
    stb_vorbis_close(vorbis);
    const double seconds = static_cast<double>(frames) / kMixRate;
    if (seconds < AudioClip::kStreamFromSeconds || seconds > AudioClip::kMaxSeconds) return 0;
    return frames;
}

bool decodeOgg(const unsigned char* data, std::size_t size, std::vector<float>& out,
               std::string& why) {
    if (size > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        why = "is too large to be an Ogg Vorbis clip";
        return false;
    }
    if (!oggPagesAreSound(data, size, why)) return false;
    int error = 0;
    stb_vorbis* vorbis = stb_vorbis_open_memory(data, static_cast<int>(size), &error, nullptr);
    if (!vorbis) {
        why = vorbisErrorText(error);
        return false;
    }
    const stb_vorbis_info info = stb_vorbis_get_info(vorbis);
    const int channels = info.channels;
    const int rate = static_cast<int>(info.sample_rate);
    std::vector<float> pcm;
    bool ok = true;
    if (channels < 1 || channels > kMaxSourceChannels) {
        why = "has " + std::to_string(channels) + " channels; 1 to " +
              std::to_string(kMaxSourceChannels) + " are supported";
        ok = false;
    }
    const double frameLimit = (AudioClip::kMaxSeconds + 1.0) * rate;
    constexpr int kChunkFrames = 4096;
    std::size_t frames = 0;
    while (ok) {
        pcm.resize((frames + kChunkFrames) * channels);
        const int got = stb_vorbis_get_samples_float_interleaved(
            vorbis, channels, pcm.data() + frames * channels, kChunkFrames * channels);
        if (got <= 0) break;
        frames += static_cast<std::size_t>(got);
        if (static_cast<double>(frames) > frameLimit) {
            why = "is longer than " + std::to_string(static_cast<int>(AudioClip::kMaxSeconds)) +
                  " seconds, the longest clip the engine holds in memory";
            ok = false;
        }
    }
    const int streamError = stb_vorbis_get_error(vorbis);
    stb_vorbis_close(vorbis);
    if (ok && streamError != VORBIS__no_error && streamError != VORBIS_need_more_data) {
        why = vorbisErrorText(streamError);
        ok = false;
    }
    if (!ok) return false;
    return convertToMixFormat(pcm.data(), frames * channels * sizeof(float), AUDIO_F32SYS, channels,
                              rate, out, why);
}

AudioClipLoad failure(const std::string& name, const std::string& why) {
    return AudioClipLoad{nullptr, name + ": " + why};
}

}  // namespace

AudioClip::AudioClip(std::vector<unsigned char> encoded, std::int64_t lengthSamples,
                     std::string name)
    : encoded_(std::move(encoded)), lengthSamples_(lengthSamples), name_(std::move(name)) {}

AudioClip::AudioClip(std::vector<float> interleaved, std::string name)
    : samples_(std::move(interleaved)), name_(std::move(name)) {
    if (samples_.size() % kMixChannels != 0) samples_.pop_back();
    for (float& s : samples_) {
        if (!std::isfinite(s)) s = 0.0f;
    }
    lengthSamples_ = static_cast<std::int64_t>(samples_.size() / kMixChannels);
}

std::shared_ptr<const AudioClip> AudioClip::fromStereoSamples(std::vector<float> interleaved,
                                                              std::string name) {
    return std::shared_ptr<const AudioClip>(new AudioClip(std::move(interleaved), std::move(name)));
}

AudioClipLoad AudioClip::loadMemory(const void* data, std::size_t size, const std::string& name) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    return load(bytes, size, name,
                [bytes, size] { return std::vector<unsigned char>(bytes, bytes + size); });
}

AudioClipLoad AudioClip::loadBytes(std::vector<unsigned char> bytes, const std::string& name) {
    const unsigned char* data = bytes.data();
    const std::size_t size = bytes.size();
    return load(data, size, name, [&bytes] { return std::move(bytes); });
}

AudioClipLoad AudioClip::load(const unsigned char* bytes, std::size_t size, const std::string& name,
                              const std::function<std::vector<unsigned char>()>& keep) {
    if (!bytes || size == 0) return failure(name, "file is empty");
    std::vector<float> samples;
    std::string why;
    bool ok = false;
    if (size >= 12 && std::memcmp(bytes, "RIFF", 4) == 0 &&
        std::memcmp(bytes + 8, "WAVE", 4) == 0) {
        ok = decodeWav(bytes, size, samples, why);
    } else if (size >= 4 && std::memcmp(bytes, "OggS", 4) == 0) {
        // Every page is checked either way; a long stereo track is then kept compressed.
        if (!oggPagesAreSound(bytes, size, why)) return failure(name, why);
        if (const std::int64_t frames = streamableOggLength(bytes, size)) {
            return AudioClipLoad{
                std::shared_ptr<const AudioClip>(new AudioClip(keep(), frames, name)), {}};
        }
        ok = decodeOgg(bytes, size, samples, why);
    } else {
        why = "is not a WAV or Ogg Vorbis file (it starts with bytes " +
              describeFirstBytes(bytes, size) + ")";
    }
    if (!ok) return failure(name, why);
    return AudioClipLoad{fromStereoSamples(std::move(samples), name), {}};
}

AudioClipLoad AudioClip::loadFile(const std::string& path) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) {
        return failure(path, "cannot open file (not found)");
    }
    if (!std::filesystem::is_regular_file(status)) {
        return failure(path, "cannot open file (not a regular file)");
    }
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return failure(path, "cannot open file (" + ec.message() + ")");
    if (size > kMaxFileBytes) return failure(path, "file is too large for an audio clip");

    std::ifstream in(path, std::ios::binary);
    if (!in) return failure(path, std::string("cannot open file (") + std::strerror(errno) + ")");
    std::vector<unsigned char> bytes;
    resizeLarge(bytes, static_cast<std::size_t>(size));
    if (size > 0 &&
        !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
        return failure(path, "cannot read file");
    }
    return loadBytes(std::move(bytes), path);
}

}  // namespace engine
