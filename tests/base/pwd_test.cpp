// Access password: key derivation vectors, the stored text form, and plain legacy entries.
#include "base/Kel_PWD.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Writes the high half of a byte first and uses small letters, the form in which the expected keys
// are given. The result has two characters for each byte.
std::string Hex(const unsigned char* p, std::size_t n) {
  static const char d[] = "0123456789abcdef";
  std::string s;
  for (std::size_t i = 0; i < n; ++i) {
    s.push_back(d[p[i] >> 4]);
    s.push_back(d[p[i] & 15]);
  }
  return s;
}

// Lengths are passed along with the pointers, so blanks at the end of either text count. An empty
// string still passes a valid pointer; null pointers are tried directly in a separate test.
bool Matches(const std::string& stored, const std::string& typed) {
  return Kel_PWD::Matches(stored.data(), stored.size(), typed.data(), typed.size());
}

bool IsHashed(const std::string& s) {
  return Kel_PWD::IsHashed(s.data(), s.size());
}

TEST(Pwd, DeriveKeyGivesTheStandardVectors) {
  struct Case {
    std::uint32_t iterations;
    const char* key;
  } cases[] = {
      {1, "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b"},
      {2, "ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43"},
      {4096, "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a"},
  };
  for (const Case& c : cases) {
    // The 32 bytes match the 64 hex digits of the expected keys. Password and salt go in with
    // lengths 8 and 4, so their closing zero bytes take no part.
    unsigned char key[32];
    ASSERT_TRUE(Kel_PWD::DeriveKey("password", 8, reinterpret_cast<const unsigned char*>("salt"), 4,
                                   c.iterations, key, sizeof key));
    EXPECT_EQ(Hex(key, sizeof key), c.key) << c.iterations;
  }
}

TEST(Pwd, HashHasThePrefixedFormAndChecks) {
  std::string h;
  ASSERT_TRUE(Kel_PWD::Hash("Geheim 1", 8, h));
  const std::string prefix = std::string(Kel_PWD::kPrefix) + "600000$";
  EXPECT_EQ(h.compare(0, prefix.size(), prefix), 0) << h;
  // Behind the prefix and the count stand 32 salt characters, one '$' and 64 key characters.
  EXPECT_EQ(h.size(), prefix.size() + 32 + 1 + 64);
  EXPECT_EQ(h.find("Geheim"), std::string::npos);
  EXPECT_TRUE(IsHashed(h));
  EXPECT_TRUE(Matches(h, "Geheim 1"));
  // The remaining checks need no full-strength count.
  ASSERT_TRUE(Kel_PWD::Hash("Geheim 1", 8, h, Kel_PWD::kMinIterations));
  EXPECT_TRUE(Matches(h, "Geheim 1"));
  EXPECT_FALSE(Matches(h, "geheim 1"));
  EXPECT_FALSE(Matches(h, "Geheim 1 "));
  EXPECT_FALSE(Matches(h, ""));
  // The check must not accept the stored text itself as the password.
  EXPECT_FALSE(Matches(h, h));
}

// Password and count are the same in both calls, so only the salt can make the texts differ. Both
// still match because the check takes the salt from the stored text.
TEST(Pwd, EverySaltIsFresh) {
  std::string a, b;
  ASSERT_TRUE(Kel_PWD::Hash("x", 1, a, Kel_PWD::kMinIterations));
  ASSERT_TRUE(Kel_PWD::Hash("x", 1, b, Kel_PWD::kMinIterations));
  EXPECT_NE(a, b);
  EXPECT_TRUE(Matches(a, "x"));
  EXPECT_TRUE(Matches(b, "x"));
}

TEST(Pwd, IterationCountOutsideTheRangeIsRefused) {
  // Starts filled so that a refused call is seen to clear it. Since an empty entry means no lock,
  // a caller has to look at the result before storing the text.
  std::string h = "untouched";
  EXPECT_FALSE(Kel_PWD::Hash("x", 1, h, Kel_PWD::kMinIterations - 1));
  EXPECT_TRUE(h.empty());
  EXPECT_FALSE(Kel_PWD::Hash("x", 1, h, Kel_PWD::kMaxIterations + 1));
}

TEST(Pwd, EmptyStoredEntryMeansNoLock) {
  // With nothing stored, the typed text does not matter, and null pointers with length 0 count as
  // empty.
  EXPECT_TRUE(Matches("", ""));
  EXPECT_TRUE(Matches("", "anything"));
  EXPECT_TRUE(Kel_PWD::Matches(nullptr, 0, nullptr, 0));
}

// Texts near the hash form that must count as plain entries of an older file: each is
// then compared as text, never parsed into a weak, broken or stalling hash. The counts
// accepted stay near the one written.
TEST(Pwd, MalformedHashTextsArePlainEntries) {
  std::string good;
  ASSERT_TRUE(Kel_PWD::Hash("pw", 2, good, Kel_PWD::kMinIterations));
  const std::string count = std::to_string(Kel_PWD::kMinIterations);
  // Skips the prefix, the digits of the count and the '$' after them. A capital put there breaks
  // the form, because only small hex digits are accepted.
  const std::size_t saltAt = std::strlen(Kel_PWD::kPrefix) + count.size() + 1;
  std::string upper = good;
  upper[saltAt] = 'A';
  const std::string tail =
      good.substr(std::strlen(Kel_PWD::kPrefix) + count.size());  // "$salt$key"
  // Most rows damage one thing only: the count, the total length, the case of a digit or the
  // prefix. The salt and key in the tail stay those of a real hash, so a row with a changed count
  // is refused for its count alone.
  const std::string cases[] = {
      Kel_PWD::kPrefix,
      std::string(Kel_PWD::kPrefix) + std::to_string(Kel_PWD::kMinIterations - 1) + tail,
      std::string(Kel_PWD::kPrefix) + std::to_string(Kel_PWD::kMaxIterations + 1) + tail,
      std::string(Kel_PWD::kPrefix) + "10000000" + tail,
      std::string(Kel_PWD::kPrefix) + "1000" + tail,
      std::string(Kel_PWD::kPrefix) + "0" + count + tail,
      std::string(Kel_PWD::kPrefix) + "+" + count + tail,
      std::string(Kel_PWD::kPrefix) + tail,
      good.substr(0, good.size() - 1),
      good + "0",
      upper,
      "$pbkdf2-sha1$" + good.substr(std::strlen(Kel_PWD::kPrefix)),
      "geheim",
  };
  for (const std::string& s : cases) {
    EXPECT_FALSE(IsHashed(s)) << s;
    // As a plain entry the text is its own password, while "pw", from which the key was made, no
    // longer opens it.
    EXPECT_TRUE(Matches(s, s)) << s;
    EXPECT_FALSE(Matches(s, "pw")) << s;
  }
  EXPECT_TRUE(IsHashed(good));
  EXPECT_TRUE(Matches(good, "pw"));
  // Only the form is checked here. The key in the tail was derived with the lowest count, so it
  // does not belong to this one.
  EXPECT_TRUE(
      IsHashed(std::string(Kel_PWD::kPrefix) + std::to_string(Kel_PWD::kMaxIterations) + tail))
      << "the highest count accepted";
}

TEST(Pwd, PlainEntryComparesExactly) {
  // The typed texts differ in case, by one blank more, by one letter less, or are empty; a
  // comparison that stops at the shorter length would accept some of them.
  struct Case {
    const char* typed;
    bool match;
  } cases[] = {
      {"geheim", true}, {"Geheim", false}, {"geheim ", false}, {"gehei", false}, {"", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(Matches("geheim", c.typed), c.match) << c.typed;
  }
}

}  // namespace
