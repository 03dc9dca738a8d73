/*
 * Computes an MD5 digest by absorbing bytes in 64-byte blocks and folding each block into four
 * 32-bit chaining words. hexDigest drives the whole path on a local object: update buffers input
 * and passes full blocks to transform, then finish pads the message, appends its bit length and
 * stores the words. The constructor sets the starting state and finish does not restore it, so one
 * object serves one message. Words are assembled and stored byte by byte, so the result does not
 * depend on the host's byte order.
 */
#include "CMD5Checksum.h"

#include <cstring>

namespace {

using u32 = std::uint32_t;

// n must stay within 1..31, since a shift by 32 is undefined; the rounds use 4 to 23.
inline u32 rotl(u32 x, int n) { return (x << n) | (x >> (32 - n)); }
// Bitwise choice: y where x has a 1, z elsewhere. G does the same with z as the selector.
inline u32 F(u32 x, u32 y, u32 z) { return (x & y) | (~x & z); }
inline u32 G(u32 x, u32 y, u32 z) { return (x & z) | (y & ~z); }
inline u32 H(u32 x, u32 y, u32 z) { return x ^ y ^ z; }
inline u32 I(u32 x, u32 y, u32 z) { return y ^ (x | ~z); }

// The mixing function is a template argument, so each round binds its own at compile time. Sums
// wrap modulo 2^32, as unsigned arithmetic guarantees.
template <u32 (*Fn)(u32, u32, u32)>
inline void step(u32& a, u32 b, u32 c, u32 d, u32 x, int s, u32 t)
{
    a = b + rotl(a + Fn(b, c, d) + x + t, s);
}

inline u32 loadLe(const unsigned char* p)
{
    // Each byte is widened before shifting, which keeps the top byte out of a signed int's sign
    // bit. Bytes 01 02 03 04 give 0x04030201.
    return u32(p[0]) | (u32(p[1]) << 8) | (u32(p[2]) << 16) | (u32(p[3]) << 24);
}

inline void storeLe(unsigned char* p, u32 v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

} // namespace

CMD5Checksum::CMD5Checksum()
{
    m_state[0] = 0x67452301;
    m_state[1] = 0xefcdab89;
    m_state[2] = 0x98badcfe;
    m_state[3] = 0x10325476;
    // A zero count also means an empty buffer, because update derives the fill level from it.
    m_count[0] = m_count[1] = 0;
    std::memset(m_buffer, 0, sizeof m_buffer);
}

CMD5Checksum::~CMD5Checksum() = default;

void CMD5Checksum::transform(const unsigned char block[64])
{
    u32 x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = loadLe(block + 4 * i);
    u32 a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];

    // Round 1
    step<F>(a, b, c, d, x[0], 7, 0xd76aa478);
    // The arguments rotate one place per step, so the word just written is the next step's b.
    // After four steps the order repeats.
    step<F>(d, a, b, c, x[1], 12, 0xe8c7b756);
    step<F>(c, d, a, b, x[2], 17, 0x242070db);
    step<F>(b, c, d, a, x[3], 22, 0xc1bdceee);
    step<F>(a, b, c, d, x[4], 7, 0xf57c0faf);
    step<F>(d, a, b, c, x[5], 12, 0x4787c62a);
    step<F>(c, d, a, b, x[6], 17, 0xa8304613);
    step<F>(b, c, d, a, x[7], 22, 0xfd469501);
    step<F>(a, b, c, d, x[8], 7, 0x698098d8);
    step<F>(d, a, b, c, x[9], 12, 0x8b44f7af);
    step<F>(c, d, a, b, x[10], 17, 0xffff5bb1);
    step<F>(b, c, d, a, x[11], 22, 0x895cd7be);
    step<F>(a, b, c, d, x[12], 7, 0x6b901122);
    step<F>(d, a, b, c, x[13], 12, 0xfd987193);
    step<F>(c, d, a, b, x[14], 17, 0xa679438e);
    step<F>(b, c, d, a, x[15], 22, 0x49b40821);

    // Round 2
    step<G>(a, b, c, d, x[1], 5, 0xf61e2562);
    // The message index moves on by 5 modulo 16 here (1, 6, 11, 0), by 3 in round 3 and by 7 in
    // round 4, so each round uses all sixteen words once.
    step<G>(d, a, b, c, x[6], 9, 0xc040b340);
    step<G>(c, d, a, b, x[11], 14, 0x265e5a51);
    step<G>(b, c, d, a, x[0], 20, 0xe9b6c7aa);
    step<G>(a, b, c, d, x[5], 5, 0xd62f105d);
    step<G>(d, a, b, c, x[10], 9, 0x02441453);
    step<G>(c, d, a, b, x[15], 14, 0xd8a1e681);
    step<G>(b, c, d, a, x[4], 20, 0xe7d3fbc8);
    step<G>(a, b, c, d, x[9], 5, 0x21e1cde6);
    step<G>(d, a, b, c, x[14], 9, 0xc33707d6);
    step<G>(c, d, a, b, x[3], 14, 0xf4d50d87);
    step<G>(b, c, d, a, x[8], 20, 0x455a14ed);
    step<G>(a, b, c, d, x[13], 5, 0xa9e3e905);
    step<G>(d, a, b, c, x[2], 9, 0xfcefa3f8);
    step<G>(c, d, a, b, x[7], 14, 0x676f02d9);
    step<G>(b, c, d, a, x[12], 20, 0x8d2a4c8a);

