// Storage for objects that live as long as their owner: allocation takes the next bytes of the
// current block, and every block is freed at once with the arena. Problem clauses come from
// here: a million small clauses cost one allocation per block instead of one each, and no
// allocator header. Memory given back by an object stays with the arena.
#pragma once

#include <cstddef>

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

    void* allocate(size_t bytes) {
        bytes = (bytes + alignment - 1) & ~(alignment - 1);
        if (bytes > left) {
            if (block_size < max_block_size) block_size *= 2;
            size_t size = bytes > block_size ? bytes : block_size;
            blocks.push(safeMalloc<char>(size));
            next = blocks.last();
            left = size;
        }
        void* out = next;
        next += bytes;
        left -= bytes;
        return out;
    }

  private:
    static constexpr size_t max_block_size = size_t(1) << 24;
    Vec<char*> blocks;
    char* next = nullptr;
    size_t left = 0;
    size_t block_size = size_t(1) << 15;
};

} // namespace kindsat
