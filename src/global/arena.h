// Storage for objects that live as long as their owner: allocation takes the next bytes of the
// current block, and every block is freed at once with the arena. Problem clauses come from
// here: a million small clauses cost one allocation per block instead of one each, and no
// allocator header. Memory given back by an object stays with the arena.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "global/vec.h"

namespace kindsat {

class Arena {
  public:
    Arena() = default;
    ~Arena() {
        for (int i = 0; i < blocks.size(); i++) safeFree(blocks[i]);
    }
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;

    static constexpr size_t alignment = 8; // enough for pointers, doubles and ints

    // Exchanges the storage of two arenas: a compaction fills a new one, then frees the old.
    void swap(Arena& other) {
        std::swap(blocks.data, other.blocks.data);
        std::swap(blocks.sz, other.blocks.sz);
        std::swap(blocks.cap, other.blocks.cap);
        std::swap(next, other.next);
        std::swap(left, other.left);
        std::swap(block_size, other.block_size);
    }

    void* allocate(size_t bytes) { return allocate(bytes, 0, 0); }

    // The same, placed so that the object's bytes from first to last (exclusive) lie in one
    // cache line: the fields a hot loop reads together then cost one miss, not two.
    void* allocate(size_t bytes, size_t first, size_t last) {
        KS_CHECK("global", last - first <= cache_line);
        bytes = (bytes + alignment - 1) & ~(alignment - 1);
        size_t room = bytes + (last > first ? cache_line - alignment : 0); // with the padding
        if (room > left) {
            if (block_size < max_block_size) block_size *= 2;
            size_t size = room > block_size ? room : block_size;
            blocks.push(safeMalloc<char>(size));
            next = blocks.last();
            left = size;
        }
        while (splitsLine(next, first, last)) {
            next += alignment;
            left -= alignment;
        }
        void* out = next;
        next += bytes;
        left -= bytes;
        return out;
    }

  private:
    static constexpr uintptr_t cache_line = 64;
    static bool splitsLine(const char* at, size_t first, size_t last) {
        uintptr_t a = reinterpret_cast<uintptr_t>(at);
        return last > first && (a + first) / cache_line != (a + last - 1) / cache_line;
    }
    static constexpr size_t max_block_size = size_t(1) << 24;
    Vec<char*> blocks;
    char* next = nullptr;
    size_t left = 0;
    size_t block_size = size_t(1) << 15;
};

} // namespace kindsat
