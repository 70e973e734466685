#pragma once
// The built-in subjects in SubjectList, the school's renaming of them, and the
// set of subject names the signed-in teacher writes.
//
// SubjectList starts with the built-in subjects (negative ids, from
// TemplateSubjectList); the subjects download appends the school's own. The
// school details' "vsubjects" text renames built-in subjects: CR-separated
// lines of the subject's number n (its id is -n), TAB, the new name, TAB, the
// new bank.

#include <set>
#include <string>
#include <string_view>

namespace core {

// Normalised names of the subjects the signed-in teacher writes.
extern std::set<std::string, std::less<>> UserSubjectSet;

// A subject name as UserSubjectSet holds it: lower case, without blanks and
// "[c]", cut before a remaining "[", without ",". "Art [c]" gives "art".
std::string NormaliseSubjectNameKey(std::string_view name);

// Empties SubjectList and fills it with the built-in subjects (all templates
// but id 41), then applies the school's overrides.
void AppendTemplateSubjects();

// Gives every built-in subject its template name and bank again, then applies
// SchoolDetails.vsubjects. Keeps SubjectList's current element.
void ApplySubjectOverrides();

// Rebuilds UserSubjectSet from UserSubjectsText ("," separated names), or,
// when that is empty, from the names of every subject of SubjectList.
void RebuildSubjectNameSet();

}  // namespace core
