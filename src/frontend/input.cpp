#include "frontend/input.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#ifdef KINDSAT_HAVE_GZIP
#include <zlib.h>
#endif
#ifdef KINDSAT_HAVE_XZ
#include <lzma.h>
#endif
#ifdef KINDSAT_HAVE_BZIP2
#include <bzlib.h>
#endif
#ifdef KINDSAT_HAVE_ZSTD
#include <zstd.h>
#endif

#include "global/memory.h"

namespace kindsat {

namespace {

enum class Format { Plain, Gzip, Xz, Bzip2, Zstd };

bool startsWith(const Text& text, const char* magic, size_t length) {
    return text.length >= length && std::memcmp(text.data, magic, length) == 0;
}

// bzip2's three-byte signature could start a text, so the level digit and the magic of the
// first block (or of the end of an empty stream) must follow it too.
bool isBzip2(const Text& text) {
    if (!startsWith(text, "BZh", 3) || text.length < 10 || text.data[3] < '1' || text.data[3] > '9')
        return false;
    const char* block = text.data + 4;
    return std::memcmp(block, "\x31\x41\x59\x26\x53\x59", 6) == 0 ||
           std::memcmp(block, "\x17\x72\x45\x38\x50\x90", 6) == 0;
}

Format formatOf(const Text& text) {
    if (startsWith(text, "\x1f\x8b", 2)) return Format::Gzip;
    if (startsWith(text, "\xfd\x37\x7a\x58\x5a\x00", 6)) return Format::Xz;
    if (isBzip2(text)) return Format::Bzip2;
    if (startsWith(text, "\x28\xb5\x2f\xfd", 4)) return Format::Zstd;
    return Format::Plain;
}

// The decompressed text, grown as the decoder asks for room, beside the held bytes of the
// compressed input: the two together stay within the memory limit, so that a small archive of
// a huge text fails as soon as its text cannot fit.
class Output {
  public:
    explicit Output(size_t held) : held_(held) {}
    ~Output() { safeFree(data_); }
    // Where the decoder may write next, and how many bytes (at least 65535) it may write.
    char* room(size_t& free) {
        if (capacity_ - length_ < 65536) {
            capacity_ = capacity_ < 65536 ? 65536 * 2 : capacity_ * 2;
            int64_t left = memoryLimit() - int64_t(held_);
            if (int64_t(capacity_) > left) capacity_ = size_t(std::max(left, int64_t(0)));
            if (capacity_ < length_ + 65536) allocationTooLarge();
            data_ = safeRealloc(data_, capacity_);
        }
        free = capacity_ - length_ - 1; // one byte stays for the terminating zero
        return data_ + length_;
    }
    void grow(size_t count) { length_ += count; }
    // The text, in a block of its own size.
    Text release() {
        data_ = safeRealloc(data_, length_ + 1);
        data_[length_] = 0;
        Text text{data_, length_};
        data_ = nullptr;
        return text;
    }

