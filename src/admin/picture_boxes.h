#pragma once
// The four picture boxes of the administration windows: the school logo
// (School Details), a teacher's signature, a form's photo and a student's
// portrait. Each shows the image with the id, fetched when needed, fitted
// into its white box with a grey frame, or the box's default picture when
// the id is 0 or gives no picture. A box whose gadget does not exist is left
// alone.
//
// Window thread only.

#include <cstdint>
#include <string>
#include <string_view>

namespace admin {

void ShowSchoolLogo(const std::string& username, const std::string& password, std::int32_t imageId);
void ShowSignatureImage(const std::string& username, const std::string& password, std::int32_t imageId);
void ShowFormPhoto(const std::string& username, const std::string& password, std::int32_t imageId);
// pronounKind picks the default picture (1 male, 2 female, 3 both, else
// neutral); a portrait file of the name in the school's portraits folder is
// shown before the server's image.
void ShowStudentPortrait(const std::string& username, const std::string& password, std::int32_t imageId,
                         int pronounKind, std::string_view portraitFile);

}  // namespace admin
