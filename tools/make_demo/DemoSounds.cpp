/*
 * Synthesises the demo's audio as 16-bit mono samples at kRate and wraps them as a RIFF WAVE file
 * or an MP3 stream. Effect and Tune build each sample from sine waves, exponential decays and a
 * seeded Noise, so a given number always yields the same sound. Clip brings every value into the
 * 16-bit range. WaveFile puts a fixed header before the samples, and Mp3File passes them to the
 * FFmpeg encoder one frame at a time.
 */
#include "DemoSounds.h"

#include "DemoBytes.h"

#include <cmath>
#include <numbers>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

namespace demosounds {

namespace {

constexpr double kTau = 2 * std::numbers::pi;

// A small deterministic noise source: the same effect every run.
struct Noise {
    uint32_t state;
    double Next() {
        // A linear congruential step that wraps modulo 2^32. The top 24 bits divided by 2^23 give
        // 0 to just under 2, so Next returns values in [-1, 1).
        state = state * 1664525u + 1013904223u;
        return double(state >> 8) / double(1u << 23) - 1.0;
    }
};

int16_t Clip(double v) {
    // Values are clamped to [-1, 1] and scaled to at most ±24000, which stays below the int16
    // limit of 32767.
    return int16_t(std::lround(std::fmax(-1.0, std::fmin(1.0, v)) * 24000));
}

} // namespace

std::vector<int16_t> Effect(int number) {
    // For example, number 5 gives kind 1, a thud, with pitch 180 + 37 × 5 = 365 Hz. It lasts 0.22
    // s, which is 4851 samples; a horn lasts 9922 samples.
    const int kind = number % 4;
    const double seconds = kind == 2 ? 0.45 : 0.22;
    const int n = int(seconds * kRate);
    std::vector<int16_t> out(size_t(n), 0);
    Noise noise{uint32_t(number) * 2654435761u + 1};
    const double pitch = 180.0 + 37.0 * (number % 17);
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / kRate, left = 1.0 - double(i) / n;
        double v = 0;
        switch (kind) {
        case 0: // blade on blade: a bright ring over a crack of noise
            v = 0.6 * std::sin(kTau * pitch * 4 * t) * left * left + 0.5 * noise.Next() * std::exp(-t * 40);
            break;
        case 1: // a thud: a falling low note
            // The phase is accumulated rather than computed from t, because the frequency drops as
            // time passes. By the end, at t = 0.22, it has fallen to 0.56 of pitch / 2.
            phase += kTau * (pitch / 2) * (1.0 - t * 2) / kRate;
            v = 0.9 * std::sin(phase) * std::exp(-t * 14);
            break;
        case 2: // a horn call: two notes a fifth apart, swelling and fading
            // The sin(pi × i / n) envelope rises from 0 to a peak halfway through, then falls back
            // to 0 at the end.
            v = 0.5 * (std::sin(kTau * pitch * t) + 0.5 * std::sin(kTau * pitch * 1.5 * t)) *
                std::sin(std::numbers::pi * double(i) / n);
            break;
        default: // a chime
            v = 0.7 * std::sin(kTau * pitch * 3 * t) * std::exp(-t * 9) +
                0.3 * std::sin(kTau * pitch * 4.5 * t) * std::exp(-t * 12);
        }
        out[size_t(i)] = Clip(v);
    }
    return out;
}

