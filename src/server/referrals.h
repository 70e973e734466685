#pragma once
// Referrals: the schools this school recommended the program to, with the
// commission of each, and the referring school's own details and bank
// account ('getreferrals', 'updatereferral'), shown in the "Commission
// based referral" window (window 40, numbers in server/ids.h). The window's
// buttons are handled by the main event loop: "Refresh" calls
// DownloadReferrals and FillReferralList, "Update" takes the six fields
// into the referrer texts and calls UpdateReferrerDetails.

#include <cstdint>
#include <string>
#include <string_view>

#include "server/list_readers.h"

namespace server {

// The text of a referral state: "In queue" (0) to "Not found" (9), else
// "Unknown".
std::string_view ReferralStateText(std::int32_t stateId);

// Reads a 'getreferrals' reply: the six referrer texts and ReferralList
// (sorted by creation date, newest first). False, changing nothing, when
// the reply is not an object.
bool ReadReferralsReply(const Json& root);

// The 'getreferrals' download; nothing in offline mode. Shows nothing: a
// failure leaves its reason in LastServerError and the previous list.
void DownloadReferrals(std::string_view user, std::string_view password, int statusBar);

// The "updatereferral" sender: the referrer's name, e-mail, account name,
// sort code and account number, encoded. 1 on 'status' "ok".
std::int32_t UpdateReferrerDetails(std::string_view user, std::string_view password, std::string_view name,
                                   std::string_view email, std::string_view accountName, std::string_view sortCode,
                                   std::string_view accountNumber, int statusBar);

// The columns of one row of the referral list: state, rate, paid, account
// name, sort code, account number (the referrer's own when the referral has
// none), paid on, created.
std::string ReferralRowText(const core::ReferralRecord& referral);

// Writes the offer lines and the referrer's details into window 40 and
// rebuilds its list from ReferralList; an empty ReferrerName becomes the
// full name of the user with the given login. Nothing when the window's
// list does not exist.
void FillReferralList(std::string_view user);

// Builds window 40 (or shows it again, refilled from the records held),
// owned by the parent window.
void OpenReferralWindow(std::string_view user, std::string_view password, int parentWindow);

// The handlers of the window's "Update" (the six fields become the referrer
// texts and are sent; the list is refilled once the server took them) and
// "Exit" (the window is hidden and its owner enabled again).
void ConnectReferralWindow();

}  // namespace server
