/*
 * Exchanges referral data with the server and turns it into display text. DownloadReferrals passes
 * the reply to ReadReferralsReply, which fills the shared referrer texts and ReferralList;
 * ReferralRowText later formats one record for the list, borrowing the referrer's bank details
 * where the record has none. UpdateReferrerDetails sends the details back. Reading and sending are
 * tied together by the notes on fields that failed to decode, so both have to use the same list
 * and member names.
 */
#include "server/referrals.h"

#include <algorithm>
#include <array>
#include <vector>

#include "core/date_text.h"
#include "core/records.h"
#include "core/server_value.h"
#include "core/unicode_text.h"
#include "server/list_downloads.h"
#include "server/server_globals.h"
#include "server/uploads.h"

namespace server {

namespace {

// Indexed by state id, so the order is fixed by the server's numbers; the referral window also
// counts on "Completed" being 5.
constexpr std::array<std::string_view, 10> kReferralStates = {
    "In queue", "E-Mail sent",   "Ordered",          "Invoiced",       "Paid",
    "Completed", "Already using", "Already referred", "Not interested", "Not found",
};

// The list name under which undecoded fields are noted, cleared and passed along when sending.
constexpr std::string_view kReferrerList = "referrer";

// A decoded referrer text; a value that failed to decode is noted so that
// "Update" does not send the empty text back.
std::string DecodedReferrerText(const Json& value, std::string_view member) {
  const std::string text = ReplyText(value);
  std::optional<std::string> decoded = core::TryDecodeServerValue(text);
  if (!decoded) {
    NoteUndecodedField(kReferrerList, "", member);
    return {};
  }
  return std::move(*decoded);
}

}  // namespace

// Ids outside 0 to 9 are caught before the cast to an unsigned index; -1 and 10 both give
// "Unknown".
std::string_view ReferralStateText(std::int32_t stateId) {
  if (stateId < 0 || stateId >= static_cast<std::int32_t>(kReferralStates.size())) return "Unknown";
  return kReferralStates[static_cast<std::size_t>(stateId)];
}

// A member missing from the reply leaves its earlier text standing. ReferralList, in contrast, is
// replaced each time, so a reply without 'referrals' empties it.
bool ReadReferralsReply(const Json& root) {
  if (!root.is_object()) return false;
  // Old notes go first, so a field that decodes this time is no longer marked because of an
  // earlier reply.
  ClearUndecodedFields(kReferrerList);
  std::vector<core::ReferralRecord> referrals;
  for (auto it = root.begin(); it != root.end(); ++it) {
    const std::string key = core::ToLowerText(it.key());
    const Json& value = it.value();
    if (key == "name") {
      ReferrerName = DecodedReferrerText(value, key);
    } else if (key == "email") {
      ReferrerEmail = DecodedReferrerText(value, key);
    } else if (key == "code") {
      // The code is taken as it comes, without the decoding the other five texts go through.
      ReferralCode = ReplyText(value);
    } else if (key == "account") {
      ReferrerAccountName = DecodedReferrerText(value, key);
    } else if (key == "sortno") {
      ReferrerSortCode = DecodedReferrerText(value, key);
    } else if (key == "accountno") {
      ReferrerAccountNumber = DecodedReferrerText(value, key);
    } else if (key == "referrals" && value.is_array()) {
      for (const Json& element : value) {
        if (element.is_object()) referrals.push_back(ReadReferralElement(element));
      }
    }
  }
  // Stable, so referrals with the same creation date keep the server's order.
  std::stable_sort(referrals.begin(), referrals.end(),
                   [](const auto& a, const auto& b) { return a.created_on > b.created_on; });
  core::ReferralList.Clear();
  for (core::ReferralRecord& referral : referrals) core::ReferralList.Add(std::move(referral));
  core::ReferralList.SetCurrentIndex(std::nullopt);
  return true;
}

// Only a server that was not reached sets ServerUnreachable; other failures leave that flag alone.
void DownloadReferrals(std::string_view user, std::string_view password, int statusBar) {
  LastServerError.clear();
  if (core::OfflineMode.load() != 0) return;
  // Nothing is shown; a server that could not be reached shows as offline.
  bool notReached = false;
  const std::optional<Json> reply = RequestReplyObject("getreferrals", CredentialBody(user, password), statusBar,
                                                       FailureDisplay::kQuiet, &notReached);
  if (reply) {
    ReadReferralsReply(*reply);
  } else if (notReached) {
    core::ServerUnreachable.store(1);
  }
}

std::int32_t UpdateReferrerDetails(std::string_view user, std::string_view password, std::string_view name,
                                   std::string_view email, std::string_view accountName, std::string_view sortCode,
                                   std::string_view accountNumber, int statusBar) {
  // The last two arguments of each field repeat the key and member name used by
  // NoteUndecodedField, which is how a field is matched to its note.
  RequestFields fields;
  fields.EncodedField("name", name, kReferrerList, "", "name")
      .EncodedField("email", email, kReferrerList, "", "email")
      .EncodedField("account", accountName, kReferrerList, "", "account")
      .EncodedField("sortno", sortCode, kReferrerList, "", "sortno")
      .EncodedField("accountno", accountNumber, kReferrerList, "", "accountno");
  return SendFields(user, password, "updatereferral", fields, statusBar);
}

// Joins eight fields with line feeds, one per list column in the order of kListColumns. A fee of 0
// stands for the percentage and shows "33%"; a fee of 100 shows "£100".
std::string ReferralRowText(const core::ReferralRecord& r) {
  auto own = [](const std::string& text, const std::string& fallback) { return text.empty() ? fallback : text; };
  std::string row;
  row += ReferralStateText(r.state_id);
  row += "\n";
  row += r.fee == 0 ? std::string("33%") : "\u00a3" + std::to_string(r.fee);
  row += "\n\u00a3" + std::to_string(r.paid);
  row += "\n" + own(r.account, ReferrerAccountName);
  row += "\n" + own(r.sortno, ReferrerSortCode);
  row += "\n" + own(r.accountno, ReferrerAccountNumber);
  row += "\n";
  // A payment date before the year 2000 counts as not paid yet and shows dashes.
  row += core::SplitDate(r.paid_on).year < 2000 ? std::string("- - -") : core::RelativeTimeText(r.paid_on);
  row += "\n" + core::RelativeTimeText(r.created_on);
  return row;
}

}  // namespace server
