/*
 * Turns the school details held in memory into members of the "updatedetails" command and sends
 * them, one part of the details for each Update function. Some parts are first flattened to a text
 * of CR-separated lines: the settings from a table of keys and fields, the grade scales, AI
 * actions and changed subjects from their own tables. The set of keys that failed to decode is
 * consulted throughout, so that a field that is empty only because it could not be read does not
 * overwrite the server's value. All requests leave through SendDetails, which passes the status
 * bar on for the wait.
 */
#include "server/school_details_upload.h"

#include <algorithm>
#include <cstdlib>
#include <variant>

#include "core/records.h"
#include "core/school_details.h"
#include "core/server_value.h"
#include "core/unicode_text.h"
#include "server/server_globals.h"
#include "server/uploads.h"

namespace server {

namespace {

using Details = core::SchoolDetailsRecord;

// Takes the key as the server spells it. Body members and settings lines are looked up in the same
// set, so a key renamed here must be renamed where the set is filled, or its protection is lost.
bool Undecodable(std::string_view field) { return core::SchoolDetailsUndecodable.contains(field); }

// An encoded member of the details, left out when it failed to decode and
// is still empty.
RequestFields& EncodedDetail(RequestFields& fields, std::string_view key, std::string_view text) {
  // Both conditions are needed: an empty field that decoded properly was really cleared and is
  // sent empty, and a field that failed to decode but has since been given text is sent with that
  // text.
  if (text.empty() && Undecodable(key)) return fields;
  return fields.Encoded(key, text);
}

// One line of the settings text and where its value comes from.
struct NumberSetting {
  // A pointer to member, so the table holds no values: the record is read each time the text is
  // built.
  std::int32_t Details::*field;
};
struct TextSetting {
  std::string Details::*field;
  bool encoded;
};
// Position in the record's fonts; it is not range checked when used, so it must be a valid index.
struct FontSetting {
  int index;
};
// The alternative held by the variant decides how SchoolSettingsText writes the value: decimal
// number, font spec or text. A further kind needs a branch there, since the last branch takes
// whatever is left to be a TextSetting.
struct SettingLine {
  std::string_view key;
  std::variant<NumberSetting, TextSetting, FontSetting> value;
};

constexpr TextSetting Plain(std::string Details::*field) { return {field, false}; }
constexpr TextSetting Coded(std::string Details::*field) { return {field, true}; }

namespace sf = core::school_font;

// The lines are written in the order of this table. A key must match the one used in the
// undecodable set, as the coded entries are looked up by it.
const SettingLine kSettingLines[] = {
    {"top", NumberSetting{&Details::top}},
    {"bottom", NumberSetting{&Details::bottom}},
    {"header", NumberSetting{&Details::header}},
    {"footer", NumberSetting{&Details::footer}},
    {"left", NumberSetting{&Details::left}},
    {"right", NumberSetting{&Details::right}},
    {"start", NumberSetting{&Details::start}},
    {"page0", NumberSetting{&Details::page0}},
    {"subbreaks", NumberSetting{&Details::subbreaks}},
    {"twospaces", NumberSetting{&Details::twospaces}},
    {"translate", NumberSetting{&Details::translate}},
    {"dumb", NumberSetting{&Details::dumb}},
    {"forcedlimits", NumberSetting{&Details::forcedlimits}},
    {"assessment", NumberSetting{&Details::assessment}},
    {"studentadd", NumberSetting{&Details::studentadd}},
    {"studentedit", NumberSetting{&Details::studentedit}},
    {"oheader", Plain(&Details::oheader)},
    {"eheader", Plain(&Details::eheader)},
    {"ofooter", Plain(&Details::ofooter)},
    {"efooter", Plain(&Details::efooter)},
    {"fheader", Plain(&Details::fheader)},
    {"ffooter", Plain(&Details::ffooter)},
    {"boxw", NumberSetting{&Details::boxw}},
    {"boxc", NumberSetting{&Details::boxc}},
    {"boxb", NumberSetting{&Details::boxb}},
    {"boxm", NumberSetting{&Details::boxm}},
    {"borderw", NumberSetting{&Details::borderw}},
    {"borderd", NumberSetting{&Details::borderd}},
    {"borderc", NumberSetting{&Details::borderc}},
    {"border0", NumberSetting{&Details::border0}},
    {"border1", NumberSetting{&Details::border1}},
    {"bullet", NumberSetting{&Details::bullet}},
    {"headerf", FontSetting{sf::headerf}},
    {"titlef", FontSetting{sf::titlef}},
    {"subtitlef", FontSetting{sf::subtitlef}},
    {"pref", FontSetting{sf::pref}},
    {"reportf", FontSetting{sf::reportf}},
    {"postf", FontSetting{sf::postf}},
    {"footerf", FontSetting{sf::footerf}},
    {"commandf", FontSetting{sf::commandf}},
    {"rulerf", FontSetting{sf::rulerf}},
    {"gridhf", FontSetting{sf::gridhf}},
    {"gridtf", FontSetting{sf::gridtf}},
    {"gradesf", FontSetting{sf::gradesf}},
    {"custom0f", FontSetting{sf::custom0f}},
    {"custom1f", FontSetting{sf::custom1f}},
    {"custom2f", FontSetting{sf::custom2f}},
    {"custom3f", FontSetting{sf::custom3f}},
    {"custom4f", FontSetting{sf::custom4f}},
    {"custom5f", FontSetting{sf::custom5f}},
    {"custom6f", FontSetting{sf::custom6f}},
    {"custom7f", FontSetting{sf::custom7f}},
    {"custom8f", FontSetting{sf::custom8f}},
    {"custom9f", FontSetting{sf::custom9f}},
    {"signaturef", FontSetting{sf::signaturef}},
    {"smtpserver", Coded(&Details::smtpserver)},
    {"smtpport", NumberSetting{&Details::smtpport}},
    {"smtpemailhq", NumberSetting{&Details::smtpemailhq}},
    {"smtppdf", NumberSetting{&Details::smtppdf}},
    {"smtpssl", NumberSetting{&Details::smtpssl}},
    {"smtpuser", Coded(&Details::smtpuser)},
    {"smtpfrom", Coded(&Details::smtpfrom)},
    {"smtpsubject", Coded(&Details::smtpsubject)},
    {"smtpcomment", Coded(&Details::smtpcomment)},
    {"pupil", NumberSetting{&Details::pupil}},
    {"class", NumberSetting{&Details::class_}},
    {"lportraits", Coded(&Details::lportraits)},
    {"lportraitsosx", Coded(&Details::lportraitsosx)},
    {"openaiorg", Coded(&Details::openaiorg)},
    // Held encoded (decoded where it is used); the line carries it encoded again.
    {"openaikey", Coded(&Details::openaikey)},
};

// Removes the two characters that structure a settings line, so a value cannot end its line early
// or start another one. Line feeds are kept.
std::string WithoutEqualsAndCr(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c != '=' && c != '\r') out += c;
  }
  return out;
}

