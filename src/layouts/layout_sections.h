#pragma once
// The section lists of report layouts (LayoutRecord.sectionlist).
//
// An advanced layout stores numbered sections of the thirteen section types
// (the writer box types 0 to 12 of writing/writer_box.h), each with its own
// fields:
//
//   0 Title          b, subject          7 Subject End     b
//   1 Header         -                   8 Page Gap        -
//   2 Footer         -                   9 Pre Text        b, text (E), subject
//   3 Subject Start  b                  10 Post Text       b, text (E), subject
//   4 Blank Line     b                  11 Custom Surface  b, height, art text (E)
//   5 Sub-Heading    b, subject         12 Grid            b, subject, height, grid specification (E),
//   6 Report Text    b, subject, minimum height, maximum      cell text (E)
//                    height, report text (E), minimum words,
//                    maximum words
//
// (b a border digit 0 none, 1 square, 2 round; E a text stored as an
// EncodedServerValue.) A normal layout stores a border digit followed by
// lettered sections: F front page (art text (E), height, break), S subject
// (subject, pre text (E), report text (E), post text (E), minimum and maximum
// height, minimum and maximum words), G grid (subject, cell text (E),
// height, grid specification (E)), "<" pre text and ">" post text (subject,
// text (E)), B page break. Heights: 0 automatic, negative a number of text
// lines, positive tenths of a millimetre.

#include <cstdint>
#include <string>
#include <string_view>

namespace layouts {

// The advanced section list that a normal layout's list (border digit
// included) stands for, given the subjects in SubjectList: a Header first;
// each subject in a Subject Start / Subject End pair unless the border is 0
// (its sub-subjects, named "Parent>Strand", inside the parent's pair), with
// its heading (a Title, or a Sub-Heading for a sub-subject; none for a name
// beginning with ";"), its pre text, its report text (none when that text
// begins with ";") and its post text; a page break as Footer, Page Gap,
// Header. A section naming a subject that no longer exists is dropped.
// SubjectList's current element is kept.
std::string ExpandLayoutSectionList(std::string_view normalList);

// Makes sure that every image the custom surfaces of a layout name is loaded
// (fetched from its local copy or the server when needed), moving the
// progress bar of a status bar (0 for none). Window thread only.
void FetchLayoutArtImages(const std::string& user, const std::string& password, std::int32_t layoutId,
                          int statusBar);
// The same for one decoded art text.
void DownloadArtImages(const std::string& user, const std::string& password, std::string_view artText,
                       int statusBar);

}  // namespace layouts
