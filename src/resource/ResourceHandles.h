#pragma once

#include <minizip/unzip.h>

#include <cstdio>
#include <memory>

// Owning handles for the C resources of the download and unpack steps. Each closes its
// resource when it goes out of scope; closing a null handle is never attempted.
namespace resource_handles {

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
struct ZipCloser {
    void operator()(void* zip) const { unzClose(zip); }
};

using UniqueFile = std::unique_ptr<FILE, FileCloser>;
using UniqueZip = std::unique_ptr<void, ZipCloser>;

}  // namespace resource_handles
