#include "UpdaterSignature.h"

#include "Init.h"
#include "InstallSettings.h"

#include <QDir>
#include <QFile>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace UpdaterSignature {

namespace {

struct KeyFree
{
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct BioFree
{
    void operator()(BIO *bio) const { BIO_free(bio); }
};
struct ContextFree
{
    void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;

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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, u"The key for checking updates cannot be read: %1: %2"_s.arg(path, file.errorString()));
        return nullptr;
    }
    const QByteArray pem = file.read(64 * 1024);
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    Key key(bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    ERR_clear_error();
    if (!key) {
        setError(error, u"%1 holds no public key in PEM form."_s.arg(path));
        return nullptr;
    }
    switch (EVP_PKEY_get_base_id(key.get())) {
    case EVP_PKEY_ED25519:
        *digest = nullptr;
        return key;
    case EVP_PKEY_RSA:
        *digest = EVP_sha256();
        return key;
    default:
        setError(error, u"The key in %1 is neither an Ed25519 nor an RSA key."_s.arg(path));
        return nullptr;
    }
}

} // namespace

QString SignatureName(const QString &updaterName)
{
    return updaterName + u".sig"_s;
}

QString PublicKeyPath()
{
    const QString relative = InstallSettings::value(u"UpdaterPublicKey"_s).trimmed();
    return relative.isEmpty() ? QString() : QDir(Init::ProgramDir).filePath(relative);
}

bool CanVerify(const QString &publicKeyPath, QString *error)
{
    const EVP_MD *digest = nullptr;
    return loadKey(publicKeyPath, &digest, error) != nullptr;
}

bool Verify(const QByteArray &data, const QByteArray &signature, const QString &publicKeyPath, QString *error)
{
    const EVP_MD *digest = nullptr;
    const Key key = loadKey(publicKeyPath, &digest, error);
    if (!key)
        return false;
    if (signature.isEmpty()) {
        setError(error, u"The signature is missing."_s);
        return false;
    }
    std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    const bool valid = context && EVP_DigestVerifyInit(context.get(), nullptr, digest, nullptr, key.get()) == 1
        && EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
               size_t(signature.size()), reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size()))
            == 1;
    ERR_clear_error();
    if (!valid)
        setError(error, u"The signature does not match the key."_s);
    return valid;
}

} // namespace UpdaterSignature
