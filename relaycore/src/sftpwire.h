// SFTP version 3 wire format: packet types, status codes, attribute flags and
// the big-endian readers/writers for building and parsing packets.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace relaycore::sftp {

// These values go on the wire as a single byte, so they must not be renumbered.
enum PacketType : uint8_t {
    FXP_INIT = 1,
    FXP_VERSION = 2,
    FXP_OPEN = 3,
    FXP_CLOSE = 4,
    FXP_READ = 5,
    FXP_WRITE = 6,
    FXP_LSTAT = 7,
    FXP_FSTAT = 8,
    FXP_SETSTAT = 9,
    FXP_FSETSTAT = 10,
    FXP_OPENDIR = 11,
    FXP_READDIR = 12,
    FXP_REMOVE = 13,
    FXP_MKDIR = 14,
    FXP_RMDIR = 15,
    FXP_REALPATH = 16,
    FXP_STAT = 17,
    FXP_RENAME = 18,
    FXP_STATUS = 101,
    FXP_HANDLE = 102,
    FXP_DATA = 103,
    FXP_NAME = 104,
    FXP_ATTRS = 105,
    FXP_EXTENDED = 200,
    FXP_EXTENDED_REPLY = 201,
};

enum StatusCode : uint32_t {
    FX_OK = 0,
    FX_EOF = 1,
    FX_NO_SUCH_FILE = 2,
    FX_PERMISSION_DENIED = 3,
    FX_FAILURE = 4,
    FX_BAD_MESSAGE = 5,
    FX_NO_CONNECTION = 6,
    FX_CONNECTION_LOST = 7,
    FX_OP_UNSUPPORTED = 8,
};

// Each bit says that its field is present; the fields follow in ascending bit order, without
// padding.
enum AttrFlags : uint32_t {
    ATTR_SIZE = 0x1,
    ATTR_UIDGID = 0x2,
    ATTR_PERMISSIONS = 0x4,
    ATTR_ACMODTIME = 0x8,
    ATTR_EXTENDED = 0x80000000u,
};

enum OpenFlags : uint32_t {
    FXF_READ = 0x1,
    FXF_WRITE = 0x2,
    FXF_APPEND = 0x4,
    FXF_CREAT = 0x8,
    FXF_TRUNC = 0x10,
    FXF_EXCL = 0x20,
};

// An empty optional means the server did not send that field, which differs from a zero. Owner,
// group and access time are not kept.
struct Attributes
{
    std::optional<uint64_t> size;
    std::optional<uint32_t> permissions;
    std::optional<uint32_t> mtime;

    // Masks out the access bits: 0040755 & 0170000 is 0040000. Without permissions both tests are
    // false, so a false here does not prove a regular file.
    bool isDirectory() const { return permissions && (*permissions & 0170000) == 0040000; }
    bool isSymlink() const { return permissions && (*permissions & 0170000) == 0120000; }
};

struct NameEntry
{
    std::string name;
    Attributes attrs;
};

// Builds one packet: length prefix patched in by finish().
class PacketWriter
{
public:
    explicit PacketWriter(uint8_t type)
    {
        // Reserves the four length bytes, so the type lands at offset 4.
        m_data.resize(4);
        u8(type);
    }
    PacketWriter &u8(uint8_t v)
    {
        m_data.push_back(static_cast<char>(v));
        return *this;
    }
    PacketWriter &u32(uint32_t v)
    {
        char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
        m_data.append(b, 4);
        return *this;
    }
    PacketWriter &u64(uint64_t v)
    {
        u32(uint32_t(v >> 32));
        return u32(uint32_t(v));
    }
    // The length goes first and nothing terminates the text, so zero bytes pass through unchanged.
    PacketWriter &str(std::string_view s)
    {
        u32(uint32_t(s.size()));
        m_data.append(s);
        return *this;
    }
    // The length leaves out its own four bytes: a type and one u32 make 9 bytes in all and a
    // prefix of 5. The returned reference lasts only as long as the writer.
    const std::string &finish()
    {
        uint32_t len = uint32_t(m_data.size() - 4);
        m_data[0] = char(len >> 24);
        m_data[1] = char(len >> 16);
        m_data[2] = char(len >> 8);
        m_data[3] = char(len);
        return m_data;
    }

private:
    std::string m_data;
};

// Reads fields of a received packet body; throws PROTOCOL_ERROR when short.
class PacketReader
{
public:
    // Copies nothing: the buffer must outlive the reader and the views str() hands out.
    PacketReader(const char *data, size_t size) : m_p(data), m_end(data + size) {}
    uint8_t u8();
    uint32_t u32();
    uint64_t u64();
    std::string_view str();
    Attributes attrs();
    size_t remaining() const { return size_t(m_end - m_p); }

private:
    // Called before each advance, which keeps m_p from passing m_end and remaining() from wrapping
    // around.
    void need(size_t n);
    const char *m_p;
    const char *m_end;
};

// Writes four bytes with no length check; the caller provides the room.
inline void putU32(char *p, uint32_t v)
{
    p[0] = char(v >> 24);
    p[1] = char(v >> 16);
    p[2] = char(v >> 8);
    p[3] = char(v);
}

inline uint32_t getU32(const char *p)
{
    // Plain char may be signed; byte 0xFF would then widen to 0xFFFFFFFF and overwrite the higher
    // bytes.
    auto u = reinterpret_cast<const unsigned char *>(p);
    return (uint32_t(u[0]) << 24) | (uint32_t(u[1]) << 16) | (uint32_t(u[2]) << 8) | uint32_t(u[3]);
}

} // namespace relaycore::sftp
