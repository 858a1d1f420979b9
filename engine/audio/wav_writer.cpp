/*
 * Builds a complete WAV file in memory and then writes it to disk in one go. encodeWav() checks
 * the layout, sizes the buffer exactly and fills it from front to back through ByteWriter; an
 * empty result means failure. writeWavFile() turns that, or a failed disk operation, into a
 * message.
 */
#include "engine/audio/wav_writer.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace engine {

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatIeeeFloat = 3;
// 12 bytes of RIFF header, 24 of format chunk (8 + 16) and 8 of data chunk header.
constexpr std::size_t kHeaderBytes = 44;

// Writes little-endian fields into a buffer sized up front.
class ByteWriter {
  public:
    // Nothing here checks bounds: the buffer must have room for every field put into it.
    explicit ByteWriter(unsigned char* at) : at_(at) {}
    void u16(std::uint16_t v) {
        *at_++ = static_cast<unsigned char>(v & 0xff);
        *at_++ = static_cast<unsigned char>(v >> 8);
    }
    void u32(std::uint32_t v) {
        for (int shift = 0; shift < 32; shift += 8) *at_++ = static_cast<unsigned char>(v >> shift);
    }
    // Copies exactly four characters, without a terminator.
    void tag(const char* fourCc) {
        std::memcpy(at_, fourCc, 4);
        at_ += 4;
    }

  private:
    unsigned char* at_;
};

}  // namespace

std::vector<unsigned char> encodeWav(const float* interleaved, std::int64_t frames, int channels,
                                     int sampleRate, WavSampleFormat format) {
    if (channels < 1 || channels > std::numeric_limits<std::uint16_t>::max() || sampleRate < 1 ||
        frames < 0 || (frames > 0 && !interleaved)) {
        return {};
    }
    const std::uint32_t sampleBytes = format == WavSampleFormat::Pcm16 ? 2 : 4;
    const std::uint64_t samples = static_cast<std::uint64_t>(frames) * channels;
    const std::uint64_t dataBytes = samples * sampleBytes;
    // WAV keeps its sizes in 32-bit fields, so a sound that would overflow them is refused.
    if (dataBytes + kHeaderBytes > std::numeric_limits<std::uint32_t>::max()) return {};

    std::vector<unsigned char> out(kHeaderBytes + dataBytes);
    ByteWriter put(out.data());
    put.tag("RIFF");
    // The RIFF size leaves out its own first 8 bytes. For 100 stereo frames of Pcm16 the data
    // takes 400 bytes, this field holds 436 and the file has 444.
    put.u32(static_cast<std::uint32_t>(kHeaderBytes - 8 + dataBytes));
    put.tag("WAVE");
    put.tag("fmt ");
    put.u32(16);
    put.u16(format == WavSampleFormat::Pcm16 ? kFormatPcm : kFormatIeeeFloat);
    put.u16(static_cast<std::uint16_t>(channels));
    put.u32(static_cast<std::uint32_t>(sampleRate));
    put.u32(static_cast<std::uint32_t>(sampleRate) * channels * sampleBytes);
    put.u16(static_cast<std::uint16_t>(channels * sampleBytes));
    put.u16(static_cast<std::uint16_t>(sampleBytes * 8));
    put.tag("data");
    put.u32(static_cast<std::uint32_t>(dataBytes));
    for (std::uint64_t i = 0; i < samples; ++i) {
        const float s = interleaved[i];
        if (format == WavSampleFormat::Pcm16) {
            // Out-of-range samples would wrap when narrowed to 16 bits, and NaN has no integer
            // value, so both are dealt with first. Full scale maps to 32767 on either side, and
            // 0.5 becomes 16384 (16383.5 rounded away from zero).
            const float clamped =
                std::isnan(s) ? 0.0f : (s < -1.0f ? -1.0f : (s > 1.0f ? 1.0f : s));
            put.u16(static_cast<std::uint16_t>(
                static_cast<std::int16_t>(std::lround(clamped * 32767.0f))));
        } else {
            // Float samples keep their exact bits, with no clamping.
            std::uint32_t bits;
            std::memcpy(&bits, &s, sizeof bits);
            put.u32(bits);
        }
    }
    return out;
}

bool writeWavFile(const std::string& path, const float* interleaved, std::int64_t frames,
                  int channels, int sampleRate, WavSampleFormat format, std::string& error) {
    const std::vector<unsigned char> bytes =
        encodeWav(interleaved, frames, channels, sampleRate, format);
    // Even a sound of no frames encodes to 44 bytes, so empty can only mean refused.
    if (bytes.empty()) {
        error = path + ": cannot write WAV file (sound too long for WAV, or bad layout)";
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = path + ": cannot write WAV file (" + std::strerror(errno) + ")";
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose() may overwrite errno, so the reason for a failed write is kept first.
    const int savedErrno = errno;
    // Buffered bytes may reach the disk only now, so a full disk can first show up as a failed
    // close.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        error =
            path + ": cannot write WAV file (" + std::strerror(written ? errno : savedErrno) + ")";
        // Leaves no truncated file behind.
        std::remove(path.c_str());
        return false;
    }
    return true;
}

}  // namespace engine
