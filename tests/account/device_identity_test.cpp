// The device ID: its two hashes against published vectors, the normalising rules, the
// fingerprint, the legacy ID and the cache file's acceptance rule.
#include "account/device_identity.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "account/device_hashes.hpp"
#include "platform/scoped_env.hpp"

namespace brisvane::account {
namespace {

using platform::MachineValues;
using platform::testing::TempFolder;

// The closure owns its map, so the lookup does not depend on the environment of the test run. A
// name missing from the map gives nullopt, which differs from a variable set to blanks.
EnvLookup env_of(std::map<std::string, std::string> values) {
  return [values = std::move(values)](const char* name) -> std::optional<std::string> {
    auto found = values.find(name);
    if (found == values.end()) return std::nullopt;
    return found->second;
  };
}

TEST(DeviceHashes, Fnv1a128MatchesThePublishedVectors) {
  const std::vector<std::pair<std::string, std::string>> vectors = {
      {"", "6c62272e07bb014262b821756295c58d"},
      {"a", "d228cb696f1a8caf78912b704e4a8964"},
      {"foobar", "343e1662793c64bf6f0d3597ba446f18"},
      {"Hello!\x01\xFF\xED", "74202c600b051c165b1acafed10d1419"},
  };
  for (const auto& [input, expected] : vectors) EXPECT_EQ(to_hex(fnv1a_128(input)), expected);
}

TEST(DeviceHashes, SipHash13MatchesThePublishedVectors) {
  // The reference key 00..0f and the messages 00..(n-1); the expected bytes are little-endian.
  const std::uint64_t k0 = 0x0706050403020100ULL;
  // Key bytes 08 to 0f read as a little-endian number, as k0 holds bytes 00 to 07.
  const std::uint64_t k1 = 0x0f0e0d0c0b0a0908ULL;
  // SipHash works on 8-byte blocks, so the lengths sit around that edge: 0, 1 and 7 fill no block,
  // 8 fills one, 15 leaves seven bytes after one block and 63 leaves seven after seven.
  const std::vector<std::pair<std::size_t, std::uint64_t>> vectors = {
      {0, 0xabac0158050fc4dcULL}, {1, 0xc9f49bf37d57ca93ULL},  {7, 0xd3927d989bb11140ULL},
      {8, 0x369095118d299a8eULL}, {15, 0xd320d86d2a519956ULL}, {63, 0x9d199062b7bbb3a8ULL},
  };
  for (const auto& [length, expected] : vectors) {
    std::string message;
    for (std::size_t i = 0; i < length; ++i) message.push_back(static_cast<char>(i));
    EXPECT_EQ(siphash_1_3(message, k0, k1), expected) << "length " << length;
  }
}

TEST(DeviceIdentity, NormalisingRejectsVendorFillerValuesAndLowerCases) {
  // Blanks and quotes come off before the filler test, so " None " is rejected. A filler word must
  // be the whole value: "none of these" stays. Text of only zeros, dashes and blanks is rejected,
  // but "0a" has another character and stays.
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"  \"ABC-123\"\n", "abc-123"},
      {"\"\"Quoted\"\"", "quoted"},
      {"\u00a0\u00c9COLE\u2003", "\u00e9cole"},  // Unicode blanks and lower-casing
      {"TO BE FILLED BY O.E.M.", std::nullopt},
      {"Default string", std::nullopt},
      {"System Serial Number", std::nullopt},
      {" None ", std::nullopt},
      {"NULL", std::nullopt},
      {"unknown", std::nullopt},
      {"00000000-0000-0000-0000-000000000000", std::nullopt},
      {"0 0 -", std::nullopt},
      {"\"\"", std::nullopt},
      {"   ", std::nullopt},
      {"0a", "0a"},
      {"none of these", "none of these"},
  };
  for (const auto& [raw, expected] : cases) {
    EXPECT_EQ(normalise_machine_value(raw), expected) << raw;
  }
}

TEST(DeviceIdentity, FingerprintTakesThePartsPresentInOrder) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> env;
    // Filled by position in the table: machine GUID, system UUID, BIOS serial, baseboard serial,
    // as the first expected text shows.
    MachineValues machine;
    std::string expected;
  };
  // A rejected machine value drops out together with its label, so the second case keeps only "B2"
  // as baseboard_serial=b2. The two names hold their places instead: a rejected first variable
  // gives way to the second, and then to a fixed text.
  const std::vector<Case> cases = {
      {"every part",
       {{"COMPUTERNAME", "DESKTOP-1"}, {"USERNAME", "Ana"}},
       {"{GUID-1}\n", "4C4C-01", "SN1", "\"BB1\""},
       "brisvane-device-v2|desktop-1|ana|machine_guid={guid-1}|system_uuid=4c4c-01|"
       "bios_serial=sn1|baseboard_serial=bb1"},
      {"vendor filler values and zeros left out",
       {{"COMPUTERNAME", "pc"}, {"USERNAME", "u"}},
       {std::nullopt, "00000000-0000", "TO BE FILLED BY O.E.M.", "B2"},
       "brisvane-device-v2|pc|u|baseboard_serial=b2"},
      {"second variables when the first are rejected",
       {{"COMPUTERNAME", "  "}, {"HOSTNAME", "Host"}, {"USERNAME", "none"}, {"USER", "Bo"}},
       {},
       "brisvane-device-v2|host|bo"},
      {"fixed texts when nothing is set", {}, {}, "brisvane-device-v2|unknown-pc|unknown-user"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fingerprint_text(env_of(c.env), c.machine), c.expected) << c.what;
  }
}

