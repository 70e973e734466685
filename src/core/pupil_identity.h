#pragma once
// Who a pupil's record is: the one rule by which two records of pupils (an
// account's and a file's, or two of one list) are one child, and the
// assignment of a file's pupils to an account's as one whole, for every
// import and restore that matches pupils.
//
// Two records are one child only when nothing known on both sides says
// otherwise and enough agrees:
// - against: a date of birth known on both sides that differs, or a legal
//   forename known on both sides that differs;
// - enough: the first name agrees (the legal forenames; where either side
//   has none, the known-as name stands in for it) and one more of the
//   surname, the date of birth and the UPN; where neither side has a first
//   name at all (no forename, no known-as name), two of those three.
// Names are compared as people write them: letter case, blanks of every
// kind, hyphens, apostrophes and the accents of Latin, Greek and Cyrillic
// letters do not count.
// A known-as name alone never makes two records one child, nor does a UPN
// (a UPN mistyped or given to another child is what the assignment looks
// for).
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/records.h"

namespace core {

// A name as pupils are compared by it: lower case; every blank of any kind
// (IsWhiteSpaceCodePoint), hyphen and dash, apostrophe (straight or curly)
// and combining mark dropped; each Latin letter as its base letter, written
// precomposed or decomposed alike, and the letters that have none as they
// are spelt without them ("Æ" "ae", "ß" "ss", "Ø" "o", "Ł" "l"); each Greek
// and Cyrillic letter with a mark as its base letter too (tonos and
// dialytika, the polytonic accents and breathings, "ё" as "е", "й" as "и"),
// and the final sigma as sigma. So "Zoë"
// and "Zoe", "Mary-Ann" and "maryann", "O’Donnell" and "O'Donnell",
// "ΖΩΗ" and "Ζωή", "Алёна" and "АЛЕНА" are one name.
std::string PersonNameKey(std::string_view name);

// A pupil's record as the rule compares it: the names as PersonNameKey
// gives them, the UPN as UpnKey gives it.
struct PupilKeys {
  std::string forename, knownas, surname, upn;
  DateValue dob = 0;
};
PupilKeys KeysOf(const StudentRecord& pupil);

// What two pupils' records say of each other.
struct PupilLikeness {
  bool differs = false;     // a date of birth or a legal forename known on both sides differs
  bool firstName = false;   // the legal forenames, or the known-as name standing in, agree
  bool forename = false;    // legal forenames known on both sides and the same
  bool knownas = false;     // known-as names known on both sides and the same
  bool surname = false;     // surnames known on both sides and the same
  bool born = false;        // dates of birth known on both sides and the same
  bool upn = false;         // UPNs (core::UpnKey) known on both sides and the same
  bool unnamed = false;     // neither side has a forename nor a known-as name
  // By the rule above.
  bool SameChild() const {
    const int more = surname + born + upn;
    return !differs && (firstName ? more >= 1 : unnamed && more >= 2);
  }
  // How much agrees, to tell which of two pupils that both may be the child
  // is so more exactly. The known-as name never tells them apart: two
  // pupils that differ only in it could be either.
  int Agreeing() const { return forename + surname + born + upn; }
};
PupilLikeness ComparePupils(const PupilKeys& a, const PupilKeys& b);
inline PupilLikeness ComparePupils(const StudentRecord& a, const StudentRecord& b) {
  return ComparePupils(KeysOf(a), KeysOf(b));
}
inline bool SameChild(const StudentRecord& a, const StudentRecord& b) { return ComparePupils(a, b).SameChild(); }

// The pupils among `among` that are the pupil's child by the rule and agree
// with it the most (more than one: it could be either); their indexes.
// upnCounts false: by the person alone, as if neither side had a UPN.
std::vector<std::size_t> MostLikelyPupils(const StudentRecord& pupil, const std::vector<const StudentRecord*>& among,
                                          bool upnCounts = true);

// A list of pupils indexed by what the rule compares (a first name with
// the surname, the date of birth or the UPN), so that the pupils one may be
// are found among a school's without comparing him with every one. The
// answers are those of comparing him with each pupil of the list.
class PupilIndex {
 public:
  explicit PupilIndex(const std::vector<const StudentRecord*>& pupils);
  explicit PupilIndex(std::vector<PupilKeys> keys);
  // As MostLikelyPupils over the list.
  std::vector<std::size_t> MostLikely(const PupilKeys& pupil, bool upnCounts = true) const;
  // Every pupil of the list that is the child by the rule, in list order.
  std::vector<std::size_t> Alike(const PupilKeys& pupil) const;
  const PupilKeys& Keys(std::size_t i) const { return keys_[i]; }
  std::size_t Size() const { return keys_.size(); }

 private:
  // The pupils that may be the child: all that share an index key with him.
  std::vector<std::size_t> Candidates(const PupilKeys& pupil) const;
  std::vector<PupilKeys> keys_;
  std::unordered_map<std::string, std::vector<std::size_t>> buckets_;
};

// How a file's pupil stands to the account's pupils. The assignment is made
// for every pupil of the file at once: one whose UPN, identity or the
// account pupil he is ties him to a pupil left out is left out too, so that
// a swap, a chain or a mistyped UPN never writes one child onto another.
struct PupilMatch {
  enum class Kind {
    kFound,              // account: the child, whose UPN agrees or one side lacks
    kNone,               // no account pupil is the child, nor holds the UPN: a new pupil
    kUpnTwiceInFile,     // another pupil of the file has the UPN; accountHolds: whether the account has it
    kUpnTwiceInAccount,  // the account holds the UPN more than once, and not (only) the child
    kOthersUpn,          // account: the pupil, another child, who holds the UPN in the account
    kUpnMoved,           // account: the child, whose UPN the file gives `other`
    kUpnChanged,         // account: the child, under another UPN
    kEither,             // more than one account pupil could be the child
    kSameChildTwice,     // other: another pupil of the file is the same child (account: the account's
                         // pupil both are, none where the account holds no such child)
    kInvolved,           // other: a pupil of the file left out whose UPN or child this pupil's touches
  };
  Kind kind = Kind::kNone;
  std::size_t account = kNoPupil;  // index into the account's pupils
  std::size_t other = kNoPupil;    // index into the file's pupils
  bool accountHolds = false;
  static constexpr std::size_t kNoPupil = static_cast<std::size_t>(-1);
  bool LeftOut() const { return kind != Kind::kFound && kind != Kind::kNone; }
  // For a pupil left out, the account's pupils that are the child by the
  // rule, or where none is, the holder of his UPN where nothing known of
  // both says she is another child. His records count as held where one of
  // them holds them as the file has them.
  std::vector<std::size_t> alike;
};
std::vector<PupilMatch> AssignPupils(const std::vector<StudentRecord>& file,
                                     const std::vector<const StudentRecord*>& account);

}  // namespace core
