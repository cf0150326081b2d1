/*
 * Hashes and checks operator passwords with libsodium's crypto_pwhash strings, trimming the input
 * first so stored and typed passwords compare alike; libsodium is initialized before first use.
 */
#include "data/password.h"

#include <sodium.h>
#include "data/database.h"

namespace kw::password {

static void ensureInit() {
    // The static runs sodium_init once; a failed start is kept, so every later call throws again.
    static const bool ok = sodium_init() >= 0;
    if (!ok) throw DbError(QStringLiteral("密码库初始化失败"));
}

QString hash(const QString& plain) {
    ensureInit();
    const QByteArray utf8 = plain.trimmed().toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), quint64(utf8.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw DbError(QStringLiteral("内存不足，无法保存密码"));
    return QString::fromLatin1(out);
}

bool isHash(const QString& stored) { return stored.startsWith(QStringLiteral("$argon2")); }

bool verify(const QString& plain, const QString& stored) {
    const QString s = stored.trimmed();
    // A stored value without the Argon2 prefix is compared as text, also trimmed.
    if (!isHash(s)) return plain.trimmed() == s;
    ensureInit();
    const QByteArray utf8 = plain.trimmed().toUtf8();
    const QByteArray h = s.toLatin1();
    return crypto_pwhash_str_verify(h.constData(), utf8.constData(), quint64(utf8.size())) == 0;
}

} // namespace kw::password
