/*
 * Checks Fernet decryption against fixed tokens: some must yield an exact text, the others must
 * end in FernetError. KEY opens the CSV, empty-text and handmade tokens, and the broken variants
 * are either written out or derived from valid ones at run time. A valid token decodes to a
 * version byte, an 8-byte timestamp, a 16-byte IV, ciphertext in 16-byte blocks and a 32-byte MAC
 * over all that precedes it. Altering a byte without signing again therefore tests the MAC, while
 * the signed variants test the checks beyond it.
 */
#include "storage/fernet.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zuna::storage {
namespace {

// The published Fernet test vector: IV 00..0f, 1985-10-26.
constexpr const char* PUBLISHED_KEY = "cw_0x689RpI-jtRR7oE8h_eQsKImvJapLeSbXpwF4e4=";
constexpr const char* PUBLISHED_TOKEN =
    "gAAAAAAdwJ6wAAECAwQFBgcICQoLDA0ODy021cpGVWKZ_eEwCGM4BLLF_5CV9dOPmrhuVUPgJobwOz7JcbmrR64jVmpU4IwqDA==";

// Made with Python's cryptography package (Fernet.generate_key, Fernet.encrypt); the broken
// tokens by editing such a token's bytes and, where marked "signed", recomputing its MAC with
// the signing key so that only the named fault remains.
constexpr const char* KEY = "Q7GV38AOPUKfoVhhaFtQ-n4a6ZD1qF0oQ8utHE2YWlk=";
constexpr const char* OTHER_KEY = "RW2ZiexFw6_XynINW87mZGWU-Prusajho_88GQsa9nE=";
constexpr const char* CSV_TEXT =
    "Buchungstag;Betrag;Kategorie\n"
    "02.01.2024;-45,99;Lebensmittel & Getränke\n"
    "15.01.2024;1.234,56;Gehalt für März\n"
    "31.01.2024;-12,00;Gebühren Überweisung äöüß\n";
constexpr const char* CSV_TOKEN =
    "gAAAAABrIOgbPSVLUCkK6bMJoEtoC8xAaZ7WnAmdSG0JUnnXixvbB6zaqyshV4MoUUiqiIf0HtgIzCetg9o7jSRFQdesejWHbOiyIE8Lxc7h2pnb"
    "w7FXXHyUM50SiZr9xanFxdaWCn28TtmYu5BbZyk6JyZDWWMDQruIcgJWH7iseTFM6bTIbtHNQ2Y8OHW88Xm43p7dJYSxDFMQ0EOgEkOQ8ZImjDOa"
    "9tD5wCbJV6qeOPRop8zA7A9FsF5wraqH1XXYrqhPsdb7YtF8LKPoOLmkvmql-V7h8ySsR-HW0NCoiDNA6eEzjKU=";
// Padding adds a whole 16-byte block even to an empty text, so this token still carries ciphertext
// and decodes to 1 + 8 + 16 + 16 + 32 = 73 bytes.
constexpr const char* EMPTY_TEXT_TOKEN =
    "gAAAAABrIOgbu2pKA8JHEdva9o1Uf1iJ7ZiCfwb-lwd5COY-uzhVCoC7-Mbtudz7kHTCWYYhxe3WdAVBD6Lft0Dt6ri4cpFceA==";
// Built by hand like the broken ones below, but with correct padding, so the construction is
// known to be right.
constexpr const char* HANDMADE_TOKEN =
    "gAAAAABlU_EARwRTxj5Ei8Md3nVDd6o4U3cPoTPQk3330SLG2xqI9Wp2CDVh00WAU-3MMay5NdXT0tzEAOckjADHt-U8H21ajQ==";

TEST(FernetTest, DecryptsTokensMadeElsewhere) {
  struct Case {
    const char* name;
    const char* key;
    const char* token;
    std::string plain;
  };
  const Case cases[] = {
      {"published vector", PUBLISHED_KEY, PUBLISHED_TOKEN, "hello"},
      {"multi-block UTF-8 CSV", KEY, CSV_TOKEN, CSV_TEXT},
      {"empty plain text", KEY, EMPTY_TEXT_TOKEN, ""},
      {"hand-built with good padding", KEY, HANDMADE_TOKEN, "hello world!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fernet_decrypt(c.token, FernetKey(c.key)), c.plain);
  }
}

TEST(FernetTest, RejectsEveryBrokenTokenInsteadOfReturningText) {
  struct Case {
    const char* name;
    const char* key;
    std::string token;
  };
  // The last-MAC-byte case below swaps the final U (010100) for Q (010000). The two lowest bits
  // are unused there and stay zero, so the text remains well-formed Base64 and just the last byte
  // changes, from 0xA5 to 0xA4.
  const std::string csv_token = CSV_TOKEN;
  // The signed entries do not fail on the MAC, so each needs a check of its own: the version, a
  // ciphertext length that is a nonzero multiple of 16, and padding whose last byte is 1 to 16 and
  // is repeated that many times. 0x00 and 0x11 (17) lie just outside that range; 04 04 03 04 ends
  // in a valid count but has a wrong byte before it. In the alphabet case, / and _ both stand for
  // 63, so a lenient decoder would recover the valid token.
  const Case cases[] = {
      {"wrong key", OTHER_KEY, CSV_TOKEN},
      {"last MAC byte altered", KEY,
       csv_token.substr(0, csv_token.size() - 2) + "Q="},
      {"ciphertext byte altered", KEY,
       "gAAAAABrIOgbPSVLUCkK6bMJoEtoC8xAaZ7WnAmdSG0JUnnXixvbB6zbqyshV4MoUUiqiIf0HtgIzCetg9o7jSRFQdesejWHbOiyIE8Lxc7h2"
       "pnbw7FXXHyUM50SiZr9xanFxdaWCn28TtmYu5BbZyk6JyZDWWMDQruIcgJWH7iseTFM6bTIbtHNQ2Y8OHW88Xm43p7dJYSxDFMQ0EOgEkOQ8Z"
       "ImjDOa9tD5wCbJV6qeOPRop8zA7A9FsF5wraqH1XXYrqhPsdb7YtF8LKPoOLmkvmql-V7h8ySsR-HW0NCoiDNA6eEzjKU="},
      {"timestamp byte altered", KEY,
       "gAAAAABrIOgaPSVLUCkK6bMJoEtoC8xAaZ7WnAmdSG0JUnnXixvbB6zaqyshV4MoUUiqiIf0HtgIzCetg9o7jSRFQdesejWHbOiyIE8Lxc7h2"
       "pnbw7FXXHyUM50SiZr9xanFxdaWCn28TtmYu5BbZyk6JyZDWWMDQruIcgJWH7iseTFM6bTIbtHNQ2Y8OHW88Xm43p7dJYSxDFMQ0EOgEkOQ8Z"
       "ImjDOa9tD5wCbJV6qeOPRop8zA7A9FsF5wraqH1XXYrqhPsdb7YtF8LKPoOLmkvmql-V7h8ySsR-HW0NCoiDNA6eEzjKU="},
      {"IV byte altered", KEY,
       "gAAAAABrIOgbPCVLUCkK6bMJoEtoC8xAaZ7WnAmdSG0JUnnXixvbB6zaqyshV4MoUUiqiIf0HtgIzCetg9o7jSRFQdesejWHbOiyIE8Lxc7h2"
       "pnbw7FXXHyUM50SiZr9xanFxdaWCn28TtmYu5BbZyk6JyZDWWMDQruIcgJWH7iseTFM6bTIbtHNQ2Y8OHW88Xm43p7dJYSxDFMQ0EOgEkOQ8Z"
       "ImjDOa9tD5wCbJV6qeOPRop8zA7A9FsF5wraqH1XXYrqhPsdb7YtF8LKPoOLmkvmql-V7h8ySsR-HW0NCoiDNA6eEzjKU="},
      {"version byte 0x81, signed", KEY,
       "gQAAAABrIOgbPSVLUCkK6bMJoEtoC8xAaZ7WnAmdSG0JUnnXixvbB6zaqyshV4MoUUiqiIf0HtgIzCetg9o7jSRFQdesejWHbOiyIE8Lxc7h2"
       "pnbw7FXXHyUM50SiZr9xanFxdaWCn28TtmYu5BbZyk6JyZDWWMDQruIcgJWH7iseTFM6bTIbtHNQ2Y8OHW88Xm43p7dJYSxDFMQ0EOgEkOQ8Z"
       "ImjDOa9tD5wCbJV6qeOPRop8zA7A9FsF5wraqH1XXYrqhPsdb7aKXXuVWen7zuEz0zxS66xOYbT7GqJExAMOeNjBEbiQk="},
      {"cut after 40 bytes", KEY, "gAAAAABrIOgbPSVLUCkK6bMJoEtoC8xAaZ7WnAmdSG0JUnnXixvbBw=="},
      {"version byte only", KEY, "gA=="},
      {"15-byte ciphertext, signed", KEY,
       "gAAAAABrIOgbPSVLUCkK6bMJoEtoC8xAaZ7WnAmdSG0JUnnXixvbBxPo8_G-acUI20d1c3gxOdz677AxGfpSObs2Os4qRgMA"},
      {"no ciphertext, signed", KEY,
       "gAAAAABrIOgbPSVLUCkK6bMJoEtoC8xAafZ2R1KrMPxNcwq2pL4q3ZhI-CW8w_Tsq0FO3FAREcOF"},
      {"padding byte 0x00, signed", KEY,
       "gAAAAABlU_EARwRTxj5Ei8Md3nVDd6o4U_dwiEnwPAyQVOYVlD_dqZNiwhQzti7-bdDtQ8Nk4CR1yX7mm_bhswFy5UWQafD-UQ=="},
      {"padding byte 0x11, signed", KEY,
       "gAAAAABlU_EARwRTxj5Ei8Md3nVDd6o4U_fTquLOnJiCf54TpILoVOdNiPvr-1I5c06doleSyFotDcVgrq7Op3JIKXY8fyjuBA=="},
      {"padding bytes 04 04 03 04, signed", KEY,
       "gAAAAABlU_EARwRTxj5Ei8Md3nVDd6o4U8Z41swWkjGVHa_pPViR0-BMts1gc3wFmR0eqebdVpWwpxw7LQXC6zdWyx1jFdc8pQ=="},
      {"empty text", KEY, ""},
      {"character outside the alphabet", KEY, "*" + csv_token.substr(1)},
      {"standard Base64 alphabet", KEY, std::string(HANDMADE_TOKEN).replace(9, 1, "/")},  // was "_"
      {"padding removed", KEY, std::string(PUBLISHED_TOKEN).substr(0, std::string(PUBLISHED_TOKEN).size() - 2)},
      {"padding inside", KEY, "gA==" + csv_token},
      {"trailing line break", KEY, csv_token + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The key is built inside the checked expression and also reports faults as FernetError, so
    // keys in this table must be well formed; otherwise an entry would pass without its token
    // being looked at.
    EXPECT_THROW(fernet_decrypt(c.token, FernetKey(c.key)), FernetError);
  }
}

TEST(FernetTest, RejectsKeysThatAreNotThirtyTwoBytes) {
  const std::string key = KEY;
  // In the last entry, k (100100) becomes l (100101) at index 42, which sets one of the two bits
  // left over after 32 bytes. A decoder that ignored them would accept a second spelling of the
  // same key.
  const std::string bad_keys[] = {
      "",
      key.substr(0, 43),                        // padding missing
      key.substr(0, 40),                        // 30 bytes
      key + "AAAA",                             // 35 bytes
      std::string(key).replace(0, 1, "+"),      // standard alphabet
      std::string(key).replace(42, 1, "l"),     // unused bits set
  };
  for (const auto& bad : bad_keys) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(FernetKey{bad}, FernetError);
  }
}

TEST(FernetTest, MessagesNeverShowTheKey) {
  try {
    fernet_decrypt(CSV_TOKEN, FernetKey(OTHER_KEY));
    // Reached just when nothing was thrown; without it, an accepted token would skip the catch
    // block and the test would pass.
    FAIL() << "a token under another key was accepted";
  } catch (const FernetError& error) {
    EXPECT_EQ(std::string(error.what()).find(OTHER_KEY), std::string::npos);
  }
}

}  // namespace
}  // namespace zuna::storage
