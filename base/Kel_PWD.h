// Access password: a salted PBKDF2-HMAC-SHA256 hash in a prefixed text form, and the check.
// The key derivation and the random salt come from the platform's crypto library.
#ifndef SERANTO_BASE_KEL_PWD_H
#define SERANTO_BASE_KEL_PWD_H

#include <cstddef>
#include <cstdint>
#include <string>

class Kel_PWD {
 public:
  // Text form: "$pbkdf2-sha256$<iterations>$<salt, hex>$<key, hex>".
  static constexpr const char* kPrefix = "$pbkdf2-sha256$";
  static constexpr std::uint32_t kIterations = 600000;
  static constexpr std::size_t kSaltBytes = 16;
  static constexpr std::size_t kKeyBytes = 32;
  // Stored counts outside this range, near the count written, are not taken as a hash, so
  // a crafted file can neither stall the check nor pass off a trivial one.
  static constexpr std::uint32_t kMinIterations = 100000;
  static constexpr std::uint32_t kMaxIterations = 1000000;

  // Hashes the typed text with a fresh random salt into the text form. False (out
  // emptied) when the platform could not give a salt or derive the key.
  static bool Hash(const char* typed, std::size_t len, std::string& out,
                   std::uint32_t iterations = kIterations);

  // True when the stored text is a well-formed hash; anything else is a plain entry
  // of an older file.
  static bool IsHashed(const char* stored, std::size_t len);

  // An empty stored text means no lock and matches anything. A hash is checked by
  // deriving the key of the typed text with its salt; a plain entry is compared as text.
  // Both comparisons take the same time whatever bytes differ.
  static bool Matches(const char* stored, std::size_t storedLen, const char* typed,
                      std::size_t typedLen);

  static bool EqualConstantTime(const unsigned char* a, const unsigned char* b, std::size_t n);

  // The platform part.
  static bool RandomBytes(unsigned char* out, std::size_t n);
  static bool DeriveKey(const char* text, std::size_t len, const unsigned char* salt,
                        std::size_t saltLen, std::uint32_t iterations, unsigned char* out,
                        std::size_t outLen);
  static void Wipe(void* p, std::size_t n);
};

#endif
