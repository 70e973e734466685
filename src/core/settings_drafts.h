#pragma once
// The copies of the school details that the settings windows work from: the
// menu command that opens a window fills its copy from SchoolDetails, and the
// window's own buttons take it from there (save, or put the values back at
// Cancel).
//
// Two copies have a loaded flag: while it is 1, reopening the window keeps
// the copy (and so the edits not yet saved or cancelled); the window's
// buttons set it back to 0. The School Details and Fonts and Colours windows
// also read their flag as "being edited" (the idle work mirrors their check
// boxes only then).
//
// Window thread only.

#include <array>
#include <cstdint>
#include <string>

#include "core/records.h"

namespace core {

// The School Details window.
struct SchoolDetailsDraftRecord {
  std::string name;
  std::string address;
  std::string telephone;
  std::string website;
  std::string email;
  std::int32_t headteacher = 0;
  std::int32_t deputyhead = 0;
  std::int32_t sessions = 0;
  std::int32_t encrypt = 0;
  std::int32_t encrypt2 = 0;
  std::int32_t image = 0;
  std::int32_t report = 0;
  std::string alert;
  std::string lportraits;
};

// The Fonts and Colours window: the 23 font specifications (with their
// colours) and the box and border settings.
struct FontsAndColoursDraftRecord {
  std::array<SchoolFontSpec, SchoolFontCount> fonts{};
  std::int32_t boxw = 0;
  std::int32_t boxc = 0;
  std::int32_t boxb = 0;
  std::int32_t borderw = 0;
  std::int32_t borderd = 0;
  std::int32_t borderc = 0;
  std::int32_t border0 = 0;
  std::int32_t border1 = 0;
  std::int32_t bullet = 0;
};

// The Format and page settings window.
struct PageSettingsDraftRecord {
  std::int32_t translate = 0;
  std::int32_t dumb = 0;
  std::int32_t top = 0;
  std::int32_t bottom = 0;
  std::int32_t left = 0;
  std::int32_t right = 0;
  std::int32_t header = 0;
  std::int32_t footer = 0;
  std::int32_t boxm = 0;
  std::string oheader;
  std::string eheader;
  std::string ofooter;
  std::string efooter;
  std::string fheader;
  std::string ffooter;
};

inline SchoolDetailsDraftRecord SchoolDetailsDraft;
inline FontsAndColoursDraftRecord FontsAndColoursDraft;
inline PageSettingsDraftRecord PageSettingsDraft;

inline std::int32_t SchoolDetailsDraftLoaded = 0;
inline std::int32_t PageSettingsDraftLoaded = 0;
// 1 from the opening of the Fonts and Colours window until its buttons close it.
inline std::int32_t FontsWindowOpen = 0;

// Each copy taken from the school details.
SchoolDetailsDraftRecord SchoolDetailsDraftOf(const SchoolDetailsRecord& details);
FontsAndColoursDraftRecord FontsAndColoursDraftOf(const SchoolDetailsRecord& details);
PageSettingsDraftRecord PageSettingsDraftOf(const SchoolDetailsRecord& details);

}  // namespace core
