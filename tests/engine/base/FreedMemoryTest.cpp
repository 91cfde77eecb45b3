// Pages past a text's end given back: the text reads the same, its resident pages drop by what
// was given back, and a text without whole spare pages is left alone.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/base/FreedMemory.h"

namespace {

// Resident pages of the buffer of `text` up to its capacity.
size_t residentPages(const std::string& text) {
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<uintptr_t>(text.data()) & ~(uintptr_t(page) - 1);
    const size_t length = reinterpret_cast<uintptr_t>(text.data()) + text.capacity() + 1 - begin;
    std::vector<unsigned char> flags((length + page - 1) / page);
    if (mincore(reinterpret_cast<void*>(begin), length, flags.data()) != 0) return 0;
    size_t n = 0;
    for (unsigned char f : flags) n += f & 1;
    return n;
}

TEST(FreedMemoryTest, SparePagesOfATextThatShrankAreGivenBackAndItReadsTheSame) {
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    std::string text(8u << 20, 'x');
    for (size_t i = 0; i < text.size(); i += 7) text[i] = char('a' + i % 26);
    text.resize(6u << 20);
    const std::string expected = text;
    const size_t before = residentPages(text);
    const size_t given = engine::returnSpareCapacity(text);
    EXPECT_GE(given, (2u << 20) - 2 * page);
    EXPECT_LE(given, 2u << 20);
    EXPECT_EQ(given % page, 0u);
    EXPECT_EQ(text, expected);
    EXPECT_EQ(text.c_str()[text.size()], '\0');
    EXPECT_LE(residentPages(text), before - given / page);
    // The buffer is still the text's to grow into.
    text.append(1u << 20, 'y');
    EXPECT_EQ(text.compare(0, expected.size(), expected), 0);
    EXPECT_EQ(text.back(), 'y');
}

TEST(FreedMemoryTest, TextsWithoutAWholeSparePageAreLeftAlone) {
    std::string small = "short";
    EXPECT_EQ(engine::returnSpareCapacity(small), 0u);
    EXPECT_EQ(small, "short");
    std::string full(3u << 20, 'z');
    full.resize(full.capacity(), 'z');
    EXPECT_EQ(engine::returnSpareCapacity(full), 0u);
    EXPECT_EQ(full, std::string(full.size(), 'z'));
    std::string empty;
    EXPECT_EQ(engine::returnSpareCapacity(empty), 0u);
}

}  // namespace
