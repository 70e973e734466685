// The student wizard's Common Transfer File import: the pupils of a CTF
// (XML), read with expat as a stream of elements.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

// The build defines XML_DTD, which declares the entity-expansion limits.
#include <expat.h>

#include "core/records.h"
#include "core/unicode_text.h"
#include "roster/student_import_parts.h"
#include "roster/student_imports.h"

namespace roster {
namespace {

// Deeper nesting than any transfer file has is refused; a value longer than
// any name or code is cut.
constexpr int kCtfMaxDepth = 256;
constexpr std::size_t kCtfMaxValueBytes = 4096;
constexpr std::size_t kCtfChunkBytes = 1 << 20;
// Entity expansion: at most this many output bytes per input byte once the
// expansions pass the threshold.
constexpr float kCtfMaxAmplification = 100.0f;
constexpr unsigned long long kCtfAmplificationThreshold = 8ull << 20;

struct CtfPupil {
  std::string upn;
  std::string forename;
  std::string knownAs;
  std::string surname;
  std::string gender;
  std::string dob;
  std::string regGroup;
  std::string year;
  std::string email;
};

struct CtfReading {
  XML_Parser parser = nullptr;
  int depth = 0;
  bool rootIsCtfile = false;
  bool inPupilData = false;
  bool inPupil = false;
  bool inBasicDetails = false;
  std::string* collecting = nullptr;  // the value the open element's text goes to
  int collectDepth = 0;
  bool lowerCase = false;             // the collected value is kept in lower case
  std::string text;
  CtfPupil pupil;
  std::vector<CtfPupil> pupils;
  std::string failure;  // why the reading stopped the parser
};

// True when an element name, trimmed and in lower case, is name.
bool CtfNameIs(const XML_Char* element, std::string_view name) {
  std::string_view given(element);
  while (!given.empty() && (given.front() == ' ' || given.front() == '\t')) given.remove_prefix(1);
  while (!given.empty() && (given.back() == ' ' || given.back() == '\t')) given.remove_suffix(1);
  if (given.size() != name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (static_cast<char>(core::AsciiLower(static_cast<unsigned char>(given[i]))) != name[i]) return false;
  }
  return true;
}

std::string* PupilValueOf(CtfPupil& pupil, const XML_Char* name) {
  if (CtfNameIs(name, "upn")) return &pupil.upn;
  if (CtfNameIs(name, "forename")) return &pupil.forename;
  if (CtfNameIs(name, "knownas")) return &pupil.knownAs;
  if (CtfNameIs(name, "surname")) return &pupil.surname;
  if (CtfNameIs(name, "gender") || CtfNameIs(name, "pronoun") || CtfNameIs(name, "pronouns")) {
    return &pupil.gender;
  }
  if (CtfNameIs(name, "dob")) return &pupil.dob;
  if (CtfNameIs(name, "reggroup")) return &pupil.regGroup;
  if (CtfNameIs(name, "email")) return &pupil.email;
  return nullptr;
}

void StopCtfReading(CtfReading& r, std::string why) {
  if (r.failure.empty()) r.failure = std::move(why);
  XML_StopParser(r.parser, XML_FALSE);
}

void OpenCtfElement(CtfReading& r, const XML_Char* name) {
  if (++r.depth > kCtfMaxDepth) {
    StopCtfReading(r, "The elements are nested too deeply.");
    return;
  }
  std::string* value = nullptr;
  bool lower = false;
  switch (r.depth) {
    case 1:
      r.rootIsCtfile = CtfNameIs(name, "ctfile");
      break;
    case 2:
      r.inPupilData = r.rootIsCtfile && CtfNameIs(name, "ctfpupildata");
      break;
    case 3:
      r.inPupil = r.inPupilData && CtfNameIs(name, "pupil");
      if (r.inPupil) r.pupil = CtfPupil{};
      break;
    case 4:
      if (!r.inPupil) break;
      r.inBasicDetails = CtfNameIs(name, "basicdetails");
      if (!r.inBasicDetails) value = PupilValueOf(r.pupil, name);
      break;
    case 5:
      if (!r.inBasicDetails) break;
      if (CtfNameIs(name, "ncyearactual")) {
        value = &r.pupil.year;
        lower = true;
      } else if (CtfNameIs(name, "reggroup")) {
        value = &r.pupil.regGroup;
      }
      break;
    default:
      break;
  }
  if (value != nullptr) {
    r.collecting = value;
    r.collectDepth = r.depth;
    r.lowerCase = lower;
    r.text.clear();
  }
}

bool IsXmlBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The collected text trimmed, cut to the longest value kept (at a character's
// start).
std::string CtfValueText(std::string_view text, bool lower) {
  while (!text.empty() && IsXmlBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsXmlBlank(text.back())) text.remove_suffix(1);
  if (text.size() > kCtfMaxValueBytes) {
    std::size_t cut = kCtfMaxValueBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text = text.substr(0, cut);
  }
  return lower ? core::ToLowerText(text) : std::string(text);
}

void CloseCtfElement(CtfReading& r) {
  if (r.collecting != nullptr && r.depth == r.collectDepth) {
    *r.collecting = CtfValueText(r.text, r.lowerCase);
    r.collecting = nullptr;
  }
  if (r.depth == 4) {
    r.inBasicDetails = false;
  } else if (r.depth == 3 && r.inPupil) {
    r.pupils.push_back(std::move(r.pupil));
    r.inPupil = false;
  } else if (r.depth == 2) {
    r.inPupilData = false;
  }
  --r.depth;
}

// expat is C: nothing may be thrown through it.
void XMLCALL CtfStartElement(void* data, const XML_Char* name, const XML_Char**) {
  auto& r = *static_cast<CtfReading*>(data);
  try {
    OpenCtfElement(r, name);
  } catch (...) {
    StopCtfReading(r, "Not enough memory.");
  }
}

void XMLCALL CtfEndElement(void* data, const XML_Char*) {
  auto& r = *static_cast<CtfReading*>(data);
  try {
    CloseCtfElement(r);
  } catch (...) {
    StopCtfReading(r, "Not enough memory.");
  }
}

void XMLCALL CtfCharacters(void* data, const XML_Char* chars, int length) {
  auto& r = *static_cast<CtfReading*>(data);
  if (r.collecting == nullptr || r.depth != r.collectDepth || r.text.size() > kCtfMaxValueBytes) return;
  try {
    r.text.append(chars, static_cast<std::size_t>(length));
  } catch (...) {
    StopCtfReading(r, "Not enough memory.");
  }
}

struct CtfParser {
  XML_Parser parser = XML_ParserCreate(nullptr);
  ~CtfParser() {
    if (parser != nullptr) XML_ParserFree(parser);
  }
};

// Reads the whole file; false with the warning set when it is not
// well-formed.
bool ParseCtf(std::string_view bytes, CtfReading& r, StudentFileImport& result) {
  CtfParser owner;
  if (owner.parser == nullptr) {
    result.warningTitle = "Error in CTF file.";
    result.warningBody = "Not enough memory.";
    return false;
  }
  r.parser = owner.parser;
  XML_SetUserData(r.parser, &r);
  XML_SetElementHandler(r.parser, CtfStartElement, CtfEndElement);
  XML_SetCharacterDataHandler(r.parser, CtfCharacters);
  // No external DTD or entity is ever loaded; internal entities expand only
  // within the limits.
  XML_SetParamEntityParsing(r.parser, XML_PARAM_ENTITY_PARSING_NEVER);
  XML_SetBillionLaughsAttackProtectionMaximumAmplification(r.parser, kCtfMaxAmplification);
  XML_SetBillionLaughsAttackProtectionActivationThreshold(r.parser, kCtfAmplificationThreshold);
  XML_Status status = XML_STATUS_OK;
  std::size_t offset = 0;
  do {
    const std::size_t length = std::min(kCtfChunkBytes, bytes.size() - offset);
    const bool last = offset + length == bytes.size();
    status = XML_Parse(r.parser, bytes.data() + offset, static_cast<int>(length), last ? XML_TRUE : XML_FALSE);
    offset += length;
  } while (status == XML_STATUS_OK && offset < bytes.size());
  if (status == XML_STATUS_OK) return true;
  const std::string why = r.failure.empty() ? std::string(XML_ErrorString(XML_GetErrorCode(r.parser))) : r.failure;
  result.warningTitle = "Error in CTF file.";
  result.warningBody = why + "\r\rLine " + std::to_string(XML_GetCurrentLineNumber(r.parser)) + ", position " +
                       std::to_string(XML_GetCurrentColumnNumber(r.parser) + 1) + ".";
  return false;
}

StudentFileImport ReadCtfRows(std::string_view bytes) {
  StudentFileImport result;
  CtfReading reading;
  if (!ParseCtf(bytes, reading, result)) return result;
  if (!reading.rootIsCtfile) {
    result.warningTitle = "Malformed CTF file";
    result.warningBody = "Cannot file CTFile tree in the CTF file.";
    return result;
  }
  std::vector<std::string> lowerFormNames;
  for (const core::FormRecord& form : core::FormList) lowerFormNames.push_back(core::ToLowerText(form.name));
  int added = 0;
  int missing = 0;
  int guessed = 0;
  for (CtfPupil& pupil : reading.pupils) {
    if (pupil.knownAs.empty()) pupil.knownAs = pupil.forename;
    if (pupil.forename.empty()) continue;
    ++added;
    if (pupil.upn.empty()) ++missing;
    ImportedStudentRow row;
    row.upn = std::move(pupil.upn);
    row.forename = std::move(pupil.forename);
    row.knownAs = std::move(pupil.knownAs);
    row.surname = std::move(pupil.surname);
    row.dob = IsoDateCell(pupil.dob);
    row.pronouns = ImportedPronouns(pupil.gender, row.forename);
    row.form = std::string(kNoImportValue);
    if (!pupil.regGroup.empty()) {
      const std::string group = core::ToLowerText(pupil.regGroup);
      const auto found = std::find(lowerFormNames.begin(), lowerFormNames.end(), group);
      if (found != lowerFormNames.end()) row.form = core::FormList[found - lowerFormNames.begin()].name;
    } else if (!pupil.year.empty()) {
      // Without a registration group the first form of the pupil's year is
      // taken, and the closing message says so. A pupil without a year is
      // given no form.
      const int year = LeadingImportNumber(pupil.year);
      for (const core::FormRecord& form : core::FormList) {
        if (form.year != year) continue;
        row.form = form.name;
        ++guessed;
        break;
      }
    }
    row.email = std::move(pupil.email);
    result.rows.push_back(std::move(row));
  }
  result.doneTitle = "CTF import:";
  result.doneBody = ImportClosingBody(
      added, missing,
      guessed > 0 ? "\r\rIMPORTANT: The 'RegGroup' ([form]) was not included in the import data, the [form] was "
                    "'guessed' based upon the school [form] settings.  You should check that the imported [form] "
                    "for each [student] is correct before proceeding."
                  : "");
  return result;
}

}  // namespace

StudentFileImport ReadCommonTransferFile(std::string_view bytes) {
  try {
    return ReadCtfRows(bytes);
  } catch (...) {
    // Only running out of memory gets here: nothing is added.
    StudentFileImport refused;
    refused.warningTitle = "Error in CTF file.";
    refused.warningBody = "Not enough memory.";
    return refused;
  }
}

}  // namespace roster
