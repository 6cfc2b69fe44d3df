#pragma once
// Random access to the bytes of a recording or a buffer, for the container
// readers: they read only what an index names, never the file whole. Reads
// are bounded by the caller; a read past the end fails instead of padding.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t size() const = 0;
    // Exactly length bytes at offset into out; false (out cleared) when any
    // of them lies past the end or cannot be read.
    virtual bool read(std::uint64_t offset, std::size_t length, std::string& out) const = 0;
};

// A regular file, read with pread; counts what it read (the benchmark and the
// tests check that telemetry comes from the index, not the video data).
class FileByteSource final : public ByteSource {
public:
    FileByteSource() = default;
    ~FileByteSource() override;
    FileByteSource(const FileByteSource&) = delete;
    FileByteSource& operator=(const FileByteSource&) = delete;

    // Opens path (8-bit, as the file system spells it) when it is a regular file.
    bool open(const char* path);
    std::uint64_t size() const override { return m_size; }
    bool read(std::uint64_t offset, std::size_t length, std::string& out) const override;
    std::uint64_t bytesRead() const { return m_bytesRead; }

private:
    int m_fd = -1;
    std::uint64_t m_size = 0;
    mutable std::uint64_t m_bytesRead = 0;
};

// Bytes in memory (fuzzing, tests); the view must outlive the source.
class MemoryByteSource final : public ByteSource {
public:
    explicit MemoryByteSource(std::string_view bytes) : m_bytes(bytes) {}
    std::uint64_t size() const override { return m_bytes.size(); }
    bool read(std::uint64_t offset, std::size_t length, std::string& out) const override;

private:
    std::string_view m_bytes;
};
