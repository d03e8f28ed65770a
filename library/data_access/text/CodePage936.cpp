#include "CodePage936.h"

#include <QByteArrayView>
#include <QList>

#include <iconv.h>

#include <cerrno>
#include <stdexcept>
#include <utility>

namespace kovra {

namespace {

class Iconv {
public:
    Iconv(const char *to, const char *from)
        : m_cd(iconv_open(to, from))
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

// Converts all of input; a sequence the target cannot hold becomes mark, and the conversion goes on
// after its skip bytes of input.
QByteArray convertAll(Iconv &conv, QByteArray input, qsizetype outSize, qsizetype skip, QByteArrayView mark)
{
    conv.reset();
    QByteArray output(outSize, Qt::Uninitialized);
    char *in = input.data();
    size_t inLeft = size_t(input.size());
    char *out = output.data();
    size_t outLeft = size_t(output.size());
    while (inLeft > 0) {
        int err = conv.convert(in, inLeft, out, outLeft);
        if (err == 0)
            break;
        if (err == E2BIG || outLeft <= size_t(mark.size())) {
            grow(output, out, outLeft);
            continue;
        }
        // EILSEQ or EINVAL: an unmappable character or an invalid or incomplete sequence.
        for (char c : mark)
            *out++ = c;
        outLeft -= size_t(mark.size());
        in += skip;
        inLeft -= size_t(skip);
        conv.reset();
    }
    output.truncate(out - output.data());
    return output;
}

} // namespace

QByteArray toCp936(const QString &text)
{
    if (text.isEmpty())
        return QByteArray();
    static thread_local Iconv conv(cp936Name(), "UTF-32LE");
    QList<uint> ucs4 = text.toUcs4();
    QByteArray input(reinterpret_cast<const char *>(ucs4.constData()), ucs4.size() * 4);
    const qsizetype outSize = input.size() / 2 + 8;
    return convertAll(conv, std::move(input), outSize, 4, "?");
}

QString fromCp936(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QString();
    static thread_local Iconv conv("UTF-32LE", cp936Name());
    // The offending byte becomes '?'.
    static constexpr char questionMark[4] = {'?', 0, 0, 0};
    const QByteArray output = convertAll(conv, bytes, bytes.size() * 4 + 8, 1, QByteArrayView(questionMark, 4));
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(output.constData()), output.size() / 4);
}

} // namespace kovra