std::string_view TrimmedName(std::string_view name) { return core::TrimBlanks(name); }

// True only when the table reads exactly as the built-in list: each built-in position enabled with
// its unaltered name, and each position after them without a name. Disabling or renaming one
// action, or adding one, makes it false, and the actions are then uploaded even if they had failed
// to decode.
bool AiActionsAreDefaults() {
  for (std::size_t i = 0; i < core::AiActionTable.size(); ++i) {
    const core::AiActionRecord& action = core::AiActionTable[i];
    if (i < core::BuiltinAiActions.size()) {
      if (action.enabled != 1 || action.name != core::BuiltinAiActions[i]) return false;
    } else if (!action.name.empty()) {
      return false;
    }
  }
  return true;
}

std::int32_t SendDetails(std::string_view user, std::string_view password, const RequestFields& fields,
                         int statusBar) {
  return SendFields(user, password, "updatedetails", fields, statusBar);
}

}  // namespace

// Example: key "smtpuser" and value "a=b" give "smtpuser=ab" and a CR, so the first '=' always
// divides key from value.
std::string EncodeVarsLine(std::string_view key, std::string_view value) {
  return WithoutEqualsAndCr(key) + "=" + WithoutEqualsAndCr(value) + "\r";
}

// Walks the table and appends one line per setting; a top of 20 becomes "top=20" and a CR.
std::string SchoolSettingsText() {
  const Details& details = core::SchoolDetails;
  std::string text;
  for (const SettingLine& line : kSettingLines) {
    std::string value;
    if (const auto* number = std::get_if<NumberSetting>(&line.value)) {
      value = std::to_string(details.*(number->field));
    } else if (const auto* font = std::get_if<FontSetting>(&line.value)) {
      value = details.fonts[static_cast<std::size_t>(font->index)].spec;
    } else {
      const auto& setting = std::get<TextSetting>(line.value);
      const std::string& field = details.*(setting.field);
      // Leaves out the whole line, key included, because "key=" with nothing after it would read
      // as an empty value. Plain texts, numbers and fonts are always written.
      if (setting.encoded && field.empty() && Undecodable(line.key)) continue;
      // Encoding comes before EncodeVarsLine, so the removal of '=' and CR there works on the
      // encoded text, not on the field itself.
      value = setting.encoded ? core::EncodeServerValue(field, false) : field;
    }
    text += EncodeVarsLine(line.key, value);
  }
  return text;
}

// One line per scale, the enabled digit directly before the title: an enabled scale "Effort" with
// grades "A,B" becomes "1Effort=A,B" and a CR. Disabled scales are kept, with "0".
std::string GradeScalesText() {
  std::string text;
  for (const core::GradeScaleRecord& scale : core::GradeScaleTable) {
    text += scale.enabled != 0 ? "1" : "0";
    text += scale.title + "=" + scale.grades + "\r";
  }
  return text;
}

