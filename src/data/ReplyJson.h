#pragma once

#include <rapidjson/document.h>

#include <string>

#include "engine/base/JsonReader.h"

// Reading the server's replies: every text goes through the guarded reader with the settings'
// cap, and every member is read by type, so a missing member or one of the wrong type reads as
// absent (0, the empty text, null) instead of tripping the JSON library's assertions.
namespace replyjson {

// Parses `text` into `document` (left null on failure); the error says why.
engine::JsonReader::Error parse(const std::string& text, rapidjson::Document& document);
// The same checks, the text's events going to `events` instead of a tree (JsonReader::read).
engine::JsonReader::Error read(const std::string& text, engine::JsonEvents& events);

// The member `name` of `object` when `object` is an object holding it with that type, else null.
const rapidjson::Value* objectMember(const rapidjson::Value& object, const char* name);
const rapidjson::Value* arrayMember(const rapidjson::Value& object, const char* name);

// A 32-bit integer (a fraction truncated toward zero); 0 when absent, not a number or out of range.
int intMember(const rapidjson::Value& object, const char* name);
// A number; 0 when absent or not a number.
double numberMember(const rapidjson::Value& object, const char* name);
// A string; "" when absent or not a string. Embedded zero bytes are kept.
std::string stringMember(const rapidjson::Value& object, const char* name);

}  // namespace replyjson
