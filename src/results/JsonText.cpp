#include "results/JsonText.h"

#include "base/PathText.h"

namespace gemmary {

namespace {

constexpr char kHex[] = "0123456789abcdef";

void AppendUnicodeEscape(QByteArray& out, char32_t unit)
{
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += kHex[(unit >> shift) & 0xF];
}

void AppendUtf8(QByteArray& out, char32_t cp)
{
    // U+00FC takes the two-byte form: 0xC0 | 3 and 0x80 | 0x3C give C3 BC.
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

} // namespace

QByteArray JsonString(QByteArrayView bytes)
{
    QByteArray out;
    out.reserve(bytes.size() + 2);
    out += '"';
    // Decoded, a byte that is not valid UTF-8 is a lone surrogate, which valid UTF-8 never yields.
    for (const char32_t cp : DecodeChars(bytes)) {
        switch (cp) {
        case U'"':
            out += "\\\"";
            break;
        case U'\\':
            out += "\\\\";
            break;
        case U'\b':
            out += "\\b";
            break;
        case U'\f':
            out += "\\f";
            break;
        case U'\n':
            out += "\\n";
            break;
        case U'\r':
            out += "\\r";
            break;
        case U'\t':
            out += "\\t";
            break;
        default:
            if (cp < 0x20 || (cp >= 0xD800 && cp <= 0xDFFF))
                AppendUnicodeEscape(out, cp);
            else
                AppendUtf8(out, cp);
        }
    }
    out += '"';
    return out;
}

} // namespace gemmary
