// Little-endian bytes: the one reader and writer of every file the game
// reads or writes field by field (stages and records, BMP, wave, the key
// table, Boot.dat). The reader is bounded: every read checks what remains,
// and a failed read sets a sticky error so a parser can test once per
// section.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace host::codec {

// Fields at a place the caller has already checked holds them.
inline uint16_t GetLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t GetLe32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
inline void PutLe16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void PutLe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

class ByteWriter {
public:
    void U8(uint8_t v) { m_b.push_back(v); }
    void I8(int8_t v) { U8(static_cast<uint8_t>(v)); }
    void U16(uint16_t v) { U8(v & 0xFF); U8(v >> 8); }
    void U32(uint32_t v) { for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(v >> (8 * i))); }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void U64(uint64_t v) { for (int i = 0; i < 8; ++i) U8(static_cast<uint8_t>(v >> (8 * i))); }
    void F64(double d) { uint64_t v; std::memcpy(&v, &d, 8); U64(v); }
    void Bytes(const void* p, size_t n) {
        const auto* s = static_cast<const uint8_t*>(p);
        m_b.insert(m_b.end(), s, s + n);
    }
    void I8s(const int8_t* p, size_t n) { for (size_t i = 0; i < n; ++i) I8(p[i]); }
    // n bytes of v (padding).
    void Fill(uint8_t v, size_t n) { m_b.insert(m_b.end(), n, v); }
    const std::vector<uint8_t>& Data() const { return m_b; }
    std::vector<uint8_t>& Data() { return m_b; }

private:
    std::vector<uint8_t> m_b;
};

class ByteReader {
public:
    ByteReader(const uint8_t* p, size_t n) : m_p(p), m_n(n) {}
    explicit ByteReader(const std::vector<uint8_t>& v) : m_p(v.data()), m_n(v.size()) {}

    bool Ok() const { return m_ok; }
    size_t Remaining() const { return m_ok ? m_n - m_pos : 0; }
    size_t Pos() const { return m_pos; }
    bool Has(size_t n) const { return m_ok && m_n - m_pos >= n; }

    uint8_t U8() { return Need(1) ? m_p[m_pos++] : 0; }
    int8_t I8() { return static_cast<int8_t>(U8()); }
    uint16_t U16() {
        if (!Need(2)) return 0;
        uint16_t v = GetLe16(m_p + m_pos);
        m_pos += 2;
        return v;
    }
    uint32_t U32() {
        if (!Need(4)) return 0;
        uint32_t v = GetLe32(m_p + m_pos);
        m_pos += 4;
        return v;
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    uint64_t U64() {
        if (!Need(8)) return 0;
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(m_p[m_pos + i]) << (8 * i);
        m_pos += 8;
        return v;
    }
    double F64() { uint64_t v = U64(); double d; std::memcpy(&d, &v, 8); return d; }
    bool Bytes(void* dst, size_t n) {
        if (!Need(n)) return false;
        if (n) std::memcpy(dst, m_p + m_pos, n);
        m_pos += n;
        return true;
    }
    void I8s(int8_t* p, size_t n) { for (size_t i = 0; i < n; ++i) p[i] = I8(); }
    // Steps over n bytes; past the end is a failed read.
    bool Skip(size_t n) {
        if (!Need(n)) return false;
        m_pos += n;
        return true;
    }
    // Moves to byte pos of the data; past the end is a failed read.
    bool Seek(size_t pos) {
        if (!m_ok || pos > m_n) {
            m_ok = false;
            return false;
        }
        m_pos = pos;
        return true;
    }

private:
    bool Need(size_t n) {
        if (!m_ok || m_n - m_pos < n) {
            m_ok = false;
            return false;
        }
        return true;
    }
    const uint8_t* m_p;
    size_t m_n;
    size_t m_pos = 0;
    bool m_ok = true;
};

} // namespace host::codec
