#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace demosounds {

constexpr int kRate = 22050;

// A short effect for the sound number: a struck blade, a thud, a horn call or a chime, picked
// and pitched by the number so that effects differ.
std::vector<int16_t> Effect(int number);

// A tune in a five-note scale over a drone, its tempo and notes from the track number.
std::vector<int16_t> Tune(int track, double seconds);

// A RIFF WAVE file of 16-bit mono PCM.
std::vector<uint8_t> WaveFile(const std::vector<int16_t>& samples);

// An MP3 stream encoded by FFmpeg's MP3 encoder; empty when the encoder is missing or fails.
std::vector<uint8_t> Mp3File(const std::vector<int16_t>& samples);

} // namespace demosounds
