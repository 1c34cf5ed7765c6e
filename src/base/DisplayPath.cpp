#include "base/DisplayPath.h"

#include <cstring>

namespace gemmary {
namespace {

// The length of the well-formed UTF-8 sequence at `p` (at most `left` bytes) and its code point;
// 0 when there is none (a stray continuation byte, a cut sequence, an overlong form, a surrogate,
// beyond U+10FFFF).
int DecodeUtf8(const uchar* p, qsizetype left, char32_t& code)
{
    const uchar lead = p[0];
    int length = 0;
    char32_t min = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
        min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
        min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    if (left < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (p[i] & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

bool IsEscapedCharacter(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F || c == 0x2028 ||
           c == 0x2029 || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// Whether eight bytes are all printable ASCII other than "\\": most names are, and Find and the
// printout check every row, so they are checked a word at a time.
bool PlainAsciiWord(quint64 w)
{
    constexpr quint64 kOnes = 0x0101010101010101;
    constexpr quint64 kHighs = 0x8080808080808080;
    const auto hasZeroByte = [](quint64 v) { return (v - kOnes) & ~v & kHighs; };
    const quint64 below20 = (w - kOnes * 0x20) & ~w & kHighs;
    return ((w & kHighs) | below20 | hasZeroByte(w ^ (kOnes * 0x7F)) | hasZeroByte(w ^ (kOnes * '\\'))) == 0;
}

// Where the first byte that needs an escape is, or the size.
qsizetype FirstToEscape(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        if (n - i >= 8) {
            quint64 word;
            std::memcpy(&word, p + i, 8);
            if (PlainAsciiWord(word)) {
                i += 8;
                continue;
            }
        }
        const uchar c = p[i];
        if (c >= 0x20 && c < 0x7F) {
            if (c == '\\')
                return i;
            ++i;
            continue;
        }
        if (c < 0x80)
            return i;
        char32_t code = 0;
        const int length = DecodeUtf8(p + i, n - i, code);
        if (length == 0 || IsEscapedCharacter(code))
            return i;
        i += length;
    }
    return n;
}

void AppendHex(QByteArray& out, unsigned value, int digits)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        out += kDigits[(value >> shift) & 0xF];
}

void AppendEscaped(QByteArray& out, char32_t c)
{
    switch (c) {
    case '\n':
        out += "\\n";
        return;
    case '\t':
        out += "\\t";
        return;
    case '\r':
        out += "\\r";
        return;
    case '\\':
        out += "\\\\";
        return;
    }
    out += "\\u";
    AppendHex(out, unsigned(c), 4);
}

} // namespace

bool ShowsAsItself(QByteArrayView bytes) { return FirstToEscape(bytes) == bytes.size(); }

void AppendDisplayPath(QByteArray& out, QByteArrayView bytes)
{
    qsizetype i = FirstToEscape(bytes);
    out.append(bytes.first(i));
    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    const qsizetype n = bytes.size();
    while (i < n) {
        const uchar c = p[i];
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7F || c == '\\')
                AppendEscaped(out, c);
            else
                out += char(c);
            ++i;
            continue;
        }
        char32_t code = 0;
        const int length = DecodeUtf8(p + i, n - i, code);
        if (length == 0) {
            out += "\\x";
            AppendHex(out, c, 2);
            ++i;
        } else if (IsEscapedCharacter(code)) {
            AppendEscaped(out, code);
            i += length;
        } else {
            out.append(bytes.sliced(i, length));
            i += length;
        }
    }
}

QString DisplayPath(QByteArrayView bytes)
{
    if (ShowsAsItself(bytes))
        return QString::fromUtf8(bytes);
    QByteArray shown;
    shown.reserve(bytes.size() + 16);
    AppendDisplayPath(shown, bytes);
    return QString::fromUtf8(shown);
}

} // namespace gemmary
