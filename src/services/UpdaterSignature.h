#pragma once

#include <QByteArray>
#include <QString>

// A downloaded updater is started only when its detached signature proves
// that the supplier made it: the signature lies beside the updater under the
// updater's name followed by ".sig" and is checked against the public key of
// the installation (install.ini, key UpdaterPublicKey: a PEM file, relative
// to the program folder). Ed25519 keys sign the bytes themselves, RSA keys
// their SHA-256 digest (PKCS #1 v1.5), as "openssl pkeyutl -sign -rawin"
// and "openssl dgst -sha256 -sign" make them.
namespace UpdaterSignature {

// The file name of an updater's signature.
QString SignatureName(const QString &updaterName);

// The key file named by install.ini; empty when none is set.
QString PublicKeyPath();

// True when the key file holds a public key this check supports; error
// (when given) says why not.
bool CanVerify(const QString &publicKeyPath, QString *error = nullptr);

// True when signature is a valid signature of data by the key in the PEM
// file; error (when given) says why not. Nothing is raised.
bool Verify(
    const QByteArray &data, const QByteArray &signature, const QString &publicKeyPath, QString *error = nullptr);

} // namespace UpdaterSignature
