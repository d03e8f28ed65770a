#pragma once

// Salted password hashes in libsodium's Argon2id string form. Databases written before hashes
// were introduced hold the password itself; such values are still accepted by exact comparison.

#include <QString>

#include <functional>

namespace kovra {

// A new salted hash of the password (Argon2id, libsodium's "$argon2id$..." text form).
// Throws std::runtime_error when the hash cannot be made (out of memory).
QString hashPassword(const QString &password);

// Whether a stored value has the form of a salted hash rather than a plain password.
bool isPasswordHash(const QString &stored);

// The typed password against the stored value: a hash is verified with its own salt and
// parameters; any other value must equal the typed text exactly, letter case included.
bool passwordMatches(const QString &typed, const QString &stored);

// A hash of no one's password, made with the parameters of hashPassword: what a login verifies
// against when the user number has no user, so that the refusal costs what a wrong password costs.
const QString &dummyPasswordHash();

// Sees every hash a typed password is verified against, before the verification (tests only; an
// empty function removes it).
using PasswordVerificationObserver = std::function<void(const QString &hash)>;
void setPasswordVerificationObserver(PasswordVerificationObserver observer);

} // namespace kovra