  private:
    size_t held_;
    char* data_ = nullptr;
    size_t length_ = 0, capacity_ = 0;
};

// The decoders below that count in unsigned int take their input in slices of this size.
constexpr size_t slice = size_t(1) << 30;

#ifdef KINDSAT_HAVE_GZIP
// Members of a gzip file follow each other; each is decoded in turn.
bool gunzip(const Text& in, Output& out) {
    z_stream z{};
    if (inflateInit2(&z, 15 + 16) != Z_OK) return false;
    size_t fed = 0;
    bool ok = false;
    for (;;) {
        if (z.avail_in == 0 && fed < in.length) {
            z.next_in = reinterpret_cast<Bytef*>(in.data + fed);
            z.avail_in = uInt(std::min(slice, in.length - fed));
            fed += z.avail_in;
        }
        size_t free;
        z.next_out = reinterpret_cast<Bytef*>(out.room(free));
        z.avail_out = uInt(std::min(slice, free));
        uInt before = z.avail_out;
        int status = inflate(&z, Z_NO_FLUSH);
        out.grow(before - z.avail_out);
        if (status == Z_STREAM_END) {
            size_t rest = z.avail_in + (in.length - fed);
            if (rest == 0) {
                ok = true;
                break;
            }
            const char* next = reinterpret_cast<const char*>(z.next_in);
            if (rest < 2 || std::memcmp(next, "\x1f\x8b", 2) != 0) break; // trailing garbage
            if (inflateReset(&z) != Z_OK) break;
        } else if (status != Z_OK)
            break; // damaged, or cut short (no progress possible: Z_BUF_ERROR)
    }
    inflateEnd(&z);
    return ok;
}
#endif

#ifdef KINDSAT_HAVE_XZ
bool unxz(const Text& in, Output& out) {
    lzma_stream s = LZMA_STREAM_INIT;
    if (lzma_stream_decoder(&s, UINT64_MAX, LZMA_CONCATENATED) != LZMA_OK) return false;
    s.next_in = reinterpret_cast<const uint8_t*>(in.data);
    s.avail_in = in.length;
    lzma_ret status;
    do {
        size_t free;
        s.next_out = reinterpret_cast<uint8_t*>(out.room(free));
        s.avail_out = free;
        status = lzma_code(&s, LZMA_FINISH);
        out.grow(free - s.avail_out);
    } while (status == LZMA_OK);
    lzma_end(&s);
    return status == LZMA_STREAM_END;
}
#endif

#ifdef KINDSAT_HAVE_BZIP2
// Streams of a bzip2 file follow each other; each is decoded in turn.
bool bunzip2(const Text& in, Output& out) {
    bz_stream b{};
    if (BZ2_bzDecompressInit(&b, 0, 0) != BZ_OK) return false;
    size_t fed = 0;
    bool ok = false;
    for (;;) {
        if (b.avail_in == 0 && fed < in.length) {
            b.next_in = in.data + fed;
            b.avail_in = unsigned(std::min(slice, in.length - fed));
            fed += b.avail_in;
        }
        size_t free;
        b.next_out = out.room(free);
        b.avail_out = unsigned(std::min(slice, free));
        unsigned before = b.avail_out;
        int status = BZ2_bzDecompress(&b);
        out.grow(before - b.avail_out);
        if (status == BZ_STREAM_END) {
            size_t rest = b.avail_in + (in.length - fed);
            if (rest == 0) {
                ok = true;
                break;
            }
            if (rest < 3 || std::memcmp(b.next_in, "BZh", 3) != 0) break; // trailing garbage
            char* next = b.next_in;
            unsigned avail = b.avail_in;
            BZ2_bzDecompressEnd(&b);
            b = bz_stream{};
            if (BZ2_bzDecompressInit(&b, 0, 0) != BZ_OK) return false;
            b.next_in = next;
            b.avail_in = avail;
        } else if (status != BZ_OK)
            break;
        // All input taken and room left over, yet the stream is not at its end: cut short.
        else if (b.avail_in == 0 && fed == in.length && b.avail_out > 0)
            break;
    }
    BZ2_bzDecompressEnd(&b);
    return ok;
}
#endif

#ifdef KINDSAT_HAVE_ZSTD
// Frames of a zstd file follow each other; the decoder runs through them.
bool unzstd(const Text& in, Output& out) {
    ZSTD_DStream* z = ZSTD_createDStream();
    if (z == nullptr) return false;
    ZSTD_inBuffer source{in.data, in.length, 0};
    size_t status;
    for (;;) {
        size_t free;
        ZSTD_outBuffer sink{out.room(free), free, 0};
        status = ZSTD_decompressStream(z, &sink, &source);
        out.grow(sink.pos);
        if (ZSTD_isError(status)) break;
        // All input taken and room left: the decoder has given all it can.
        if (source.pos == source.size && sink.pos < sink.size) break;
    }
    ZSTD_freeDStream(z);
    return !ZSTD_isError(status) && status == 0; // 0: the last frame is complete
}
#endif

// Decompresses in.text when its format asks for it; in.text is then the decompressed text.
void decompress(Input& in) {
    Format format = formatOf(in.text);
    if (format == Format::Plain) return;
    bool (*decode)(const Text&, Output&) = nullptr;
    const char* library = "";
    switch (format) {
    case Format::Gzip:
        library = "gzip input needs zlib";
#ifdef KINDSAT_HAVE_GZIP
        decode = gunzip;
#endif
        break;
    case Format::Xz:
        library = "xz input needs liblzma";
#ifdef KINDSAT_HAVE_XZ
        decode = unxz;
#endif
        break;
    case Format::Bzip2:
        library = "bzip2 input needs libbz2";
#ifdef KINDSAT_HAVE_BZIP2
        decode = bunzip2;
#endif
        break;
    case Format::Zstd:
        library = "zstd input needs libzstd";
#ifdef KINDSAT_HAVE_ZSTD
        decode = unzstd;
#endif
        break;
    case Format::Plain:
        break;
    }
    Output out(in.text.length);
    bool ok = decode != nullptr && decode(in.text, out);
    safeFree(in.text.data);
    in.text = Text{nullptr, 0};
    if (ok)
        in.text = out.release();
    else {
        in.status = InputStatus::CannotRead;
        if (decode == nullptr) in.missing = std::string(library) + ", which this kindsat lacks";
    }
}

} // namespace

Input readInput(const char* path, bool (*stopped)()) {
    Input in;
    bool from_stdin = std::strcmp(path, "-") == 0;
    FILE* file = from_stdin ? stdin : std::fopen(path, "rb");
    if (file == nullptr) {
        in.status = InputStatus::CannotOpen;
        return in;
    }
    in.text = readFile(file, stopped);
    if (!from_stdin) std::fclose(file);
    if (in.text.data == nullptr)
        in.status =
            stopped != nullptr && stopped() ? InputStatus::Stopped : InputStatus::CannotRead;
    else
        decompress(in);
    return in;
}

bool isInputFile(const char* input_path, const char* path) {
    struct stat input, other;
    bool from_stdin = std::strcmp(input_path, "-") == 0;
    if ((from_stdin ? fstat(STDIN_FILENO, &input) : stat(input_path, &input)) != 0) return false;
    return stat(path, &other) == 0 && input.st_dev == other.st_dev && input.st_ino == other.st_ino;
}

std::string inputError(const Input& input, const char* path) {
    std::string message = input.status == InputStatus::CannotOpen ? "ERROR! Could not open file: "
                                                                  : "ERROR! Could not read file: ";
    message += path;
    if (!input.missing.empty()) message += " (" + input.missing + ")";
    return message;
}

} // namespace kindsat
