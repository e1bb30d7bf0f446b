/*
 * Checks an updater's bytes against a detached signature, using a public key file named in the
 * install settings. OpenSSL is reached only through the function table that crypto() fills on
 * first use, never by direct calls. Verify and CanVerify both start with loadKey, which tests that
 * table before calling through it and picks the digest that suits the key type. Failures come back
 * as false, with a text in *error when the caller passed a pointer.
 */
#include "UpdaterSignature.h"

#include "Init.h"
#include "InstallSettings.h"
#include "SharedLibrary.h"

#include <QDir>
#include <QFile>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace UpdaterSignature {

namespace {

// The digest library, loaded by the first check of an updater rather than
// with the program, whose start checks nothing.
struct CryptoLibrary
{
    // decltype takes the pointer types from the OpenSSL headers, so a call with wrong arguments
    // fails to compile although the functions are looked up by name at run time.
    decltype(&::EVP_PKEY_free) keyFree = nullptr;
    decltype(&::BIO_free) bioFree = nullptr;
    decltype(&::EVP_MD_CTX_free) contextFree = nullptr;
    decltype(&::BIO_new_mem_buf) bioNewMemBuf = nullptr;
    decltype(&::PEM_read_bio_PUBKEY) readPublicKey = nullptr;
    decltype(&::ERR_clear_error) clearError = nullptr;
    decltype(&::EVP_PKEY_get_base_id) keyBaseId = nullptr;
    decltype(&::EVP_sha256) sha256 = nullptr;
    decltype(&::EVP_MD_CTX_new) contextNew = nullptr;
    decltype(&::EVP_DigestVerifyInit) digestVerifyInit = nullptr;
    decltype(&::EVP_DigestVerify) digestVerify = nullptr;
    // why it could not be loaded; empty once it is
    QString error;
};

// Loaded once for the whole process (thread-safe).
const CryptoLibrary &crypto()
{
    // The outcome is kept either way: after a failed load, later checks in this process report the
    // same error without trying again.
    static const CryptoLibrary loaded = [] {
        // OpenSSL's library name (its interface version) since 3.0
        return LoadLibraryFunctions<CryptoLibrary>("libcrypto.so.3", [](SharedLibrary &library, CryptoLibrary &api) {
            library.resolve("EVP_PKEY_free", api.keyFree);
            library.resolve("BIO_free", api.bioFree);
            library.resolve("EVP_MD_CTX_free", api.contextFree);
            library.resolve("BIO_new_mem_buf", api.bioNewMemBuf);
            library.resolve("PEM_read_bio_PUBKEY", api.readPublicKey);
            library.resolve("ERR_clear_error", api.clearError);
            library.resolve("EVP_PKEY_get_base_id", api.keyBaseId);
            library.resolve("EVP_sha256", api.sha256);
            library.resolve("EVP_MD_CTX_new", api.contextNew);
            library.resolve("EVP_DigestVerifyInit", api.digestVerifyInit);
            library.resolve("EVP_DigestVerify", api.digestVerify);
        });
    }();
    return loaded;
}

// The deleters go through the table as well. unique_ptr does not call them for a null pointer, and
// a non-null one can only have come from a loaded library.
struct KeyFree
{
    void operator()(EVP_PKEY *key) const { crypto().keyFree(key); }
};
struct BioFree
{
    void operator()(BIO *bio) const { crypto().bioFree(bio); }
};
struct ContextFree
{
    void operator()(EVP_MD_CTX *context) const { crypto().contextFree(context); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;

// Callers that need no explanation may pass a null error.
void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// The public key of the file, with the digest its signatures use (none for
// Ed25519, which signs the bytes themselves).
Key loadKey(const QString &path, const EVP_MD **digest, QString *error)
{
    if (path.isEmpty()) {
        setError(error, u"No key for checking updates is set (UpdaterPublicKey in install.ini)."_s);
        return nullptr;
    }
    // This has to come before the first call through the table, whose pointers start out null.
    if (!crypto().error.isEmpty()) {
        setError(error, u"Updates cannot be checked: the digest library cannot be loaded: %1"_s.arg(crypto().error));
        return nullptr;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, u"The key for checking updates cannot be read: %1: %2"_s.arg(path, file.errorString()));
        return nullptr;
    }
    // At most 65,536 bytes are read, which also keeps the size within the int that BIO_new_mem_buf
    // takes.
    const QByteArray pem = file.read(64 * 1024);
    // The BIO reads straight from pem without copying it, so pem must be declared first and stay
    // unchanged while bio lives.
    std::unique_ptr<BIO, BioFree> bio(crypto().bioNewMemBuf(pem.constData(), int(pem.size())));
    Key key(bio ? crypto().readPublicKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    // A failed parse leaves entries in OpenSSL's error queue for this thread; they are dropped so
    // that later OpenSSL calls do not find them.
    crypto().clearError();
    if (!key) {
        setError(error, u"%1 holds no public key in PEM form."_s.arg(path));
        return nullptr;
    }
    // *digest is set only for the two accepted key types. For Ed25519 it must be null, because
    // OpenSSL refuses a separate digest with such a key.
    switch (crypto().keyBaseId(key.get())) {
    case EVP_PKEY_ED25519:
        *digest = nullptr;
        return key;
    case EVP_PKEY_RSA:
        *digest = crypto().sha256();
        return key;
    default:
        setError(error, u"The key in %1 is neither an Ed25519 nor an RSA key."_s.arg(path));
        return nullptr;
    }
}

} // namespace

QString SignatureName(const QString &updaterName)
{
    // The suffix is added to the full name: "setup.bin" becomes "setup.bin.sig".
    return updaterName + u".sig"_s;
}

QString PublicKeyPath()
{
    const QString relative = InstallSettings::value(u"UpdaterPublicKey"_s).trimmed();
    // An empty setting stays empty, since filePath would otherwise yield the program directory;
    // loadKey then reports that no key is set. An absolute path in the setting is used as it is.
    return relative.isEmpty() ? QString() : QDir(Init::ProgramDir).filePath(relative);
}

bool CanVerify(const QString &publicKeyPath, QString *error)
{
    // loadKey needs somewhere to put the digest; only whether a key came back matters here.
    const EVP_MD *digest = nullptr;
    return loadKey(publicKeyPath, &digest, error) != nullptr;
}

bool Verify(const QByteArray &data, const QByteArray &signature, const QString &publicKeyPath, QString *error)
{
    // The key is loaded before the signature is looked at, so a key problem is reported first even
    // when the signature is missing too.
    const EVP_MD *digest = nullptr;
    const Key key = loadKey(publicKeyPath, &digest, error);
    if (!key)
        return false;
    if (signature.isEmpty()) {
        setError(error, u"The signature is missing."_s);
        return false;
    }
    // Declared after key, so the context is freed before the key it uses.
    std::unique_ptr<EVP_MD_CTX, ContextFree> context(crypto().contextNew());
    // Both calls are compared with 1 because OpenSSL may return negative values for errors, which
    // a plain truth test would take as success. The one-shot EVP_DigestVerify is needed for
    // Ed25519, which cannot take the data in pieces, so data must hold the whole file.
    const bool valid = context && crypto().digestVerifyInit(context.get(), nullptr, digest, nullptr, key.get()) == 1
        && crypto().digestVerify(context.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
               size_t(signature.size()), reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size()))
            == 1;
    crypto().clearError();
    // Failures of the context or of the setup get this text too, not only a mismatch.
    if (!valid)
        setError(error, u"The signature does not match the key."_s);
    return valid;
}

} // namespace UpdaterSignature
