#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The plain reference decoder of the benchmarks: the standard alphabet with "=" padding, four
 * characters at a time through one 256-entry table. Writes at most 3 * (length / 4) bytes to
 * `out` and answers how many; a tail shorter than four characters is ignored, and decoding stops
 * at the first character outside the alphabet. */
size_t plain_base64_decode(const char* text, size_t length, unsigned char* out);

#ifdef __cplusplus
}
#endif