TEST(DeviceIdentity, DeviceIdIsTheHashOfTheFingerprint) {
  EXPECT_EQ(device_id_from_fingerprint("a"), "dev_d228cb696f1a8caf78912b704e4a8964");
  const auto id = device_id_from_fingerprint("brisvane-device-v2|unknown-pc|unknown-user");
  // 4 bytes of "dev_" plus 32 hex digits for 128 bits; the search below starts at 4 because the
  // prefix is not hex.
  EXPECT_EQ(id.size(), 36u);
  EXPECT_EQ(id.find_first_not_of("0123456789abcdef", 4), std::string::npos);
}

TEST(DeviceIdentity, LegacyIdUsesTheNamesAsFound) {
  // "PC:Ana" then 0xFF, hashed with both keys zero.
  std::string text = "PC:Ana";
  text.push_back(static_cast<char>(0xff));
  const auto expected = "dev_" + to_hex(siphash_1_3(text, 0, 0));
  EXPECT_EQ(legacy_device_id(env_of({{"COMPUTERNAME", "PC"}, {"USERNAME", "Ana"}})), expected);
  EXPECT_EQ(legacy_device_id(env_of({{"HOSTNAME", "PC"}, {"USER", "Ana"}})), expected);
  // Case matters here, unlike in the fingerprint, which lower-cases the names; normalising them
  // would change the legacy IDs.
  EXPECT_NE(legacy_device_id(env_of({{"COMPUTERNAME", "pc"}, {"USERNAME", "Ana"}})), expected);
  std::string unknown = "unknown:unknown";
  unknown.push_back(static_cast<char>(0xff));
  EXPECT_EQ(legacy_device_id(env_of({})), "dev_" + to_hex(siphash_1_3(unknown, 0, 0)));
  // "dev_" plus 16 digits of a 64-bit hash, which is just the shortest length the cache rule
  // accepts.
  EXPECT_EQ(legacy_device_id(env_of({})).size(), 20u);
}

TEST(DeviceIdentity, CacheFileIsAcceptedByItsPrefixAndLength) {
  // Length is counted after trimming. The rest need not be hex, as the letters up to z show, but
  // the prefix must be in lower case.
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {" dev_abcdefghijklmnopqrstuvwxyz \n", "dev_abcdefghijklmnopqrstuvwxyz"},
      {"dev_0123456789abcdef", "dev_0123456789abcdef"},  // exactly 20 bytes
      {"dev_0123456789abcde", std::nullopt},
      {"DEV_0123456789abcdef0123", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [content, expected] : cases) {
    EXPECT_EQ(accept_cached_device_id(content), expected) << content;
  }
}

std::string read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(DeviceIdentity, ObtainingUsesTheCacheOrDerivesAndWritesIt) {
  TempFolder folder;
  // The two folders above the file do not exist yet, so the first call has to create them.
  const auto cache = folder.path() / "nested" / "Brisvane" / "device_id_v2.txt";
  int derivations = 0;
  // Returns the fingerprint text, not the ID, so "a" must come back hashed. The counter shows
  // whether a call used the cache or derived anew.
  auto derive = [&derivations] {
    ++derivations;
    return std::string("a");
  };
  const std::string derived = "dev_d228cb696f1a8caf78912b704e4a8964";

  EXPECT_EQ(obtain_device_id(cache, derive), derived);
  EXPECT_EQ(read_file(cache), derived);  // no line end
  EXPECT_EQ(obtain_device_id(cache, derive), derived);
  EXPECT_EQ(derivations, 1);

  // A valid ID that differs from the derived one, so getting it back proves that the file was
  // used.
  std::ofstream(cache, std::ios::binary) << "  dev_abcdefghijklmnopqrstuvwxyz\r\n";
  EXPECT_EQ(obtain_device_id(cache, derive), "dev_abcdefghijklmnopqrstuvwxyz");
  EXPECT_EQ(derivations, 1);

  std::ofstream(cache, std::ios::binary) << "dev_short";
  EXPECT_EQ(obtain_device_id(cache, derive), derived);
  EXPECT_EQ(read_file(cache), derived);

  // The prefix is right and 26 bytes are enough, but 0xFF and 0xFE are not valid UTF-8, so the
  // content is rejected. With "dev_short" before it, that makes 1 + 1 + 1 = 3 derivations.
  std::ofstream(cache, std::ios::binary) << "dev_\xff\xfe" << std::string(20, 'a');
  EXPECT_EQ(obtain_device_id(cache, derive), derived);
  EXPECT_EQ(derivations, 3);

  // No cache file: derived every time.
  EXPECT_EQ(obtain_device_id(std::nullopt, derive), derived);
  EXPECT_EQ(obtain_device_id(std::nullopt, derive), derived);
  EXPECT_EQ(derivations, 5);

  // A cache that cannot be written (its folder is a file) is ignored.
  std::ofstream(folder.path() / "blocked", std::ios::binary) << "x";
  EXPECT_EQ(obtain_device_id(folder.path() / "blocked" / "device_id_v2.txt", derive), derived);
}

TEST(DeviceIdentity, CacheFileLivesInTheLocalDataFolder) {
  TempFolder folder;
  // Set before the first call, so that the cache file of the user running the test is neither read
  // nor replaced.
  platform::testing::ScopedEnv data("XDG_DATA_HOME", folder.path().string());
  EXPECT_EQ(device_id_cache_file(), folder.path() / "Brisvane" / "device_id_v2.txt");
  // Derived from the machine running the test, so it can be compared only with the cache file and
  // a second call.
  const auto first = get_device_id();
  EXPECT_EQ(read_file(folder.path() / "Brisvane" / "device_id_v2.txt"), first);
  EXPECT_EQ(get_device_id(), first);
}

}  // namespace
}  // namespace brisvane::account
