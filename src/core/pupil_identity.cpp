#include "core/pupil_identity.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <numeric>
#include <unordered_map>
#include <utility>

#include "core/unicode_text.h"

namespace core {

namespace {

// The base letter of each Latin letter with an accent, in lower case: of
// U+00C0 to U+024F and of U+1E00 to U+1EFF, a row of 32 code points a line,
// as the letter's canonical decomposition begins, or for a letter that has
// none (Ø, Ł, Đ, ...) the letter it is written with where it is missing. A
// blank where the letter has no single base letter; it is then one of
// kTwoLetters, or kept as it stands.
constexpr std::string_view kLatinBases =
    "aaaaaa ceeeeiiiidnooooo ouuuuy  "   // U+00C0
    "aaaaaa ceeeeiiiidnooooo ouuuuy y"   // U+00E0
    "aaaaaaccccccccddddeeeeeeeeeegggg"   // U+0100
    "gggghhhhiiiiiiiiii  jjkkklllllll"   // U+0120
    "lllnnnnnnnnnoooooo  rrrrrrssssss"   // U+0140
    "ssttttttuuuuuuuuuuuuwwyyyzzzzzzs"   // U+0160 (ſ the last)
    "b                      i  l     "   // U+0180
    "oo             uu    zz         "   // U+01A0
    "             aaiioouuuuuuuuuu aa"   // U+01C0
    "aa  ggggkkoooo  j   gg  nnaa  oo"   // U+01E0
    "aaaaeeeeiiiioooorrrruuuusstt  hh"   // U+0200
    "      aaeeooooooooyy      accl  "   // U+0220
    "   bu eejj      ";                  // U+0240 to U+024F
constexpr std::string_view kLatinAdditionalBases =
    "aabbbbbbccddddddddddeeeeeeeeeeff"   // U+1E00
    "gghhhhhhhhhhiiiikkkkkkllllllllmm"   // U+1E20
    "mmmmnnnnnnnnoooooooopppprrrrrrrr"   // U+1E40
    "ssssssssssttttttttuuuuuuuuuuvvvv"   // U+1E60
    "wwwwwwwwwwxxxxyyzzzzzzhtwy s    "   // U+1E80
    "aaaaaaaaaaaaaaaaaaaaaaaaeeeeeeee"   // U+1EA0
    "eeeeeeeeiiiioooooooooooooooooooo"   // U+1EC0
    "oooouuuuuuuuuuuuuuyyyyyyyy      ";  // U+1EE0

static_assert(kLatinBases.size() == 0x250 - 0xC0);
static_assert(kLatinAdditionalBases.size() == 0x100);

// The Latin letters written with two letters where they are missing.
struct TwoLetters {
  char32_t letter;
  std::string_view as;
};
constexpr TwoLetters kTwoLetters[] = {
    {0xC6, "ae"},  {0xE6, "ae"},  {0x1E2, "ae"}, {0x1E3, "ae"}, {0x1FC, "ae"}, {0x1FD, "ae"},  // Æ
    {0xDE, "th"},  {0xFE, "th"},                                                              // Þ
    {0xDF, "ss"},  {0x1E9E, "ss"},                                                            // ß
    {0x132, "ij"}, {0x133, "ij"},                                                             // Ĳ
    {0x152, "oe"}, {0x153, "oe"},                                                             // Œ
    {0x1C4, "dz"}, {0x1C5, "dz"}, {0x1C6, "dz"}, {0x1F1, "dz"}, {0x1F2, "dz"}, {0x1F3, "dz"},
    {0x1C7, "lj"}, {0x1C8, "lj"}, {0x1C9, "lj"}, {0x1CA, "nj"}, {0x1CB, "nj"}, {0x1CC, "nj"},
};

// The Greek and Cyrillic letters with an accent or a diaeresis, a breve, a
// grave or a macron (as their canonical decompositions begin), and the
// Greek final sigma, with the lower case base letter each is written with:
// "Ά" and "ά" as "α", "Ё" and "ё" as "е", "Й" and "й" as "и" (written
// decomposed, their marks are dropped as every combining mark is), "ς" as
// "σ". Letters of their own that are no letter with a mark (Ґ, Ђ, Є, Ѕ, Ј,
// Љ, Њ, Ћ, Џ) are kept.
struct BaseOf {
  char32_t letter;
  char32_t base;
};
constexpr BaseOf kGreekCyrillicBases[] = {
    {0x386, 0x3B1}, {0x388, 0x3B5}, {0x389, 0x3B7}, {0x38A, 0x3B9}, {0x38C, 0x3BF}, {0x38E, 0x3C5},  // Ά Έ Ή Ί Ό Ύ
    {0x38F, 0x3C9}, {0x390, 0x3B9}, {0x3AA, 0x3B9}, {0x3AB, 0x3C5}, {0x3AC, 0x3B1}, {0x3AD, 0x3B5},  // Ώ ΐ Ϊ Ϋ ά έ
    {0x3AE, 0x3B7}, {0x3AF, 0x3B9}, {0x3B0, 0x3C5}, {0x3C2, 0x3C3}, {0x3CA, 0x3B9}, {0x3CB, 0x3C5},  // ή ί ΰ ς ϊ ϋ
    {0x3CC, 0x3BF}, {0x3CD, 0x3C5}, {0x3CE, 0x3C9}, {0x3D3, 0x3D2}, {0x3D4, 0x3D2},                  // ό ύ ώ ϓ ϔ
    {0x400, 0x435}, {0x401, 0x435}, {0x403, 0x433}, {0x407, 0x456}, {0x40C, 0x43A}, {0x40D, 0x438},  // Ѐ Ё Ѓ Ї Ќ Ѝ
    {0x40E, 0x443}, {0x419, 0x438}, {0x439, 0x438}, {0x450, 0x435}, {0x451, 0x435}, {0x453, 0x433},  // Ў Й й ѐ ё ѓ
    {0x457, 0x456}, {0x45C, 0x43A}, {0x45D, 0x438}, {0x45E, 0x443}, {0x476, 0x475}, {0x477, 0x475},  // ї ќ ѝ ў Ѷ ѷ
    {0x4C1, 0x436}, {0x4C2, 0x436}, {0x4D0, 0x430}, {0x4D1, 0x430}, {0x4D2, 0x430}, {0x4D3, 0x430},  // Ӂ ӂ Ӑ ӑ Ӓ ӓ
    {0x4D6, 0x435}, {0x4D7, 0x435}, {0x4DA, 0x4D9}, {0x4DB, 0x4D9}, {0x4DC, 0x436}, {0x4DD, 0x436},  // Ӗ ӗ Ӛ ӛ Ӝ ӝ
    {0x4DE, 0x437}, {0x4DF, 0x437}, {0x4E2, 0x438}, {0x4E3, 0x438}, {0x4E4, 0x438}, {0x4E5, 0x438},  // Ӟ ӟ Ӣ ӣ Ӥ ӥ
    {0x4E6, 0x43E}, {0x4E7, 0x43E}, {0x4EA, 0x4E9}, {0x4EB, 0x4E9}, {0x4EC, 0x44D}, {0x4ED, 0x44D},  // Ӧ ӧ Ӫ ӫ Ӭ ӭ
    {0x4EE, 0x443}, {0x4EF, 0x443}, {0x4F0, 0x443}, {0x4F1, 0x443}, {0x4F2, 0x443}, {0x4F3, 0x443},  // Ӯ ӯ Ӱ ӱ Ӳ ӳ
    {0x4F4, 0x447}, {0x4F5, 0x447}, {0x4F8, 0x44B}, {0x4F9, 0x44B},                                  // Ӵ ӵ Ӹ ӹ
};

// The base letter of each letter of Greek Extended (U+1F00 to U+1FFF, the
// polytonic accents and breathings), a row of 32 code points a line: 'a'
// for α and each letter after it by its distance from α (e ε, g η, i ι,
// o ο, q ρ, u υ, y ω); a blank where the code point is no letter with a
// mark.
constexpr std::string_view kGreekExtendedBases =
    "aaaaaaaaaaaaaaaaeeeeee  eeeeee  "   // U+1F00
    "ggggggggggggggggiiiiiiiiiiiiiiii"   // U+1F20
    "oooooo  oooooo  uuuuuuuu u u u u"   // U+1F40
    "yyyyyyyyyyyyyyyyaaeeggiioouuyy  "   // U+1F60
    "aaaaaaaaaaaaaaaagggggggggggggggg"   // U+1F80
    "yyyyyyyyyyyyyyyyaaaaa aaaaaaa   "   // U+1FA0
    "  ggg ggeeggg   iiii  iiiiii    "   // U+1FC0
    "uuuuqquuuuuuq     yyy yyooyyy   ";  // U+1FE0
static_assert(kGreekExtendedBases.size() == 0x100);

// The lower case of the Greek and Cyrillic capitals, whatever locale the
// program runs in.
char32_t GreekCyrillicLower(char32_t cp) {
  if ((cp >= 0x391 && cp <= 0x3A9) || (cp >= 0x410 && cp <= 0x42F)) return cp + 0x20;  // Α..Ω, А..Я
  if (cp >= 0x400 && cp <= 0x40F) return cp + 0x50;                                     // Ѐ..Џ
  return cp;
}

// The code point's letters in a name key: "" for a mark dropped, else the
// base letter(s) of a Latin, Greek or Cyrillic letter or the letter in
// lower case.
void AppendFolded(std::string& key, char32_t cp) {
  if (cp >= 0x1F00 && cp < 0x2000 && kGreekExtendedBases[cp - 0x1F00] != ' ') {
    AppendUtf8(key, 0x3B1 + static_cast<char32_t>(kGreekExtendedBases[cp - 0x1F00] - 'a'));
    return;
  }
  if (cp >= 0x386 && cp <= 0x4F9) {
    const auto* const end = std::end(kGreekCyrillicBases);
    const auto* found = std::lower_bound(std::begin(kGreekCyrillicBases), end, cp,
                                         [](const BaseOf& b, char32_t c) { return b.letter < c; });
    if (found != end && found->letter == cp) {
      AppendUtf8(key, found->base);
      return;
    }
    if (GreekCyrillicLower(cp) != cp) {
      AppendUtf8(key, GreekCyrillicLower(cp));
      return;
    }
  }
  char base = ' ';
  if (cp >= 0xC0 && cp < 0x250) base = kLatinBases[cp - 0xC0];
  else if (cp >= 0x1E00 && cp < 0x1F00) base = kLatinAdditionalBases[cp - 0x1E00];
  if (base != ' ') {
    key += base;
    return;
  }
  for (const TwoLetters& two : kTwoLetters)
    if (two.letter == cp) {
      key += two.as;
      return;
    }
  AppendUtf8(key, ToLowerCodePoint(cp));
}

bool CombiningMark(char32_t cp) {
  return (cp >= 0x300 && cp <= 0x36F) || (cp >= 0x1AB0 && cp <= 0x1AFF) || (cp >= 0x1DC0 && cp <= 0x1DFF) ||
         (cp >= 0x20D0 && cp <= 0x20FF) || (cp >= 0xFE20 && cp <= 0xFE2F);
}

// Hyphens and dashes, and apostrophes straight or curly (with the accents
// and primes typed for them): "Mary-Ann", "O’Donnell".
bool JoiningMark(char32_t cp) {
  switch (cp) {
    case U'-': case 0xAD: case 0x2212: case 0xFE63: case 0xFF0D:
    case U'\'': case U'`': case 0xB4: case 0x2018: case 0x2019: case 0x201B: case 0x2032: case 0x02BC:
    case 0xFF07:
      return true;
    default:
      return cp >= 0x2010 && cp <= 0x2015;
  }
}

bool SameKnown(const std::string& a, const std::string& b) { return !a.empty() && a == b; }

// The index keys of a pupil: each first name he has (or, having none, the
// mark of a pupil without one) with each of his surname, date of birth and
// UPN. Two pupils that are one child by the rule share at least one.
std::vector<std::string> IndexKeys(const PupilKeys& p) {
  std::vector<std::string> names;
  if (!p.forename.empty()) names.push_back(p.forename);
  if (!p.knownas.empty() && p.knownas != p.forename) names.push_back(p.knownas);
  if (names.empty()) names.emplace_back(1, '\x01');
  std::vector<std::string> facts;
  if (!p.surname.empty()) facts.push_back("s" + p.surname);
  if (p.dob > 0) facts.push_back("d" + std::to_string(p.dob));
  if (!p.upn.empty()) facts.push_back("u" + p.upn);
  std::vector<std::string> keys;
  for (const std::string& name : names)
    for (const std::string& fact : facts) keys.push_back(name + '\0' + fact);
  return keys;
}

// Of the pupils `among` (indexes into keys), the ones most like the pupil.
template <class Among>
std::vector<std::size_t> MostLikelyOf(const PupilKeys& pupil, const Among& among,
                                      const std::vector<PupilKeys>& keys, bool upnCounts) {
  std::vector<std::size_t> best;
  int most = -1;
  for (const std::size_t i : among) {
    PupilLikeness l = ComparePupils(pupil, keys[i]);
    if (!upnCounts) l.upn = false;
    if (!l.SameChild() || l.Agreeing() < most) continue;
    if (l.Agreeing() > most) best.clear();
    most = l.Agreeing();
    best.push_back(i);
  }
  return best;
}

}  // namespace

std::string PersonNameKey(std::string_view name) {
  std::string key;
  ForEachCodePoint(name, [&key](char32_t cp) {
    if (IsWhiteSpaceCodePoint(cp) || CombiningMark(cp) || JoiningMark(cp)) return;
    AppendFolded(key, cp);
  });
  return key;
}

PupilKeys KeysOf(const StudentRecord& pupil) {
  PupilKeys k;
  k.forename = PersonNameKey(pupil.forename);
  k.knownas = PersonNameKey(pupil.knownas);
  k.surname = PersonNameKey(pupil.surname);
  k.upn = UpnKey(pupil.upn);
  k.dob = pupil.dob;
  return k;
}

PupilLikeness ComparePupils(const PupilKeys& a, const PupilKeys& b) {
  PupilLikeness l;
  const bool forenames = !a.forename.empty() && !b.forename.empty();
  const bool dates = a.dob > 0 && b.dob > 0;
  l.differs = (forenames && a.forename != b.forename) || (dates && a.dob != b.dob);
  l.forename = SameKnown(a.forename, b.forename);
  l.knownas = SameKnown(a.knownas, b.knownas);
  // Where a side has no legal forename, the name it is known by stands in
  // for it, against the other's known-as name or forename.
  l.firstName = forenames ? l.forename
                          : l.knownas || SameKnown(a.knownas, b.forename) || SameKnown(a.forename, b.knownas);
  l.unnamed = a.forename.empty() && a.knownas.empty() && b.forename.empty() && b.knownas.empty();
  l.surname = SameKnown(a.surname, b.surname);
  l.born = dates && a.dob == b.dob;
  l.upn = SameKnown(a.upn, b.upn);
  return l;
}

std::vector<std::size_t> MostLikelyPupils(const StudentRecord& pupil, const std::vector<const StudentRecord*>& among,
                                          bool upnCounts) {
  std::vector<PupilKeys> keys;
  keys.reserve(among.size());
  for (const StudentRecord* a : among) keys.push_back(KeysOf(*a));
  std::vector<std::size_t> all(among.size());
  std::iota(all.begin(), all.end(), std::size_t{0});
  return MostLikelyOf(KeysOf(pupil), all, keys, upnCounts);
}

PupilIndex::PupilIndex(const std::vector<const StudentRecord*>& pupils) : PupilIndex([&pupils] {
  std::vector<PupilKeys> keys;
  keys.reserve(pupils.size());
  for (const StudentRecord* p : pupils) keys.push_back(KeysOf(*p));
  return keys;
}()) {}

PupilIndex::PupilIndex(std::vector<PupilKeys> keys) : keys_(std::move(keys)) {
  for (std::size_t i = 0; i < keys_.size(); ++i)
    for (std::string& key : IndexKeys(keys_[i])) {
      std::vector<std::size_t>& bucket = buckets_[std::move(key)];
      if (bucket.empty() || bucket.back() != i) bucket.push_back(i);
    }
}

std::vector<std::size_t> PupilIndex::Candidates(const PupilKeys& pupil) const {
  std::vector<std::size_t> found;
  for (const std::string& key : IndexKeys(pupil))
    if (const auto bucket = buckets_.find(key); bucket != buckets_.end())
      found.insert(found.end(), bucket->second.begin(), bucket->second.end());
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

std::vector<std::size_t> PupilIndex::MostLikely(const PupilKeys& pupil, bool upnCounts) const {
  return MostLikelyOf(pupil, Candidates(pupil), keys_, upnCounts);
}

std::vector<std::size_t> PupilIndex::Alike(const PupilKeys& pupil) const {
  std::vector<std::size_t> alike;
  for (const std::size_t i : Candidates(pupil))
    if (ComparePupils(pupil, keys_[i]).SameChild()) alike.push_back(i);
  return alike;
}

std::vector<PupilMatch> AssignPupils(const std::vector<StudentRecord>& file,
                                     const std::vector<const StudentRecord*>& account) {
  using Kind = PupilMatch::Kind;
  constexpr std::size_t kNo = PupilMatch::kNoPupil;
  const std::size_t n = file.size();
  std::vector<PupilKeys> fileKeys;
  fileKeys.reserve(n);
  for (const StudentRecord& f : file) fileKeys.push_back(KeysOf(f));
  const PupilIndex accountIndex(account);
  std::unordered_map<std::string, std::vector<std::size_t>> fileUpns, accountUpns;
  for (std::size_t i = 0; i < n; ++i)
    if (!fileKeys[i].upn.empty()) fileUpns[fileKeys[i].upn].push_back(i);
  for (std::size_t a = 0; a < account.size(); ++a)
    if (const std::string& key = accountIndex.Keys(a).upn; !key.empty()) accountUpns[key].push_back(a);
  static const std::vector<std::size_t> kNobody;
  const auto of = [](const auto& map, const std::string& key) -> const std::vector<std::size_t>& {
    if (key.empty()) return kNobody;
    const auto found = map.find(key);
    return found == map.end() ? kNobody : found->second;
  };

  std::vector<PupilMatch> matches(n);
  std::vector<std::vector<std::size_t>> best(n);
  for (std::size_t i = 0; i < n; ++i) {
    PupilMatch& m = matches[i];
    const std::string& upn = fileKeys[i].upn;
    const std::vector<std::size_t>& holders = of(accountUpns, upn);
    best[i] = accountIndex.MostLikely(fileKeys[i]);
    const std::size_t likely = best[i].size() == 1 ? best[i].front() : kNo;
    const bool held = std::ranges::find(holders, likely) != holders.end();
    if (of(fileUpns, upn).size() > 1) {
      m.kind = Kind::kUpnTwiceInFile;
    } else if (holders.size() > 1 && !(likely != kNo && held)) {
      m.kind = Kind::kUpnTwiceInAccount;
    } else if (best[i].size() > 1) {
      m.kind = Kind::kEither;
    } else if (!holders.empty() && !held) {
      m.kind = Kind::kOthersUpn;
      m.account = holders.front();
    } else if (best[i].empty()) {
      m.kind = Kind::kNone;
    } else {
      m.account = likely;
      m.kind = Kind::kFound;
      const std::string& own = accountIndex.Keys(likely).upn;
      if (!upn.empty() && !own.empty() && own != upn) {
        m.kind = Kind::kUpnChanged;
      } else if (!own.empty() && own != upn) {
        for (const std::size_t j : of(fileUpns, own))
          if (j != i) {
            m.kind = Kind::kUpnMoved;
            m.other = j;
          }
      }
    }
    m.accountHolds = !holders.empty() || !best[i].empty();
  }

  // A pupil new to the account that another pupil of the file is too (one
  // child listed twice, written a little otherwise): both left out, so that
  // no child is added twice nor added beside himself.
  const PupilIndex fileIndex(fileKeys);
  std::vector<std::size_t> sameInFile(n, kNo);
  for (std::size_t i = 0; i < n; ++i) {
    if (matches[i].kind != Kind::kNone) continue;
    for (const std::size_t j : fileIndex.Alike(fileKeys[i])) {
      if (j == i) continue;
      if (sameInFile[i] == kNo) sameInFile[i] = j;
      if (sameInFile[j] == kNo) sameInFile[j] = i;
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (sameInFile[i] == kNo || matches[i].LeftOut()) continue;
    matches[i].kind = Kind::kSameChildTwice;
    matches[i].account = kNo;
    matches[i].other = sameInFile[i];
  }

  // One account pupil taken for two of the file's: both left out.
  std::map<std::size_t, std::vector<std::size_t>> takers;
  for (std::size_t i = 0; i < n; ++i)
    if (matches[i].kind == Kind::kFound) takers[matches[i].account].push_back(i);
  for (const auto& [a, pupils] : takers) {
    if (pupils.size() < 2) continue;
    for (const std::size_t i : pupils) {
      matches[i].kind = Kind::kSameChildTwice;
      matches[i].other = pupils[pupils.front() == i ? 1 : 0];
    }
  }

  // Every pupil tied to one left out (by his UPN's holders, the pupils he
  // could be, the file's pupil given his UPN or who is the same child) is
  // left out with him.
  std::vector<std::size_t> parent(n + account.size());
  std::iota(parent.begin(), parent.end(), std::size_t{0});
  const auto root = [&parent](std::size_t x) {
    while (parent[x] != x) x = parent[x] = parent[parent[x]];
    return x;
  };
  const auto join = [&](std::size_t x, std::size_t y) { parent[root(x)] = root(y); };
  for (std::size_t i = 0; i < n; ++i) {
    for (const std::size_t a : best[i]) join(i, n + a);
    for (const std::size_t a : of(accountUpns, fileKeys[i].upn)) join(i, n + a);
    if (matches[i].other != kNo) join(i, matches[i].other);
  }
  std::unordered_map<std::size_t, std::size_t> leftOutIn;  // group: its first pupil left out
  for (std::size_t i = 0; i < n; ++i)
    if (matches[i].LeftOut()) leftOutIn.try_emplace(root(i), i);
  for (std::size_t i = 0; i < n; ++i) {
    if (matches[i].LeftOut()) continue;
    const auto group = leftOutIn.find(root(i));
    if (group == leftOutIn.end()) continue;
    matches[i].kind = Kind::kInvolved;
    matches[i].account = kNo;
    matches[i].other = group->second;
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (!matches[i].LeftOut()) continue;
    matches[i].alike = accountIndex.Alike(fileKeys[i]);
    // Where no pupil is the child by the rule, the holder of his UPN is, so
    // long as nothing known of both says she is another child.
    const std::vector<std::size_t>& holders = of(accountUpns, fileKeys[i].upn);
    if (matches[i].alike.empty() && holders.size() == 1 &&
        !ComparePupils(fileKeys[i], accountIndex.Keys(holders.front())).differs)
      matches[i].alike = holders;
  }
  return matches;
}

}  // namespace core
