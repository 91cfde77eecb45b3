// The reply codec's decoder takes any text; what it must never do is read or write out of
// bounds. Every text without a zero byte survives encode then decode unchanged.
#include <string>

#include "src/net/MKBase64.h"
#include "tests/fuzz/support/FuzzTarget.h"

namespace {

// The size bound divides before it multiplies, so characters after the last whole group of four
// earn no bytes: 8 characters allow 6 bytes, and 7 characters allow only 3. Decoding into a new
// string and decoding over a copy must agree on any input, in the alphabet or not.
fuzz::Outcome run(const uint8_t* data, size_t size) {
    MKBase64* codec = IDSSingleton<MKBase64>::GetInstance();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string decoded = codec->decode(text);
    fuzz::require(decoded.size() <= size / 4 * 3, "three bytes at most per four characters");
    std::string inPlace = text;
    codec->decodeInPlace(inPlace);
    fuzz::require(inPlace == decoded, "decoding over the text gives the same bytes");
    if (text.find('\0') == std::string::npos) fuzz::require(codec->decode(codec->encode(text)) == text, "round trip");
    return fuzz::Outcome::Accepted;
}

// Encoding the plain texts here gives the fuzzer well-formed input to mutate; the samples added by
// hand below are shapes the encoder is not asked for.
std::vector<fuzz::Sample> seeds() {
    MKBase64* codec = IDSSingleton<MKBase64>::GetInstance();
    std::vector<fuzz::Sample> out;
    const std::string texts[] = {"",
                                 "a",
                                 "ab",
                                 "abc",
                                 "abcd",
                                 R"({"code":0,"data":[{"pid":1,"pname":"hat"}]})",
                                 "\xe4\xb8\xad\xe6\x96\x87",
                                 std::string(300, '\x7f')};
    int i = 0;
    for (const std::string& t : texts) out.push_back({"encoded-" + std::to_string(i++), codec->encode(t)});
    // The two literals join into six characters, one whole group and half of another, so the bound
    // in run allows 3 bytes.
    out.push_back({"unpadded",
                   "YWJj"
                   "ZA"});
    out.push_back({"outside-alphabet", "!!!!@@@@####"});
    out.push_back({"pad-in-the-middle", std::string("YQ") + MKBase64::PAD + MKBase64::PAD + "YWJj"});
    return out;
}

}  // namespace

MOREKA_FUZZ_TARGET(base64, run, seeds, nullptr);
