// Access password hashing and check; the platform's crypto library does the key
// derivation and the salt (CNG on Windows, OpenSSL's libcrypto elsewhere).
#include "base/Kel_PWD.h"

#include <cstring>

#ifdef _WIN32
#include <windows.h>
#include <bcrypt.h>
#else
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#endif

namespace {

const char kHex[] = "0123456789abcdef";

void AppendHex(std::string& out, const unsigned char* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    out.push_back(kHex[p[i] >> 4]);
    out.push_back(kHex[p[i] & 15]);
  }
}

// Only lowercase digits count, matching what AppendHex writes; an uppercase digit makes Parse
// reject the text.
int HexValue(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  return -1;
}

// Needs 2 * n readable characters at p. On false, out may already be partly filled.
bool ParseHex(const char* p, std::size_t n, unsigned char* out) {
  for (std::size_t i = 0; i < n; ++i) {
    int hi = HexValue(p[2 * i]);
    int lo = HexValue(p[2 * i + 1]);
    if (hi < 0 || lo < 0) {
      return false;
    }
    out[i] = static_cast<unsigned char>(hi * 16 + lo);
  }
  return true;
}

// The salt and key hold no defined bytes until Parse has returned true.
struct Parsed {
  std::uint32_t iterations = 0;
  unsigned char salt[Kel_PWD::kSaltBytes];
  unsigned char key[Kel_PWD::kKeyBytes];
};

// Accepts exactly the form Hash writes; everything else counts as a plain entry.
bool Parse(const char* s, std::size_t len, Parsed& out) {
  const std::size_t prefixLen = std::strlen(Kel_PWD::kPrefix);
  if (s == nullptr || len < prefixLen || std::memcmp(s, Kel_PWD::kPrefix, prefixLen) != 0) {
    return false;
  }
  std::size_t i = prefixLen;
  std::uint64_t it = 0;
  std::size_t digits = 0;
  // Nine digits at most keep the number far from overflow; a tenth digit stays at s[i], where the
  // '$' is required, and so fails the checks below.
  while (i < len && s[i] >= '0' && s[i] <= '9' && digits < 9) {
    it = it * 10 + static_cast<std::uint64_t>(s[i] - '0');
    ++i;
    ++digits;
  }
  // A leading zero is refused, so each count has just one accepted spelling.
  if (digits == 0 || (digits > 1 && s[prefixLen] == '0')) {
    return false;
  }
  if (it < Kel_PWD::kMinIterations || it > Kel_PWD::kMaxIterations) {
    return false;
  }
  out.iterations = static_cast<std::uint32_t>(it);
  // The exact length is checked before any separator is read, which keeps all later indexes inside
  // the text. With 600000 iterations the prefix and digits take 21 characters, and 21 + 1 + 32 + 1
  // + 64 = 119.
  if (len != i + 1 + 2 * Kel_PWD::kSaltBytes + 1 + 2 * Kel_PWD::kKeyBytes) {
    return false;
  }
  if (s[i] != '$' || s[i + 1 + 2 * Kel_PWD::kSaltBytes] != '$') {
    return false;
  }
  // The salt starts after the first '$', and the key after the second, at i + 34.
  return ParseHex(s + i + 1, Kel_PWD::kSaltBytes, out.salt) &&
         ParseHex(s + i + 2 + 2 * Kel_PWD::kSaltBytes, Kel_PWD::kKeyBytes, out.key);
}

}  // namespace

// An iteration count outside the accepted range also gives false, since Parse would not recognise
// the resulting text as a hash. A null typed text is hashed as an empty one.
bool Kel_PWD::Hash(const char* typed, std::size_t len, std::string& out, std::uint32_t iterations) {
  out.clear();
  if (iterations < kMinIterations || iterations > kMaxIterations) {
    return false;
  }
  unsigned char salt[kSaltBytes];
  unsigned char key[kKeyBytes];
  // The salt must exist before the key is derived from it; if it fails, the derivation is not run.
  bool ok = RandomBytes(salt, sizeof salt) &&
            DeriveKey(typed == nullptr ? "" : typed, typed == nullptr ? 0 : len, salt, sizeof salt,
                      iterations, key, sizeof key);
  if (ok) {
    out = kPrefix;
    out += std::to_string(iterations);
    out.push_back('$');
    AppendHex(out, salt, sizeof salt);
    out.push_back('$');
    AppendHex(out, key, sizeof key);
  }
  // The raw key is wiped on success and on failure alike.
  Wipe(key, sizeof key);
  return ok;
}

