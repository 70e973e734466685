#pragma once
// Report texts as rich text (RTF): the body text of one writer box, the
// parts of the documents that "Text to Word" writes, and the merge of a
// student's report into a school's own rich-text letter.
//
// Every value that reaches a document (names, typed texts, placeholder
// values, the title line) is escaped: "\", "{" and "}" get a backslash and
// each character above 127 is written as "\uN\'3f", N one UTF-16 unit as a
// signed 16-bit number (two units, a surrogate pair, above U+FFFF) and
// "\'3f" the "?" a reader without Unicode shows. No text can add a control
// word or open or close a group of the document.
//
// Window thread only (placeholders read the current student).

#include <cstdint>
#include <string>
#include <string_view>

#include "core/record_list.h"
#include "core/records.h"
#include "writing/writer_box.h"

namespace writing {

// Each character above 127 as "\u" + its UTF-16 unit(s) as signed numbers +
// "\'3f"; the other characters as they are.
std::string RtfEscapeUnicode(std::string_view text);

// A value as document text: "\", "{" and "}" escaped, characters above 127
// as RtfEscapeUnicode writes them, a line break (CR LF, LF or CR) as "\line"
// CR LF, a tab as "\tab "; other control characters are left out.
std::string RtfEscapeText(std::string_view text);

// One report text of `box` as RTF body text: [b] [i] [u] start bold,
// italic and underline and [/b] [/i] [/u] end only their own style (any
// letter case); alignment tags are removed; [language], [country] and
// [subject] take the box's values; data placeholders and pronoun groups are
// resolved for the current student (ResolvePronounPlaceholders, name mode
// on), which removes the other tags; the rest is escaped as RtfEscapeText.
std::string ReportTextToRtf(std::string_view text, const WriterBox& box, bool secondBrand);

// The start of an exported document: the RTF header line and the
// information group with the document's title, subject (the period's
// letters and digits) and company.
std::string RtfDocumentStart(std::string_view programTitle, std::string_view periodName, std::string_view company);
// What a document holds for the current student: the bold title line
// "<forename> <surname>'s <period> report." and a paragraph for each title,
// sub-heading (bold), pre text, report text and post text of `boxes`, in
// their order.
std::string RtfStudentReport(std::string_view forename, std::string_view surname, std::string_view periodName,
                             const core::RecordList<WriterBox>& boxes, bool secondBrand);
// The end of an exported document.
inline constexpr std::string_view kRtfDocumentEnd = "\\par }";

// The school's rich-text letter `source` with each "[name]" placeholder
// filled for the current student: a data placeholder by its value; else the
// pre, report and post texts of `boxes` whose subject's name, lower case
// without spaces, "_" and ">", equals the name so reduced (or the name and
// "text"); else the placeholder stays. Control words, braces and line
// breaks that a word processor put inside the brackets are kept after the
// value. A "[" without a "]" after it is copied as it is.
std::string MergeRtfLetter(std::string_view source, const core::RecordList<WriterBox>& boxes,
                           const core::RecordList<core::SubjectRecord>& subjects, bool secondBrand);

}  // namespace writing
