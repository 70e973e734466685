// The settings windows' copies of the school details (settings_drafts.h).

#include "core/settings_drafts.h"

namespace core {

// Copies the values into a new record and does not touch SchoolDetailsDraftLoaded. Storing the
// result over a draft whose flag is 1 replaces edits not yet saved.
SchoolDetailsDraftRecord SchoolDetailsDraftOf(const SchoolDetailsRecord& d) {
  // The fields must stand in the order SchoolDetailsDraftRecord declares them. One left out still
  // compiles and starts as 0 or empty.
  return {.name = d.name,
          .address = d.address,
          .telephone = d.telephone,
          .website = d.website,
          .email = d.email,
          .headteacher = d.headteacher,
          .deputyhead = d.deputyhead,
          .sessions = d.sessions,
          .encrypt = d.encrypt,
          .encrypt2 = d.encrypt2,
          .image = d.image,
          .report = d.report,
          .alert = d.alert,
          .lportraits = d.lportraits};
}

FontsAndColoursDraftRecord FontsAndColoursDraftOf(const SchoolDetailsRecord& d) {
  // The fonts go over as one array, so each specification keeps its index in the copy.
  return {.fonts = d.fonts,
          .boxw = d.boxw,
          .boxc = d.boxc,
          .boxb = d.boxb,
          .borderw = d.borderw,
          .borderd = d.borderd,
          .borderc = d.borderc,
          .border0 = d.border0,
          .border1 = d.border1,
          .bullet = d.bullet};
}

// Reads the school details alone; PageSettingsDraftLoaded is left for the caller to set.
PageSettingsDraftRecord PageSettingsDraftOf(const SchoolDetailsRecord& d) {
  return {.translate = d.translate,
          .dumb = d.dumb,
          .top = d.top,
          .bottom = d.bottom,
          .left = d.left,
          .right = d.right,
          .header = d.header,
          .footer = d.footer,
          .boxm = d.boxm,
          .oheader = d.oheader,
          .eheader = d.eheader,
          .ofooter = d.ofooter,
          .efooter = d.efooter,
          .fheader = d.fheader,
          .ffooter = d.ffooter};
}

}  // namespace core
