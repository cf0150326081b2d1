#pragma once
// Operator passwords: salted Argon2id hashes. Inputs are trimmed before hashing and checking.
#include <QString>

namespace kw::password {
QString hash(const QString& plain);
bool isHash(const QString& stored);
// True when plain matches stored. A stored plain-text value (older data) is compared as text.
bool verify(const QString& plain, const QString& stored);
} // namespace kw::password
