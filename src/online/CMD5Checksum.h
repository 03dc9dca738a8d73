// MD5 message digest (RFC 1321), rendered as lower-case hexadecimal text.
#pragma once

#include <cstdint>
#include <string>

class CMD5Checksum {
public:
    virtual ~CMD5Checksum();

    // Digest of `length` bytes at `data` as 32 lower-case hexadecimal digits.
    // A length of 0 gives the digest of the empty message.
    static std::string hexDigest(const unsigned char* data, unsigned int length);

protected:
    CMD5Checksum();
    void update(const unsigned char* input, unsigned int length);
    void finish(unsigned char digest[16]);

private:
    void transform(const unsigned char block[64]);

    std::uint32_t m_state[4];   // chaining words A, B, C, D
    std::uint32_t m_count[2];   // message length in bits, low word first
    unsigned char m_buffer[64]; // bytes not yet transformed
};