    // Round 3
    step<H>(a, b, c, d, x[5], 4, 0xfffa3942);
    step<H>(d, a, b, c, x[8], 11, 0x8771f681);
    step<H>(c, d, a, b, x[11], 16, 0x6d9d6122);
    step<H>(b, c, d, a, x[14], 23, 0xfde5380c);
    step<H>(a, b, c, d, x[1], 4, 0xa4beea44);
    step<H>(d, a, b, c, x[4], 11, 0x4bdecfa9);
    step<H>(c, d, a, b, x[7], 16, 0xf6bb4b60);
    step<H>(b, c, d, a, x[10], 23, 0xbebfbc70);
    step<H>(a, b, c, d, x[13], 4, 0x289b7ec6);
    step<H>(d, a, b, c, x[0], 11, 0xeaa127fa);
    step<H>(c, d, a, b, x[3], 16, 0xd4ef3085);
    step<H>(b, c, d, a, x[6], 23, 0x04881d05);
    step<H>(a, b, c, d, x[9], 4, 0xd9d4d039);
    step<H>(d, a, b, c, x[12], 11, 0xe6db99e5);
    step<H>(c, d, a, b, x[15], 16, 0x1fa27cf8);
    step<H>(b, c, d, a, x[2], 23, 0xc4ac5665);

    // Round 4
    step<I>(a, b, c, d, x[0], 6, 0xf4292244);
    step<I>(d, a, b, c, x[7], 10, 0x432aff97);
    step<I>(c, d, a, b, x[14], 15, 0xab9423a7);
    step<I>(b, c, d, a, x[5], 21, 0xfc93a039);
    step<I>(a, b, c, d, x[12], 6, 0x655b59c3);
    step<I>(d, a, b, c, x[3], 10, 0x8f0ccc92);
    step<I>(c, d, a, b, x[10], 15, 0xffeff47d);
    step<I>(b, c, d, a, x[1], 21, 0x85845dd1);
    step<I>(a, b, c, d, x[8], 6, 0x6fa87e4f);
    step<I>(d, a, b, c, x[15], 10, 0xfe2ce6e0);
    step<I>(c, d, a, b, x[6], 15, 0xa3014314);
    step<I>(b, c, d, a, x[13], 21, 0x4e0811a1);
    step<I>(a, b, c, d, x[4], 6, 0xf7537e82);
    step<I>(d, a, b, c, x[11], 10, 0xbd3af235);
    step<I>(c, d, a, b, x[2], 15, 0x2ad7d2bb);
    step<I>(b, c, d, a, x[9], 21, 0xeb86d391);

    // The working words are added to the old state, which chains this block to those before it.
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
}

void CMD5Checksum::update(const unsigned char* input, unsigned int length)
{
    // Bytes already buffered, 0..63, taken before the count grows.
    unsigned int index = (m_count[0] >> 3) & 0x3F;
    const u32 bits = u32(length) << 3;
    m_count[0] += bits;
    // An unsigned sum smaller than its addend has wrapped, so a carry goes to the high word.
    if (m_count[0] < bits)
        ++m_count[1];
    // Restores the three bits lost in the shift: a length of 0x20000000 gives bits 0 and adds 1
    // here.
    m_count[1] += u32(length) >> 29;

    const unsigned int partLen = 64 - index;
    unsigned int i = 0;
    // With 60 bytes buffered and 100 arriving, 4 complete the buffer, 64 are transformed straight
    // from the input and 32 are left for the buffer.
    if (length >= partLen) {
        std::memcpy(m_buffer + index, input, partLen);
        transform(m_buffer);
        for (i = partLen; i + 63 < length; i += 64)
            transform(input + i);
        index = 0;
    }
    if (length > i)
        std::memcpy(m_buffer + index, input + i, length - i);
}

void CMD5Checksum::finish(unsigned char digest[16])
{
    // The length is saved before padding, because update counts the padding bytes too.
    unsigned char bits[8];
    storeLe(bits, m_count[0]);
    storeLe(bits + 4, m_count[1]);

    static const unsigned char padding[64] = {0x80};
    const unsigned int index = (m_count[0] >> 3) & 0x3F;
    // Pads to 56 modulo 64, leaving room for the 8 length bytes. A 3-byte message gets 53 bytes; a
    // fill of 56 gets 64, the most the table holds.
    const unsigned int padLen = index < 56 ? 56 - index : 120 - index;
    update(padding, padLen);
    update(bits, 8);

    for (int i = 0; i < 4; ++i)
        storeLe(digest + 4 * i, m_state[i]);
}

std::string CMD5Checksum::hexDigest(const unsigned char* data, unsigned int length)
{
    CMD5Checksum md5;
    // With length 0 the data pointer is not touched, so it may be null.
    if (length > 0)
        md5.update(data, length);
    unsigned char digest[16];
    md5.finish(digest);

    static const char hex[] = "0123456789abcdef";
    std::string text;
    text.reserve(32);
    for (unsigned char byte : digest) {
        text += hex[byte >> 4];
        text += hex[byte & 0x0F];
    }
    return text;
}
