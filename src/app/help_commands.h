#pragma once
// The Help menu's links (the help site, the status page, support by e-mail
// or chat, the news form, the referral scheme, the review and social pages),
// the legal notice of Ctrl+L, and the referral window's Help and Refresh;
// and the support request that the log-in and copy windows also send.
//
// Window thread only.

#include <string>
#include <string_view>

namespace mainwindow {

// The link that opens a help request to support, the facts support needs
// filled in: with chat, the support desk's chat by telephone number; without,
// an e-mail to the running brand's support address. Every value is
// URL-encoded, so no name or text can add to the link.
std::string SupportMessageLink(std::string_view accountCode, std::string_view username, bool chat);
// Opens that link with the system shell (the user's mail program or chat).
void ComposeSupportMessage(std::string_view accountCode, std::string_view username, int chat);

// The running brand's service status page; the second brand's falls back to
// the main brand's when it does not answer.
void OpenServerStatusPage();

// The product's legal notice in the message window.
void ShowLegalNotice();

// Sets the handlers of the Help menu's items, Ctrl+L and the referral
// window's Help and Refresh.
void ConnectHelpCommands();

}  // namespace mainwindow
