/*
 * Writes a mono 440 Hz tone as an Ogg Vorbis file, giving tests a compressed sound without a
 * stored one. Samples pass through libvorbis as blocks and packets, and libogg gathers the packets
 * into pages for the file. File and encoder state are released by destructors, so every early
 * return cleans up, though a partly written file stays on disk.
 */
#include "tests/engine/audio/OggWriter.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

// unique_ptr skips its deleter for a null pointer, so a failed fopen never reaches fclose.
struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

// The libvorbis encoder state, torn down in the reverse order of its set-up.
struct Encoder {
    vorbis_info info;
    vorbis_comment comment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    ogg_stream_state stream;
    // Set once dsp, block and stream are initialised. If choosing the encoding mode fails, the
    // destructor must clear only info and comment.
    bool ready = false;

    Encoder() {
        vorbis_info_init(&info);
        vorbis_comment_init(&comment);
    }
    ~Encoder() {
        if (ready) {
            ogg_stream_clear(&stream);
            vorbis_block_clear(&block);
            vorbis_dsp_clear(&dsp);
        }
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }
};

// A page's header and body are separate buffers; a short write of either counts as failure.
bool writePage(FILE* file, const ogg_page& page) {
    return std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), file) ==
               static_cast<size_t>(page.header_len) &&
           std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), file) == static_cast<size_t>(page.body_len);
}

}  // namespace

bool writeOggTone(const std::string& path, int milliseconds) {
    const long rate = 22050;
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) return false;
    Encoder encoder;
    if (vorbis_encode_init_vbr(&encoder.info, 1, rate, 0.3f) != 0) return false;
    vorbis_analysis_init(&encoder.dsp, &encoder.info);
    vorbis_block_init(&encoder.dsp, &encoder.block);
    ogg_stream_init(&encoder.stream, 1);
    encoder.ready = true;

    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&encoder.dsp, &encoder.comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&encoder.stream, &header);
    ogg_stream_packetin(&encoder.stream, &commentHeader);
    ogg_stream_packetin(&encoder.stream, &codeHeader);
    ogg_page page;
    // Flushing forces the three header packets out now, because Vorbis audio must begin on a new
    // page.
    while (ogg_stream_flush(&encoder.stream, &page) != 0)
        if (!writePage(file.get(), page)) return false;

    // For 60 ms this gives 22050 · 60 / 1000 = 1323 samples.
    const long samples = rate * milliseconds / 1000;
    float** buffer = vorbis_analysis_buffer(&encoder.dsp, static_cast<int>(samples));
    for (long i = 0; i < samples; ++i) buffer[0][i] = 0.25f * std::sin(2.0 * M_PI * 440.0 * i / rate);
    vorbis_analysis_wrote(&encoder.dsp, static_cast<int>(samples));
    vorbis_analysis_wrote(&encoder.dsp, 0);  // end of stream

    bool ended = false;
    while (vorbis_analysis_blockout(&encoder.dsp, &encoder.block) == 1) {
        vorbis_analysis(&encoder.block, nullptr);
        vorbis_bitrate_addblock(&encoder.block);
        ogg_packet packet;
        while (vorbis_bitrate_flushpacket(&encoder.dsp, &packet) == 1) {
            ogg_stream_packetin(&encoder.stream, &packet);
            // A page comes out only when enough data has gathered or the stream has ended; the
            // end-of-stream page stops the loop.
            while (!ended && ogg_stream_pageout(&encoder.stream, &page) != 0) {
                if (!writePage(file.get(), page)) return false;
                ended = ogg_page_eos(&page) != 0;
            }
        }
    }
    // Writes whatever the stream still holds in an unfinished page.
    while (ogg_stream_flush(&encoder.stream, &page) != 0)
        if (!writePage(file.get(), page)) return false;
    return true;
}
