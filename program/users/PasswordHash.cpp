#include "PasswordHash.h"

#include <sodium.h>

#include <mutex>
#include <stdexcept>

namespace kovra {

namespace {

void ensureSodium()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (sodium_init() < 0)
            throw std::runtime_error("libsodium could not be initialised");
    });
}

// Both Argon2 variants libsodium verifies; new hashes are always Argon2id.
constexpr const char *HashPrefixes[] = {crypto_pwhash_argon2id_STRPREFIX, crypto_pwhash_argon2i_STRPREFIX};

PasswordVerificationObserver &verificationObserver()
{
    static PasswordVerificationObserver observer;
    return observer;
}

} // namespace

QString hashPassword(const QString &password)
{
    ensureSodium();
    const QByteArray bytes = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
            crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw std::runtime_error("the password hash could not be made");
    return QString::fromLatin1(out);
}

bool isPasswordHash(const QString &stored)
{
    for (const char *prefix : HashPrefixes) {
        if (stored.startsWith(QLatin1String(prefix)))
            return true;
    }
    return false;
}

const QString &dummyPasswordHash()
{
    // The parameters of crypto_pwhash_OPSLIMIT_INTERACTIVE and crypto_pwhash_MEMLIMIT_INTERACTIVE.
    static const QString hash = QStringLiteral(
        "$argon2id$v=19$m=65536,t=2,p=1$pSH/kdM9/J8H+CyoePmmew$Ubkc9ML/IH77NGaYfM/G9YuIavzpanqAr5ZSR+dDiYE");
    return hash;
}

void setPasswordVerificationObserver(PasswordVerificationObserver observer)
{
    verificationObserver() = std::move(observer);
}

bool passwordMatches(const QString &typed, const QString &stored)
{
    if (!isPasswordHash(stored))
        return typed == stored;
    if (verificationObserver())
        verificationObserver()(stored);
    ensureSodium();
    const QByteArray hash = stored.toLatin1();
    if (hash.size() >= crypto_pwhash_STRBYTES)
        return false;
    const QByteArray bytes = typed.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), bytes.constData(), static_cast<unsigned long long>(bytes.size()))
        == 0;
}

} // namespace kovra
