// The reply codec's decode and MD5 beside their references, in the same rounds:
//   - MD5::fileMd5 of a large file against `openssl md5` and `md5sum` on the same file,
//   - MD5 of the same bytes in memory against OpenSSL's EVP digest,
//   - MKBase64::decode in memory against a plain C decoder with four shifted tables, and
//     against `base64 -d` of the same text as a file.
// Input size: MOREKA_BENCH_MIB (default 200). Goals: at or under every reference (ratio <= 1).
#include <openssl/evp.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "bench/support/RatioBench.h"
#include "src/net/MD5.h"
#include "src/net/MKBase64.h"

namespace {

struct Input {
    std::string folder, rawPath, encodedPath;
    std::string raw, encoded;
};

std::string firstWordOf(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return "";
    char line[512] = {0};
    std::string out = fgets(line, sizeof line, pipe) ? line : "";
    pclose(pipe);
    // "MD5(file)= <hex>" or "<hex>  file"
    const size_t eq = out.find("= ");
    if (eq != std::string::npos) out = out.substr(eq + 2);
    return out.substr(0, out.find_first_of(" \n"));
}

bool prepare(Input& in, size_t mib) {
    char folder[] = "/tmp/moreka-codec-bench-XXXXXX";
    if (!mkdtemp(folder)) return false;
    in.folder = folder;
    in.rawPath = in.folder + "/raw.bin";
    in.encodedPath = in.folder + "/encoded.txt";
    in.raw.assign(mib << 20, '\0');
    uint64_t x = 0x9e3779b97f4a7c15ULL;
    for (char& byte : in.raw) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        const auto c = static_cast<unsigned char>(x >> 24);
        byte = static_cast<char>(c ? c : 1);  // the decoder hands on text: no zero bytes
    }
    in.encoded = IDSSingleton<MKBase64>::GetInstance()->encode(in.raw);
    std::ofstream(in.rawPath, std::ios::binary).write(in.raw.data(), std::streamsize(in.raw.size()));
    std::ofstream(in.encodedPath, std::ios::binary).write(in.encoded.data(), std::streamsize(in.encoded.size()));
    return true;
}

void cleanUp(const Input& in) {
    unlink(in.rawPath.c_str());
    unlink(in.encodedPath.c_str());
    rmdir(in.folder.c_str());
}

void run(const std::string& command) {
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
}

// ---- the plain C decoder with four shifted tables -------------------------------------------

struct FourTables {
    uint32_t d[4][256];
};

FourTables makeTables() {
    FourTables t{};
    for (uint32_t i = 0; i < 64; ++i) {
        const auto c = static_cast<unsigned char>(MKBase64::ALPHABET[i]);
        t.d[0][c] = i << 2;
        t.d[1][c] = ((i >> 4) & 0x03) | ((i & 0x0f) << 12);
        t.d[2][c] = (((i >> 2) & 0x0f) << 8) | ((i & 0x03) << 22);
        t.d[3][c] = i << 16;
    }
    return t;
}

// Little-endian four-table decode: each group's three bytes are stored as one 32-bit word
// (the fourth byte overwritten by the next group). Returns the decoded length.
size_t referenceDecode(const FourTables& t, const unsigned char* src, size_t len, unsigned char* dest) {
    size_t groups = len / 4;
    if (groups == 0) return 0;
    size_t out = 3 * groups;
    if (src[len - 1] == '=') --out;
    if (src[len - 2] == '=') --out;
    unsigned char* p = dest;
    for (size_t i = 0; i + 1 < groups; ++i, src += 4, p += 3) {
        const uint32_t x = t.d[0][src[0]] | t.d[1][src[1]] | t.d[2][src[2]] | t.d[3][src[3]];
        std::memcpy(p, &x, 4);
    }
    const uint32_t x = t.d[0][src[0]] | t.d[1][src[1]] | t.d[2][src[2]] | t.d[3][src[3]];
    std::memcpy(p, &x, 3);
    return out;
}

std::string evpMd5(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(ctx, EVP_md5(), nullptr);
    EVP_DigestUpdate(ctx, bytes.data(), bytes.size());
    EVP_DigestFinal_ex(ctx, digest, &length);
    EVP_MD_CTX_free(ctx);
    return MD5::bytesToHexString(digest, length);
}

}  // namespace

int main() {
    const char* size = std::getenv("MOREKA_BENCH_MIB");
    const size_t mib = size && std::strtoul(size, nullptr, 10) ? std::strtoul(size, nullptr, 10) : 200;
    Input in;
    if (!prepare(in, mib)) return 1;
    MKBase64* codec = IDSSingleton<MKBase64>::GetInstance();

    // Same answers before any timing.
    const FourTables tables = makeTables();
    std::string referenceOut(in.encoded.size() / 4 * 3 + 1, '\0');
    referenceOut.resize(referenceDecode(tables, reinterpret_cast<const unsigned char*>(in.encoded.data()),
                                        in.encoded.size(), reinterpret_cast<unsigned char*>(&referenceOut[0])));
    const std::string ours = MD5::fileMd5(in.rawPath.c_str());
    const std::string openssl = firstWordOf("openssl md5 '" + in.rawPath + "'");
    const std::string coreutils = firstWordOf("md5sum '" + in.rawPath + "'");
    const bool same = ours == openssl && ours == coreutils && ours == evpMd5(in.raw) &&
                      ours == MD5(in.raw).toString() && codec->decode(in.encoded) == in.raw && referenceOut == in.raw;
    benchsupport::note("codec_inputs", std::to_string(mib) + " MiB raw, " + std::to_string(in.encoded.size()) +
                                           " bytes encoded; digests and decodes " + (same ? "agree" : "DIFFER"));
    if (!same) return 1;

    benchsupport::RatioOptions slow;
    slow.rounds = 7;
    slow.fixedRepeats = 1;
    const std::string opensslMd5 = "openssl md5 '" + in.rawPath + "' > /dev/null";
    const std::string md5sum = "md5sum '" + in.rawPath + "' > /dev/null";
    const std::string base64d = "base64 -d '" + in.encodedPath + "' > /dev/null";
    benchsupport::compare(
        "md5_file_vs_openssl_md5", 1.0, [&] { benchsupport::keep(MD5::fileMd5(in.rawPath.c_str()).data()); },
        [&] { run(opensslMd5); }, slow);
    benchsupport::compare(
        "md5_file_vs_md5sum", 1.0, [&] { benchsupport::keep(MD5::fileMd5(in.rawPath.c_str()).data()); },
        [&] { run(md5sum); }, slow);
    benchsupport::compare(
        "md5_memory_vs_evp", 1.0, [&] { benchsupport::keep(MD5(in.raw).toString().data()); },
        [&] { benchsupport::keep(evpMd5(in.raw).data()); }, slow);
    benchsupport::compare(
        "base64_decode_vs_four_table_c", 1.0, [&] { benchsupport::keep(codec->decode(in.encoded).data()); },
        [&] {
            auto* out = static_cast<unsigned char*>(std::malloc(in.encoded.size() / 4 * 3 + 1));
            referenceDecode(tables, reinterpret_cast<const unsigned char*>(in.encoded.data()), in.encoded.size(), out);
            benchsupport::keep(out);
            std::free(out);
        },
        slow);
    benchsupport::compare(
        "base64_decode_vs_base64_d", 1.0, [&] { benchsupport::keep(codec->decode(in.encoded).data()); },
        [&] { run(base64d); }, slow);
    cleanUp(in);
    return 0;
}