std::string AiActionsText() {
  std::string text;
  for (const core::AiActionRecord& action : core::AiActionTable) {
    const std::string_view name = TrimmedName(action.name);
    // An action without a name, or with a blank one, gets no line, so the lines do not show the
    // positions in the table.
    if (name.empty()) continue;
    text += action.enabled != 0 ? "1" : "0";
    text.append(name).append("\r");
  }
  return text;
}

// Lists the subjects with a negative id that differ from their template, as id without its sign,
// name and bank, parted by tabs. Id -12 named "Art" with bank "B1" gives "12", "Art" and "B1".
std::string VisibleSubjectsText() {
  std::string text;
  for (const core::SubjectRecord& subject : core::SubjectList) {
    if (subject.id >= 0) continue;
    // Skipped only when name and bank both equal the template's; a change to either one sends
    // both.
    if (subject.name == subject.templateName && subject.bank == subject.templateBank) continue;
    // Here the CR stands between entries, not after each one as in the other texts, so no changed
    // subject gives an empty text.
    if (!text.empty()) text += "\r";
    // Widened before the sign is dropped, since the lowest value of a 32-bit integer has no
    // positive counterpart of that width.
    text += std::to_string(std::llabs(static_cast<long long>(subject.id)));
    text += "\t" + subject.name + "\t" + subject.bank;
  }
  return text;
}

std::int32_t UpdateSchoolDetails(std::string_view user, std::string_view password, int statusBar) {
  const Details& d = core::SchoolDetails;
  RequestFields fields;
  EncodedDetail(fields, "name", d.name);
  EncodedDetail(fields, "address", d.address);
  EncodedDetail(fields, "telephone", d.telephone);
  EncodedDetail(fields, "website", d.website);
  EncodedDetail(fields, "email", d.email);
  fields.Number("sessions", d.sessions)
      .Number("head", d.headteacher)
      .Number("deputy", d.deputyhead)
      .Number("image", d.image)
      .Number("report", d.report)
      .Number("encrypt", d.encrypt)
      .Number("encrypt2", d.encrypt2);
  EncodedDetail(fields, "alert", d.alert);
  // Sent as plain text because the lines that need encoding were already encoded one by one.
  fields.Text("vars", SchoolSettingsText());
  return SendDetails(user, password, fields, statusBar);
}

std::int32_t UpdateGradeLists(std::string_view user, std::string_view password, int statusBar) {
  RequestFields fields;
  fields.Text("grades", GradeScalesText());
  return SendDetails(user, password, fields, statusBar);
}

std::int32_t UpdateAiActions(std::string_view user, std::string_view password, int statusBar) {
  RequestFields fields;
  // Actions that failed to decode read as the built-in ones; those are not
  // written over the school's own.
  if (!(Undecodable("actions") && AiActionsAreDefaults())) fields.Encoded("actions", AiActionsText());
  return SendDetails(user, password, fields, statusBar);
}

// The names come from the caller, not from the record, yet an empty one is still left out if its
// key failed to decode. Both dates are sent in every case.
std::int32_t UpdateGdprContacts(std::string_view user, std::string_view password, core::DateValue date,
                                std::string_view name, core::DateValue deleteDate, std::string_view deleteName,
                                int statusBar) {
  RequestFields fields;
  fields.Date("gdprdate", date);
  EncodedDetail(fields, "gdprname", name);
  fields.Date("gdprdelete", deleteDate);
  EncodedDetail(fields, "gdprdelname", deleteName);
  return SendDetails(user, password, fields, statusBar);
}

std::int32_t UpdateGdprBackupDate(std::string_view user, std::string_view password, int statusBar) {
  // The shared date is set before sending and keeps the new value whatever the request returns.
  GdprBackupDate = core::NowDateValue();
  RequestFields fields;
  fields.Date("gdprbackup", GdprBackupDate);
  return SendDetails(user, password, fields, statusBar);
}

std::int32_t UpdateBanksSetting(std::string_view user, std::string_view password, int statusBar) {
  RequestFields fields;
  EncodedDetail(fields, "banks", core::SchoolDetails.banks);
  return SendDetails(user, password, fields, statusBar);
}

std::int32_t UpdateVisibleSubjects(std::string_view user, std::string_view password, std::string_view text,
                                   int statusBar) {
  RequestFields fields;
  EncodedDetail(fields, "vsubjects", text);
  return SendDetails(user, password, fields, statusBar);
}

std::int32_t SendVisibleSubjectsList(std::string_view user, std::string_view password) {
  // The record takes the new list first, so it holds that list even if the request is refused.
  core::SchoolDetails.vsubjects = VisibleSubjectsText();
  return UpdateVisibleSubjects(user, password, core::SchoolDetails.vsubjects, 0);
}

}  // namespace server
