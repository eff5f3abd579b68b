// Writing a token's value over the style bytes of its characters, for the
// scans that colour a row as they read it.
#pragma once

#include <QtGlobal>

#include <cstring>

// Most tokens are a few characters long: a call to memset would cost more than
// the stores.
inline void FillBytes(quint8 *to, int n, quint8 byte)
{
    if (n > 16) {
        std::memset(to, byte, size_t(n));
        return;
    }
    const quint64 pattern = 0x0101010101010101ull * byte;
    if (n >= 8) {
        std::memcpy(to, &pattern, 8);
        std::memcpy(to + n - 8, &pattern, 8);
    } else if (n >= 4) {
        std::memcpy(to, &pattern, 4);
        std::memcpy(to + n - 4, &pattern, 4);
    } else {
        to[0] = byte;
        to[n / 2] = byte;
        to[n - 1] = byte;
    }
}

// n bytes of a token whose row has room bytes from its start on (n <= room):
// sixteen at once where the row has them, with no test of the length. The bytes
// past the token are the row's own, and are written again by the tokens that
// follow or zeroed when the row is stored.
inline void FillStyleBytes(quint8 *to, int n, int room, quint8 byte)
{
    if (n <= 16 && room >= 16) {
        const quint64 pattern = 0x0101010101010101ull * byte;
        std::memcpy(to, &pattern, 8);
        std::memcpy(to + 8, &pattern, 8);
        return;
    }
    FillBytes(to, n, byte);
}