std::vector<int16_t> Tune(int track, double seconds) {
    // A five-note scale from a root that differs by track; a plucked note every beat.
    static const double kSteps[5] = {1.0, 9.0 / 8, 5.0 / 4, 3.0 / 2, 5.0 / 3};
    // The root is raised by track % 5 semitones above 196 Hz, and the beat lasts from 0.28 to 0.40
    // s depending on track % 4.
    const double root = 196.0 * std::pow(2.0, double(track % 5) / 12.0);
    const double beat = 0.28 + 0.04 * (track % 4);
    const int n = int(seconds * kRate);
    std::vector<int16_t> out(size_t(n), 0);
    Noise pick{uint32_t(track) * 7919u + 3};
    int note = 0;
    double noteStart = 0, freq = root;
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / kRate;
        if (t >= noteStart + beat || i == 0) {
            noteStart = i == 0 ? 0 : noteStart + beat;
            // A step up or down the scale, now and then an octave.
            note = (note + 5 + int(pick.Next() * 3)) % 10;
            freq = root * kSteps[note % 5] * (note >= 5 ? 2 : 1);
        }
        const double since = t - noteStart;
        const double pluck = std::sin(kTau * freq * t) * std::exp(-since * 5) +
                             0.3 * std::sin(kTau * freq * 2 * t) * std::exp(-since * 9);
        const double drone = 0.25 * std::sin(kTau * root / 2 * t) * (0.8 + 0.2 * std::sin(kTau * 0.25 * t));
        // Fade in and out so a looping track does not click.
        const double edge = std::fmin(1.0, std::fmin(t, seconds - t) * 4);
        out[size_t(i)] = Clip((0.45 * pluck + drone) * edge);
    }
    return out;
}

std::vector<uint8_t> WaveFile(const std::vector<int16_t>& samples) {
    using demobytes::Put16;
    using demobytes::Put32;
    std::vector<uint8_t> b;
    const auto tag = [&b](const char* t) {
        for (; *t; ++t)
            b.push_back(uint8_t(*t));
    };
    const uint32_t data = uint32_t(samples.size() * 2);
    tag("RIFF");
    // The RIFF size counts everything after these 8 bytes: 36 header bytes plus the data. For 4851
    // samples that is 36 + 9702 = 9738.
    Put32(b, 36 + data);
    tag("WAVEfmt ");
    Put32(b, 16);
    Put16(b, 1); // PCM
    Put16(b, 1); // mono
    Put32(b, kRate);
    // The byte rate and block align follow from 16-bit mono: 2 bytes per sample, 44100 bytes per
    // second.
    Put32(b, kRate * 2);
    Put16(b, 2);
    Put16(b, 16);
    tag("data");
    Put32(b, data);
    for (int16_t s : samples)
        Put16(b, uint16_t(s));
    return b;
}

std::vector<uint8_t> Mp3File(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> out;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MP3);
    if (!codec) return out;
    // The steps must run in order: allocate, configure, open the encoder, give the frame a buffer
    // of frame_size samples, send the frames, flush with a null frame, and free everything. Any
    // failure clears the output, so a partial stream is never returned.
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    bool ok = ctx && frame && packet;
    if (ok) {
        ctx->sample_rate = kRate;
        ctx->bit_rate = 32000;
        ctx->sample_fmt = AV_SAMPLE_FMT_S16P;
        av_channel_layout_default(&ctx->ch_layout, 1);
        ok = avcodec_open2(ctx, codec, nullptr) >= 0 && ctx->frame_size > 0;
    }
    auto drain = [&] {
        // receive_packet fails once the encoder wants more input, or after the flush, once it has
        // nothing left; either way the loop stops.
        while (avcodec_receive_packet(ctx, packet) >= 0) {
            out.insert(out.end(), packet->data, packet->data + packet->size);
            av_packet_unref(packet);
        }
    };
    if (ok) {
        frame->nb_samples = ctx->frame_size;
        frame->format = ctx->sample_fmt;
        ok = av_channel_layout_copy(&frame->ch_layout, &ctx->ch_layout) >= 0 &&
             av_frame_get_buffer(frame, 0) >= 0;
    }
    for (size_t at = 0; ok && at < samples.size(); at += size_t(ctx->frame_size)) {
        // The encoder may still hold the previous frame's buffer, so the frame is made writable
        // before it is refilled.
        ok = av_frame_make_writable(frame) >= 0;
        auto* dst = reinterpret_cast<int16_t*>(frame->data[0]);
        for (int i = 0; ok && i < ctx->frame_size; ++i)
            dst[i] = at + size_t(i) < samples.size() ? samples[at + size_t(i)] : 0;
        ok = ok && avcodec_send_frame(ctx, frame) >= 0;
        if (ok) drain();
    }
    if (ok && avcodec_send_frame(ctx, nullptr) >= 0) drain();
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&ctx);
    if (!ok) out.clear();
    return out;
}

} // namespace demosounds
