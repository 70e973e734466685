#include "kit/icon_names.h"

namespace core {

// The three places the icon list keeps for pictures no window shows hold
// "reserved63.ico", "reserved65.ico" and the logo placeholder "demo.ico".
const std::array<std::string_view, kIconNameCount> IconNameTable{
    "shaded.ico", "m_browse.ico", "o_browse.ico", "m_add.ico", "o_add.ico", "m_ok.ico",  // 0
    "o_ok.ico", "m_edit.ico", "o_edit.ico", "m_delete.ico", "o_delete.ico", "m_error.ico",  // 6
    "o_error.ico", "m_warning.ico", "o_warning.ico", "m_information.ico", "o_information.ico", "m_question.ico",  // 12
    "o_question.ico", "m_alert.ico", "o_alert.ico", "m_in.ico", "o_in.ico", "m_out.ico",  // 18
    "o_out.ico", "m_like.ico", "o_like.ico", "m_star.ico", "o_star.ico", "m_arrowup.ico",  // 24
    "o_arrowup.ico", "m_arrowdown.ico", "o_arrowdown.ico", "m_arrowleft.ico", "o_arrowleft.ico", "m_arrowright.ico",  // 30
    "o_arrowright.ico", "m_codes.ico", "o_codes.ico", "t_created.ico", "t_empty.ico", "t_started.ico",  // 36
    "t_started25.ico", "t_started50.ico", "t_started75.ico", "t_finished.ico", "login.ico", "download.ico",  // 42
    "copy.ico", "art_up.ico", "art_down.ico", "round.ico", "refresh.ico", "ok.ico",  // 48
    "cancel.ico", "autopick.ico", "curl.ico", "direct.ico", "windows.ico", "http.ico",  // 54
    "socks4.ico", "socks5.ico", "logo.ico", "reserved63.ico", "help.ico", "reserved65.ico",  // 60
    "search.ico", "proxy.ico", "ssl.ico", "ssloff.ico", "tunnel.ico", "options.ico",  // 66
    "paused.ico", "gdprbackup.ico", "password.ico", "warning.ico", "comment.ico", "messenger.ico",  // 72
    "whatsapp.ico", "internet.ico", "messages.ico", "slate.ico", "smile1.ico", "smile2.ico",  // 78
    "smile3.ico", "smile4.ico", "smile5.ico", "tick1.ico", "tick2.ico", "tick3.ico",  // 84
    "tick4.ico", "cross1.ico", "cross2.ico", "cross3.ico", "cross4.ico", "save.ico",  // 90
    "save2.ico", "searchfiles.ico", "browse.ico", "admin.ico", "desktop.ico", "network.ico",  // 96
    "downloads.ico", "usb.ico", "applications.ico", "quickstart.ico", "sample.png", "portrait.png",  // 102
    "classlogo.jpg", "separator.ico", "b_header.ico", "b_footer.ico", "b_pagegap.ico", "b_subjecttop.ico",  // 108
    "b_subjectbottom.ico", "b_heading.ico", "b_subheading.ico", "b_reporttext.ico", "b_blankline.ico", "b_posttext.ico",  // 114
    "b_pretext.ico", "b_custom.ico", "b_grid.ico", "demo.ico", "veltrano.ico", "corvinel.ico",  // 120
    "group.ico", "spellcheck.ico", "clock.ico", "censor.ico", "autoscale.ico", "notepad.ico",  // 126
    "pdf.ico", "text.ico", "wexport.ico", "rexport.ico", "favourite1.ico", "favourite2.ico",  // 132
    "sort.ico", "print.ico", "backup.ico", "attendance.ico", "assessment.ico", "subscribe.ico",  // 138
    "importvt.ico", "importhd.ico", "importcv.ico", "import.ico", "export.ico", "editmenu.ico",  // 144
    "cut.ico", "pasteai.ico", "paste.ico", "undo.ico", "redo.ico", "bold.ico",  // 150
    "italic.ico", "underline.ico", "strike.ico", "left.ico", "right.ico", "view.ico",  // 156
    "tools.ico", "manual.ico", "debug.ico", "stack.ico", "portrait.ico", "landscape.ico",  // 162
    "facebook.ico", "facebooklike.ico", "twitter.ico", "twitterlike.ico", "feedback.ico", "image.ico",  // 168
    "bullet0.ico", "bullet1.ico", "bullet2.ico", "bullet3.ico", "bullet4.ico", "bullet5.ico",  // 174
    "bullet6.ico", "bullet7.ico", "bullet8.ico", "bullet9.ico", "bullet10.ico", "bullet11.ico",  // 180
    "bullet12.ico", "bullet13.ico", "bullet14.ico", "bullet15.ico", "trash.ico", "setup.ico",  // 186
    "ctf.ico", "excel.ico", "tidy.ico", "grades.ico", "encrypt.ico", "girl.ico",  // 192
    "boy.ico", "nonbinary.ico", "plus.ico", "edit.ico", "clone.ico", "remove.ico",  // 198
    "up.ico", "down.ico", "wizard.ico", "empty.ico", "square.ico", "male.ico",  // 204
    "female.ico", "malefemale.ico", "gender.ico", "photoid.ico", "gdprwelcome.ico", "gdprwarning.ico",  // 210
    "gdpr.ico", "smtp.ico", "ai.ico", "header.ico", "footer.ico", "pagegap.ico",  // 216
    "subjecttop.ico", "subjectbottom.ico", "heading.ico", "subheading.ico", "reporttext.ico", "space.ico",  // 222
    "custom.ico", "grid.ico", "signature.ico", "tutorial.ico", "play.ico", "pause.ico",  // 228
    "previous.ico", "next.ico", "quit.ico", "hruler.ico", "vruler.ico", "document.ico",  // 234
    "details.ico", "font.ico", "colour.ico", "fontscolours.ico", "margins.ico", "advanced.ico",  // 240
    "past.ico", "art_image.ico", "art_logo.ico", "art_portrait.ico", "art_text.ico", "art_frame.ico",  // 246
    "art_circle.ico", "art_box.ico", "teachers.ico", "students.ico", "support.ico", "forms.ico",  // 252
    "banks.ico", "subjects.ico", "profiles.ico", "reports.ico", "documents.ico", "management.ico",  // 258
    "referral.ico", "fullpage.ico", "smaller.ico", "larger.ico",  // 264
};

}  // namespace core
