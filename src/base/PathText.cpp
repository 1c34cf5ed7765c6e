#include "base/PathText.h"

namespace gemmary {

namespace {

constexpr char32_t kEscapeBase = 0xDC00;

// Length of the valid UTF-8 sequence at bytes[i], and its code point; 0 when invalid.
int NextSequence(QByteArrayView bytes, qsizetype i, char32_t& cp)
{
    const auto at = [&](qsizetype k) { return quint8(bytes[k]); };
    const quint8 b0 = at(i);
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    int n;
    char32_t min;
    if ((b0 & 0xE0) == 0xC0) {
        n = 2;
        cp = b0 & 0x1F;
        min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        n = 3;
        cp = b0 & 0x0F;
        min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        n = 4;
        cp = b0 & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    if (i + n > bytes.size())
        return 0;
    for (int k = 1; k < n; ++k) {
        const quint8 b = at(i + k);
        if ((b & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

} // namespace

void DecodeChars(QByteArrayView bytes, std::u32string& out)
{
    out.clear();
    for (qsizetype i = 0; i < bytes.size();) {
        char32_t cp;
        const int n = NextSequence(bytes, i, cp);
        if (n == 0) {
            out.push_back(kEscapeBase + quint8(bytes[i]));
            ++i;
        } else {
            out.push_back(cp);
            i += n;
        }
    }
}

std::u32string DecodeChars(QByteArrayView bytes)
{
    std::u32string out;
    DecodeChars(bytes, out);
    return out;
}

bool IsValidUtf8(QByteArrayView bytes)
{
    for (qsizetype i = 0; i < bytes.size();) {
        char32_t cp;
        const int n = NextSequence(bytes, i, cp);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

QString DecodePath(QByteArrayView bytes)
{
    if (IsValidUtf8(bytes))
        return QString::fromUtf8(bytes);
    const std::u32string chars = DecodeChars(bytes);
    return QString::fromUcs4(chars.data(), qsizetype(chars.size()));
}

QByteArray EncodePath(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    const auto appendUtf8 = [&](char32_t cp) {
        if (cp < 0x80) {
            out.append(char(cp));
        } else if (cp < 0x800) {
            out.append(char(0xC0 | (cp >> 6)));
            out.append(char(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.append(char(0xE0 | (cp >> 12)));
            out.append(char(0x80 | ((cp >> 6) & 0x3F)));
            out.append(char(0x80 | (cp & 0x3F)));
        } else {
            out.append(char(0xF0 | (cp >> 18)));
            out.append(char(0x80 | ((cp >> 12) & 0x3F)));
            out.append(char(0x80 | ((cp >> 6) & 0x3F)));
            out.append(char(0x80 | (cp & 0x3F)));
        }
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            appendUtf8(QChar::surrogateToUcs4(u, text[i + 1].unicode()));
            ++i;
        } else if (u >= kEscapeBase + 0x80 && u <= kEscapeBase + 0xFF) {
            out.append(char(u - kEscapeBase));
        } else if (QChar::isSurrogate(u)) {
            appendUtf8(0xFFFD); // a lone surrogate that no decoding produced
        } else {
            appendUtf8(u);
        }
    }
    return out;
}

} // namespace gemmary
