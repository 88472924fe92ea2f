// League file pieces: hex, strict numbers, lines and the Ed25519 signature line,
// all signing and checking done by libsodium.
#include "league/packet_text.h"

#include <sodium.h>

#include <cctype>

namespace league {

namespace {

constexpr char kDigits[] = "0123456789abcdef";
constexpr std::string_view kSignatureWord = "signature ";

// Upper-case digits give -1 as well, so each byte has just one accepted spelling.
int HexValue(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  return -1;
}

}  // namespace

bool CryptoReady() {
  // The static runs sodium_init once, on the first call, and keeps its result. sodium_init returns
  // 1 when the library was already initialised, which counts as ready.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

void MakeKeyPair(unsigned char publicKey[kPublicKeySize], unsigned char secretKey[kSecretKeySize]) {
  CryptoReady();
  crypto_sign_keypair(publicKey, secretKey);
}

std::string HexOf(std::string_view bytes) {
  std::string hex;
  hex.reserve(bytes.size() * 2);
  // Taken as unsigned char, since a plain char above 127 may be negative and would index outside
  // kDigits.
  for (unsigned char byte : bytes) {
    hex.push_back(kDigits[byte >> 4]);
    hex.push_back(kDigits[byte & 15]);
  }
  return hex;
}

std::optional<std::string> BytesOfHex(std::string_view hex) {
  // Empty text passes and gives an empty string, which is distinct from the nullopt of bad text.
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string bytes(hex.size() / 2, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) {
    int high = HexValue(hex[2 * i]);
    int low = HexValue(hex[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    // The first digit is the high half: "1f" gives 1 << 4 | 15, which is 31.
    bytes[i] = static_cast<char>(high << 4 | low);
  }
  return bytes;
}

std::optional<uint64_t> Unsigned(std::string_view text, uint64_t max) {
  // 20 digits is the length of the largest uint64_t, so longer text cannot be a valid number.
  if (text.empty() || text.size() > 20) return std::nullopt;
  // "0" itself is accepted, "07" is not.
  if (text.size() > 1 && text[0] == '0') return std::nullopt;
  uint64_t value = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return std::nullopt;
    uint64_t digit = static_cast<uint64_t>(ch - '0');
    if (value > (max - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::optional<int64_t> Signed(std::string_view text, int64_t min, int64_t max) {
  bool negative = !text.empty() && text[0] == '-';
  if (negative) text.remove_prefix(1);
  // min + 1 is negated rather than min, because the lowest int64_t has no positive counterpart.
  // For min -32768 this gives 32767 + 1 = 32768.
  uint64_t limit = negative ? static_cast<uint64_t>(-(min + 1)) + 1 : static_cast<uint64_t>(max);
  auto magnitude = Unsigned(text, limit);
  if (!magnitude) return std::nullopt;
  // "-0" would be a second spelling of 0.
  if (negative && *magnitude == 0) return std::nullopt;
  if (!negative) return static_cast<int64_t>(*magnitude);
  // Takes 1 off before the cast and again after negating, so a magnitude of 2^63 never has to fit
  // in int64_t: 32768 becomes -32767 - 1.
  return -static_cast<int64_t>(*magnitude - 1) - 1;
}

std::vector<std::string_view> Words(std::string_view line) {
  // The words are views into the line and live only as long as its text. "A  B" gives "A", "" and
  // "B", and an empty line gives one empty word, so callers that check the number of words also
  // catch stray blanks.
  std::vector<std::string_view> words;
  size_t start = 0;
  while (true) {
    size_t blank = line.find(' ', start);
    if (blank == std::string_view::npos) {
      words.push_back(line.substr(start));
      return words;
    }
    words.push_back(line.substr(start, blank - start));
    start = blank + 1;
  }
}

bool LineReader::Next(std::string_view& line) {
  size_t end = text_.find('\n', offset_);
  // The offset stays put on failure, so AtEnd is false when text without an LF is left over.
  if (end == std::string_view::npos) return false;
  line = text_.substr(offset_, end - offset_);
  offset_ = end + 1;
  return true;
}

bool WordValue(LineReader& lines, std::string_view word, std::string_view& value) {
  std::string_view line;
  // The line is used up even when its word turns out to be wrong, so a caller cannot try another
  // word on it.
  if (!lines.Next(line)) return false;
  // The value must have at least one character; it may itself contain blanks.
  if (line.size() <= word.size() + 1 || line.substr(0, word.size()) != word || line[word.size()] != ' ')
    return false;
  value = line.substr(word.size() + 1);
  return true;
}

std::string SignatureLine(std::string_view signedText, std::string_view secretKey) {
  unsigned char signature[kSignatureSize];
  // libsodium is given no length for the key and reads kSecretKeySize bytes, so secretKey must
  // hold that many.
  crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(signedText.data()),
                       signedText.size(), reinterpret_cast<const unsigned char*>(secretKey.data()));
  return std::string(kSignatureWord) +
         HexOf(std::string_view(reinterpret_cast<const char*>(signature), kSignatureSize)) + "\n";
}

bool SplitSignature(std::string_view text, std::string_view& signedPart, std::string& signature) {
  if (text.empty() || text.back() != '\n') return false;
  // Starts before the final LF, which would otherwise be found instead of the one ending the
  // previous line.
  size_t lineStart = text.rfind('\n', text.size() - 2);
  lineStart = lineStart == std::string_view::npos ? 0 : lineStart + 1;
  std::string_view line = text.substr(lineStart, text.size() - 1 - lineStart);
  if (line.substr(0, kSignatureWord.size()) != kSignatureWord) return false;
  auto bytes = BytesOfHex(line.substr(kSignatureWord.size()));
  // 64 bytes, so exactly 128 hex digits must follow the word.
  if (!bytes || bytes->size() != kSignatureSize) return false;
  // Keeps the LF before the signature line, as the signature covers it too. signedPart is a view
  // into text, while the signature is a copy.
  signedPart = text.substr(0, lineStart);
  signature = *bytes;
  return true;
}

bool SignatureMatches(std::string_view signedPart, std::string_view signature, std::string_view publicKey) {
  // The sizes are checked first because libsodium takes signature and key as bare pointers and
  // would read past shorter ones.
  if (signature.size() != kSignatureSize || publicKey.size() != kPublicKeySize || !CryptoReady()) return false;
  return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.data()),
                                     reinterpret_cast<const unsigned char*>(signedPart.data()), signedPart.size(),
                                     reinterpret_cast<const unsigned char*>(publicKey.data())) == 0;
}

bool IsTag(std::string_view tag) {
  // The limit also keeps room for a player's name in front of the tag in LeagueName.
  if (tag.empty() || tag.size() > 8) return false;
  for (char ch : tag)
    if (!((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9'))) return false;
  return true;
}

bool IsLeagueId(std::string_view id) {
  if (id.empty() || id.size() > 64) return false;
  // Accepts "!" to "~" in ASCII, so an id can stand as one word in a line split at blanks.
  for (char ch : id)
    if (ch <= ' ' || ch > '~') return false;
  return true;
}

std::string Fingerprint(std::string_view publicKey) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(publicKey.data()), publicKey.size());
  // 8 bytes give 16 digits, which fill the four groups below, as in 0123-4567-89ab-cdef.
  std::string hex = HexOf(std::string_view(reinterpret_cast<const char*>(digest), 8));
  return hex.substr(0, 4) + "-" + hex.substr(4, 4) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4);
}

}  // namespace league
