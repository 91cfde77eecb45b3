/*
 * Turns base64 text into bytes with one table lookup per character, filling the shared table on
 * the first call.
 */
#include "bench/support/PlainBase64.h"

#include <stdint.h>

/* 0..63 for the alphabet, 64 for the pad, 255 for anything else. */
static uint8_t table[256];
static int tableReady = 0;

static void fillTable(void) {
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 256; ++i) table[i] = 255;
    for (int i = 0; i < 64; ++i) table[(unsigned char)alphabet[i]] = (uint8_t)i;
    table['='] = 64;
    tableReady = 1;
}

size_t plain_base64_decode(const char* text, size_t length, unsigned char* out) {
    if (!tableReady) fillTable();
    const unsigned char* in = (const unsigned char*)text;
    size_t written = 0;
    for (size_t i = 0; i + 4 <= length; i += 4) {
        const uint8_t a = table[in[i]], b = table[in[i + 1]], c = table[in[i + 2]], d = table[in[i + 3]];
        /* Alphabet values fit in six bits, so the OR reaches 64 just when one of the two is the
           pad or a stray character. */
        if ((a | b) >= 64) break;
        out[written++] = (unsigned char)(a << 2 | b >> 4);
        if (c >= 64) break;
        /* The cast drops the high bits: "TWE=" looks up as 19, 22, 4, 64, so 77 and 97 are written
           before the pad ends it. */
        out[written++] = (unsigned char)(b << 4 | c >> 2);
        if (d >= 64) break;
        out[written++] = (unsigned char)(c << 6 | d);
    }
    return written;
}
