/*
 * Pairs each FFmpeg object with the function that frees it, as a unique_ptr alias, so that an
 * early return or a reset releases it without a cleanup path. Moving a handle passes ownership on,
 * and an empty handle calls no deleter.
 */
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <memory>

namespace brivo::media {

// Owning handles for the FFmpeg objects the codecs use.
struct AvCodecContextDeleter {
    // The FFmpeg call wants the address of a pointer and nulls it; here that is the local copy,
    // not the unique_ptr's own.
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct AvParserDeleter {
    void operator()(AVCodecParserContext* p) const { av_parser_close(p); }
};
struct AvPacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct AvFrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct SwrDeleter {
    void operator()(SwrContext* s) const { swr_free(&s); }
};
struct SwsDeleter {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};

using AvCodecContextPtr = std::unique_ptr<AVCodecContext, AvCodecContextDeleter>;
using AvParserPtr = std::unique_ptr<AVCodecParserContext, AvParserDeleter>;
using AvPacketPtr = std::unique_ptr<AVPacket, AvPacketDeleter>;
using AvFramePtr = std::unique_ptr<AVFrame, AvFrameDeleter>;
using SwrPtr = std::unique_ptr<SwrContext, SwrDeleter>;
using SwsPtr = std::unique_ptr<SwsContext, SwsDeleter>;

} // namespace brivo::media
