/*
 * Builds JSON inputs in code, as named byte strings that several fuzz targets can share. One set
 * imitates server replies, one imitates base-action lists, and one holds texts that are wrong
 * through their depth or the size of a number. Each function returns a new vector and keeps no
 * state, so callers may use them in any order.
 */
#include "tests/fuzz/support/JsonSamples.h"

#include <string>

namespace fuzzsamples {

// The numbers sample sits on the edges of the usual types: 2147483648 is one past the largest
// signed 32-bit value, 5e-324 is the smallest positive double and 1e-400 is below it. The broken
// sample stops inside an array.
std::vector<fuzz::Sample> replies() {
    return {
        {"code-only", R"({"code":-2})"},
        {"typelist",
         R"({"code":0,"data":[{"fid":1,"findex":1,"fname":"\u5e3d\u5b50","icon":"t1.png","lightIcon":"t1l.png"},)"
         R"({"fid":2,"findex":2,"fname":"coat","icon":"t2.png"}]})"},
        {"dress-list",
         R"({"code":0,"data":[{"pid":101,"fid":1,"coin":20,"diamond":0,"discount":0.85,"forever":1,"vtime":30,)"
         R"("pname":"red hat","iconUrl":"/icon/101.png","resUrl":"/res/101.zip","md5":"0123456789abcdef0123456789abcdef"}]})"},
        {"user-info",
         R"({"code":0,"data":{"uid":9032394,"sex":1,"gold":1200,"diamond":3.5,"lollipop":0,"maxfatigue":100,)"
         R"("charm":-4,"shows":[{"pid":101,"isShow":1,"isForever":0,"etime":1735689600000}]}})"},
        {"numbers",
         R"([0,-0,1.5e3,-2.25E-2,2147483647,2147483648,-2147483649,9223372036854775807,18446744073709551615,)"
         R"(1.7976931348623157e308,5e-324,1e-400])"},
        {"escapes", R"({"s":"a\"b\\c\/d\b\f\n\r\t\u0041\ud83d\ude00","e":"","n":null,"t":true,"f":false})"},
        {"nested", "[[[[{\"a\":[{\"b\":{}}]}]]]]"},
        {"broken", R"({"code":0,"data":[1,2,)"},
    };
}

std::vector<fuzz::Sample> baseActionLists() {
    const std::string element1 = R"({"bacid":1,"md5":"0123456789abcdef0123456789abcdef","reskey":"/base/walk.zip"})";
    const std::string element2 = R"({"bacid":2,"md5":"fedcba9876543210fedcba9876543210","reskey":"/base/wave.zip"})";
    // The odd-elements list ends with a well-formed element, so a reader meets good data after a
    // number, a string, a text bacid and a fractional one.
    return {
        {"list", R"({"basicactionMd5":"00112233445566778899aabbccddeeff","data":[)" + element1 + "," + element2 + "]}"},
        {"list-empty", R"({"basicactionMd5":"","data":[]})"},
        {"list-odd-elements",
         R"({"basicactionMd5":"x","data":[7,"s",{"bacid":"3"},{"bacid":4.5,"md5":"m","reskey":"k"},)" + element1 +
             "]}"},
        {"list-no-data", R"({"basicactionMd5":"x"})"},
        {"list-data-object", R"({"basicactionMd5":"x","data":{"bacid":1}})"},
    };
}

std::vector<fuzz::Sample> hostileJson() {
    std::string objects, mixed;
    for (int i = 0; i < 100000; ++i) objects += "{\"a\":";
    // Each round opens two levels, an array and an object, so 50000 rounds give the 100000 levels
    // in the sample's name. The loop below closes them in reverse order, which leaves depth as the
    // only thing wrong with the text.
    for (int i = 0; i < 50000; ++i) mixed += "[{\"a\":";
    mixed += "1";
    for (int i = 0; i < 50000; ++i) mixed += "}]";
    // The largest finite double is about 1.8e308, so 9e308 cannot be held as one.
    return {
        {"deep-arrays-300000.refused.json", std::string(300000, '[')},
        {"deep-objects-100000.refused.json", objects},
        {"deep-closed-100000.refused.json", mixed},
        {"number-overflows-to-infinity.refused.json", R"({"data":[{"bacid":9e308,"md5":"m","reskey":"k"}]})"},
    };
}

}  // namespace fuzzsamples
