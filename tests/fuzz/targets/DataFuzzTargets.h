#pragma once

#include <cstddef>
#include <cstdint>

// Fuzz entry points of the catalogue and user data parsers and the language table: each takes
// one input as the reply (or file) text, parses it into a fresh object, walks what it kept and
// answers 0. They announce to the resource records and write files under the engine's writable
// path, which the harness sets (a temporary folder).
int fuzzDressTypeList(const uint8_t* data, size_t size);
int fuzzDressList(const uint8_t* data, size_t size);
int fuzzShowInfo(const uint8_t* data, size_t size);
int fuzzWholeDressList(const uint8_t* data, size_t size);
int fuzzUserShows(const uint8_t* data, size_t size);
int fuzzUserInfo(const uint8_t* data, size_t size);
int fuzzLanguageTable(const uint8_t* data, size_t size);
