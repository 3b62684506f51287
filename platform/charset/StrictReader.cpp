#include "platform/charset/StrictReader.h"

#include <cerrno>
#include <iconv.h>
#include <memory>

namespace Platform {

namespace {

struct Closer {
    void operator()(iconv_t* cd) const {
        iconv_close(*cd);
        delete cd;
    }
};
using Reader = std::unique_ptr<iconv_t, Closer>;

Reader Open(const QString& charset) {
    const QByteArray name = charset.trimmed().toLower().toLatin1();
    if (name.isEmpty())
        return nullptr;
    const iconv_t cd = iconv_open("UTF-8", name.constData());
    if (cd == iconv_t(-1))
        return nullptr;
    return Reader(new iconv_t(cd));
}

// The C library reads under "big5" what code page 950 and ETEN add: the euro sign, rows C7FD to
// C8FE and F9D6 to F9FE, which Big5 as Python's codec and Unicode's table know does not hold.
bool big5Additions(const QByteArray& bytes) {
    for (qsizetype i = 0; i + 1 < bytes.size(); ++i) {
        const uchar lead = uchar(bytes[i]);
        if (lead < 0x80)
            continue;
        const int code = lead << 8 | uchar(bytes[++i]);
        if (code == 0xA3E1 || (code >= 0xC7FD && code <= 0xC8FE) ||
            (code >= 0xF9D6 && code <= 0xF9FE))
            return true;
    }
    return false;
}

} // namespace

std::optional<QString> StrictReader::Text(const QByteArray& bytes, const QString& charset) {
    const Reader reader = Open(charset);
    if (!reader)
        return std::nullopt;
    // A byte gives at most four bytes of UTF-8; the final call writes what a stateful set held.
    QByteArray out(4 * bytes.size() + 16, Qt::Uninitialized);
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    char* to = out.data();
    size_t toLeft = size_t(out.size());
    if (iconv(*reader, &in, &inLeft, &to, &toLeft) == size_t(-1) ||
        iconv(*reader, nullptr, nullptr, &to, &toLeft) == size_t(-1) || inLeft != 0)
        return std::nullopt;
    const QString name = charset.trimmed().toLower();
    if ((name == u"big5" || name == u"big5-tw" || name == u"csbig5") && big5Additions(bytes))
        return std::nullopt;
    out.truncate(to - out.constData());
    return QString::fromUtf8(out);
}

} // namespace Platform
