#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/macros.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <array>
#include <cstddef>
#include <string>

// The FFmpeg libraries the movie reader decodes with, opened when the first movie opens rather
// than at program start: their dependencies are some 135 shared libraries, most of the time the
// program spends before main, and a game that shows no movie never needs them.
namespace platform {

// The libraries in load order (each after those it depends on), named as the headers the build
// used were versioned, so a run never pairs these declarations with another major version.
enum MovieLibrary { kAvUtil, kSwResample, kSwScale, kAvCodec, kAvFormat, kMovieLibraryCount };
using MovieLibraryNames = std::array<const char*, kMovieLibraryCount>;
inline constexpr MovieLibraryNames kMovieLibraryNames = {
    "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
    "libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR),
    "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR),
    "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
    "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR),
};

// Exactly the functions the movie reader calls, each with the library that defines it.
#define KARDOL_MOVIE_CODEC_FUNCTIONS(X)                                                                      \
    X(kAvUtil, av_channel_layout_default)                                                                    \
    X(kAvUtil, av_channel_layout_uninit)                                                                     \
    X(kAvUtil, av_frame_alloc)                                                                               \
    X(kAvUtil, av_frame_free)                                                                                \
    X(kAvUtil, av_frame_unref)                                                                               \
    X(kAvUtil, av_freep)                                                                                     \
    X(kAvUtil, av_image_alloc)                                                                               \
    X(kAvUtil, av_log_set_level)                                                                             \
    X(kAvUtil, av_mallocz)                                                                                   \
    X(kSwResample, swr_alloc_set_opts2)                                                                      \
    X(kSwResample, swr_convert)                                                                              \
    X(kSwResample, swr_free)                                                                                 \
    X(kSwResample, swr_get_out_samples)                                                                      \
    X(kSwResample, swr_init)                                                                                 \
    X(kSwScale, sws_freeContext)                                                                             \
    X(kSwScale, sws_getCachedContext)                                                                        \
    X(kSwScale, sws_scale)                                                                                   \
    X(kAvCodec, av_packet_alloc)                                                                             \
    X(kAvCodec, av_packet_free)                                                                              \
    X(kAvCodec, av_packet_new_side_data)                                                                     \
    X(kAvCodec, av_packet_unref)                                                                             \
    X(kAvCodec, avcodec_alloc_context3)                                                                      \
    X(kAvCodec, avcodec_find_decoder)                                                                        \
    X(kAvCodec, avcodec_flush_buffers)                                                                       \
    X(kAvCodec, avcodec_free_context)                                                                        \
    X(kAvCodec, avcodec_open2)                                                                               \
    X(kAvCodec, avcodec_parameters_to_context)                                                               \
    X(kAvCodec, avcodec_receive_frame)                                                                       \
    X(kAvCodec, avcodec_send_packet)                                                                         \
    X(kAvFormat, av_codec_get_id)                                                                            \
    X(kAvFormat, av_find_input_format)                                                                       \
    X(kAvFormat, av_read_frame)                                                                              \
    X(kAvFormat, av_seek_frame)                                                                              \
    X(kAvFormat, avformat_close_input)                                                                       \
    X(kAvFormat, avformat_find_stream_info)                                                                  \
    X(kAvFormat, avformat_get_riff_video_tags)                                                               \
    X(kAvFormat, avformat_open_input)

// One pointer per function, typed from its declaration in the headers.
struct MovieCodecs {
#define KARDOL_MOVIE_CODEC_POINTER(library, name) decltype(&::name) name = nullptr;
    KARDOL_MOVIE_CODEC_FUNCTIONS(KARDOL_MOVIE_CODEC_POINTER)
#undef KARDOL_MOVIE_CODEC_POINTER
};

struct MovieCodecsLoad {
    MovieCodecs codecs;
    // Every library opened and every function found.
    bool loaded = false;
    // Why not: the library and the loader's own words.
    std::string error;
};

// Opens the libraries by these names and resolves the table from them. They stay loaded for the
// rest of the run, whatever the outcome: a decoder's state may outlive any one movie.
MovieCodecsLoad LoadMovieCodecs(const MovieLibraryNames& names = kMovieLibraryNames);

// The program's own load, made once on first use, from any thread; a failure is told on stderr
// once.
const MovieCodecsLoad& SharedMovieCodecs();

} // namespace platform
