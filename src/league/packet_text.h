// The pieces every league file is written in: LF lines of words, numbers in
// decimal, bytes in lower-case hex, and an Ed25519 signature line over every byte
// before it. Readers are strict: one spelling of each value, nothing left over.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace league {

// Sizes of libsodium's Ed25519 keys and signatures.
inline constexpr size_t kPublicKeySize = 32;
inline constexpr size_t kSecretKeySize = 64;
inline constexpr size_t kSignatureSize = 64;

std::string HexOf(std::string_view bytes);
// The bytes of lower-case hex text; nothing when it is not exactly that.
std::optional<std::string> BytesOfHex(std::string_view hex);

// A decimal number without sign or leading zero, at most max.
std::optional<uint64_t> Unsigned(std::string_view text, uint64_t max);
// The same with an optional leading "-", within [min, max].
std::optional<int64_t> Signed(std::string_view text, int64_t min, int64_t max);

// The words of a line split at single blanks (an empty word where two meet).
std::vector<std::string_view> Words(std::string_view line);

// Reads a text line by line; false at the end or at a line without its LF.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : text_(text) {}
  bool Next(std::string_view& line);
  // Where the next line starts.
  size_t Offset() const { return offset_; }
  bool AtEnd() const { return offset_ == text_.size(); }

 private:
  std::string_view text_;
  size_t offset_ = 0;
};

// Takes the next line, "WORD VALUE" with the word given; false when it is not.
bool WordValue(LineReader& lines, std::string_view word, std::string_view& value);

// The signature line "signature HEX\n" for the text before it.
std::string SignatureLine(std::string_view signed_text, std::string_view secretKey);
// Splits a text ending in a signature line into the bytes before that line and
// the signature; false when there is no such line.
bool SplitSignature(std::string_view text, std::string_view& signedPart, std::string& signature);
// True when the signature is publicKey's over signedPart.
bool SignatureMatches(std::string_view signedPart, std::string_view signature, std::string_view publicKey);

// A tag: 1 to 8 upper-case letters or digits.
bool IsTag(std::string_view tag);
// A league id: 1 to 64 printable characters without blanks.
bool IsLeagueId(std::string_view id);

// A short fingerprint of a public key for people to compare: the first 8 bytes of
// its SHA-256 in hex, in groups of four.
std::string Fingerprint(std::string_view publicKey);

// Makes sure libsodium is ready; false when it cannot start.
bool CryptoReady();
// A new Ed25519 key pair from libsodium.
void MakeKeyPair(unsigned char publicKey[kPublicKeySize], unsigned char secretKey[kSecretKeySize]);

}  // namespace league
