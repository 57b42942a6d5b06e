#pragma once
// A throwaway minisign key for the updater's tests, made and used in the
// test itself (a Windows test program under Wine cannot start the minisign
// tool): Ed25519 through libsodium, in minisign's own layout. The Linux tests
// check its signatures with the minisign tool.

#include <sodium.h>

#include <QByteArray>
#include <algorithm>
#include <array>
#include <stdexcept>

class test_signer {
 public:
  test_signer() {
    if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
    crypto_sign_keypair(public_key_.data(), secret_key_.data());
    randombytes_buf(key_id_.data(), key_id_.size());
  }

  // The public key as the updater takes it: base64 of "Ed", the key id, the key.
  QByteArray public_key() const { return base64(algorithm("Ed") + id() + bytes(public_key_)); }

  // The public key file that the minisign tool reads.
  QByteArray public_key_file() const {
    return "untrusted comment: minisign public key " + id_hex() + "\n" + public_key() + "\n";
  }

  // The signature file of `message` with `trusted_comment`: prehashed
  // (BLAKE2b-512, "ED"), or over the message itself (legacy, "Ed").
  QByteArray sign(const QByteArray& message, const QByteArray& trusted_comment,
                  bool legacy = false) const {
    QByteArray signed_part = message;
    if (!legacy) {
      std::array<unsigned char, crypto_generichash_BYTES_MAX> digest{};
      crypto_generichash(digest.data(), digest.size(), as_bytes(message),
                         std::size_t(message.size()), nullptr, 0);
      signed_part = bytes(digest);
    }
    const QByteArray signature = detached(signed_part);
    const QByteArray global = detached(signature + trusted_comment);
    return "untrusted comment: signature from the test's secret key\n" +
           base64(algorithm(legacy ? "Ed" : "ED") + id() + signature) +
           "\ntrusted comment: " + trusted_comment + "\n" + base64(global) + "\n";
  }

 private:
  template <std::size_t n>
  static QByteArray bytes(const std::array<unsigned char, n>& a) {
    return QByteArray(reinterpret_cast<const char*>(a.data()), qsizetype(n));
  }
  static const unsigned char* as_bytes(const QByteArray& b) {
    return reinterpret_cast<const unsigned char*>(b.constData());
  }
  static QByteArray algorithm(const char* two_letters) { return QByteArray(two_letters, 2); }
  static QByteArray base64(const QByteArray& b) { return b.toBase64(); }
  QByteArray id() const { return bytes(key_id_); }
  // minisign shows the id as a little-endian number in hexadecimal.
  QByteArray id_hex() const {
    QByteArray reversed = id();
    std::reverse(reversed.begin(), reversed.end());
    return reversed.toHex().toUpper();
  }
  QByteArray detached(const QByteArray& message) const {
    std::array<unsigned char, crypto_sign_BYTES> signature{};
    crypto_sign_detached(signature.data(), nullptr, as_bytes(message), std::size_t(message.size()),
                         secret_key_.data());
    return bytes(signature);
  }

  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> public_key_{};
  std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secret_key_{};
  std::array<unsigned char, 8> key_id_{};
};
