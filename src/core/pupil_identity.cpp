#include "core/pupil_identity.h"

#include <algorithm>
#include <map>
#include <numeric>

#include "core/unicode_text.h"

namespace core {

namespace {

// The base letter of each Latin letter with an accent, U+00C0 to U+017F, in
// lower case; a blank where the letter has no single base letter (Æ, ß, Œ,
// ...), which is then kept as it stands.
constexpr std::string_view kLatinBases =
    "aaaaaa ceeeeiiiidnooooo ouuuuy  "   // U+00C0
    "aaaaaa ceeeeiiiidnooooo ouuuuy y"   // U+00E0
    "aaaaaaccccccccddddeeeeeeeeeegggg"   // U+0100
    "gggghhhhiiiiiiiiii  jjkkklllllll"   // U+0120
    "lllnnnnnnnnnoooooo  rrrrrrssssss"   // U+0140
    "ssttttttuuuuuuuuuuuuwwyyyzzzzzzs";  // U+0160 to U+017F (ſ the last)

static_assert(kLatinBases.size() == 0x180 - 0xC0);

char32_t BaseLetter(char32_t cp) {
  if (cp >= 0xC0 && cp <= 0x17F) {
    const char base = kLatinBases[cp - 0xC0];
    if (base != ' ') return static_cast<char32_t>(base);
  }
  return cp;
}

bool CombiningMark(char32_t cp) { return (cp >= 0x300 && cp <= 0x36F) || (cp >= 0x1AB0 && cp <= 0x1AFF); }

bool SameKnown(const std::string& a, const std::string& b) { return !a.empty() && a == b; }

}  // namespace

std::string PersonNameKey(std::string_view name) {
  std::string key;
  ForEachCodePoint(name, [&key](char32_t cp) {
    if (IsWhiteSpaceCodePoint(cp) || CombiningMark(cp)) return;
    AppendUtf8(key, BaseLetter(ToLowerCodePoint(cp)));
  });
  return key;
}

PupilLikeness ComparePupils(const StudentRecord& a, const StudentRecord& b) {
  PupilLikeness l;
  const std::string aForename = PersonNameKey(a.forename), bForename = PersonNameKey(b.forename);
  const std::string aKnownas = PersonNameKey(a.knownas), bKnownas = PersonNameKey(b.knownas);
  const bool forenames = !aForename.empty() && !bForename.empty();
  const bool dates = a.dob > 0 && b.dob > 0;
  l.differs = (forenames && aForename != bForename) || (dates && a.dob != b.dob);
  l.forename = SameKnown(aForename, bForename);
  l.knownas = SameKnown(aKnownas, bKnownas);
  // Where a side has no legal forename, the name it is known by stands in
  // for it, against the other's known-as name or forename.
  l.firstName = forenames ? l.forename
                          : l.knownas || SameKnown(aKnownas, bForename) || SameKnown(aForename, bKnownas);
  l.surname = SameKnown(PersonNameKey(a.surname), PersonNameKey(b.surname));
  l.born = dates && a.dob == b.dob;
  l.upn = SameKnown(UpnKey(a.upn), UpnKey(b.upn));
  return l;
}

std::vector<std::size_t> MostLikelyPupils(const StudentRecord& pupil, const std::vector<const StudentRecord*>& among,
                                          bool upnCounts) {
  std::vector<std::size_t> best;
  int most = -1;
  for (std::size_t i = 0; i < among.size(); ++i) {
    PupilLikeness l = ComparePupils(pupil, *among[i]);
    l.upn = l.upn && upnCounts;
    if (!l.SameChild() || l.Agreeing() < most) continue;
    if (l.Agreeing() > most) best.clear();
    most = l.Agreeing();
    best.push_back(i);
  }
  return best;
}

std::vector<PupilMatch> AssignPupils(const std::vector<StudentRecord>& file,
                                     const std::vector<const StudentRecord*>& account) {
  using Kind = PupilMatch::Kind;
  constexpr std::size_t kNo = PupilMatch::kNoPupil;
  const std::size_t n = file.size();
  std::map<std::string, std::vector<std::size_t>> fileUpns, accountUpns;
  for (std::size_t i = 0; i < n; ++i)
    if (std::string key = UpnKey(file[i].upn); !key.empty()) fileUpns[std::move(key)].push_back(i);
  for (std::size_t a = 0; a < account.size(); ++a)
    if (std::string key = UpnKey(account[a]->upn); !key.empty()) accountUpns[std::move(key)].push_back(a);
  const auto of = [](const auto& map, const std::string& key) {
    const auto found = map.find(key);
    return found == map.end() ? std::vector<std::size_t>{} : found->second;
  };

  std::vector<PupilMatch> matches(n);
  std::vector<std::vector<std::size_t>> best(n), holders(n);
  for (std::size_t i = 0; i < n; ++i) {
    PupilMatch& m = matches[i];
    const std::string upn = UpnKey(file[i].upn);
    holders[i] = upn.empty() ? std::vector<std::size_t>{} : of(accountUpns, upn);
    best[i] = MostLikelyPupils(file[i], account);
    const std::size_t likely = best[i].size() == 1 ? best[i].front() : kNo;
    const bool held = std::ranges::find(holders[i], likely) != holders[i].end();
    if (!upn.empty() && of(fileUpns, upn).size() > 1) {
      m.kind = Kind::kUpnTwiceInFile;
    } else if (holders[i].size() > 1 && !(likely != kNo && held)) {
      m.kind = Kind::kUpnTwiceInAccount;
    } else if (best[i].size() > 1) {
      m.kind = Kind::kEither;
    } else if (!holders[i].empty() && !held) {
      m.kind = Kind::kOthersUpn;
      m.account = holders[i].front();
    } else if (best[i].empty()) {
      m.kind = Kind::kNone;
    } else {
      m.account = likely;
      m.kind = Kind::kFound;
      const std::string own = UpnKey(account[likely]->upn);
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
    m.accountHolds = !holders[i].empty() || !best[i].empty();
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
  // could be, the file's pupil given his UPN) is left out with him.
  std::vector<std::size_t> parent(n + account.size());
  std::iota(parent.begin(), parent.end(), std::size_t{0});
  const auto root = [&parent](std::size_t x) {
    while (parent[x] != x) x = parent[x] = parent[parent[x]];
    return x;
  };
  const auto join = [&](std::size_t x, std::size_t y) { parent[root(x)] = root(y); };
  for (std::size_t i = 0; i < n; ++i) {
    for (const std::size_t a : best[i]) join(i, n + a);
    for (const std::size_t a : holders[i]) join(i, n + a);
    if (matches[i].other != kNo) join(i, matches[i].other);
  }
  std::map<std::size_t, std::size_t> leftOutIn;  // group: its first pupil left out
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
    PupilMatch& m = matches[i];
    if (!m.LeftOut()) continue;
    m.alike = MostLikelyPupils(file[i], account, false);
    if (m.alike.empty() && holders[i].size() == 1) m.alike = holders[i];
  }
  return matches;
}

}  // namespace core
