#include "CodePage936.h"

#include <QList>

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace kovra {

namespace {

class Iconv {
public:
    Iconv(const char *to, const char *from) : m_cd(iconv_open(to, from))
    {
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("iconv cannot convert between code page 936 and UTF-32");
    }
    ~Iconv() { iconv_close(m_cd); }
    Iconv(const Iconv &) = delete;
    Iconv &operator=(const Iconv &) = delete;

    // Converts as much as possible; returns the errno of the stop, 0 when all was converted.
    int convert(char *&in, size_t &inLeft, char *&out, size_t &outLeft)
    {
        size_t r = iconv(m_cd, &in, &inLeft, &out, &outLeft);
        return r == size_t(-1) ? errno : 0;
    }
    void reset() { iconv(m_cd, nullptr, nullptr, nullptr, nullptr); }

private:
    iconv_t m_cd;
};

const char *cp936Name()
{
    // glibc knows the code page as CP936; GBK is the same table without the euro sign.
    static const char *name = [] {
        iconv_t cd = iconv_open("CP936", "UTF-32LE");
        if (cd != reinterpret_cast<iconv_t>(-1)) {
            iconv_close(cd);
            return "CP936";
        }
        return "GBK";
    }();
    return name;
}

// Makes room for more output, keeping what was written.
void grow(QByteArray &output, char *&out, size_t &outLeft)
{
    qsizetype used = out - output.data();
    output.resize(output.size() * 2 + 8);
    out = output.data() + used;
    outLeft = size_t(output.size() - used);
}

} // namespace

QByteArray toCp936(const QString &text)
{
    if (text.isEmpty())
        return QByteArray();
    static thread_local Iconv conv(cp936Name(), "UTF-32LE");
    conv.reset();
    QList<uint> ucs4 = text.toUcs4();
    QByteArray input(reinterpret_cast<const char *>(ucs4.constData()), ucs4.size() * 4);
    QByteArray output(input.size() / 2 + 8, Qt::Uninitialized);
    char *in = input.data();
    size_t inLeft = size_t(input.size());
    char *out = output.data();
    size_t outLeft = size_t(output.size());
    while (inLeft > 0) {
        int err = conv.convert(in, inLeft, out, outLeft);
        if (err == 0)
            break;
        if (err == E2BIG || outLeft < 2) {
            grow(output, out, outLeft);
            continue;
        }
        // EILSEQ or EINVAL: one unmappable character.
        *out++ = '?';
        --outLeft;
        in += 4;
        inLeft -= 4;
        conv.reset();
    }
    output.truncate(out - output.data());
    return output;
}

QString fromCp936(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QString();
    static thread_local Iconv conv("UTF-32LE", cp936Name());
    conv.reset();
    QByteArray input = bytes;
    QByteArray output(input.size() * 4 + 8, Qt::Uninitialized);
    char *in = input.data();
    size_t inLeft = size_t(input.size());
    char *out = output.data();
    size_t outLeft = size_t(output.size());
    while (inLeft > 0) {
        int err = conv.convert(in, inLeft, out, outLeft);
        if (err == 0)
            break;
        if (err == E2BIG) {
            grow(output, out, outLeft);
            continue;
        }
        // Invalid or incomplete sequence: the offending byte becomes '?'.
        const char q[4] = {'?', 0, 0, 0};
        for (char c : q)
            *out++ = c;
        outLeft -= 4;
        ++in;
        --inLeft;
        conv.reset();
    }
    qsizetype used = out - output.data();
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(output.constData()), used / 4);
}

} // namespace kovra
