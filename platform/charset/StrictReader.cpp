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
    out.truncate(to - out.constData());
    return QString::fromUtf8(out);
}

} // namespace Platform
