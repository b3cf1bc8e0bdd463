// The fixtures in tests/data/signature were made by the real minisign (make.sh there): keys a and
// b are trusted here, c is not.
#include "base64.h"
#include "minisign_public_key.h"
#include "signature_check.h"
#include "signature_failure.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace {

// A missing file is recorded as a test failure but the test goes on with whatever was read.
std::string fixture(const std::string& name) {
    std::ifstream file(std::string(SIGNATURE_DATA_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(file) << name;
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The key line of a minisign.pub file.
std::string publicKeyOf(const std::string& name) {
    const std::string file = fixture(name);
    const std::size_t start = file.find('\n') + 1;
    return file.substr(start, file.find('\n', start) - start);
}

// Joins the a and b keys with a newline and parses them again on every call.
std::vector<MinisignPublicKey> trustedKeys() {
    return parsePublicKeys(publicKeyOf("a.pub") + "\n" + publicKeyOf("b.pub"));
}

// The text of the failure `check` throws, or "" when it throws none.
std::string failureOf(const std::function<void()>& check) {
    try {
        check();
    } catch (const SignatureFailure& failure) {
        return failure.what();
    }
    return {};
}

// Replaces the first match only. When `from` is missing the check fails, and replace at npos then
// throws std::out_of_range.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

} // namespace

// Each timestamp comes from that signature's trusted comment. a-legacy and a-prehashed are the two
// accepted forms.
TEST(Signature, GoodSignaturesOfEitherFormAndEitherTrustedKeyAreAccepted) {
    const std::string manifest = fixture("files.json");
    struct Case {
        const char* signature;
        std::int64_t timestamp;
    };
    for (const Case& c : {Case{"a-prehashed.minisig", 1765000000},
                          Case{"a-legacy.minisig", 1765000001}, Case{"b.minisig", 1765000002}}) {
        const VerifiedSignature verified =
            verifySignature(trustedKeys(), manifest, fixture(c.signature));
        EXPECT_EQ(verified.timestamp, c.timestamp) << c.signature;
    }
    // Written on Windows: CR LF line ends.
    std::string crlf;
    // Turns every LF into CR LF.
    for (const char c : fixture("b.minisig"))
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(verifySignature(trustedKeys(), manifest, crlf).timestamp, 1765000002);
}

TEST(Signature, EachWrongSignatureIsRefusedWithItsReason) {
    const std::string manifest = fixture("files.json");
    std::string changed = manifest;
    // Flips the lowest bit of the middle byte, so the length stays the same.
    changed[changed.size() / 2] ^= 0x01;
    const std::string prehashed = fixture("a-prehashed.minisig");
    const std::string legacy = fixture("a-legacy.minisig");
    struct Case {
        const char* what;
        std::string message;
        std::string signature;
        const char* reason;
    };
    const Case cases[] = {
        {"manifest changed by one bit (prehashed)", changed, prehashed, "imzası geçersiz"},
        {"manifest changed by one bit (legacy)", changed, legacy, "imzası geçersiz"},
        {"manifest with a byte more", manifest + " ", prehashed, "imzası geçersiz"},
        {"signed by a key not trusted", manifest, fixture("c.minisig"),
         "güvenilen bir anahtarla imzalanmamış"},
        {"trusted comment changed", manifest,
         replaced(prehashed, "timestamp:1765000000", "timestamp:1865000000"),
         "güvenilir yorumu geçersiz"},
        {"no timestamp in the trusted comment", manifest, fixture("a-no-timestamp.minisig"),
         "zaman damgası yok"},
        {"empty file", manifest, "", "imza dosyası bozuk"},
        {"three lines", manifest, prehashed.substr(0, prehashed.rfind("trusted")),
         "imza dosyası bozuk"},
        {"not base64", manifest, replaced(prehashed, "RU", "R*"), "imza dosyası bozuk"},
        {"unknown algorithm", manifest, replaced(prehashed, "RU", "RX"), "imza dosyası bozuk"},
        {"an HTML page", manifest, "<html>\n<body>\nNot found\n</body>\n</html>\n",
         "imza dosyası bozuk"},
    };
    // The reason must appear somewhere in the text; the rest of the message is not checked.
    for (const Case& c : cases) {
        const std::string failure =
            failureOf([&] { verifySignature(trustedKeys(), c.message, c.signature); });
        EXPECT_NE(failure.find(c.reason), std::string::npos) << c.what << ": " << failure;
    }
}

// The comment must start with "timestamp:" followed by one or more digits, ending at a tab or at
// the end of the comment. A leading blank, a minus sign, another field first or a value past the
// int64 range gives no timestamp.
TEST(Signature, TheTimestampIsReadOnlyFromTheAcceptedForm) {
    struct Case {
        const char* comment;
        std::optional<std::int64_t> timestamp;
    };
    for (const Case& c :
         {Case{"timestamp:1765000000", 1765000000},
          Case{"timestamp:1765000000\tfile:files.json\thashed", 1765000000}, Case{"timestamp:0", 0},
          Case{"timestamp:", std::nullopt}, Case{"timestamp:17x", std::nullopt},
          Case{"timestamp:-5", std::nullopt}, Case{" timestamp:5", std::nullopt},
          Case{"file:x\ttimestamp:5", std::nullopt},
          Case{"timestamp:99999999999999999999", std::nullopt}, Case{"release 7", std::nullopt}}) {
        EXPECT_EQ(trustedTimestamp(c.comment), c.timestamp) << c.comment;
    }
}

// Keys are split on newlines, semicolons or commas, with blanks around them ignored. An empty or
// blank list gives no keys rather than an error. A cut, lengthened, too short or changed key, or a
// comment line, throws.
TEST(Signature, KeySettingsAreReadStrictly) {
    const std::string a = publicKeyOf("a.pub");
    const std::string b = publicKeyOf("b.pub");
    EXPECT_TRUE(parsePublicKeys("").empty());
    EXPECT_TRUE(parsePublicKeys(" \n;").empty());
    EXPECT_EQ(parsePublicKeys(a).size(), 1u);
    EXPECT_EQ(parsePublicKeys(a + ";" + b).size(), 2u);
    EXPECT_EQ(parsePublicKeys(" " + a + " ,\n" + b + "\n").size(), 2u);
    for (const std::string& bad : {a.substr(0, a.size() - 4), a + "A", std::string("RWQ="),
                                   replaced(a, "RW", "RU"), std::string("untrusted comment:")}) {
        EXPECT_THROW(parsePublicKeys(bad), SignatureFailure) << bad;
    }
}

// The expected text is the last word of each .pub file's first line.
TEST(Signature, KeyIdsAreShownAsMinisignShowsThem) {
    for (const char* name : {"a.pub", "b.pub", "c.pub"}) {
        const std::string file = fixture(name);
        const std::string comment = file.substr(0, file.find('\n'));
        const std::string shown = comment.substr(comment.rfind(' ') + 1);
        EXPECT_EQ(keyIdText(parsePublicKeys(publicKeyOf(name)).at(0).keyId), shown) << name;
    }
}

// Groups must be complete: "", "TWF" and "TQ=" fail. Padding only at the end, and no blanks or
// line ends. "TR==" fails because its unused bits are not zero.
TEST(Signature, Base64IsDecodedStrictly) {
    EXPECT_EQ(decodeBase64("TWFu"), (std::vector<unsigned char>{'M', 'a', 'n'}));
    EXPECT_EQ(decodeBase64("TWE="), (std::vector<unsigned char>{'M', 'a'}));
    EXPECT_EQ(decodeBase64("TQ=="), (std::vector<unsigned char>{'M'}));
    for (const char* bad : {"", "TWF", "TW=u", "TQ=", "TR==", "T===", "TWE=TWE=", "TW u", "TWF\n"})
        EXPECT_FALSE(decodeBase64(bad).has_value()) << bad;
}
