/*
 * Decodes packet bodies by moving one cursor forward. Each read checks the remaining length before
 * touching the bytes, so a short body raises an error with the cursor still inside the buffer.
 */
#include "sftpwire.h"

#include "engineerror.h"

namespace relaycore::sftp {

void PacketReader::need(size_t n)
{
    if (remaining() < n) throw EngineError(code::ProtocolError, "The SFTP server sent a malformed reply");
}

uint8_t PacketReader::u8()
{
    need(1);
    return static_cast<uint8_t>(*m_p++);
}

uint32_t PacketReader::u32()
{
    need(4);
    uint32_t v = getU32(m_p);
    m_p += 4;
    return v;
}

uint64_t PacketReader::u64()
{
    // Read in its own statement, since the operands of | have no fixed evaluation order and the
    // high half comes first.
    uint64_t hi = u32();
    return (hi << 32) | u32();
}

std::string_view PacketReader::str()
{
    uint32_t len = u32();
    need(len);
    // Points into the packet's buffer, so it is valid only as long as those bytes are.
    std::string_view s(m_p, len);
    m_p += len;
    return s;
}

Attributes PacketReader::attrs()
{
    Attributes a;
    uint32_t flags = u32();
    if (flags & ATTR_SIZE) a.size = u64();
    // Unused fields are still read, to bring the cursor to the next one.
    if (flags & ATTR_UIDGID) {
        u32();
        u32();
    }
    if (flags & ATTR_PERMISSIONS) a.permissions = u32();
    if (flags & ATTR_ACMODTIME) {
        u32();
        a.mtime = u32();
    }
    if (flags & ATTR_EXTENDED) {
        uint32_t count = u32();
        for (uint32_t i = 0; i < count; ++i) {
            str();
            str();
        }
    }
    return a;
}

} // namespace relaycore::sftp