bool Kel_PWD::IsHashed(const char* stored, std::size_t len) {
  Parsed p;
  return Parse(stored, len, p);
}

bool Kel_PWD::Matches(const char* stored, std::size_t storedLen, const char* typed,
                      std::size_t typedLen) {
  // Decided before the typed text is looked at, so a null typed text matches here too.
  if (stored == nullptr || storedLen == 0) {
    return true;
  }
  if (typed == nullptr) {
    typed = "";
    typedLen = 0;
  }
  Parsed p;
  if (Parse(stored, storedLen, p)) {
    unsigned char key[kKeyBytes];
    // The salt and iteration count come from the stored text, not from the current default, so
    // hashes written with another accepted count keep working after kIterations changes.
    bool ok = DeriveKey(typed, typedLen, p.salt, sizeof p.salt, p.iterations, key, sizeof key) &&
              EqualConstantTime(key, p.key, sizeof key);
    Wipe(key, sizeof key);
    return ok;
  }
  // EqualConstantTime reads the same number of bytes from both sides, so unequal lengths must be
  // settled first.
  if (storedLen != typedLen) {
    return false;
  }
  return EqualConstantTime(reinterpret_cast<const unsigned char*>(stored),
                           reinterpret_cast<const unsigned char*>(typed), storedLen);
}

// Collects every difference instead of stopping at the first: 0x41 against 0x43 leaves 0x02 in
// diff, and later equal bytes cannot clear it. The volatile keeps the loop from being cut short. A
// length of 0 compares equal.
bool Kel_PWD::EqualConstantTime(const unsigned char* a, const unsigned char* b, std::size_t n) {
  volatile unsigned char diff = 0;
  for (std::size_t i = 0; i < n; ++i) {
    diff = static_cast<unsigned char>(diff | (a[i] ^ b[i]));
  }
  return diff == 0;
}

#ifdef _WIN32

// The system-preferred flag requires the null algorithm handle.
bool Kel_PWD::RandomBytes(unsigned char* out, std::size_t n) {
  return BCRYPT_SUCCESS(
      BCryptGenRandom(NULL, out, static_cast<ULONG>(n), BCRYPT_USE_SYSTEM_PREFERRED_RNG));
}

// Must give the same key as the OpenSSL variant below for the same input, or a hash stored on one
// platform would fail on the other.
bool Kel_PWD::DeriveKey(const char* text, std::size_t len, const unsigned char* salt,
                        std::size_t saltLen, std::uint32_t iterations, unsigned char* out,
                        std::size_t outLen) {
  BCRYPT_ALG_HANDLE alg = NULL;
  // PBKDF2 runs on HMAC, so the SHA-256 provider has to be opened with the HMAC flag.
  if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&alg, BCRYPT_SHA256_ALGORITHM, NULL,
                                                  BCRYPT_ALG_HANDLE_HMAC_FLAG))) {
    return false;
  }
  // CNG takes non-const buffers but only reads the password and the salt.
  NTSTATUS st = BCryptDeriveKeyPBKDF2(alg, reinterpret_cast<PUCHAR>(const_cast<char*>(text)),
                                      static_cast<ULONG>(len), const_cast<PUCHAR>(salt),
                                      static_cast<ULONG>(saltLen), iterations, out,
                                      static_cast<ULONG>(outLen), 0);
  // The handle is closed before the status is evaluated, so a failed derivation does not leak it.
  BCryptCloseAlgorithmProvider(alg, 0);
  return BCRYPT_SUCCESS(st);
}

void Kel_PWD::Wipe(void* p, std::size_t n) {
  // Unlike a plain memset before a buffer goes out of scope, this call is not optimised away.
  SecureZeroMemory(p, n);
}

#else

bool Kel_PWD::RandomBytes(unsigned char* out, std::size_t n) {
  // RAND_bytes reports failure as 0 or -1, so only 1 counts as success.
  return RAND_bytes(out, static_cast<int>(n)) == 1;
}

// Hash and Parse keep the count at 1000000 or less, so it fits the int that OpenSSL takes.
bool Kel_PWD::DeriveKey(const char* text, std::size_t len, const unsigned char* salt,
                        std::size_t saltLen, std::uint32_t iterations, unsigned char* out,
                        std::size_t outLen) {
  return PKCS5_PBKDF2_HMAC(text, static_cast<int>(len), salt, static_cast<int>(saltLen),
                           static_cast<int>(iterations), EVP_sha256(), static_cast<int>(outLen),
                           out) == 1;
}

void Kel_PWD::Wipe(void* p, std::size_t n) {
  OPENSSL_cleanse(p, n);
}

#endif
